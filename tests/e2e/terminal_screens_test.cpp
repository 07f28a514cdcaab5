// SPDX-License-Identifier: MIT
// Whole calculation screens of the real program under a pseudo-terminal, from the main menu to
// the result line and back, and the run-time error stop with its report and exit status.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/number_text.hpp"
#include "calc/math.hpp"
#include "flow/screen_texts.hpp"
#include "support/menu_screens.hpp"
#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/screen_rows.hpp"

namespace veldrano {
namespace {

using test::dump;
using test::place;
using test::PtySession;
using test::ScreenRows;

// Each test starts its own run of the program, types answers with go and then compares the
// emulated screen, whole or in row slices, with expected text. The program draws from a separate
// process, so a test waits for a known text before it reads the screen. Rows and columns given to
// place and to the cursor checks count from 1, but indexes into ScreenRows and substr count from
// 0: shown[14] is row 15.
constexpr std::string_view notice = screen_texts::notice;

using test::MenuScreen;
using test::Placement;
using test::Step;

// Types the answers, each after its prompt has appeared.
void go(PtySession& session, const std::vector<Step>& steps) {
    // A failed wait ends go at once, so the remaining answers are not typed into a screen that
    // never came. The wait accepts the text anywhere on the screen.
    for (const Step& step : steps) {
        ASSERT_TRUE(session.wait_for_text_anywhere(step.prompt)) << step.prompt << "\n"
                                                                 << dump(session.screen());
        // The carriage return is what the Enter key sends; an empty answer is therefore Enter
        // alone.
        session.type(std::string(step.typed) + "\r");
    }
}

// go returns right after typing its last answer, so the main menu may not be drawn yet when this
// step is done. The first step of the next go does that waiting.
const std::vector<Step> to_main_menu = {{"Press the enter key to continue...", ""}};

// Each menu as the terminal shows it while its prompt waits, the cursor after the prompt.
TEST(CalculationMenus, StandWhereTheyBelongOnTheTerminal) {
    VELDRANO_SKIP_WITHOUT_PTY();
    // A fresh program for each menu, because every path begins at the main menu and the test
    // leaves the program waiting at the menu it reached.
    for (const MenuScreen& menu : test::menu_screens) {
        SCOPED_TRACE(menu.prompt);
        PtySession session(test::veldrano_program());
        go(session, to_main_menu);
        go(session, menu.path);
        ASSERT_TRUE(session.wait_for_text_anywhere(menu.prompt));
        EXPECT_EQ(dump(session.screen()), dump(test::menu_screen(menu, notice)));
        // The last line of a menu must be its prompt, as the cursor position is worked out from
        // it: a prompt of 23 characters starting in column 10 puts the cursor in column 33.
        const Placement& prompt = menu.lines.back();
        EXPECT_EQ(session.terminal().cursor_row(), prompt.row);
        EXPECT_EQ(session.terminal().cursor_column(),
                  prompt.column + static_cast<int>(prompt.text.size()));
    }
}

// Unmatched entries at every menu show the main menu again, with nothing between.
TEST(CalculationMenus, UnmatchedEntriesBringBackTheMainMenu) {
    VELDRANO_SKIP_WITHOUT_PTY();
    // The last entry of each path is the unmatched one. Several are near misses: "01", "06", "010"
    // and "1 0" would pass if entries were compared as numbers or stripped of inner blanks, and ""
    // is a bare Enter.
    const std::vector<std::vector<Step>> paths = {
        {{"Enter your choice now", "1"}, {"Which one do you choose", "3"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", ""}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "2"}, {"What shape", "06"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "2"}, {"What shape", "7"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "1"}, {"What shape", "11"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "1"}, {"What shape", "1 0"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "1"}, {"What shape", "010"}},
        {{"Enter your choice now", "2"}, {"Which option do you choose", "01"}},
        {{"Enter your choice now", "3"}, {"Which one do you choose", "8"}},
        {{"Enter your choice now", "3"}, {"Which one do you choose", "7"}, {"solve?", "4"}},
        {{"Enter your choice now", "4"}, {"Enter your choice?", "15"}},
        {{"Enter your choice now", "4"}, {"Enter your choice?", ""}},
    };
    // One run serves all the paths, so each must really end at the main menu for the next one to
    // find its first prompt.
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    for (const std::vector<Step>& path : paths) {
        SCOPED_TRACE(path.back().typed);
        go(session, path);
        ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now"));
        EXPECT_EQ(dump(session.screen()), dump(test::main_menu_screen(notice)));
    }
}

// The conversions menu removes the blanks around its entry: " 1" and "1 " are "1".
TEST(CalculationMenus, BlanksAroundAConversionChoiceAreRemoved) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (std::string_view entry : {" 1", "1 "}) {
        SCOPED_TRACE(entry);
        PtySession session(test::veldrano_program());
        go(session, to_main_menu);
        go(session, {{"Enter your choice now", "4"}, {"Enter your choice?", entry}});
        // The wait is for the last words of the question, so its beginning is already drawn when
        // row 13 is read. The check covers columns 10 to 60, 51 characters.
        ASSERT_TRUE(session.wait_for_text_anywhere("into degrees Celsius? "));
        const ScreenRows shown = session.screen();
        EXPECT_EQ(shown[12].substr(9, 51), "How many degrees Fahrenheit do you wish to convert ")
            << dump(shown);
    }
}

TEST(CalculationScreens, CylinderFromTheMainMenuToTheResultAndBack) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "1"},
                 {"Which one do you choose", "2"},
                 {"What shape", "3"},
                 {"What is the radius of the base of the cylinder", "2"},
                 {"What is the height of the cylinder", "3"}});
    ASSERT_TRUE(
        session.wait_for_text_anywhere("Press the enter key to return to the main menu..."));
    // The whole screen is compared, so the menus passed on the way must have left nothing behind.
    ScreenRows expected = test::header_screen(notice);
    place(expected, 13, 10, "What is the radius of the base of the cylinder? 2");
    place(expected, 14, 10, "What is the height of the cylinder? 3");
    // The digits are those of pi in single precision: 3.1415927410125732 × 2² × 3 =
    // 37.69911289215088. With pi in double precision the sixth decimal would already differ
    // (37.69911184...).
    place(expected, 16, 10, "The volume of the cylinder is 37.69911289215088");
    place(expected, 24, 10, "Press the enter key to return to the main menu...");
    EXPECT_EQ(dump(session.screen()), dump(expected));
    EXPECT_EQ(session.terminal().cursor_row(), 24);
    // The prompt starts in column 10 and has 49 characters: 10 + 49 = 59.
    EXPECT_EQ(session.terminal().cursor_column(), 59);

    session.type("\r");
    ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now"));
    ScreenRows menu = test::main_menu_screen(notice);
    EXPECT_EQ(dump(session.screen()), dump(menu));
    // "9" matches no main menu entry and so leads to the closing screen, where Enter ends the run
    // with status 0.
    go(session, {{"Enter your choice now", "9"}, {"Press the enter key to exit...", ""}});
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(CalculationScreens, TheWideDivisionLineAndTheTemperatureLines) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "3"},
                 {"Which one do you choose", "4"},
                 {"What is the divisor", "1.234567890123457e150"},
                 {"What is the dividend", "9.876543210987654e-150"}});
    ASSERT_TRUE(
        session.wait_for_text_anywhere("Press the enter key to return to the main menu..."));
    // Three numbers of 24 characters: the quotient does not fit after the "=" in column 58.
    const double a = 1.234567890123457e150;
    const double b = 9.876543210987654e-150;
    // The expected quotient is formed with division and number_text instead of being written out,
    // so this test pins down where the line breaks, not the digits themselves.
    const std::string quotient(number_text(division(a, b)).view());
    const ScreenRows shown = session.screen();
    // 8 blanks + 24 + "/" + 24 + "=" make 58 characters. The number typed first, at the divisor
    // prompt, stands before the slash.
    EXPECT_EQ(shown[15].substr(0, 58), std::string(8, ' ') + std::string(number_text(a).view()) +
                                           "/" + std::string(number_text(b).view()) + "=")
        << dump(shown);
    // The quotient starts in column 1 of the next row, without the indent of the line above.
    EXPECT_EQ(shown[16].substr(0, 24), quotient) << dump(shown);

    go(session, {{"Press the enter key to return", ""},
                 {"Enter your choice now", "4"},
                 {"Enter your choice", "1"},
                 {"into degrees Celsius", "-40"}});
    ASSERT_TRUE(
        session.wait_for_text_anywhere("Press the enter key to return to the main menu..."));
    // -40 is the same temperature on both scales: (-40 - 32) × 5 / 9 = -40. No blank stands
    // between "to" and the minus sign, and the two blanks after the full stop belong to the
    // expected text.
    EXPECT_EQ(session.screen()[15].substr(0, 64),
              std::string(8, ' ') + "-40 degrees Celsius is equal to-40 degrees Fahrenheit.  ");
}

