// SPDX-License-Identifier: MIT
#include "platform/posix/signal_responder.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signals.hpp"
#include "platform/posix/terminal_session.hpp"
#include "platform/terminal/screen/terminal_display.hpp"
#include "support/emulated_terminal.hpp"
#include "support/pty.hpp"
#include "support/pty_pair.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano::platform {
namespace {

using test::EmulatedTerminal;
using test::EmulatorOutput;

using test::same_settings;

// A failed load is recorded as a test failure, and the empty entry returned instead avoids reading
// an optional without a value.
TerminfoEntry xterm() {
    std::string why;
    auto entry = load_terminfo("xterm-256color", -1, why);
    EXPECT_TRUE(entry.has_value()) << why;
    return entry.value_or(TerminfoEntry{});
}

// Dots fill every cell, so the corner at 1,1 shows whether the whole screen was redrawn; the
// single # at 12,40 shows that positions are right, with the cursor just after it.
Picture sample() {
    Picture p;
    for (Cell& c : p.cells)
        c = Cell{'.', 0x03};
    p.at(12, 40) = Cell{'#', 0x1E};
    p.cursor_visible = true;
    p.cursor_row = 12;
    p.cursor_column = 41;
    return p;
}

class SignalResponderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VELDRANO_SKIP_WITHOUT_PTY();
        install_signal_handlers();
        auto& f = signal_flags();
        // The flags outlive a single test, so one left set earlier would make the responder act
        // here.
        f.continued = false;
        f.resized = false;
        f.terminate = 0;
    }
    termios now() const { return pty_.settings(); }
    // Must stay the first member: the three below are initialised from it, in order of
    // declaration.
    test::PtyPair pty_;
    const int master_ = pty_.master();
    const int slave_ = pty_.terminal();
    const termios before_ = pty_.settings_before();
};

TEST_F(SignalResponderTest, ContinuingTakesTheTerminalAgainAndRedrawsEverything) {
    EmulatedTerminal t(25, 80);
    EmulatorOutput out(t, 25, 80);
    TerminalDisplay display(xterm(), out, true);
    TerminalSession session(slave_, TerminalSession::Mode::raw, -1, "");
    // Read after the session has switched modes, so this is what continuing must bring back.
    termios raw = now();
    Picture p = sample();
    display.show(p);
    // Stopped: the terminal was given back and the shell wrote over the screen.
    session.restore();
    // Clears the screen and writes a prompt, wiping out the # that the checks below look for.
    t.write("\x1b[0m\x1b[2J\x1b[H$ fg");
    SignalResponder respond(&session, [&display] { display.redraw(); });
    respond();  // no flag set: nothing happens
    EXPECT_EQ(t.cell(12, 40).character, U' ');
    // Set by hand in place of a real SIGCONT, so only the responder's part is tested.
    signal_flags().continued = true;
    respond();
    EXPECT_FALSE(signal_flags().continued.load());
    EXPECT_TRUE(same_settings(now(), raw));
    EXPECT_EQ(t.cell(12, 40).character, U'#');
    EXPECT_EQ(t.cell(1, 1).character, U'.');
    EXPECT_EQ(t.cursor_column(), 41);
}

TEST_F(SignalResponderTest, AResizeRedrawsAtTheNewSize) {
    EmulatedTerminal t(25, 80);
    EmulatorOutput out(t, 25, 80);
    TerminalDisplay display(xterm(), out, true);
    display.show(sample());
    SignalResponder respond(nullptr, [&display] { display.redraw(); });
    // The emulator and the output each have a size of their own, so both change before the
    // responder runs.
    t.resize(23, 80);
    out.set_size(23, 80);
    signal_flags().resized = true;
    respond();
    EXPECT_FALSE(signal_flags().resized.load());
    // At 23 rows the redraw puts a message on the first row; back at 25 the same picture returns
    // without another show.
    EXPECT_NE(t.row_text(1).find("at least 80"), std::string::npos);
    t.resize(25, 80);
    out.set_size(25, 80);
    signal_flags().resized = true;
    respond();
    EXPECT_EQ(t.cell(12, 40).character, U'#');
    EXPECT_EQ(t.cell(1, 1).character, U'.');
}

// Each signal gets its own child, since responding ends the process. The child takes the terminal,
// and the parent then checks the cause of death, the settings and the reset text.
TEST_F(SignalResponderTest, TerminatingSignalsGiveTheTerminalBackAndEndTheProcess) {
    for (int s : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(s));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit no_core{0, 0};
            // SIGQUIT dumps core by default; a limit of zero keeps the test from leaving one
            // behind.
            setrlimit(RLIMIT_CORE, &no_core);
            TerminalSession session(slave_, TerminalSession::Mode::raw, slave_, "<reset>");
            signal_flags().terminate = s;
            SignalResponder respond(&session, {});
            respond();
            // Reached only if the responder returns; a normal exit then fails the WIFSIGNALED
            // check in the parent.
            _exit(99);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), s);
        EXPECT_TRUE(same_settings(now(), before_));
        char buffer[32] = {};
        ssize_t n = read(master_, buffer, sizeof buffer);
        // An exact match also shows that the reset text was not written twice. A failed read
        // counts as empty text rather than a negative length.
        EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "<reset>");
    }
}

}  // namespace
}  // namespace veldrano::platform
