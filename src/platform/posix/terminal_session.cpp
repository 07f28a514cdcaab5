// SPDX-License-Identifier: MIT
// The terminal's settings saved, set for the program, and given back; what to restore is
// registered with the signal handlers first, so that every way out restores it.
#include "platform/posix/terminal_session.hpp"

#include <cerrno>

#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/write_all.hpp"

namespace veldrano::platform {

// When the settings cannot be read (settings_fd is no terminal, for one), the session stays
// inactive: nothing is registered and restore() does nothing.
TerminalSession::TerminalSession(int settings_fd, Mode mode, int output_fd, std::string reset_bytes,
                                 std::string start_bytes)
    : settings_fd_(settings_fd),
      mode_(mode),
      output_fd_(output_fd),
      reset_bytes_(std::move(reset_bytes)),
      start_bytes_(std::move(start_bytes)) {
    install_signal_handlers();
    if (tcgetattr(settings_fd_, &saved_) != 0) return;
    set_terminal_restore(settings_fd_, saved_, output_fd_, reset_bytes_);
    set_terminal_start_bytes(output_fd_ >= 0 ? start_bytes_ : std::string_view{});
    enter();
}

// The registration is cleared last, so a signal arriving during restore() still finds what to
// restore.
TerminalSession::~TerminalSession() {
    restore();
    clear_terminal_restore();
}

// Starts from saved_, not from the terminal's present settings, so the mode comes out the same
// after a stop, whatever the shell changed.
void TerminalSession::enter() {
    termios settings = saved_;
    if (mode_ == Mode::raw) {
        settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        settings.c_oflag &= ~OPOST;
        settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        settings.c_cflag &= ~(CSIZE | PARENB);
        settings.c_cflag |= CS8;
        // A read waits for at least one byte, with no time limit.
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
    } else {
        settings.c_lflag &= ~(ECHO | ECHONL);
    }
    while (tcsetattr(settings_fd_, TCSADRAIN, &settings) != 0) {
        if (errno != EINTR) return;
    }
    // Registered only once the mode is set, so a stop's handler does not retake a mode that was
    // refused.
    set_terminal_program_mode(&settings);
    if (output_fd_ >= 0) write_all(output_fd_, start_bytes_);
    active_ = true;
}

void TerminalSession::restore() {
    if (!active_) return;
    set_terminal_program_mode(nullptr);  // a stop from here on leaves the terminal restored
    // Written before the settings change, so in raw mode the bytes go out unprocessed; TCSADRAIN
    // then waits for them.
    if (output_fd_ >= 0) write_all(output_fd_, reset_bytes_);
    while (tcsetattr(settings_fd_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
    }
    active_ = false;
}

void TerminalSession::add_reset_bytes(std::string_view bytes) {
    reset_bytes_ += bytes;
    // The handlers hold their own copy, which must be replaced when the string changes.
    if (active_) set_terminal_restore(settings_fd_, saved_, output_fd_, reset_bytes_);
}

// Only a matching end is removed: from "abc", "c" leaves "ab", while "a" changes nothing. Drop in
// the reverse order of adding.
void TerminalSession::drop_reset_bytes(std::string_view bytes) {
    if (!reset_bytes_.ends_with(bytes)) return;
    reset_bytes_.resize(reset_bytes_.size() - bytes.size());
    if (active_) set_terminal_restore(settings_fd_, saved_, output_fd_, reset_bytes_);
}

void TerminalSession::resume() {
    enter();
}

}  // namespace veldrano::platform
