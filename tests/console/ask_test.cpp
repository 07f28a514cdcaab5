// SPDX-License-Identifier: MIT
// Prompted input through the whole ask sequence: prompt, edit, conversion, re-ask; the numbers
// shown by the shown-text rules; the break stop and the end of input inside ask; the transcript.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <variant>

#include "console/console.hpp"
#include "support/console_fixture.hpp"
#include "support/picture_text.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/watched_keyboard.hpp"

namespace veldrano {
namespace {

using test::row_text;
using test::row_trimmed;
using test::text_at;

// Exactly 49 characters. Asked in the plain style, which adds nothing, from column 1, it leaves
// the cursor in column 50.
constexpr std::string_view return_prompt = "Press the enter key to return to the main menu...";

// The fixture supplies a console wired to a scripted keyboard and a recording display. Tests queue
// the keys first and then call ask, because ask reads until it has an acceptable line; a script
// that runs dry inside ask ends the input instead. What the user would see is checked through
// picture(), and the stream of written text through display.transcript().
class Ask : public test::ConsoleTest {
  protected:
    // Fills row r to column 80, so that a later write or erase anywhere in the row shows up as a
    // missing '#'.
    void mark_row(int r) {
        console.move_cursor(r, 1);
        console.show_text(std::string(80, '#'), Ending::stay);
    }
};

// Enter after "abc" advances from row 13 to row 14, and the rejection advances once more without
// writing, so the message lands on row 15 and row 14 keeps its marks. The second prompt begins in
// column 1 of row 16, not in column 10 where the first one stood.
TEST_F(Ask, RejectionAtRow13LeavesRow14AndAsksAgainOnRow16) {
    mark_row(14);
    keys.line("abc").line("5");
    double value = -1;
    console.move_cursor(13, 10);
    console.ask("What is the first number", PromptStyle::question, value);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(row_trimmed(picture(), 13), std::string(9, ' ') + "What is the first number? abc");
    EXPECT_EQ(row_text(picture(), 14), std::string(80, '#'));
    EXPECT_EQ(row_trimmed(picture(), 15), "Redo from start");
    EXPECT_EQ(row_trimmed(picture(), 16), "What is the first number? 5");
    EXPECT_EQ(row(), 17);
    EXPECT_EQ(column(), 1);
}

// Row 25 lies outside the scrolled area, so its text must survive. The prompt on row 24 rises once
// for Enter, once for the blank row and once after the message, which puts it on row 21 when the
// second prompt appears. The empty second entry is accepted as 0, and its Enter causes the fourth
// scroll.
TEST_F(Ask, RejectionOnRow24ScrollsThreeRows) {
    console.move_cursor(25, 1);
    console.show_text("row 25", Ending::stay);
    keys.line("abc").enter();
    float value = -1;
    console.move_cursor(24, 10);
    console.ask(return_prompt, PromptStyle::plain, value);
    EXPECT_EQ(value, 0.0f);
    // After the second entry's line advance one more scroll: the rows moved up four in all.
    EXPECT_EQ(row_trimmed(picture(), 20), std::string(9, ' ') + std::string(return_prompt) + "abc");
    EXPECT_EQ(row_trimmed(picture(), 21), "");
    EXPECT_EQ(row_trimmed(picture(), 22), "Redo from start");
    EXPECT_EQ(row_trimmed(picture(), 23), return_prompt);
    EXPECT_EQ(row_trimmed(picture(), 24), "");
    EXPECT_EQ(row_trimmed(picture(), 25), "row 25");
}

// The same rejection, stopped at the second prompt: three scrolls have happened instead of four,
// so each text stands one row lower than in the test above. Running out of keys makes run return 0
// and leaves the cursor right after the 49-character prompt, in column 50.
TEST_F(Ask, RejectionOnRow24AsTheUserSeesIt) {
    keys.line("abc");  // then the end of input, at the second prompt
    Console& c = console;
    const int status = c.run([](Console& run) {
        float value = 0;
        run.move_cursor(24, 10);
        run.ask(return_prompt, PromptStyle::plain, value);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(row_trimmed(picture(), 21), std::string(9, ' ') + std::string(return_prompt) + "abc");
    EXPECT_EQ(row_trimmed(picture(), 22), "");
    EXPECT_EQ(row_trimmed(picture(), 23), "Redo from start");
    EXPECT_EQ(row_trimmed(picture(), 24), return_prompt);
    EXPECT_EQ(row(), 24);
    EXPECT_EQ(column(), 50);
}

// A conversion message takes a row of its own between the skipped row and "Redo from start", so
// the second prompt moves from row 16 to row 17.
TEST_F(Ask, OverflowMessageStandsBeforeRedoFromStart) {
    mark_row(14);
    keys.line("1E999").line("2");
    double value = 0;
    console.move_cursor(13, 10);
    console.ask("What is the first number", PromptStyle::question, value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(row_text(picture(), 14), std::string(80, '#'));
    EXPECT_EQ(row_trimmed(picture(), 15), "Overflow");
    EXPECT_EQ(row_trimmed(picture(), 16), "Redo from start");
    EXPECT_EQ(row_trimmed(picture(), 17), "What is the first number? 2");
}

// The % suffix demands a whole number, so 1.5% is refused although 1.5 alone would do. From row 5
// the rows run: row 6 skipped, message on 7, "Redo from start" on 8, new prompt on 9.
TEST_F(Ask, TypeMismatchMessage) {
    keys.line("1.5%").line("3");
    double value = 0;
    console.move_cursor(5, 1);
    console.ask("n", PromptStyle::question, value);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(row_trimmed(picture(), 7), "Type mismatch");
    EXPECT_EQ(row_trimmed(picture(), 8), "Redo from start");
    EXPECT_EQ(row_trimmed(picture(), 9), "n? 3");
}

// Each typed line through ask: accepted with its value, or rejected (and then answered with an
// acceptable line), with the message that the rejection writes.
struct TypedLine {
    // Picks the type of the destination, and with it the overload of ask and the range that
    // applies: 1E39 overflows a single but would fit a double.
    NumberKind kind;  // text when is_text
    bool is_text;
    std::string line;
    bool accepted;
    // Empty when the rejection writes "Redo from start" alone, as for "12abc"; the expected
    // transcript then has no message line.
    std::string message;  // before "Redo from start"
    // Held as a double for both kinds. For a single it is a widened float, so narrowing it again
    // for the comparison gives back the same value.
    double value;
    std::string text;
};

// This helper and the five below fill in the fields that a row doesn't use. A rejected row carries
// 0 or an empty text there, which the loop doesn't compare, since it expects the value of the
// second, acceptable line instead.
TypedLine number(std::string line, double value) {
    return {NumberKind::double_, false, std::move(line), true, "", value, ""};
}
TypedLine number_rejected(std::string line, std::string message = "") {
    return {NumberKind::double_, false, std::move(line), false, std::move(message), 0, ""};
}
TypedLine single(std::string line, double value) {
    return {NumberKind::single, false, std::move(line), true, "", value, ""};
}
TypedLine single_rejected(std::string line, std::string message = "") {
    return {NumberKind::single, false, std::move(line), false, std::move(message), 0, ""};
}
TypedLine text(std::string line, std::string result) {
    return {NumberKind::double_, true, std::move(line), true, "", 0, std::move(result)};
}
TypedLine text_rejected(std::string line) {
    return {NumberKind::double_, true, std::move(line), false, "", 0, ""};
}

// Exponent field 0x7FE with all 52 fraction bits set is the greatest finite double; the next bit
// pattern up is infinity. Copying the bits keeps the expected value independent of any decimal
// conversion, which is the thing under test.
double largest_double() {
    const uint64_t bits = 0x7FEFFFFFFFFFFFFF;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The rows sit on both sides of each limit. 1.7976931348623158E308 rounds down to the largest
// double and passes, while ...159E308 rounds beyond it and overflows. The order of the checks
// shows too: 1E999% reports the type mismatch, not the overflow, but 1E999x reports the overflow
// before the stray x counts. For texts, outer blanks go unless a quote opens the text, and a comma
// is refused unless quoted.
TEST(AskTypedLines, EachLineIsAcceptedOrAskedAgain) {
    const TypedLine cases[] = {
        number("", 0),
        number("12", 12),
        number("  -2.5  ", -2.5),
        number("1 000 000", 1000000),
        number("3.5E2", 350),
        number("3.5e2", 350),
        number("3.5D2", 350),
        number("350#", 350),
        number(".5", 0.5),
        number("5.", 5),
        number("1E", 1),
        number("1E+", 1),
        number("-", 0),
        number(".", 0),
        number("..", 0),
        number("E", 0),
        number("E5", 0),
        number("-0", 0),
        number("&H1F", 31),
        number("&h1f", 31),
        number("2.5!", 2.5),
        number("100%", 100),
        number("32767%", 32767),
        number("-32768%", -32768),
        number_rejected("32768%", "Type mismatch"),
        number_rejected("-32769%", "Type mismatch"),
        number_rejected("1.5%", "Type mismatch"),
        number_rejected("40000%", "Type mismatch"),
        number_rejected("1E2%", "Type mismatch"),
        number_rejected("&H10000%", "Type mismatch"),
        number_rejected("1E309", "Overflow"),
        number_rejected("1.7976931348623159E308", "Overflow"),
        number("1.7976931348623158E308", largest_double()),
        number("1E-400", 0),
        number_rejected("12abc"),
        number_rejected("abc"),
        number_rejected("1,5"),
        number_rejected("1.2.3"),
        number_rejected("..."),
        number_rejected("$5"),
        number_rejected("0x10"),
        number_rejected("1/2"),
        number_rejected("5%x"),
        number_rejected("1E999%", "Type mismatch"),
        number_rejected("1E999x", "Overflow"),
        single("", 0),
        single("7", 7),
        single("e", 0),
        single_rejected("x"),
        single_rejected("yes"),
        single_rejected("no"),
        single("3.4E38", static_cast<double>(3.4E38f)),
        single_rejected("3.41E38", "Overflow"),
        single_rejected("1E39", "Overflow"),
        text("1", "1"),
        text("  4  ", "4"),
        text("", ""),
        text("   ", ""),
        text_rejected("1,2"),
        text("\"4\"", "4"),
        text("\" 4 \"", " 4 "),
        text("\"1,2\"", "1,2"),
        text_rejected("\"4\"x"),
        text("\"4  ", "4  "),
    };
    for (const TypedLine& c : cases) {
        SCOPED_TRACE("typed \"" + c.line + "\"");
        test::RecordingDisplay display;
        test::ScriptedKeyboard keys;
        Console console(display, &display, keys, false);
        keys.line(c.line);
        // A rejected line makes ask prompt again, so an acceptable answer must be waiting, or the
        // keys would run out inside ask.
        if (!c.accepted) keys.line(c.is_text ? "ok" : "0");
        console.move_cursor(3, 1);
        if (c.is_text) {
            // "unset", like the -1 of the two number branches, is not an expected result in the
            // table, so a destination that ask failed to write cannot pass.
            std::string destination = "unset";
            console.ask("Which one", PromptStyle::question, destination);
            EXPECT_EQ(destination, c.accepted ? c.text : "ok");
        } else if (c.kind == NumberKind::double_) {
            double destination = -1;
            console.ask("Value", PromptStyle::question, destination);
            const double expected = c.accepted ? c.value : 0;
            EXPECT_EQ(destination, expected);
            // -0 compares equal to 0, so the equality above would accept it. The sign bit is what
            // tells them apart for entries such as "-0" and "-".
            if (expected == 0) {
                EXPECT_FALSE(std::signbit(destination)) << "a zero entry is +0";
            }
        } else {
            float destination = -1;
            console.ask("Press", PromptStyle::plain, destination);
            EXPECT_EQ(destination, static_cast<float>(c.accepted ? c.value : 0));
        }
        // The question style adds "? " to the prompt and the plain style adds nothing, so the
        // typed line follows "Press" directly.
        const std::string prompt = c.is_text                       ? "Which one? "
                                   : c.kind == NumberKind::double_ ? "Value? "
                                                                   : "Press";
        std::string expected = prompt + c.line + "\r\n";
        // For "abc" the whole transcript is "Value? abc", an empty line, "Redo from start" and
        // "Value? 0", each ended by CR LF. The empty line is the row that a rejection skips.
        if (!c.accepted) {
            expected += "\r\n";
            if (!c.message.empty()) expected += c.message + "\r\n";
            expected += "Redo from start\r\n" + prompt + (c.is_text ? "ok" : "0") + "\r\n";
        }
        EXPECT_EQ(display.transcript(), expected);
    }
}

// Right pressed at the end of the line enters a real blank, so the lines are "12 " and "ab ". Both
// conversions must drop it, or a stray press of the key would change a menu choice.
TEST_F(Ask, RightAtTheEndAddsABlankThatTheConversionIgnores) {
    keys.type("12").key(Key::named(KeyName::right)).enter();
    keys.type("ab").key(Key::named(KeyName::right)).enter();
    double value = 0;
    std::string choice;
    console.ask("n", PromptStyle::question, value);
    console.ask("t", PromptStyle::question, choice);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(choice, "ab");
}

// The trailing blank of the prompt fills column 80, so the wrap is still pending when editing
// begins. The entry takes the wrap and starts at row 5, column 1; Enter then advances to row 6.
TEST_F(Ask, APromptEndingAtColumn80StartsTheEntryOnTheNextRow) {
    const std::string prompt(68, 'p');  // columns 11-78, "? " in 79 and 80
    keys.line("7");
    double value = 0;
    console.move_cursor(4, 11);
    console.ask(prompt, PromptStyle::question, value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(text_at(picture(), 4, 77, 4), "pp? ");
    EXPECT_EQ(row_trimmed(picture(), 5), "7");
    EXPECT_EQ(row(), 6);
}

// Eleven characters fit in columns 70 to 80 and the prompt simply breaks there, with " radius? "
// going on in row 3. A number shown by show_number would move to the next row as a whole instead.
TEST_F(Ask, APromptWrapsWithoutTheFitRule) {
    keys.line("1");
    double value = 0;
    console.move_cursor(2, 70);
    console.ask("What is the radius", PromptStyle::question, value);
    EXPECT_EQ(text_at(picture(), 2, 70, 11), "What is the");
    EXPECT_EQ(row_trimmed(picture(), 3), " radius? 1");
}

// The prompt takes columns 60 to 62, so the 30 characters fill columns 63 to 80 of row 6 and 12
// more of row 7. Home brings the cursor back to row 6 before Enter. Advancing from the end of the
// text would give row 8.
TEST_F(Ask, AnEntryOverTwoRowsAdvancesFromTheRowOfTheCursorAtEnter) {
    keys.type("1" + std::string(29, ' ')).key(Key::named(KeyName::home)).enter();
    double value = 0;
    console.move_cursor(6, 60);
    console.ask("n", PromptStyle::question, value);
    // The entry starts at column 63 of row 6; Enter with the cursor there advances from row 6.
    EXPECT_EQ(row(), 7);
    EXPECT_EQ(column(), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(row_trimmed(picture(), 6).size(), 63u);
}

// The transcript follows the order of writing and leaves out cursor moves. On the screen the
// second prompt stands on row 15, where the volume text then overwrites it from column 10, yet
// both lines remain in the transcript. The 27 has a blank in its sign position and one after it.
TEST_F(Ask, TheCubeScreenTranscript) {
    keys.line("3x").line("3");
    double edge = 0;
    console.move_cursor(12, 10);
    console.ask("What is the length of one of the edges of the cube", PromptStyle::question, edge);
    console.move_cursor(15, 10);
    console.show_text("The volume of the cube is", Ending::stay);
    console.show_number(27.0, Ending::newline);
    EXPECT_EQ(display.transcript(),
              "What is the length of one of the edges of the cube? 3x\r\n"
              "\r\n"
              "Redo from start\r\n"
              "What is the length of one of the edges of the cube? 3\r\n"
              "The volume of the cube is 27 \r\n");
}

// Numbers are shown by the rules of shown texts.

TEST_F(Ask, ANumberTextFitsFromColumn62AndMovesFromColumn63) {
    const double root_two = std::sqrt(2.0);
    console.move_cursor(3, 62);
    console.show_number(root_two, Ending::stay);
    EXPECT_EQ(text_at(picture(), 3, 62, 19), " 1.414213562373095 ");
    EXPECT_EQ(row(), 3);
    console.move_cursor(5, 63);
    console.show_number(root_two, Ending::stay);
    EXPECT_EQ(row_trimmed(picture(), 5), "");
    EXPECT_EQ(text_at(picture(), 6, 1, 19), " 1.414213562373095 ");
    EXPECT_EQ(row(), 6);
    EXPECT_EQ(column(), 20);
}

// The value is shown with 16 significant digits and a D exponent, so ...3157 is rounded up to
// ...316.
TEST_F(Ask, ANumberAtColumn1IsWrittenThere) {
    console.move_cursor(8, 1);
    console.show_number(-largest_double(), Ending::newline);
    EXPECT_EQ(row_trimmed(picture(), 8), "-1.797693134862316D+308");
    EXPECT_EQ(row(), 9);
}

// A positive number keeps a blank where a minus would stand, which separates "is" from 27 without
// a blank in the text. For -.5 the minus takes that place, so it touches "and". The zero before
// the point is dropped.
TEST_F(Ask, ANumberFollowsATextWithItsSignPosition) {
    console.move_cursor(10, 10);
    console.show_text("The sum is", Ending::stay);
    console.show_number(27.0, Ending::stay);
    console.show_text("and", Ending::stay);
    console.show_number(-0.5f, Ending::newline);
    EXPECT_EQ(row_trimmed(picture(), 10), std::string(9, ' ') + "The sum is 27 and-.5");
    EXPECT_EQ(display.transcript(), "The sum is 27 and-.5 \r\n");
}

// The break stop and the end of input inside ask.

TEST_F(Ask, BreakWhileWaitingWritesBreakAtTheEditingCursor) {
    struct Case {
        const char* what;
        int lefts;
        std::string row_13;
    };
    const Case cases[] = {
        {"cursor at the end", 0, "What is the first number? 123*Break*"},
        {"cursor inside the line", 2, "What is the first number? 1*Break*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        Console run_console(d, &d, k, true);
        k.type("123");
        for (int i = 0; i < c.lefts; ++i)
            k.key(Key::named(KeyName::left));
        k.press_break();
        k.key(Key::character('y'));
        double value = 42;
        const int status = run_console.run([&value](Console& con) {
            con.move_cursor(13, 1);
            con.ask("What is the first number", PromptStyle::question, value);
            con.show_text("never", Ending::newline);
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(row_trimmed(run_console.picture(), 13), c.row_13);
        EXPECT_EQ(row_trimmed(run_console.picture(), 14), "Hit any key to return to system");
        EXPECT_EQ(row_trimmed(run_console.picture(), 15), "");
        EXPECT_TRUE(k.exhausted());
        // With the closing wait, a display that shows only the transcript shows its line too.
        EXPECT_EQ(d.transcript(),
                  "What is the first number? 123*Break*\r\nHit any key to return to system\r\n");
    }
}

// Ctrl+C arrives as a key, unlike a requested break, and first moves to the end of the line. So
// although Home put the cursor on the "1", "*Break*" follows the "3" and overwrites nothing.
TEST_F(Ask, CtrlCWritesBreakAfterTheWholeLine) {
    keys.type("123").key(Key::named(KeyName::home));
    keys.batch({Key::character(3), Key::character('9'), Key::character('9')});
    keys.key(Key::character('y'));
    double value = 42;
    const int status = console.run([&value](Console& con) {
        con.move_cursor(13, 1);
        con.ask("What is the first number", PromptStyle::question, value);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(row_trimmed(picture(), 13), "What is the first number? 123*Break*");
    EXPECT_EQ(row_trimmed(picture(), 14), "Hit any key to return to system");
    // The two keys typed with Ctrl+C were discarded; the closing wait read the last one.
    EXPECT_EQ(keys.keys_discarded(), 2u);
    EXPECT_TRUE(keys.exhausted());
}

// The rejected "abc" must not have stored anything either: 42 is still there after the break at
// the second prompt, which stands three rows below the first.
TEST_F(Ask, BreakAfterARejectionLeavesTheDestinationAsItWas) {
    keys.line("abc").press_break().key(Key::character(' '));
    double value = 42;
    console.run([&value](Console& con) {
        con.move_cursor(10, 1);
        con.ask("n", PromptStyle::question, value);
    });
    EXPECT_EQ(value, 42);
    EXPECT_EQ(row_trimmed(picture(), 13), "n? *Break*");
}

// A break that comes while an entry is taken is acted on when the next ask begins: "*Break*"
// stands where its prompt would have begun, and the prompt is never written.
TEST_F(Ask, ABreakBeforeAPromptStopsBeforeItIsWritten) {
    keys.line("5").press_break().key(Key::character(' '));
    double first = 0;
    double second = 42;
    console.run([&](Console& con) {
        con.move_cursor(13, 1);
        con.ask("What is the first number", PromptStyle::question, first);
        con.ask("What is the second number", PromptStyle::question, second);
    });
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 42);
    EXPECT_EQ(row_trimmed(picture(), 13), "What is the first number? 5");
    EXPECT_EQ(row_trimmed(picture(), 14), "*Break*");
    EXPECT_EQ(row_trimmed(picture(), 15), "Hit any key to return to system");
}

// Unlike a break, the end of input writes no word and makes no closing wait. The unfinished "12"
// stays visible on the screen but doesn't reach the transcript, which has the prompt alone.
TEST_F(Ask, EndOfInputEndsTheRunWithoutAnotherWord) {
    keys.type("12");
    double value = 42;
    const int status = console.run([&value](Console& con) {
        con.move_cursor(10, 1);
        con.ask("n", PromptStyle::question, value);
        con.show_text("never", Ending::newline);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(row_trimmed(picture(), 10), "n? 12");
    EXPECT_EQ(row_trimmed(picture(), 11), "");
    EXPECT_EQ(display.transcript(), "n? ");
    EXPECT_TRUE(picture().cursor_visible);
    EXPECT_EQ(display.last_shown(), picture());
    EXPECT_EQ(keys.pauses(), 0);
}

// The watched keyboard keeps the picture shown at each wait, so output that was written but not
// yet shown before a wait is caught here. Two lines of one character plus Enter make four waits: 0
// and 1 for the first entry, 2 and 3 for the second.
TEST(AskShown, EveryScreenStandsCompleteBeforeAKeyWait) {
    test::RecordingDisplay display;
    test::WatchedKeyboard keys(display);
    Console console(display, &display, keys, false);
    keys.line("x").line("1");
    double value = 0;
    console.move_cursor(10, 1);
    console.ask("What", PromptStyle::question, value);
    ASSERT_EQ(keys.seen.size(), 4u);
    EXPECT_EQ(row_trimmed(keys.seen[0], 10), "What?");
    EXPECT_TRUE(keys.seen[0].cursor_visible);
    EXPECT_EQ(keys.seen[0].cursor_column, 7);
    // The re-ask is on the screen before the second entry is typed.
    EXPECT_EQ(row_trimmed(keys.seen[2], 12), "Redo from start");
    EXPECT_EQ(row_trimmed(keys.seen[2], 13), "What?");
}

}  // namespace
}  // namespace veldrano
