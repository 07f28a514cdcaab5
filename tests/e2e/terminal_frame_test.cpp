// SPDX-License-Identifier: MIT
// The real program under an 80 × 25 pseudo-terminal, read back through a terminal emulator: the
// title screen, the main menu, the closing screen and the picture that stays when the program ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>

#include "flow/screen_texts.hpp"
#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/screen_rows.hpp"

namespace veldrano {
namespace {

using test::dump;
using test::place;
using test::PtySession;
using test::ScreenRows;

constexpr std::string_view notice = screen_texts::notice;
constexpr std::string_view title_prompt = "Press the enter key to continue...";
constexpr std::string_view menu_prompt = "Enter your choice now? ";
constexpr std::string_view exit_prompt = "Press the enter key to exit...";

// Terminal colour numbers: the PC's cyan is the terminal's colour 6.
constexpr int terminal_cyan = 6;
constexpr int terminal_black = 0;

class Screens : public ::testing::Test {
  protected:
    void SetUp() override {
        VELDRANO_SKIP_WITHOUT_PTY();
        ASSERT_TRUE(session.wait_for_text_anywhere(title_prompt)) << dump(session.screen());
    }

    // Enter at the title prompt, then the main menu.
    void to_main_menu() {
        session.type("\r");
        ASSERT_TRUE(session.wait_for_text_anywhere(menu_prompt)) << dump(session.screen());
    }

    // Every character shown is cyan on black; so is every blank cell from `first_row` on.
    void expect_cyan_on_black(int first_row = 1) {
        const auto& terminal = session.terminal();
        for (int row = 1; row <= screen_rows; ++row) {
            for (int column = 1; column <= screen_columns; ++column) {
                const auto cell = terminal.cell(row, column);
                if (cell.character == U' ' && row < first_row) continue;
                ASSERT_EQ(cell.background, terminal_black) << "row " << row << " column " << column;
                if (cell.character != U' ') {
                    ASSERT_EQ(cell.foreground, terminal_cyan)
                        << "row " << row << " column " << column;
                    ASSERT_FALSE(cell.blink);
                }
            }
        }
    }

    PtySession session{test::veldrano_program()};
};

TEST_F(Screens, TitleScreenShowsTheTemplateAndItsPrompt) {
    EXPECT_EQ(dump(session.screen()), dump(test::title_screen(notice)));
    expect_cyan_on_black(10);
    const auto& terminal = session.terminal();
    EXPECT_EQ(terminal.cursor_row(), 24);
    EXPECT_EQ(terminal.cursor_column(), 10 + static_cast<int>(title_prompt.size()));
    EXPECT_TRUE(terminal.cursor_visible());
}

TEST_F(Screens, LettersAtTheTitlePromptAreAskedAgainAndSevenIsTaken) {
    session.type("abc\r");
    ASSERT_TRUE(session.wait_for_text_anywhere("Redo from start"));
    ScreenRows expected = test::scrolled(test::title_screen(notice), 3);
    place(expected, 21, 44, "abc");
    place(expected, 23, 1, "Redo from start");
    place(expected, 24, 1, title_prompt);
    EXPECT_EQ(dump(session.screen()), dump(expected));
    EXPECT_EQ(session.terminal().cursor_row(), 24);
    EXPECT_EQ(session.terminal().cursor_column(), 1 + static_cast<int>(title_prompt.size()));

    session.type("7\r");
    ASSERT_TRUE(session.wait_for_text_anywhere(menu_prompt)) << dump(session.screen());
    EXPECT_EQ(dump(session.screen()), dump(test::main_menu_screen(notice)));
}

TEST_F(Screens, MainMenuStandsCompleteInCyanOnBlack) {
    to_main_menu();
    EXPECT_EQ(dump(session.screen()), dump(test::main_menu_screen(notice)));
    expect_cyan_on_black();
    EXPECT_EQ(session.terminal().cursor_row(), 23);
    EXPECT_EQ(session.terminal().cursor_column(), 10 + static_cast<int>(menu_prompt.size()));
}

TEST_F(Screens, UnmatchedFigureMenuEntryBringsTheMainMenuBack) {
    to_main_menu();
    session.type("1\r");
    ASSERT_TRUE(session.wait_for_text_anywhere("Which one do you choose? "))
        << dump(session.screen());
    session.type("3\r");
    ASSERT_TRUE(session.wait_for_text_anywhere(menu_prompt)) << dump(session.screen());
    EXPECT_EQ(dump(session.screen()), dump(test::main_menu_screen(notice)));
}

// The break stop from the main menu: Ctrl+C typed into the entry, or SIGINT (the break key) from
// outside. "*Break*" follows the entry, the closing wait's line comes below, and a key ends the
// run with status 0.
class Break : public Screens, public ::testing::WithParamInterface<bool> {};

TEST_P(Break, StopsAtTheMainMenuAndEndsAfterAKey) {
    const bool by_signal = GetParam();
    to_main_menu();
    session.type("12");
    ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now? 12"));
    if (by_signal) {
        ASSERT_EQ(kill(session.pid(), SIGINT), 0);
    } else {
        session.type("\x03");
    }
    ASSERT_TRUE(session.wait_for_text_anywhere("Hit any key to return to system"))
        << dump(session.screen());
    ScreenRows expected = test::main_menu_screen(notice);
    place(expected, 23, 10, "Enter your choice now? 12*Break*");
    place(expected, 24, 1, "Hit any key to return to system");
    EXPECT_EQ(dump(session.screen()), dump(expected));

    session.type("x");
    EXPECT_EQ(session.wait_exit(), 0);
    // The wait's last line break goes below the text area, to row 25; nothing scrolls.
    EXPECT_EQ(dump(session.screen()), dump(expected));
    EXPECT_EQ(session.terminal().cursor_row(), 25);
    EXPECT_EQ(session.terminal().cursor_column(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, Break, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Signal" : "CtrlC"; });

// Entries at the main menu that are none of "1" to "4".
class Closing : public Screens, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(Closing, ScreenThenTheScrolledPictureAndStatusZero) {
    to_main_menu();
    session.type(std::string(GetParam()) + "\r");
    ASSERT_TRUE(session.wait_for_text_anywhere(exit_prompt)) << dump(session.screen());
    EXPECT_EQ(dump(session.screen()), dump(test::closing_screen(notice)));
    expect_cyan_on_black();

    session.type("\r");
    EXPECT_EQ(session.wait_exit(), 0);
    // The line advance of the exit prompt scrolled the picture; it stays on the terminal.
    EXPECT_EQ(dump(session.screen()), dump(test::scrolled(test::closing_screen(notice), 1)));
    expect_cyan_on_black();
    EXPECT_EQ(session.terminal().cursor_row(), 24);
    EXPECT_EQ(session.terminal().cursor_column(), 1);
    EXPECT_TRUE(session.terminal().cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Entries, Closing,
                         ::testing::Values("", "5", "0", "01", "1.0", "12", " 9 ", "abc"));

}  // namespace
}  // namespace veldrano
