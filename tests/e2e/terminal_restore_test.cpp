// SPDX-License-Identifier: MIT
// The real program under a pseudo-terminal, ended every way it can end; each time the terminal's
// settings must be back exactly as they were before it started.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/program_under_pty.hpp"
#include "support/pty.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano {
namespace {

using test::Ending;
using test::is_stopped;
using test::ProgramUnderPty;
using test::same_settings;

const std::string title_prompt = "Press the enter key to continue...";
const std::string menu_prompt = "Enter your choice now";
const std::string hit_any_key = "Hit any key to return to system";

// Starts the program and waits for its title screen; the terminal is then in raw mode (with the
// keys from elsewhere, only its echo is off).
void start(ProgramUnderPty& program, bool keys_from_pipe = false) {
    ASSERT_TRUE(program.wait_for_text(24, title_prompt)) << program.output();
    termios mode = program.now();
    EXPECT_FALSE(same_settings(mode, program.before()));
    EXPECT_EQ(mode.c_lflag & ECHO, 0u);
    EXPECT_EQ(mode.c_lflag & ICANON, keys_from_pipe ? ICANON : 0u);
}

void expect_restored(ProgramUnderPty& program) {
    EXPECT_TRUE(same_settings(program.now(), program.before()));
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
    ProgramUnderPty program;
    start(program);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt)) << program.output();
    program.type("9\r");
    // The closing screen's prompt: Enter ends the program.
    ASSERT_TRUE(program.wait_for([&] { return program.terminal().cursor_row() != 23; }));
    program.type("\r");
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 0);
    expect_restored(program);
}

TEST(TerminalRestore, RunTimeError) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt));
    program.type("3\r");
    ASSERT_TRUE(program.wait_for_text(23, "Which one do you choose"));
    program.type("5\r");
    ASSERT_TRUE(program.wait_for(
        [&] { return program.terminal().row_text(13).find("?") != std::string::npos; }));
    program.type("-1\r");
    ASSERT_TRUE(program.wait_for([&] {
        for (int row = 1; row <= 25; ++row)
            if (program.terminal().row_text(row).find(hit_any_key) != std::string::npos)
                return true;
        return false;
    })) << program.output();
    program.type("x");
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    expect_restored(program);
}

TEST(TerminalRestore, Break) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    kill(program.pid(), SIGINT);
    ASSERT_TRUE(program.wait_for([&] {
        for (int row = 1; row <= 25; ++row)
            if (program.terminal().row_text(row).find(hit_any_key) != std::string::npos)
                return true;
        return false;
    })) << program.output();
    program.type("x");
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 0);
    expect_restored(program);
}

TEST(TerminalRestore, EndOfInputWithKeysFromAPipe) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program(true);
    start(program, true);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt));
    program.close_keys();
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 0);
    EXPECT_TRUE(same_settings(program.now(), program.before()));
}

TEST(TerminalRestore, TerminatingSignals) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (int s : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(s));
        ProgramUnderPty program;
        start(program);
        kill(program.pid(), s);
        Ending ending = program.wait_end();
        EXPECT_TRUE(ending.signalled);
        EXPECT_EQ(ending.code, s);
        expect_restored(program);
    }
}

// A terminal whose output nobody reads: the program's writes block. Each terminating signal (and
// the break, which cannot be shown there) still ends it within 5 s, with the terminal given back.
TEST(TerminalRestore, SignalsWhileTheOutputIsNotRead) {
    for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(s));
        ProgramUnderPty program;
        start(program);
        // Every resize redraws the whole screen; far more screens than the terminal buffers.
        for (int i = 0; i < 300; ++i) {
            kill(program.pid(), SIGWINCH);
            usleep(1000);
        }
        usleep(200'000);
        kill(program.pid(), s);
        Ending ending;
        ASSERT_TRUE(program.wait_end_unread(ending)) << "still running after 5 s";
        EXPECT_TRUE(ending.signalled);
        EXPECT_EQ(ending.code, s);
        expect_restored(program);
    }
}

TEST(TerminalRestore, CrashSignal) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    kill(program.pid(), SIGSEGV);
    Ending ending = program.wait_end();
    EXPECT_TRUE(ending.signalled);
    EXPECT_EQ(ending.code, SIGSEGV);
    expect_restored(program);
}

TEST(TerminalRestore, StopAndContinue) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    termios raw = program.now();
    kill(program.pid(), SIGTSTP);
    // While stopped the terminal is the shell's.
    ASSERT_TRUE(program.wait_for([&] { return same_settings(program.now(), program.before()); }));
    // As a shell does, continue it only once it has stopped: the settings are given back before
    // the process stops itself, and a SIGCONT sent in between would be lost.
    ASSERT_TRUE(program.wait_for([&] { return is_stopped(program.pid()); }));
    program.terminal().write("\x1b[0m\x1b[2J\x1b[H[1]+  Stopped");
    kill(program.pid(), SIGCONT);
    // Back in raw mode, the screen drawn again.
    ASSERT_TRUE(program.wait_for([&] { return same_settings(program.now(), raw); }));
    ASSERT_TRUE(program.wait_for_text(24, title_prompt)) << program.output();
    EXPECT_NE(program.terminal().row_text(5).find("Veldrano Program"), std::string::npos);
    kill(program.pid(), SIGTERM);
    Ending ending = program.wait_end();
    EXPECT_TRUE(ending.signalled);
    expect_restored(program);
}

}  // namespace
}  // namespace veldrano
