// SPDX-License-Identifier: MIT
// The real program under a pseudo-terminal, ended every way it can end; each time the terminal's
// settings must be back exactly as they were before it started.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/terminal/screen/terminfo.hpp"
#include "support/emulated_terminal.hpp"
#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano {
namespace {

using test::Duration;
using test::EmulatedTerminal;
using test::is_stopped;
using test::PtyOptions;
using test::PtySession;
using test::same_settings;
using test::veldrano_program;

// The program as a shell runs it (SIGTSTP really stops it), with the emulator reading the
// screen. keys_from_pipe: standard input is a pipe the test writes into; otherwise the terminal.
PtyOptions under_a_shell(bool keys_from_pipe = false) {
    return PtyOptions{.job_control = true, .keys_from_pipe = keys_from_pipe};
}

const std::string title_prompt = "Press the enter key to continue...";
const std::string menu_prompt = "Enter your choice now";
const std::string hit_any_key = "Hit any key to return to system";

// Whether the program's output leaves keypad transmit on: the terminal type's smkx came after
// its last rmkx.
bool keypad_transmit_on(const std::string& output) {
    static const std::optional<platform::TerminfoEntry> entry = [] {
        std::string why;
        return platform::load_terminfo("xterm-256color", 2, why);
    }();
    if (!entry || entry->smkx.empty() || entry->rmkx.empty()) {
        ADD_FAILURE() << "xterm-256color has no keypad transmit";
        return false;
    }
    const size_t on = output.rfind(entry->smkx);
    const size_t off = output.rfind(entry->rmkx);
    return on != std::string::npos && (off == std::string::npos || on > off);
}

// Starts the program and waits for its title screen; the terminal is then in raw mode (with the
// keys from elsewhere, only its echo is off).
void start(PtySession& program, bool keys_from_pipe = false) {
    ASSERT_TRUE(program.wait_for_text(24, title_prompt)) << program.output();
    termios mode = program.settings();
    EXPECT_FALSE(same_settings(mode, program.settings_before()));
    EXPECT_EQ(mode.c_lflag & ECHO, 0u);
    EXPECT_EQ(mode.c_lflag & ICANON, keys_from_pipe ? ICANON : 0u);
    // The keys are read in keypad-transmit mode where they are typed on the terminal.
    EXPECT_EQ(keypad_transmit_on(program.output()), !keys_from_pipe);
}

void expect_restored(PtySession& program) {
    EXPECT_TRUE(same_settings(program.settings(), program.settings_before()));
    EXPECT_FALSE(keypad_transmit_on(program.output()));
    EXPECT_TRUE(program.terminal().cursor_visible());
    // The shell's colours are back: what comes next has the default colours.
    program.terminal().write("x");
    auto& t = program.terminal();
    auto cell = t.cell(t.cursor_row(), t.cursor_column() - 1);
    EXPECT_EQ(cell.foreground, -1);
    EXPECT_EQ(cell.background, -1);
}

TEST(TerminalRestore, NormalEnd) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession program(veldrano_program(), under_a_shell());
    start(program);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt)) << program.output();
    program.type("9\r");
    // The closing screen's prompt: Enter ends the program.
    ASSERT_TRUE(program.wait_until(
        [&](const EmulatedTerminal&) { return program.terminal().cursor_row() != 23; }));
    program.type("\r");
    ASSERT_TRUE(program.wait_exit()) << "the program did not end";
    EXPECT_FALSE(program.ended_by_signal());
    EXPECT_EQ(program.exit_code_or_signal(), 0);
    expect_restored(program);
}

TEST(TerminalRestore, RunTimeError) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession program(veldrano_program(), under_a_shell());
    start(program);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt));
    program.type("3\r");
    ASSERT_TRUE(program.wait_for_text(23, "Which one do you choose"));
    program.type("5\r");
    ASSERT_TRUE(program.wait_for_text(13, "?"));
    program.type("-1\r");
    ASSERT_TRUE(program.wait_for_text_anywhere(hit_any_key)) << program.output();
    program.type("x");
    ASSERT_TRUE(program.wait_exit()) << "the program did not end";
    EXPECT_FALSE(program.ended_by_signal());
    expect_restored(program);
}

