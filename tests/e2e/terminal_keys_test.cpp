// SPDX-License-Identifier: MIT
// The line editor typed on the real program under each terminal type with the bytes that
// terminal sends for its keys (in the keypad-transmit mode the program switches on): a number
// entered, moved over and overwritten, read back from the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runs.hpp"
#include "support/pty.hpp"

namespace veldrano {
namespace {

using test::PtySession;
using test::veldrano_program;

struct Keys {
    std::string term;
    std::string home;
    std::string shift_right;
    std::string ctrl_left;
    std::string del;
};

// The keys of each terminal, as it sends them with keypad transmit on.
const std::vector<Keys> terminals = {
    {"xterm-256color", "\x1BOH", "\x1B[1;2C", "\x1B[1;5D", "\x1B[3~"},
    {"rxvt-unicode", "\x1B[7~", "\x1B[c", "\x1BOd", "\x1B[3~"},
    {"rxvt-unicode-256color", "\x1B[7~", "\x1B[c", "\x1BOd", "\x1B[3~"},
    // rxvt-unicode run with TERM=xterm-256color, as it often is.
    {"xterm-256color", "\x1B[7~", "\x1B[c", "\x1BOd", "\x1B[3~"},
    {"screen-256color", "\x1B[1~", "\x1B[1;2C", "\x1B[1;5D", "\x1B[3~"},
    {"tmux-256color", "\x1B[1~", "\x1B[1;2C", "\x1B[1;5D", "\x1B[3~"},
    {"st-256color", "\x1B[1~", "\x1B[1;2C", "\x1B[1;5D", "\x1B[3~"},
    // The Linux console sends Shift+Right and Ctrl+Left as Right and Left.
    {"linux", "\x1B[1~", "\x1B[C", "\x1B[D", "\x1B[3~"},
};

// To the prompt of a quantity: the title, the main menu's choice 3, then 5.
void to_a_number_prompt(PtySession& program) {
    ASSERT_TRUE(program.wait_for_text(24, "Press the enter key to continue..."))
        << program.output();
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, "Enter your choice now")) << program.output();
    program.type("3\r");
    ASSERT_TRUE(program.wait_for_text(23, "Which one do you choose")) << program.output();
    program.type("5\r");
    ASSERT_TRUE(program.wait_for_text(13, "?")) << program.output();
}

TEST(TerminalKeys, EachTerminalsOwnKeysEditTheLine) {
    VELDRANO_SKIP_WITHOUT_PTY();
    struct Edit {
        const char* name;
        std::string (*keys)(const Keys&);
        const char* shown;  // what row 13 shows after the prompt's "? "
    };
    const Edit edits[] = {
        // Home, Shift+Right (a Right), 9 over the 2.
        {"Shift+Right", [](const Keys& k) { return "123" + k.home + k.shift_right + "9"; }, "193"},
        // Ctrl+Left (twice: at the start of the word it stays), Del.
        {"Ctrl+Left, Del", [](const Keys& k) { return "45" + k.ctrl_left + k.ctrl_left + k.del; },
         "5"},
    };
    for (const Keys& terminal : terminals) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(terminal.term + ": " + edit.name);
            test::RunOptions options = veldrano_program();
            options.environment = {"TERM=" + terminal.term};
            PtySession program(options);
            to_a_number_prompt(program);
            program.type(edit.keys(terminal));
            const std::string expected = std::string("? ") + edit.shown + " ";
            EXPECT_TRUE(program.wait_until([&](const test::EmulatedTerminal& t) {
                return t.row_text(13).find(expected) != std::string::npos;
            })) << program.terminal().row_text(13);
        }
    }
}

}  // namespace
}  // namespace veldrano
