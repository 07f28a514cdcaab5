// SPDX-License-Identifier: MIT
#pragma once
// Holds the terminal for the program's run: saves its settings, puts it into the mode the program
// needs, and gives it back exactly as it was on every way out. Registers what to restore with the
// signal handlers, so that a crash, a stop or a terminating signal restores it too.

#include <termios.h>

#include <string>
#include <string_view>

namespace veldrano::platform {

class TerminalSession {
  public:
    enum class Mode {
        raw,      // keys one by one, unechoed, Ctrl+C as a character, no output processing
        no_echo,  // only the echo off: the keys come from elsewhere, the terminal just shows
    };
    // settings_fd: the terminal whose settings change; output_fd (-1 for none): where
    // reset_bytes go whenever the terminal is given back, and start_bytes whenever it is taken
    // (at the start and after a stop).
    TerminalSession(int settings_fd, Mode mode, int output_fd, std::string reset_bytes,
                    std::string start_bytes = {});
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back: reset bytes, then the saved settings. Repeatable.
    void restore();
    // Takes the terminal again after a stop (the shell may have changed its settings).
    void resume();
    // More bytes to write whenever the terminal is given back (after the reset bytes).
    void add_reset_bytes(std::string_view bytes);
    // Takes back bytes added last with add_reset_bytes (they have been written already).
    void drop_reset_bytes(std::string_view bytes);

    bool active() const { return active_; }
    const termios& saved_settings() const { return saved_; }

  private:
    void enter();

    int settings_fd_;
    Mode mode_;
    int output_fd_;
    std::string reset_bytes_;
    std::string start_bytes_;
    termios saved_{};
    bool active_ = false;  // the terminal is in the program's mode
};

}  // namespace veldrano::platform
