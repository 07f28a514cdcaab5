// SPDX-License-Identifier: MIT
// The program's frame in-process: the title screen, the main menu and its dispatch, the return to
// the main menu after a family, the closing screen and the picture the run leaves.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/menus.hpp"
#include "console/console.hpp"
#include "flow/program.hpp"
#include "flow/screen.hpp"
#include "flow/screen_texts.hpp"
#include "support/recording_display.hpp"
#include "support/screen_rows.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/transcript_lines.hpp"

namespace veldrano {
namespace {

using test::dump;
using test::glyphs;
using test::place;
using test::rows_of;
using test::ScreenRows;
using test::transcript_lines;

constexpr std::string_view notice = screen_texts::notice;
constexpr uint8_t cyan_on_black = 0x03;
constexpr uint8_t grey_on_black = 0x07;

std::string frame(char first, char last) {
    return first + std::string(78, '\xCD') + last;
}

// The template as the transcript shows it: texts first, frame after.
std::string header_transcript() {
    const std::string top = frame('\xC9', '\xBB');
    const std::string middle = frame('\xCC', '\xB9');
    const std::string bottom = frame('\xC8', '\xBC');
    return transcript_lines({"Veldrano Program", "Version 1.02", notice, top, "\xBA", "\xBA",
                             "\xBA", "\xBA", middle, "\xBA", "\xBA", bottom});
}

std::string main_menu_transcript() {
    return header_transcript() +
           transcript_lines({"Please select your option now...",
                             "1. Calculate the area or volume of a geometric figure.",
                             "2. Make a miscellaneous geometric calculation.",
                             "3. Do simple math computations.", "4. Do miscellaneous conversions.",
                             "Any other key to exit."}) +
           "Enter your choice now? ";
}

// What the stand-in families' screen was given as PI, in the order of the runs.
std::vector<uint32_t> pi_seen;

Stored record_pi(const Entries&, float PI) {
    pi_seen.push_back(std::bit_cast<uint32_t>(PI));
    return true;
}

// Stand-ins for the four families: each menu names its family on row 13 and matches only "p",
// which leads to a screen with no prompts that records the PI its formula is given.
constexpr Screen pi_screen{
    .location = {1, 1}, .formula = record_pi, .result = {13, 10, {"PI recorded"}}};
constexpr Choice pi_choice[] = {{"p", pi_screen}};
constexpr Prompt family_prompt{15, 10, "Which one"};
constexpr screen_texts::Line family_lines[4][1] = {
    {{13, 10, "Family 1"}}, {{13, 10, "Family 2"}}, {{13, 10, "Family 3"}}, {{13, 10, "Family 4"}}};
constexpr Menu family_menus[4] = {
    {family_lines[0], family_prompt, pi_choice},
    {family_lines[1], family_prompt, pi_choice},
    {family_lines[2], family_prompt, pi_choice},
    {family_lines[3], family_prompt, pi_choice},
};
constexpr Choice family_choices[] = {
    {"1", family_menus[0]}, {"2", family_menus[1]}, {"3", family_menus[2]}, {"4", family_menus[3]}};
constexpr Menu stand_in_main = main_menu(family_choices);

class Flow : public ::testing::Test {
  protected:
    void SetUp() override { pi_seen.clear(); }
    // Runs the whole program with the scripted keys on the given main menu.
    int run(const Menu& main = stand_in_main) {
        return console.run([&main](Console& c) { run_calculator(c, main); });
    }
    // The stand-in families whose menus were drawn, in order.
    std::vector<int> entered() const {
        std::vector<int> families;
        const std::string& transcript = display.transcript();
        const std::string_view mark = "Family ";
        for (std::size_t at = transcript.find(mark); at != std::string::npos;
             at = transcript.find(mark, at + 1)) {
            families.push_back(transcript[at + mark.size()] - '0');
        }
        return families;
    }
    ScreenRows screen() const { return rows_of(console.picture()); }

