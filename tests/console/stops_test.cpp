// SPDX-License-Identifier: MIT
// The ends of a run: the normal end, the run-time error report, the break stop, the closing wait
// and the exit statuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "support/console_fixture.hpp"
#include "support/picture_text.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano {
namespace {

using test::row_trimmed;
using test::text_at;

// Runs short programs on a Console that draws to a recording display and reads a scripted
// keyboard, then checks how each run ended: the status from run, the rows left in the picture, the
// transcript and the lines told at a stop. Keys and the break are scripted before run, because the
// closing wait takes its key inside that call. The Stops tests share the fixture's console,
// display and keys, while the table-driven tests build new ones for each case. The expected rows
// follow from counting line advances, so a change to one advance moves several expectations.
constexpr std::string_view report_79 =
    "Division by zero in line No line number in module VELDRANO at address 0003:0012";

class Stops : public test::ConsoleTest {
  protected:
    // The display goes in twice, as the screen and as the transcript. The new console writes to
    // the fixture's display and reads the fixture's keys but has its own picture, so a test must
    // ask the returned console for its rows.
    Console make(bool closing_wait) { return Console(display, &display, keys, closing_wait); }
};

// A result line on row 13 ends with a line advance; the formula on row 14 divides by zero.
void divide_by_zero_after_row_13(Console& console) {
    // The colours come before the clearing so that the cleared cells carry them; the attribute
    // 0x03 expected under the report depends on this order.
    console.set_colors(3, 8);
    console.clear_screen();
    console.move_cursor(13, 10);
    console.show_text("What is the first number? 1", Ending::newline);
    // The two numbers become the halves of the address in the report, 0003:0012, so they must
    // agree with report_79.
    console.begin_formula(0x0003, 0x0012);
    throw RunTimeError(ErrorCode::division_by_zero);
}

// The newline after row 13 puts the cursor on row 14. The report first advances to row 15, its own
// line break leads to row 16, the closing wait's first advance to row 17 and its last to row 18.
TEST_F(Stops, ErrorReportStandsBelowAnEmptyRowAndTheClosingLineAfterAnother) {
    keys.key(Key::character('q'));
    const int status = console.run(divide_by_zero_after_row_13);
    EXPECT_EQ(status, 11);
    // At 79 characters the report stays one short of the 80-column row, so it doesn't wrap and the
    // rows below keep their count.
    EXPECT_EQ(report_79.size(), 79u);
    EXPECT_EQ(row_trimmed(picture(), 14), "");
    EXPECT_EQ(row_trimmed(picture(), 15), report_79);
    EXPECT_EQ(row_trimmed(picture(), 16), "");
    EXPECT_EQ(row_trimmed(picture(), 17), "Hit any key to return to system");
    EXPECT_EQ(row_trimmed(picture(), 18), "");  // the key is not echoed
    EXPECT_EQ(picture().cursor_row, 18);
    EXPECT_EQ(picture().cursor_column, 1);
    EXPECT_TRUE(picture().cursor_visible);
    EXPECT_EQ(keys.pauses(), 1);
    EXPECT_TRUE(keys.exhausted());  // the closing wait read the key
    // The report keeps the colours of the cells it writes into.
    EXPECT_EQ(picture().at(15, 1).attribute, 0x03);
}

// The text up to and including the colon is exactly 80 characters and fills row 7, so the offset
// 00A7 falls on row 8 and pushes the closing line down to row 10, one further than an unwrapped
// report would.
TEST_F(Stops, IllegalFunctionCallReportWrapsAfterTheColon) {
    keys.key(Key::character(' '));
    const int status = console.run([](Console& c) {
        c.move_cursor(5, 1);
        c.show_text("abc", Ending::newline);
        c.begin_formula(0x0002, 0x00A7);
        throw RunTimeError(ErrorCode::illegal_function_call);
    });
    EXPECT_EQ(status, 5);
    const std::string first =
        "Illegal function call in line No line number in module VELDRANO at address 0002:";
    EXPECT_EQ(first.size(), 80u);
    EXPECT_EQ(test::row_text(picture(), 7), first);
    EXPECT_EQ(row_trimmed(picture(), 8), "00A7");
    EXPECT_EQ(row_trimmed(picture(), 9), "");
    EXPECT_EQ(row_trimmed(picture(), 10), "Hit any key to return to system");
}

TEST_F(Stops, ConsoleChecksReportTheirOwnLocation) {
    keys.key(Key::character(' '));
    const int status = console.run([](Console& c) {
        c.begin_formula(0x0004, 0x0001);
        // Row 26 is outside the 25 rows, so move_cursor itself raises the error. The report then
        // gives 0000:0001, not the 0004:0001 set by the formula just before.
        c.move_cursor(26, 1);
    });
    EXPECT_EQ(status, 5);
    EXPECT_EQ(row_trimmed(picture(), 2),
              "Illegal function call in line No line number in module VELDRANO at address 0000:");
    EXPECT_EQ(row_trimmed(picture(), 3), "0001");
}

TEST_F(Stops, ReportOnTheBottomRowScrollsTheWholeScreen) {
    keys.key(Key::character(' '));
    console.run([](Console& c) {
        c.move_cursor(25, 1);
        c.show_text("legend", Ending::stay);
        c.move_cursor(24, 1);
        c.show_text("last", Ending::stay);
        // The cursor is still on row 24 after "last", so the report lands on row 25 and overwrites
        // "legend", which is shorter.
        c.begin_formula(0, 0);
        throw RunTimeError(ErrorCode::overflow);
    });
    // CR LF from row 24 reaches row 25; the report's own line break and the closing wait's two
    // scroll all 25 rows, row 25 included.
    EXPECT_EQ(row_trimmed(picture(), 21), "last");
    // Three scrolls follow the writing of the report: it moves from row 25 to 22, and "last" from
    // 24 to 21.
    EXPECT_EQ(row_trimmed(picture(), 22),
              "Overflow in line No line number in module VELDRANO at address 0000:0000");
    EXPECT_EQ(row_trimmed(picture(), 23), "");
    EXPECT_EQ(row_trimmed(picture(), 24), "Hit any key to return to system");
    EXPECT_EQ(row_trimmed(picture(), 25), "");
}

TEST_F(Stops, WithoutTheClosingWaitNoKeyIsRead) {
    Console piped = make(false);
    // A key is made ready so that a count of zero keys read shows it was left alone, not that
    // there was none to read.
    keys.key(Key::character('q'));
    const int status = piped.run(divide_by_zero_after_row_13);
    EXPECT_EQ(status, 11);
    EXPECT_EQ(row_trimmed(piped.picture(), 15), report_79);
    EXPECT_EQ(row_trimmed(piped.picture(), 17), "");
    EXPECT_EQ(keys.keys_read(), 0u);
    EXPECT_EQ(keys.pauses(), 0);
    // The first CR LF ends the program's own line and the second opens the report, which leaves
    // row 14 empty. Cursor moves add nothing to the transcript.
    EXPECT_EQ(display.transcript(),
              std::string("What is the first number? 1\r\n\r\n") + std::string(report_79) + "\r\n");
}

TEST_F(Stops, BreakAtTheStartOfAnOperationWritesBreakAtTheCursor) {
    // The break is already pending when the program starts, so show_text finds it before writing
    // and control leaves the program there; the key after it serves the closing wait.
    keys.press_break();
    keys.key(Key::character(' '));
    bool reached = false;
    const int status = console.run([&reached](Console& c) {
        c.show_text("never", Ending::stay);
        reached = true;
    });
    EXPECT_FALSE(reached);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(row_trimmed(picture(), 1), "*Break*");
    // Unlike the error report, the break line has no line break of its own. Only the closing
    // wait's advance separates the two lines, so no empty row stands between them.
    EXPECT_EQ(row_trimmed(picture(), 2), "Hit any key to return to system");
    EXPECT_EQ(picture().cursor_row, 3);
    EXPECT_EQ(display.transcript(), "*Break*\r\nHit any key to return to system\r\n");
}

// A display that cannot show the picture (a terminal too small for it) is told the stop's lines,
// once, before the closing wait reads its key.
TEST(StopLines, TheReportAndTheClosingLineWhereThereIsAWait) {
    // The expected lines are the stop's own line, followed by the closing line only where
    // closing_wait is set. A normal end expects none even with the wait enabled, since it isn't a
    // stop.
    struct Case {
        const char* what;
        Program program;
        bool closing_wait;
        bool press_break;
        std::vector<std::string> lines;  // none: no stop
    };
    const std::string closing = "Hit any key to return to system";
    const Case cases[] = {
        {"break", [](Console& c) { c.clear_screen(); }, true, true, {"*Break*", closing}},
        {"break, no closing wait", [](Console& c) { c.clear_screen(); }, false, true, {"*Break*"}},
        {"run-time error",
         divide_by_zero_after_row_13,
         true,
         false,
         {std::string(report_79), closing}},
        {"run-time error, no closing wait",
         divide_by_zero_after_row_13,
         false,
         false,
         {std::string(report_79)}},
        {"normal end", [](Console& c) { c.end_program(); }, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new display and keyboard for each case keep the stop count and any unread key from
        // carrying over into the next.
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        if (c.press_break) k.press_break();
        k.key(Key::character(' '));
        Console run_console(d, &d, k, c.closing_wait);
        run_console.run(c.program);
        EXPECT_EQ(d.stop_lines(), c.lines);
        // Both lines must arrive in a single call, so a stop with a closing line still counts as
        // one.
        EXPECT_EQ(d.stops(), c.lines.empty() ? 0 : 1);
    }
}

// The status follows the error code, 5, 6 or 11, and is 0 whether the program calls end_program or
// simply returns.
TEST_F(Stops, ExitStatuses) {
    struct Case {
        const char* what;
        Program program;
        int status;
    };
    // clang-format off
    const Case cases[] = {
        {"end_program", [](Console& c) { c.end_program(); }, 0},
        {"program returns", [](Console&) {}, 0},
        {"illegal function call", [](Console&) { throw RunTimeError(ErrorCode::illegal_function_call); }, 5},
        {"overflow", [](Console&) { throw RunTimeError(ErrorCode::overflow); }, 6},
        {"division by zero", [](Console&) { throw RunTimeError(ErrorCode::division_by_zero); }, 11},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        k.key(Key::character(' '));
        Console run_console(d, &d, k, true);
        EXPECT_EQ(run_console.run(c.program), c.status);
        EXPECT_TRUE(d.last_shown().cursor_visible);
        // Comparing the display's last picture with the console's catches a final change, such as
        // turning the cursor on, that was made but not shown.
        EXPECT_EQ(d.last_shown(), run_console.picture());
    }
}

TEST_F(Stops, EndProgramKeepsTheScreenAndShowsTheCursor) {
    console.run([](Console& c) {
        c.set_colors(3, 8);
        c.clear_screen();
        c.move_cursor(20, 5);
        c.show_text("goodbye", Ending::stay);
        c.end_program();
    });
    EXPECT_EQ(text_at(picture(), 20, 5, 7), "goodbye");
    EXPECT_TRUE(picture().cursor_visible);
    EXPECT_EQ(picture().cursor_shape, CursorShape::underline);
    EXPECT_EQ(picture().cursor_row, 20);
    // The text starts in column 5 and is 7 characters long, so the cursor rests in column 12;
    // ending the program adds no line advance.
    EXPECT_EQ(picture().cursor_column, 12);
    EXPECT_EQ(display.last_shown(), picture());
    EXPECT_EQ(keys.pauses(), 0);
}

// The transcript hears of each clearing of the screen where it comes among the texts.
TEST(Transcript, HearsOfEachClearing) {
    test::RecordingDisplay display;
    test::ScriptedKeyboard keys;
    Console console(display, &display, keys, false);
    EXPECT_EQ(console.run([](Console& c) {
        c.clear_screen();
        c.show_text("One", Ending::newline);
        c.clear_screen();
        c.show_text("Two", Ending::stay);
    }),
              0);
    EXPECT_EQ(display.transcript(), "One\r\nTwo");
    // Each entry is the transcript's length when the clearing came: 0 before any text, then 5
    // after "One" and its CR LF. The clearing itself adds no characters.
    EXPECT_EQ(display.clears(), (std::vector<std::size_t>{0, 5}));
}

// The transcript is optional: a console without one draws the same cells, and with one the
// transcript holds every text of the run in order (a prompt, the entry, a rejection, the report).
TEST(Transcript, IsOptionalAndFedByEveryWrite) {
    const Program program = [](Console& c) {
        c.clear_screen();
        c.move_cursor(13, 10);
        c.show_text("A line", Ending::newline);
        double entered = 0;
        c.ask("A number", PromptStyle::question, entered);
        // The number is written with a space on each side and no newline, so the CR LF after " 5 "
        // in the transcript is the one that opens the report.
        c.show_number(entered, Ending::stay);
        throw RunTimeError(ErrorCode::overflow);
    };
    test::RecordingDisplay with_display;
    test::ScriptedKeyboard with_keys;
    // The entry "x" is rejected and the prompt is written again, so ask needs the second line to
    // return with 5.
    with_keys.line("x").line("5");
    Console with(with_display, &with_display, with_keys, false);
    EXPECT_EQ(with.run(program), 6);

    test::RecordingDisplay without_display;
    test::ScriptedKeyboard without_keys;
    without_keys.line("x").line("5");
    // The null pointer switches off the transcript only. The display passed first could still
    // record one, so its empty transcript shows that the console sent nothing.
    Console without(without_display, nullptr, without_keys, false);
    EXPECT_EQ(without.run(program), 6);

    EXPECT_EQ(without.picture(), with.picture());
    EXPECT_EQ(without_display.transcript(), "");
    EXPECT_EQ(with_display.transcript(),
              "A line\r\n"
              "A number? x\r\n"
              "\r\n"
              "Redo from start\r\n"
              "A number? 5\r\n"
              " 5 \r\n"
              "Overflow in line No line number in module VELDRANO at address 0000:0000\r\n");
}

}  // namespace
}  // namespace veldrano