// The re-ask leaves "Redo from start" on row 15; the result line is written over it.
TEST(CalculationScreens, TheResultLineIsWrittenOverARedo) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "4"},
                 {"Enter your choice", "4"},
                 {"How many feet do you want to convert into meters", "abc"},
                 {"Redo from start", "10"}});
    ASSERT_TRUE(
        session.wait_for_text_anywhere("Press the enter key to return to the main menu..."));
    const ScreenRows shown = session.screen();
    // The result line starts in column 10, so the first nine characters, "Redo from", survive and
    // "start" is covered. The figure is 10 times 0.3048 in single precision, 0.3048000037670135.
    EXPECT_EQ(shown[14].substr(0, 56), "Redo fromThere are 3.048000037670135 meters in 10 feet. ")
        << dump(shown);
    // The question asked again starts in column 1 of row 16, below the redo message, and keeps the
    // accepted answer.
    EXPECT_EQ(shown[15].substr(0, 52), "How many feet do you want to convert into meters? 10")
        << dump(shown);
}

TEST(CalculationScreens, OverflowStopsWithTheReportAndItsExitStatus) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    // 1e103 cubed is 1e309, above the largest double of about 1.8e308, so the volume cannot be
    // represented.
    go(session, {{"Enter your choice now", "1"},
                 {"Which one do you choose", "2"},
                 {"What shape", "1"},
                 {"What is the length of one of the edges of the cube", "1e103"}});
    ASSERT_TRUE(session.wait_for_text_anywhere("Hit any key to return to system"));
    const ScreenRows shown = session.screen();
    EXPECT_EQ(shown[13].substr(0, 5), "     ") << dump(shown);  // row 14 stays empty
    // rfind with position 0 can match only at the start of the row, which makes it a prefix test;
    // what follows "address " is left unchecked.
    EXPECT_EQ(shown[14].rfind("Overflow in line No line number in module VELDRANO at address ", 0),
              0u)
        << dump(shown);
    EXPECT_EQ(shown[16].rfind("Hit any key to return to system", 0), 0u) << dump(shown);
    // The stop must come instead of the result: neither the volume line nor the return prompt may
    // show on any row.
    for (const std::string& row : shown) {
        EXPECT_EQ(row.find("The volume"), std::string::npos) << dump(shown);
        EXPECT_EQ(row.find("Press the enter key to return"), std::string::npos) << dump(shown);
    }
    // A single key without Enter is enough here, unlike at the prompts that go answers.
    session.type("x");
    EXPECT_EQ(session.wait_exit(), 6);
}

}  // namespace
}  // namespace veldrano
