// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_session.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "support/pty.hpp"
#include "support/pty_pair.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano::platform {
namespace {

using test::same_settings;

// Checks how a terminal session changes a pseudo-terminal's settings and gives them back. The
// session works on the slave side; the tests compare the current settings with those captured in
// before_, and read from the master what the session wrote. Giving back happens through the
// destructor or an explicit restore(), and resume() takes the mode again.
class TerminalSessionTest : public ::testing::Test {
  protected:
    void SetUp() override { VELDRANO_SKIP_WITHOUT_PTY(); }
    termios now() const { return pty_.settings(); }
    std::string output() {
        char buffer[256];
        ssize_t n = read(master_, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, n) : std::string();
    }
    test::PtyPair pty_;
    const int master_ = pty_.master();
    const int slave_ = pty_.terminal();
    const termios before_ = pty_.settings_before();
};

TEST_F(TerminalSessionTest, RawModeForKeysAndBackExactlyAsBefore) {
    {
        // The inner block ends the session before the later checks, so they see what its
        // destructor did.
        TerminalSession session(slave_, TerminalSession::Mode::raw, slave_, "<reset>");
        termios raw = now();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        // With VMIN 1 and VTIME 0 a read waits for at least one byte, with no time limit.
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
        EXPECT_TRUE(same_settings(session.saved_settings(), before_));
    }
    EXPECT_TRUE(same_settings(now(), before_));
    EXPECT_EQ(output(), "<reset>");
}

TEST_F(TerminalSessionTest, DisplayOnlyModeTurnsOffTheEchoOnly) {
    {
        TerminalSession session(slave_, TerminalSession::Mode::no_echo, slave_, "");
        termios t = now();
        EXPECT_EQ(t.c_lflag & ECHO, 0u);
        // Only the masked bit is compared, so the test holds whatever the terminal started with.
        EXPECT_EQ(t.c_lflag & ICANON, before_.c_lflag & ICANON);
        EXPECT_EQ(t.c_lflag & ISIG, before_.c_lflag & ISIG);
    }
    EXPECT_TRUE(same_settings(now(), before_));
}

TEST_F(TerminalSessionTest, RestoreAndResumeAfterAStop) {
    TerminalSession session(slave_, TerminalSession::Mode::raw, slave_, "R");
    termios raw = now();
    session.restore();
    EXPECT_TRUE(same_settings(now(), before_));
    session.restore();  // once given back, a second restore changes and writes nothing
    // Read after both calls, so a second write would show up as RR.
    EXPECT_EQ(output(), "R");
    // The shell changes the settings while the program is stopped; resuming takes raw mode again.
    termios changed = before_;
    changed.c_lflag |= ECHOE;
    tcsetattr(slave_, TCSANOW, &changed);
    session.resume();
    // The settings were replaced in between, so equality shows that resume() applies the mode
    // anew.
    EXPECT_TRUE(same_settings(now(), raw));
}

}  // namespace
}  // namespace veldrano::platform