    test::RecordingDisplay display;
    test::ScriptedKeyboard keys;
    Console console{display, &display, keys, false};
};

TEST(NoticeLine, FillsColumns12To69WithPrintableText) {
    EXPECT_EQ(notice.size(), 58u);
    for (char c : notice) {
        EXPECT_GE(c, ' ');
        EXPECT_LE(c, '~');
    }
    EXPECT_NE(notice.front(), ' ');
    EXPECT_NE(notice.back(), ' ');
}

TEST_F(Flow, DrawHeaderDrawsTheTemplateAndLeavesTheCursorAtRow10Column1) {
    console.run([](Console& c) {
        c.clear_screen();
        draw_header(c);
        c.show_text("X", Ending::stay);  // lands where draw_header left the position
    });
    ScreenRows expected = test::header_screen(notice);
    place(expected, 10, 1, "X");
    EXPECT_EQ(dump(screen()), dump(expected));
    // Texts first, the frame after them; each a write of its own with its line end.
    EXPECT_EQ(display.transcript(), header_transcript() + "X");
}

TEST_F(Flow, DrawHeaderNeitherClearsNorSetsColours) {
    console.run([](Console& c) {
        c.clear_screen();
        c.move_cursor(2, 1);
        c.show_text("kept", Ending::newline);
        c.move_cursor(12, 1);
        c.show_text("kept too", Ending::newline);
        draw_header(c);
    });
    EXPECT_EQ(screen()[1].substr(0, 4), "kept");
    EXPECT_EQ(screen()[11].substr(0, 8), "kept too");
    EXPECT_EQ(console.picture().at(5, 25).attribute, grey_on_black);
}

TEST_F(Flow, TitleScreenWaitsAtItsPromptInCyanOnBlack) {
    EXPECT_EQ(run(), 0);  // the end of input ends the run
    EXPECT_EQ(dump(screen()), dump(test::title_screen(notice)));
    const Picture& picture = console.picture();
    EXPECT_EQ(picture.cursor_row, 24);
    EXPECT_EQ(picture.cursor_column, 10 + 34);
    // Black background everywhere. The first clear is in the starting colours, so the rows that
    // nothing is written on stay light grey; every character written is cyan.
    for (int row = 1; row <= screen_rows; ++row) {
        const bool written = (row >= 4 && row <= 9) || row == 24;
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = picture.at(row, column);
            EXPECT_EQ(background_of(cell.attribute), 0);
            EXPECT_FALSE(blinks(cell.attribute));
            if (cell.character != ' ') {
                EXPECT_EQ(cell.attribute, cyan_on_black) << "row " << row << " column " << column;
            }
            if (!written) {
                EXPECT_EQ(cell.attribute, grey_on_black) << "row " << row << " column " << column;
            }
        }
    }
    EXPECT_TRUE(entered().empty());
}

TEST_F(Flow, LettersAtTheTitlePromptAreAskedAgain) {
    keys.line("abc");
    EXPECT_EQ(run(), 0);
    // The prompt's line advance, the skipped row and "Redo from start" scroll three rows.
    ScreenRows expected = test::scrolled(test::title_screen(notice), 3);
    place(expected, 21, 44, "abc");
    place(expected, 23, 1, "Redo from start");
    place(expected, 24, 1, "Press the enter key to continue...");
    EXPECT_EQ(dump(screen()), dump(expected));
}

// Entries that the single-precision title prompt accepts, each leading to the main menu.
class TitleEntry : public Flow, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(TitleEntry, LeadsToTheMainMenu) {
    keys.line(GetParam());
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(dump(screen()), dump(test::main_menu_screen(notice)));
    const Picture& picture = console.picture();
    EXPECT_EQ(picture.cursor_row, 23);
    EXPECT_EQ(picture.cursor_column, 10 + 23);
    for (const Cell& cell : picture.cells)
        ASSERT_EQ(cell.attribute, cyan_on_black);
}

INSTANTIATE_TEST_SUITE_P(Accepted, TitleEntry, ::testing::Values("", "7", "  7  ", "e", "-1E30"));

TEST_F(Flow, MainMenuAfterARejectedTitleEntryIsComplete) {
    keys.line("abc").line("7");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(dump(screen()), dump(test::main_menu_screen(notice)));
}

struct DispatchCase {
    std::string_view typed;
    int family;  // 0: the closing screen
};

class Dispatch : public Flow, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, ComparesTheEntryWithTheChoicesExactly) {
    keys.enter().line(GetParam().typed);
    if (GetParam().family != 0) keys.line("x");  // matches nothing on the family's menu
    EXPECT_EQ(run(), 0);
    if (GetParam().family == 0) {
        EXPECT_TRUE(entered().empty());
        EXPECT_EQ(dump(screen()), dump(test::closing_screen(notice)));
    } else {
        EXPECT_EQ(entered(), std::vector<int>{GetParam().family});
        // The family's menu matched nothing: the main menu is drawn again and waits.
        EXPECT_EQ(dump(screen()), dump(test::main_menu_screen(notice)));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, Dispatch, ::testing::Values(
    DispatchCase{"1", 1},
    DispatchCase{"2", 2},
    DispatchCase{"3", 3},
    DispatchCase{"4", 4},
    // ask removes the blanks and the quotation marks
    DispatchCase{"  2  ", 2},
    DispatchCase{"\"3\"", 3},
    DispatchCase{"", 0},
    DispatchCase{"5", 0},
    DispatchCase{"0", 0},
    DispatchCase{"01", 0},
    DispatchCase{"1.0", 0},
    DispatchCase{"12", 0},
    DispatchCase{"\" 1\"", 0},
    DispatchCase{"a", 0},
    DispatchCase{"\xBA", 0}));
// clang-format on

TEST_F(Flow, AFamilyMenuThatMatchesNothingBringsTheMainMenuWithNothingBetween) {
    keys.enter().line("1").line("x");
    EXPECT_EQ(run(), 0);
    const std::string& transcript = display.transcript();
    const std::string after_entry = "Which one? x\r\n";
    const std::size_t at = transcript.find(after_entry);
    ASSERT_NE(at, std::string::npos) << transcript;
    EXPECT_EQ(transcript.substr(at + after_entry.size()), main_menu_transcript());
}

TEST_F(Flow, EveryPassThroughTheMainMenuSetsPi) {
    keys.enter().line("1").line("p").enter().line("4").line("p").enter().line("2").line("p");
    keys.enter();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(entered(), (std::vector<int>{1, 4, 2}));
    // 3.1415927 in single precision.
    EXPECT_EQ(pi_seen, (std::vector<uint32_t>(3, 0x40490FDBu)));
}

TEST_F(Flow, ReturnPromptAsksOnRow24IntoASingle) {
    keys.line("x");
    console.run([](Console& c) {
        Variables variables;
        c.clear_screen();
        draw_header(c);
        return_prompt(c, variables);
    });
    ScreenRows expected = test::scrolled(test::header_screen(notice), 3);
    place(expected, 21, 10, "Press the enter key to return to the main menu...x");
    place(expected, 23, 1, "Redo from start");
    place(expected, 24, 1, "Press the enter key to return to the main menu...");
    EXPECT_EQ(dump(screen()), dump(expected));
}

TEST_F(Flow, AScreensReturnPromptLeadsBackToTheMainMenu) {
    keys.enter().line("3").line("p").line("12");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(entered(), std::vector<int>{3});
    EXPECT_EQ(dump(screen()), dump(test::main_menu_screen(notice)));
}

TEST_F(Flow, ClosingScreenDrawsItsFrameFirstAndItsTextsAfter) {
    keys.enter().line("9");
    EXPECT_EQ(run(), 0);
    const std::string& transcript = display.transcript();
    const std::string after_choice = "Enter your choice now? 9\r\n";
    const std::size_t at = transcript.find(after_choice);
    ASSERT_NE(at, std::string::npos);
    const std::string side = "\xBA";
    EXPECT_EQ(transcript.substr(at + after_choice.size()),
              transcript_lines({frame('\xC9', '\xBB'), side, side, side, side, side, side,
                                frame('\xCC', '\xB9'), side, side, frame('\xC8', '\xBC'),
                                "Veldrano Program", "Version 1.02", notice}) +
                  "Press the enter key to exit...");
}

TEST_F(Flow, EnterAtTheExitPromptEndsTheRunWithTheScrolledClosingScreen) {
    keys.enter().enter().enter();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(keys.exhausted());
    EXPECT_EQ(dump(screen()), dump(test::scrolled(test::closing_screen(notice), 1)));
    const Picture& picture = console.picture();
    EXPECT_EQ(picture.cursor_row, 24);
    EXPECT_EQ(picture.cursor_column, 1);
    EXPECT_TRUE(picture.cursor_visible);
    for (const Cell& cell : picture.cells)
        ASSERT_EQ(cell.attribute, cyan_on_black);
}

TEST_F(Flow, KeysAfterTheExitPromptAreNotRead) {
    keys.enter().enter().line("7").line("more");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(keys.keys_read(), 4u);  // Enter, Enter, "7", Enter
}

TEST_F(Flow, LettersAtTheExitPromptAreAskedAgain) {
    keys.enter().enter().line("no");
    EXPECT_EQ(run(), 0);
    ScreenRows expected = test::scrolled(test::closing_screen(notice), 3);
    place(expected, 21, 58, "no");
    place(expected, 23, 1, "Redo from start");
    place(expected, 24, 1, "Press the enter key to exit...");
    EXPECT_EQ(dump(screen()), dump(expected));
}

TEST_F(Flow, BreakAtTheMainMenuStopsTheRun) {
    keys.enter().type("1").press_break();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(entered().empty());
    EXPECT_NE(display.transcript().find("*Break*"), std::string::npos);
}

// With the real figure menu: "3" matches none of its choices and the main menu follows at once.
TEST_F(Flow, UnmatchedFigureMenuEntryReturnsToTheMainMenuWithNoScreenBetween) {
    keys.enter().line("1").line("3");
    EXPECT_EQ(run(menus::main), 0);
    const std::string& transcript = display.transcript();
    const std::string after_entry = "Which one do you choose? 3\r\n";
    const std::size_t at = transcript.find(after_entry);
    ASSERT_NE(at, std::string::npos) << transcript;
    EXPECT_EQ(transcript.substr(at + after_entry.size()), main_menu_transcript());
    EXPECT_EQ(dump(screen()), dump(test::main_menu_screen(notice)));
}

}  // namespace
}  // namespace veldrano
