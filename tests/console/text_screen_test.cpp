// SPDX-License-Identifier: MIT
// The cell screen through the console's operations: position, deferred wrap, fit rule, line
// advance and scrolling, colours, clearing, the legend row and the teletype writing.

#include "console/text_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "support/console_fixture.hpp"
#include "support/picture_text.hpp"

namespace veldrano {
namespace {

using test::row_text;
using test::row_trimmed;
using test::text_at;

// Checks an 80-by-25 character screen, first through the console's operations and then on a
// TextScreen of its own, by reading back cells, cursor and transcript. Rows and columns count from
// 1. The tests lean on one state above all: after a write to column 80 the cursor stays on that
// row with a wrap pending, and what comes next decides whether a new row starts. Console text
// treats row 25 as fixed and scrolls the 24 rows above it, while teletype writing scrolls all 25
// rows.
constexpr uint8_t cyan_on_black = 0x03;
constexpr uint8_t grey_on_black = 0x07;

class ConsoleScreen : public test::ConsoleTest {
  protected:
    // Marks every cell with its own character so that blank rows and moved rows show.
    void fill_rows(int first, int last) {
        for (int r = first; r <= last; ++r) {
            console.move_cursor(r, 1);
            // Row 1 is filled with A, row 2 with B and row 25 with Y, so a row that has moved
            // shows where it came from. The 80 characters must end with stay: the wrap is then
            // only pending, and a newline on row 24 or 25 would scroll the rows already filled.
            console.show_text(std::string(80, static_cast<char>('A' + r - 1)), Ending::stay);
        }
    }
};

TEST_F(ConsoleScreen, StartsGreyOnBlankCellsWithHiddenCursor) {
    for (const Cell& cell : picture().cells)
        EXPECT_EQ(cell, (Cell{' ', grey_on_black}));
    EXPECT_FALSE(picture().cursor_visible);
}

TEST_F(ConsoleScreen, CharacterAtColumn80WithNewlineAdvancesOnce) {
    console.move_cursor(5, 80);
    // The character takes the last cell and leaves a wrap pending, and the newline uses up that
    // wrap. Counting both as advances would put the cursor on row 7.
    console.show_text("\xBA", Ending::newline);
    EXPECT_EQ(picture().at(5, 80).character, 0xBA);
    EXPECT_EQ(row(), 6);
    EXPECT_EQ(column(), 1);
}

TEST_F(ConsoleScreen, FullRowWithNewlineLeavesNoBlankLine) {
    std::string frame(80, '\xCD');
    frame.front() = '\xCC';
    frame.back() = '\xB9';
    console.move_cursor(9, 1);
    console.show_text(frame, Ending::newline);
    EXPECT_EQ(row(), 10);
    EXPECT_EQ(column(), 1);
    // This character lands on row 10 directly under the frame row; a second advance after the 80
    // characters would leave row 10 blank.
    console.show_text("x", Ending::stay);
    EXPECT_EQ(text_at(picture(), 9, 1, 80), frame);
    EXPECT_EQ(row_trimmed(picture(), 10), "x");
}

TEST_F(ConsoleScreen, StayLeavesTheColumnAfterTheText) {
    console.move_cursor(15, 10);
    console.show_text(std::string(44, 'a'), Ending::stay);
    EXPECT_EQ(row(), 15);
    // Columns 10 to 53 hold the 44 characters, so the next free column is 10 + 44 = 54.
    EXPECT_EQ(column(), 54);
}

// Fit rule: a text that does not fit in the rest of the row starts on the next one.
TEST_F(ConsoleScreen, FitRuleMovesATextThatDoesNotFit) {
    struct Case {
        int length;
        int row;
        int column;
        int end_column;
    };
    // The first text leaves the cursor at column 54, with 27 cells free up to column 80. A text of
    // 27 characters just fits there; one of 28 goes whole to row 16 and ends with the cursor at
    // column 29.
    for (const Case c : {Case{27, 15, 54, 81}, Case{28, 16, 1, 29}}) {
        SCOPED_TRACE(c.length);
        // The clear is needed between the cases, since the second one checks that row 15 holds
        // nothing but the first text.
        console.clear_screen();
        console.move_cursor(15, 10);
        console.show_text(std::string(44, 'a'), Ending::stay);
        console.show_text(std::string(c.length, 'b'), Ending::stay);
        EXPECT_EQ(text_at(picture(), c.row, c.column, c.length), std::string(c.length, 'b'));
        EXPECT_EQ(row(), c.row);
        // An end column of 81 stands for the pending wrap, which column() reports as 80.
        EXPECT_EQ(column(), std::min(c.end_column, 80));
        if (c.row == 16) {
            // Nine blanks come before column 10. No part of the moved text may be left on row 15,
            // as the fit rule does not split it.
            EXPECT_EQ(row_trimmed(picture(), 15), std::string(9, ' ') + std::string(44, 'a'));
        }
    }
}

TEST_F(ConsoleScreen, AfterColumn80OneCharacterStartsANewLineAndAnEmptyTextDoesNot) {
    // Ten characters from column 71 fill the row exactly to column 80 and leave the wrap pending.
    console.move_cursor(3, 71);
    console.show_text(std::string(10, 'a'), Ending::stay);
    console.show_text("", Ending::stay);
    EXPECT_EQ(row(), 3);  // the wrap is still pending
    console.show_text("b", Ending::stay);
    EXPECT_EQ(picture().at(4, 1).character, 'b');
    EXPECT_EQ(row(), 4);
    EXPECT_EQ(column(), 2);
}

TEST_F(ConsoleScreen, EmptyTextWithNewlineMakesOneLineAdvance) {
    console.move_cursor(7, 12);
    console.show_text("", Ending::newline);
    EXPECT_EQ(row(), 8);
    EXPECT_EQ(column(), 1);
}

TEST_F(ConsoleScreen, AtColumnOneALongTextIsNotMoved) {
    console.move_cursor(2, 1);
    // The next row would offer no more room than column 1 already does, so the text is written
    // where it stands and wraps: 80 characters on row 2 and 10 on row 3.
    console.show_text(std::string(90, 'z'), Ending::stay);
    EXPECT_EQ(row_text(picture(), 2), std::string(80, 'z'));
    EXPECT_EQ(row_trimmed(picture(), 3), std::string(10, 'z'));
    EXPECT_EQ(row_trimmed(picture(), 1), "");
}

// A line advance on row 24 or 25 scrolls rows 1-24; row 25 stays; the new row 24 is blank in
// the current colours.
TEST_F(ConsoleScreen, NewlineOnTheBottomRowsScrollsTheTextArea) {
    for (int start_row : {24, 25}) {
        SCOPED_TRACE(start_row);
        // The pass before this one left other colours set, and the check of row 25 below needs it
        // filled in grey.
        console.set_colors(7, 0);
        console.clear_screen();
        fill_rows(1, 25);
        console.set_colors(3, 8);
        console.move_cursor(start_row, 1);
        console.show_text("", Ending::newline);
        for (int r = 1; r <= 23; ++r) {
            // After one scroll each row shows the letter of the row below it: row 1 has B and row
            // 23 has X.
            EXPECT_EQ(row_text(picture(), r), std::string(80, static_cast<char>('A' + r)));
        }
        for (int c = 1; c <= 80; ++c)
            EXPECT_EQ(picture().at(24, c), (Cell{' ', cyan_on_black}));
        EXPECT_EQ(row_text(picture(), 25), std::string(80, 'Y'));
        EXPECT_EQ(picture().at(25, 1).attribute, grey_on_black);
        // The cursor ends on row 24 from either start, so a newline on row 25 moves it up into the
        // text area.
        EXPECT_EQ(row(), 24);
        EXPECT_EQ(column(), 1);
    }
}

TEST_F(ConsoleScreen, HundredCharactersFromRow24ScrollOnce) {
    fill_rows(1, 23);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += static_cast<char>('0' + i % 10);
    console.move_cursor(24, 1);
    console.show_text(text, Ending::stay);
    // The first 80 characters fill row 24 without scrolling. The 81st resolves the pending wrap
    // and scrolls once, which lifts them to row 23 and leaves the last 20 on row 24 with the
    // cursor at column 21.
    EXPECT_EQ(row_text(picture(), 23), text.substr(0, 80));
    EXPECT_EQ(row_trimmed(picture(), 24), text.substr(80));
    EXPECT_EQ(row_text(picture(), 22), std::string(80, 'W'));
    EXPECT_EQ(row(), 24);
    EXPECT_EQ(column(), 21);
}

TEST_F(ConsoleScreen, ClearAfterCyanOnColour8LeavesBlackBlankCells) {
    fill_rows(1, 25);
    console.set_colors(3, 8);
    console.clear_screen();
    for (const Cell& cell : picture().cells) {
        EXPECT_EQ(cell.character, ' ');
        // Background 8 counts as 0 because its bit 3 is dropped, so the cleared cells are black.
        EXPECT_EQ(background_of(cell.attribute), 0);
    }
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(column(), 1);
}

TEST_F(ConsoleScreen, SetColorsFormsTheAttribute) {
    struct Case {
        int foreground;
        int background;
        uint8_t attribute;
    };
    // The low four bits of the foreground and the low three of the background make up the
    // attribute, and a foreground of 16 or more sets the top bit. For 19 and 9 that is foreground
    // 3, background 1 in the next digit and 0x80, together 0x93.
    for (const Case c : {Case{3, 8, 0x03}, Case{3, 0, 0x03}, Case{7, 0, 0x07}, Case{15, 7, 0x7F},
                         Case{16, 0, 0x80}, Case{19, 9, 0x93}, Case{31, 15, 0xFF}}) {
        SCOPED_TRACE(testing::Message() << c.foreground << "," << c.background);
        console.set_colors(c.foreground, c.background);
        console.move_cursor(1, 1);
        console.show_text("x", Ending::stay);
        EXPECT_EQ(picture().at(1, 1).attribute, c.attribute);
    }
}

TEST_F(ConsoleScreen, CellsAlreadyWrittenKeepTheirColours) {
    console.show_text("a", Ending::stay);
    console.set_colors(3, 8);
    console.show_text("b", Ending::stay);
    EXPECT_EQ(picture().at(1, 1).attribute, grey_on_black);
    EXPECT_EQ(picture().at(1, 2).attribute, cyan_on_black);
}

TEST_F(ConsoleScreen, OutOfRangeArgumentsAreAnIllegalFunctionCall) {
    struct Case {
        const char* what;
        void (*call)(Console&);
    };
    // The values lie just outside the accepted ranges: rows 1 to 25, columns 1 to 80, foregrounds
    // 0 to 31 and backgrounds 0 to 15. The lambdas capture nothing, which lets them convert to the
    // plain function pointer in Case.
    const Case cases[] = {
        {"row 26", [](Console& c) { c.move_cursor(26, 1); }},
        {"row 0", [](Console& c) { c.move_cursor(0, 1); }},
        {"column 0", [](Console& c) { c.move_cursor(1, 0); }},
        {"column 81", [](Console& c) { c.move_cursor(1, 81); }},
        {"foreground 32", [](Console& c) { c.set_colors(32, 0); }},
        {"foreground -1", [](Console& c) { c.set_colors(-1, 0); }},
        {"background 16", [](Console& c) { c.set_colors(3, 16); }},
        {"background -1", [](Console& c) { c.set_colors(3, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call(console);
            // Reached when the call returns without throwing. It records the failure and lets the
            // loop go on to the other cases.
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.code(), ErrorCode::illegal_function_call);
        }
    }
}

TEST_F(ConsoleScreen, Row25IsReachableByMoveCursor) {
    console.move_cursor(25, 1);
    console.show_text("bottom", Ending::stay);
    EXPECT_EQ(row_trimmed(picture(), 25), "bottom");
}

TEST_F(ConsoleScreen, ResetTextModeChangesNothing) {
    console.set_colors(3, 8);
    console.clear_screen();
    console.move_cursor(10, 10);
    console.show_text("first", Ending::stay);
    // A copy is needed here, so that the comparison after the reset is made with the earlier
    // state.
    const Picture before = picture();
    console.reset_text_mode();
    EXPECT_EQ(picture(), before);
    console.show_text("second", Ending::stay);
    // The second text joins the first at column 15, which shows that the reset kept the position;
    // the colour check over columns 10 to 20 shows the same for the colours.
    EXPECT_EQ(text_at(picture(), 10, 10, 11), "firstsecond");
    for (int c = 10; c <= 20; ++c)
        EXPECT_EQ(picture().at(10, c).attribute, cyan_on_black);
}

// The transcript takes the texts in the order they were shown. Cursor moves, wraps and scrolling
// leave no trace in it.
TEST_F(ConsoleScreen, TranscriptHasTheTextsAndOneLineEndPerNewline) {
    console.move_cursor(15, 10);
    console.show_text(std::string(44, 'a'), Ending::stay);
    console.show_text(std::string(28, 'b'), Ending::newline);  // fit rule: no line end of its own
    console.move_cursor(24, 1);
    console.show_text(std::string(100, 'c'), Ending::newline);  // the wrap writes none either
    EXPECT_EQ(display.transcript(), std::string(44, 'a') + std::string(28, 'b') + "\r\n" +
                                        std::string(100, 'c') + "\r\n");
}

// The screen itself: the legend row, the cell-by-cell moves and the teletype writing.

TEST(TextScreen, LegendRowHoldsTheKeyNumbersAndSurvivesClear) {
    TextScreen screen;
    screen.set_colors(3, 8);
    screen.set_position(12, 7);
    screen.set_legend(true);
    // Ten key numbers, each padded to eight columns, fill the 80 cells of the row.
    const std::string legend =
        "1       2       3       4       5       6       7       8       "
        "9       10      ";
    EXPECT_EQ(row_text(screen.picture(), 25), legend);
    EXPECT_EQ(screen.picture().at(25, 80).attribute, cyan_on_black);
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), 7);
    // While the legend is on, clearing leaves row 25 alone; once it is off, row 25 is blanked and
    // a later clear does not bring the numbers back.
    screen.clear();
    EXPECT_EQ(row_text(screen.picture(), 25), legend);
    EXPECT_EQ(row_trimmed(screen.picture(), 24), "");
    screen.set_legend(false);
    EXPECT_EQ(row_trimmed(screen.picture(), 25), "");
    screen.clear();
    EXPECT_EQ(row_trimmed(screen.picture(), 25), "");
}

TEST(TextScreen, StepsLeftAndRightAcrossRows) {
    TextScreen screen;
    screen.set_position(5, 1);
    screen.step_left();
    EXPECT_EQ(screen.row(), 4);
    EXPECT_EQ(screen.column(), 80);
    screen.step_right();
    // The pending column is a position past the last cell, so the picture still has to show the
    // cursor at column 80.
    EXPECT_EQ(screen.column(), TextScreen::pending_wrap_column);
    EXPECT_EQ(screen.picture().cursor_column, 80);
    // A pending wrap on row 4 counts as column 1 of row 5, so one step to the right from it gives
    // column 2.
    screen.step_right();
    EXPECT_EQ(screen.row(), 5);
    EXPECT_EQ(screen.column(), 2);
    screen.set_position(1, 1);
    // There is no cell before the top left one, so the cursor stays there.
    screen.step_left();
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, TeletypeWrapsAtColumn80AndKeepsTheCellColours) {
    TextScreen screen;
    screen.set_colors(3, 8);
    screen.set_position(10, 1);
    screen.write(std::string(80, '.'));  // cyan cells on row 10
    screen.set_colors(7, 0);
    screen.set_position(10, 75);
    // Six characters fill columns 75 to 80 and four go on to row 11, leaving the cursor at column
    // 5. Teletype writing replaces characters only: the last cell of row 10 stays cyan although
    // grey is now set.
    screen.teletype("0123456789");
    EXPECT_EQ(text_at(screen.picture(), 10, 75, 6), "012345");
    EXPECT_EQ(text_at(screen.picture(), 11, 1, 4), "6789");
    EXPECT_EQ(screen.picture().at(10, 80).attribute, cyan_on_black);
    EXPECT_EQ(screen.picture().at(11, 1).attribute, grey_on_black);
    EXPECT_EQ(screen.row(), 11);
    EXPECT_EQ(screen.column(), 5);
    screen.teletype("\r");
    EXPECT_EQ(screen.column(), 1);
    screen.teletype("\n");
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, TeletypeLineFeedOnRow25ScrollsAllRows) {
    TextScreen screen;
    for (int r = 1; r <= 25; ++r) {
        screen.set_position(r, 1);
        screen.write(std::string(80, static_cast<char>('A' + r - 1)));
    }
    screen.set_position(24, 3);
    // The first line feed steps from row 24 to row 25 without scrolling, unlike a console newline
    // there. The second one scrolls, row 25 included, and the column stays 3 because a line feed
    // does not return to column 1.
    screen.teletype("\n");
    EXPECT_EQ(screen.row(), 25);
    EXPECT_EQ(row_text(screen.picture(), 1), std::string(80, 'A'));
    screen.teletype("\n");
    EXPECT_EQ(screen.row(), 25);
    EXPECT_EQ(screen.column(), 3);
    for (int r = 1; r <= 24; ++r) {
        EXPECT_EQ(row_text(screen.picture(), r), std::string(80, static_cast<char>('A' + r)));
    }
    EXPECT_EQ(row_trimmed(screen.picture(), 25), "");
}

TEST(TextScreen, TeletypeFromThePendingWrapStartsOnTheNextRow) {
    TextScreen screen;
    screen.set_position(3, 80);
    // Writing in column 80 leaves the wrap pending. The teletype text must resolve it first, or
    // its first character would overwrite the x.
    screen.put('x');
    screen.teletype("ab");
    EXPECT_EQ(text_at(screen.picture(), 4, 1, 2), "ab");
    EXPECT_EQ(screen.picture().at(3, 80).character, 'x');
}

}  // namespace
}  // namespace veldrano