TEST(TerminalRestore, Break) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession program(veldrano_program(), under_a_shell());
    start(program);
    kill(program.pid(), SIGINT);
    ASSERT_TRUE(program.wait_for_text_anywhere(hit_any_key)) << program.output();
    program.type("x");
    ASSERT_TRUE(program.wait_exit()) << "the program did not end";
    EXPECT_FALSE(program.ended_by_signal());
    EXPECT_EQ(program.exit_code_or_signal(), 0);
    expect_restored(program);
}

TEST(TerminalRestore, EndOfInputWithKeysFromAPipe) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession program(veldrano_program(), under_a_shell(true));
    start(program, true);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt));
    program.close_keys();
    ASSERT_TRUE(program.wait_exit()) << "the program did not end";
    EXPECT_FALSE(program.ended_by_signal());
    EXPECT_EQ(program.exit_code_or_signal(), 0);
    EXPECT_TRUE(same_settings(program.settings(), program.settings_before()));
}

TEST(TerminalRestore, TerminatingSignals) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (int s : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(s));
        PtySession program(veldrano_program(), under_a_shell());
        start(program);
        kill(program.pid(), s);
        ASSERT_TRUE(program.wait_exit()) << "the program did not end";
        EXPECT_TRUE(program.ended_by_signal());
        EXPECT_EQ(program.exit_code_or_signal(), s);
        expect_restored(program);
    }
}

// A terminal whose output nobody reads: the program's writes block. Each terminating signal (and
// the break, which cannot be shown there) still ends it within 5 s, with the terminal given back.
TEST(TerminalRestore, SignalsWhileTheOutputIsNotRead) {
    for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(s));
        PtySession program(veldrano_program(), under_a_shell());
        start(program);
        // Every resize redraws the whole screen; far more screens than the terminal buffers.
        for (int i = 0; i < 300; ++i) {
            kill(program.pid(), SIGWINCH);
            usleep(1000);
        }
        usleep(200'000);
        kill(program.pid(), s);
        ASSERT_TRUE(program.wait_exit_unread(Duration{5000})) << "still running after 5 s";
        EXPECT_TRUE(program.ended_by_signal());
        EXPECT_EQ(program.exit_code_or_signal(), s);
        expect_restored(program);
    }
}

TEST(TerminalRestore, CrashSignal) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession program(veldrano_program(), under_a_shell());
    start(program);
    kill(program.pid(), SIGSEGV);
    ASSERT_TRUE(program.wait_exit()) << "the program did not end";
    EXPECT_TRUE(program.ended_by_signal());
    EXPECT_EQ(program.exit_code_or_signal(), SIGSEGV);
    expect_restored(program);
}

TEST(TerminalRestore, StopAndContinue) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession program(veldrano_program(), under_a_shell());
    start(program);
    termios raw = program.settings();
    kill(program.pid(), SIGTSTP);
    // While stopped the terminal is the shell's.
    ASSERT_TRUE(program.wait_until([&](const EmulatedTerminal&) {
        return same_settings(program.settings(), program.settings_before());
    }));
    // As a shell does, continue it only once it has stopped: the settings are given back before
    // the process stops itself, and a SIGCONT sent in between would be lost.
    ASSERT_TRUE(
        program.wait_until([&](const EmulatedTerminal&) { return is_stopped(program.pid()); }));
    EXPECT_FALSE(keypad_transmit_on(program.output()));
    program.terminal().write("\x1b[0m\x1b[2J\x1b[H[1]+  Stopped");
    kill(program.pid(), SIGCONT);
    // Back in raw mode, the screen drawn again.
    ASSERT_TRUE(program.wait_until(
        [&](const EmulatedTerminal&) { return same_settings(program.settings(), raw); }));
    ASSERT_TRUE(program.wait_for_text(24, title_prompt)) << program.output();
    EXPECT_NE(program.terminal().row_text(5).find("Veldrano Program"), std::string::npos);
    EXPECT_TRUE(keypad_transmit_on(program.output()));
    kill(program.pid(), SIGTERM);
    ASSERT_TRUE(program.wait_exit()) << "the program did not end";
    EXPECT_TRUE(program.ended_by_signal());
    expect_restored(program);
}

}  // namespace
}  // namespace veldrano
