// SPDX-License-Identifier: MIT
#pragma once
// A pseudo-terminal for tests: the master side, which the test types into and reads, and the
// terminal side, which the code under test uses; both are closed with the object. The terminal
// side's settings as they were at the start are kept for comparing.
//
//   test::PtyPair pty(25, 80);
//   TerminalSession session(pty.terminal(), TerminalSession::Mode::raw, -1, "");
//   EXPECT_TRUE(same_settings(pty.settings(), pty.settings_before()));

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <string>
#include <string_view>

#include "support/pty.hpp"

namespace veldrano::test {

class PtyPair {
  public:
    // rows, columns: the window size; 0 leaves it unset.
    // Without pseudo-terminals on the machine both sides stay closed: the test skips itself
    // (VELDRANO_SKIP_WITHOUT_PTY).
    explicit PtyPair(int rows = 0, int columns = 0) {
        if (!pty_available()) return;
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        EXPECT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, rows > 0 ? &size : nullptr), 0);
        EXPECT_EQ(tcgetattr(terminal_, &before_), 0);
    }
    ~PtyPair() {
        close_master();
        if (terminal_ >= 0) close(terminal_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    int terminal() const { return terminal_; }

    // The terminal side's settings at the start, and now.
    const termios& settings_before() const { return before_; }
    termios settings() const {
        termios now{};
        tcgetattr(terminal_, &now);
        return now;
    }

    // Bytes typed at the terminal, as its keyboard sends them.
    void type(std::string_view bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Hangs the terminal up: the terminal side sees the end of its input.
    void close_master() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    int terminal_ = -1;
    termios before_{};
};

}  // namespace veldrano::test
