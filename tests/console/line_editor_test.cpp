// SPDX-License-Identifier: MIT
// The line editor: its keys, insert mode, words, the 255-character limit, the pending batch, the
// display of the line on the cell screen and the cursor shown while it waits.

#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/stops.hpp"
#include "console/text_screen.hpp"
#include "support/picture_text.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/watched_keyboard.hpp"

namespace veldrano {
namespace {

using Action = LineEditor::Action;
using test::row_trimmed;
using test::text_at;
using test::WatchedKeyboard;

// The cast through uint8_t keeps characters above 127 positive where char is signed: '\x82'
// becomes 130 and not a negative number.
constexpr Key ch(char c) {
    return Key::character(static_cast<uint8_t>(c));
}
constexpr Key named(KeyName name, uint8_t modifiers = 0) {
    return Key::named(name, modifiers);
}
constexpr uint8_t ctrl = modifier::ctrl;
constexpr uint8_t shift = modifier::shift;
constexpr uint8_t alt = modifier::alt;

// The editor draws into the text screen, shows it on the display and waits on the keyboard, which
// keeps the picture shown at each wait in keys.seen. Wait 0 comes before the first key and wait n
// after n keys, as long as keys are typed singly; a batch is taken with fewer waits. Tests that
// loop over cases build their own objects, so no text, bell or key carries over.
class Editor : public ::testing::Test {
  protected:
    // Edits one line from the given position and returns it. The editor is gone afterwards, so
    // tests that need its state after an exception build one themselves.
    std::string edit_at(int row, int column) {
        screen.set_position(row, column);
        LineEditor editor(screen, display, keys);
        return editor.edit();
    }
    const Picture& picture() const { return screen.picture(); }
    // Where the cursor stood at the n-th wait for a key (0 is the first).
    std::pair<int, int> cursor_at_wait(std::size_t n) const {
        // at() throws when the editor waited fewer times than expected, so the test fails instead
        // of reading past the end.
        return {keys.seen.at(n).cursor_row, keys.seen.at(n).cursor_column};
    }

    TextScreen screen;
    test::RecordingDisplay display;
    // Must stay declared after display: members are constructed in the order of declaration, and
    // this one takes display in its constructor.
    WatchedKeyboard keys{display};
};

// One action can be reached by a control character and by a named key, as with Ctrl+B and
// Ctrl+Left, so both forms are listed and must agree. With Alt, digits, letters, "-" and "=" sound
// the bell and the other characters tried are ignored; the neighbours of each range, such as "/"
// and ":" around the digits, pin its edges.
TEST(EditorKeys, EveryKeyHasItsAction) {
    struct Case {
        Key key;
        Action action;
    };
    const Case cases[] = {
        // Control characters, as typed with Ctrl.
        {ch(0), Action::bell},                  // Ctrl+2
        {ch(1), Action::enter_character},       // Ctrl+A
        {ch(2), Action::word_left},             // Ctrl+B
        {ch(3), Action::break_line},            // Ctrl+C
        {ch(4), Action::enter_character},       // Ctrl+D
        {ch(5), Action::delete_to_end},         // Ctrl+E
        {ch(6), Action::word_right},            // Ctrl+F
        {ch(7), Action::bell},                  // Ctrl+G
        {ch(8), Action::backspace},             // Ctrl+H
        {ch(9), Action::tab},                   // Ctrl+I
        {ch(10), Action::line_feed},            // Ctrl+J
        {ch(11), Action::home},                 // Ctrl+K
        {ch(12), Action::bell},                 // Ctrl+L
        {ch(13), Action::enter},                // Ctrl+M
        {ch(14), Action::end},                  // Ctrl+N
        {ch(15), Action::enter_character},      // Ctrl+O
        {ch(16), Action::enter_character},      // Ctrl+P
        {ch(17), Action::enter_character},      // Ctrl+Q
        {ch(18), Action::toggle_insert},        // Ctrl+R
        {ch(19), Action::enter_character},      // Ctrl+S
        {ch(20), Action::toggle_legend},        // Ctrl+T
        {ch(21), Action::erase_line},           // Ctrl+U
        {ch(22), Action::enter_character},      // Ctrl+V
        {ch(23), Action::enter_character},      // Ctrl+W
        {ch(24), Action::enter_character},      // Ctrl+X
        {ch(25), Action::enter_character},      // Ctrl+Y
        {ch(26), Action::enter_character},      // Ctrl+Z
        {ch(27), Action::erase_line},           // Esc, Ctrl+[
        {ch(28), Action::right},                // Ctrl+Backslash
        {ch(29), Action::left},                 // Ctrl+]
        {ch(30), Action::bell},                 // Ctrl+^
        {ch(31), Action::bell},                 // Ctrl+_
        {ch(' '), Action::enter_character},     //
        {ch('~'), Action::enter_character},     //
        {ch(127), Action::enter_character},     // Ctrl+Backspace
        {ch('\x82'), Action::enter_character},  // typed with Alt and the keypad
        {ch('\xFF'), Action::enter_character},  //
        // Named keys.
        {named(KeyName::enter), Action::enter},
        {named(KeyName::enter, ctrl), Action::line_feed},
        {named(KeyName::backspace), Action::backspace},
        {named(KeyName::backspace, ctrl), Action::enter_character},
        {named(KeyName::tab), Action::tab},
        {named(KeyName::tab, shift), Action::bell},
        {named(KeyName::escape), Action::erase_line},
        {named(KeyName::left), Action::left},
        {named(KeyName::right), Action::right},
        {named(KeyName::left, ctrl), Action::word_left},
        {named(KeyName::right, ctrl), Action::word_right},
        {named(KeyName::home), Action::home},
        {named(KeyName::end), Action::end},
        {named(KeyName::home, ctrl), Action::bell},
        {named(KeyName::end, ctrl), Action::delete_to_end},
        {named(KeyName::insert), Action::toggle_insert},
        {named(KeyName::del), Action::del},
        {named(KeyName::up), Action::bell},
        {named(KeyName::down), Action::bell},
        {named(KeyName::page_up), Action::bell},
        {named(KeyName::page_down), Action::bell},
        {named(KeyName::page_up, ctrl), Action::bell},
        {named(KeyName::page_down, ctrl), Action::bell},
        {named(KeyName::f1), Action::nothing},
        {named(KeyName::f12), Action::nothing},
        {named(KeyName::f1, shift), Action::bell},
        {named(KeyName::f5, ctrl), Action::bell},
        {named(KeyName::f10, alt), Action::bell},
        {named(KeyName::left, alt), Action::ignore},
        {named(KeyName::up, ctrl), Action::ignore},
        {Key::alt_character('x'), Action::bell},
        {Key::alt_character('X'), Action::bell},
        {Key::alt_character('5'), Action::bell},
        {Key::alt_character('-'), Action::bell},
        {Key::alt_character('='), Action::bell},
        {Key::alt_character('!'), Action::ignore},
        // Alt with the edges of the digits and letters.
        {Key::alt_character('0'), Action::bell},
        {Key::alt_character('9'), Action::bell},
        {Key::alt_character('A'), Action::bell},
        {Key::alt_character('Z'), Action::bell},
        {Key::alt_character('a'), Action::bell},
        {Key::alt_character('z'), Action::bell},
        {Key::alt_character('/'), Action::ignore},
        {Key::alt_character(':'), Action::ignore},
        {Key::alt_character('@'), Action::ignore},
        {Key::alt_character('['), Action::ignore},
        {Key::alt_character('`'), Action::ignore},
        {Key::alt_character('{'), Action::ignore},
        {Key::alt_character(','), Action::ignore},
        {Key::alt_character('>'), Action::ignore},
        {Key::other(), Action::ignore},
    };
    for (const Case& c : cases) {
        // The fields are converted to int so that a failure prints their numbers, since a byte
        // would be streamed as a character.
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(c.key.kind) << " code " << int(c.key.code) << " name "
                     << int(c.key.name) << " modifiers " << int(c.key.modifiers));
        EXPECT_EQ(LineEditor::action_of(c.key), c.action);
    }
    // Ctrl+Backspace is a named key that enters a character, so the character has to come from a
    // mapping of its own: 127, the same as the control character typed directly.
    EXPECT_EQ(LineEditor::character_of(named(KeyName::backspace, ctrl)), 127);
    EXPECT_EQ(LineEditor::character_of(ch('q')), 'q');
}

// Enter doesn't advance to the next row: the position stays at column 23, just after the text that
// began in column 20. The line advance is left to the caller, which can then tell on which row the
// cursor stood.
TEST_F(Editor, TypedLineIsShownWhereItIsTypedAndEnterLeavesThePositionThere) {
    screen.set_colors(3, 8);
    keys.line("abc");
    EXPECT_EQ(edit_at(12, 20), "abc");
    EXPECT_EQ(text_at(picture(), 12, 20, 3), "abc");
    EXPECT_EQ(picture().at(12, 21).attribute, 0x03);
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), 23);
    EXPECT_FALSE(picture().cursor_visible);
}

// Six characters and two Lefts put the cursor on index 4, so the position is column 20 + 4. The
// returned line is still the whole text, not the part before the cursor.
TEST_F(Editor, EnterInsideTheLineLeavesThePositionAtTheCursor) {
    keys.type("abcdef").key(named(KeyName::left)).key(named(KeyName::left)).enter();
    EXPECT_EQ(edit_at(12, 20), "abcdef");
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), 24);
}

// Two characters and Enter make three waits, the last one after "ab" in column 3. The cursor must
// be hidden again once the edit is over, or it would show during the output that follows.
TEST_F(Editor, CursorIsShownOnlyWhileWaiting) {
    keys.line("ab");
    edit_at(3, 1);
    ASSERT_EQ(keys.seen.size(), 3u);
    for (const Picture& seen : keys.seen) {
        EXPECT_TRUE(seen.cursor_visible);
        EXPECT_EQ(seen.cursor_shape, CursorShape::underline);
    }
    EXPECT_EQ(cursor_at_wait(0), std::make_pair(3, 1));
    EXPECT_EQ(cursor_at_wait(2), std::make_pair(3, 3));
    EXPECT_FALSE(picture().cursor_visible);
}

// The display is given the line and the editing cursor's index at every wait for a key (the
// page makes them a text field's value and caret), as the editing left them.
TEST_F(Editor, EveryWaitGivesTheDisplayTheLineAndItsCursor) {
    keys.type("abc")
        .key(named(KeyName::left))
        .key(named(KeyName::left))
        .key(named(KeyName::backspace))
        .key(named(KeyName::insert))
        .type("xy")
        .key(named(KeyName::end))
        .enter();
    EXPECT_EQ(edit_at(5, 10), "xybc");
    using Edited = std::pair<std::string, std::size_t>;
    // Eleven keys give eleven waits, Enter's included. Backspace at index 1 removes the "a" and
    // leaves {"bc", 0}; the same pair comes again after Ins, which changes the mode but neither
    // text nor index. "x" and "y" are then inserted, and End moves the index from 2 to 4.
    const std::vector<Edited> wanted = {{"", 0},    {"a", 1},    {"ab", 2},  {"abc", 3},
                                        {"abc", 2}, {"abc", 1},  {"bc", 0},  {"bc", 0},
                                        {"xbc", 1}, {"xybc", 2}, {"xybc", 4}};
    EXPECT_EQ(display.edited(), wanted);
}

// From row 1, column 1, the first 240 characters fill three rows and the last 15 end in column 15
// of row 4. The blank expected in column 16 shows that the refused character wasn't drawn either.
TEST_F(Editor, The256thCharacterIsRefusedWithTheBell) {
    std::string typed;
    for (int i = 0; i < 256; ++i)
        typed += static_cast<char>('a' + i % 26);
    keys.line(typed);
    const std::string line = edit_at(1, 1);
    EXPECT_EQ(line, typed.substr(0, 255));
    EXPECT_EQ(display.bells(), 1u);
    EXPECT_EQ(text_at(picture(), 4, 1, 16), typed.substr(240, 15) + " ");
}

// Character 28 is the control form of Right, so each of the two presses adds one blank at the end
// of the line.
TEST_F(Editor, RightAtTheEndEntersABlank) {
    keys.type("12").key(named(KeyName::right)).key(ch(28)).enter();
    EXPECT_EQ(edit_at(5, 5), "12  ");
}

// The blank that Right would enter at the end counts as a character, so at 255 it is refused like
// a typed one.
TEST_F(Editor, RightAtTheLimitSoundsTheBell) {
    keys.batch(std::string(255, 'x')).key(named(KeyName::right)).enter();
    EXPECT_EQ(edit_at(1, 1).size(), 255u);
    EXPECT_EQ(display.bells(), 1u);
}

// At the start of the line Backspace deletes the character under the cursor, the only one too,
// and the cursor stays; on an empty line it does nothing.
TEST_F(Editor, BackspaceAtTheStartDeletesTheFirstCharacter) {
    struct Case {
        std::string typed;
        std::string left;
    };
    for (const Case& c : {Case{"abc", "bc"}, Case{"5", ""}, Case{"", ""}}) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        TextScreen s;
        s.set_position(8, 10);
        k.type(c.typed).key(named(KeyName::home)).key(named(KeyName::backspace)).enter();
        LineEditor editor(s, d, k);
        EXPECT_EQ(editor.edit(), c.left);
        EXPECT_EQ(text_at(s.picture(), 8, 10, 4), c.left + std::string(4 - c.left.size(), ' '));
        EXPECT_EQ(s.column(), 10);
        EXPECT_EQ(d.bells(), 0u);
    }
}

// Left puts the cursor on "d" at index 3; Backspace removes the "c" and the cursor follows to
// index 2, column 12. The "d" is drawn one column further left and its old cell is blanked.
TEST_F(Editor, BackspaceDeletesLeftOfTheCursor) {
    keys.type("abcd").key(named(KeyName::left)).key(ch(8)).enter();
    EXPECT_EQ(edit_at(8, 10), "abd");
    EXPECT_EQ(text_at(picture(), 8, 10, 5), "abd  ");
    EXPECT_EQ(screen.column(), 12);
}

// The first Del comes at the end of "abcd", where there is nothing under the cursor. After two
// Lefts the second one removes the "c" at index 2.
TEST_F(Editor, DelDeletesUnderTheCursorAndNothingAtTheEnd) {
    keys.type("abcd").key(named(KeyName::del)).key(named(KeyName::left)).key(named(KeyName::left));
    keys.key(named(KeyName::del)).enter();
    EXPECT_EQ(edit_at(2, 1), "abd");
    EXPECT_EQ(text_at(picture(), 2, 1, 4), "abd ");
}

// Left and Right move one character inside the line; "X" then overwrites the one under the
// cursor.
TEST(EditorMoves, LeftAndRightMoveOneCharacter) {
    const Key left = named(KeyName::left);
    const Key right = named(KeyName::right);
    const Key home = named(KeyName::home);
    struct Case {
        const char* what;
        std::vector<Key> moves;  // after "abc" was typed
        std::string line;
    };
    const Case cases[] = {
        {"Left from the end", {left}, "abX"},
        {"Left from the second character", {home, right, left}, "Xbc"},
        {"Left twice from the end", {left, left}, "aXc"},
        {"Left at the start", {home, left}, "Xbc"},
        {"Right from the start", {home, right}, "aXc"},
        {"Right twice from the start", {home, right, right}, "abX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingDisplay display;
        test::ScriptedKeyboard keys;
        TextScreen screen;
        keys.type("abc");
        for (const Key& key : c.moves)
            keys.key(key);
        keys.type("X").enter();
        LineEditor editor(screen, display, keys);
        EXPECT_EQ(editor.edit(), c.line);
    }
}

TEST_F(Editor, LeftAtTheStartDoesNothing) {
    keys.type("ab").key(named(KeyName::home)).key(named(KeyName::left)).type("X").enter();
    EXPECT_EQ(edit_at(2, 1), "Xb");
}

// After 3 characters, 5 blanks reach 8; at 8 the next stop is 16, so a full 8 are entered, never
// none. The "x" that follows shows that the blanks are part of the line and that the cursor stands
// behind them.
TEST_F(Editor, TabFillsToTheNextMultipleOfEight) {
    struct Case {
        std::string before;
        std::size_t blanks;
    };
    for (const Case& c : {Case{"abc", 5}, Case{"abcdefgh", 8}, Case{"", 8}, Case{"abcdefg", 1}}) {
        SCOPED_TRACE(c.before);
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        TextScreen s;
        k.type(c.before).key(named(KeyName::tab)).type("x").enter();
        LineEditor editor(s, d, k);
        EXPECT_EQ(editor.edit(), c.before + std::string(c.blanks, ' ') + "x");
    }
}

// Home must end insert mode as well as move the cursor: "Y" then overwrites the inserted "X". Were
// the mode still on, the result would be "YXabc".
TEST_F(Editor, InsertModeInsertsAndHomeSwitchesItOff) {
    keys.type("abc").key(named(KeyName::home)).key(named(KeyName::insert)).type("X");
    keys.key(named(KeyName::home)).type("Y").enter();
    EXPECT_EQ(edit_at(6, 1), "Yabc");
    // Waits: 0 start, 1-3 after a b c, 4 after Home, 5 after Ins, 6 after X, 7 after Home, 8 after
    // Y.
    ASSERT_EQ(keys.seen.size(), 9u);
    EXPECT_EQ(keys.seen[4].cursor_shape, CursorShape::underline);
    EXPECT_EQ(keys.seen[5].cursor_shape, CursorShape::lower_half);
    EXPECT_EQ(keys.seen[6].cursor_shape, CursorShape::lower_half);
    EXPECT_EQ(text_at(keys.seen[6], 6, 1, 4), "Xabc");
    EXPECT_EQ(keys.seen[7].cursor_shape, CursorShape::underline);
    EXPECT_EQ(text_at(picture(), 6, 1, 5), "Yabc ");
}

// Wait 5 comes after Ins and shows the insert cursor; wait 6 comes after the tested key and shows
// whether the mode survived. In the table, moves within the line and erasing keys end the mode,
// while Backspace, Del and Tab keep it. Ctrl+Enter and Ctrl+J end it too, although they leave the
// text alone.
TEST_F(Editor, WhichKeysSwitchInsertModeOff) {
    struct Case {
        const char* what;
        Key key;
        bool stays_on;
    };
    const Case cases[] = {
        {"Ctrl+Left", named(KeyName::left, ctrl), false},
        {"Ctrl+Right", named(KeyName::right, ctrl), false},
        {"Ctrl+End", named(KeyName::end, ctrl), false},
        {"Ctrl+Enter", named(KeyName::enter, ctrl), false},
        {"Ctrl+J", ch(10), false},
        {"Home", named(KeyName::home), false},
        {"End", named(KeyName::end), false},
        {"Esc", named(KeyName::escape), false},
        {"Right", named(KeyName::right), false},
        {"Left", named(KeyName::left), false},
        {"Ctrl+K", ch(11), false},
        {"Backspace", named(KeyName::backspace), true},
        {"Del", named(KeyName::del), true},
        {"Tab", named(KeyName::tab), true},
        {"Ctrl+T", ch(20), true},
        {"a character", ch('z'), true},
        {"a bell key", named(KeyName::up), true},
        {"F1", named(KeyName::f1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingDisplay d;
        WatchedKeyboard k(d);
        TextScreen s;
        k.type("abc").key(named(KeyName::left)).key(named(KeyName::insert)).key(c.key).enter();
        LineEditor editor(s, d, k);
        editor.edit();
        ASSERT_EQ(k.seen.size(), 7u);
        EXPECT_EQ(k.seen[5].cursor_shape, CursorShape::lower_half);
        EXPECT_EQ(k.seen[6].cursor_shape,
                  c.stays_on ? CursorShape::lower_half : CursorShape::underline);
    }
}

// The legend takes the place of whatever stood on row 25, and the second Ctrl+T blanks the row
// without bringing the old text back. Wait 3 follows the first Ctrl+T and wait 4 the second; the
// cursor stays in column 7, behind the "12".
TEST_F(Editor, LegendTogglesWithoutTouchingTheLine) {
    screen.set_position(25, 1);
    screen.write("old bottom row");
    keys.type("12").key(ch(20)).key(ch(20)).type("3").enter();
    EXPECT_EQ(edit_at(10, 5), "123");
    ASSERT_EQ(keys.seen.size(), 6u);
    EXPECT_EQ(row_trimmed(keys.seen[3], 25),
              "1       2       3       4       5       6       7       8       9       10");
    EXPECT_EQ(cursor_at_wait(3), std::make_pair(10, 7));
    EXPECT_EQ(row_trimmed(keys.seen[4], 25), "");
    EXPECT_EQ(cursor_at_wait(4), std::make_pair(10, 7));
    EXPECT_FALSE(screen.legend());
}

// From the end at index 12 Ctrl+Left visits 9, 5 and 0 and then stays; Ctrl+F goes on to 5, 9 and
// the end, 12, and stays there. With "7" added, two Ctrl+B go back over "ghi7" and "def", so "#"
// lands on the "d".
TEST_F(Editor, WordMoves) {
    // "abc  def.ghi": words start at 0, 5 and 9.
    keys.type("abc  def.ghi");
    for (int i = 0; i < 4; ++i)
        keys.key(named(KeyName::left, ctrl));
    for (int i = 0; i < 4; ++i)
        keys.key(ch(6));  // Ctrl+F
    keys.type("7").key(ch(2)).key(ch(2)).type("#").enter();
    EXPECT_EQ(edit_at(4, 11), "abc  #ef.ghi7");
    const std::size_t typed = 12;
    const int expected_index[] = {9, 5, 0, 0, 5, 9, 12, 12};
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Wait 12 follows the last typed character, so the first word move shows at wait 13. The
        // line starts in column 11, which turns an index into a column.
        EXPECT_EQ(cursor_at_wait(typed + 1 + i), std::make_pair(4, 11 + expected_index[i]));
    }
}

// The edges of the word characters (0-9, A-Z, a-z): Ctrl+Left from the end of "x?x" goes to the
// start of the line when the middle character is one of them, else onto the last "x", which "#"
// then overwrites.
TEST(EditorWords, OnlyDigitsAndLettersMakeWords) {
    struct Case {
        char middle;
        bool in_word;
    };
    const Case cases[] = {
        {'/', false}, {'0', true},  {'5', true},  {'9', true},     {':', false}, {'@', false},
        {'A', true},  {'Z', true},  {'[', false}, {'_', false},    {'`', false}, {'a', true},
        {'z', true},  {'{', false}, {' ', false}, {'\x82', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("middle character ") + c.middle);
        test::RecordingDisplay display;
        test::ScriptedKeyboard keys;
        TextScreen screen;
        const std::string typed = std::string("x") + c.middle + "x";
        keys.type(typed).key(named(KeyName::left, ctrl)).type("#").enter();
        LineEditor editor(screen, display, keys);
        const std::string expected =
            c.in_word ? std::string("#") + c.middle + "x" : std::string("x") + c.middle + "#";
        EXPECT_EQ(editor.edit(), expected);
    }
}

// Two Lefts put the cursor on the "t" of "beta". Ctrl+Left stops at the start of that same word,
// index 6, and doesn't go on to "alpha".
TEST_F(Editor, WordLeftFromInsideAWordGoesToItsStart) {
    keys.type("alpha beta").key(named(KeyName::left)).key(named(KeyName::left));
    keys.key(named(KeyName::left, ctrl)).type("B").enter();
    EXPECT_EQ(edit_at(1, 1), "alpha Beta");
}

// The character under the cursor goes too: from index 3, "d", "e" and "f" are deleted and their
// cells blanked. The cursor keeps its place in column 6.
TEST_F(Editor, CtrlEndDeletesToTheEnd) {
    for (const Key key : {named(KeyName::end, ctrl), ch(5)}) {
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        TextScreen s;
        s.set_position(3, 3);
        k.type("abcdef");
        for (int i = 0; i < 3; ++i)
            k.key(named(KeyName::left));
        k.key(key).enter();
        LineEditor editor(s, d, k);
        EXPECT_EQ(editor.edit(), "abc");
        EXPECT_EQ(text_at(s.picture(), 3, 3, 7), "abc    ");
        EXPECT_EQ(s.column(), 6);
    }
}

// From column 70 the 15 characters fill 11 cells of row 7 and 4 of row 8, so both rows must be
// blanked. The cursor isn't at the end when the key comes, which shows that the text on both sides
// of it is erased. "z" then starts again in column 70.
TEST_F(Editor, EscErasesTheWholeLine) {
    for (const Key key : {named(KeyName::escape), ch(27), ch(21)}) {
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        TextScreen s;
        s.set_position(7, 70);
        k.type("abcdefghijklmno").key(named(KeyName::left)).key(key).type("z").enter();
        LineEditor editor(s, d, k);
        EXPECT_EQ(editor.edit(), "z");
        EXPECT_EQ(text_at(s.picture(), 7, 70, 11), "z          ");
        EXPECT_EQ(text_at(s.picture(), 8, 1, 6), "      ");
        EXPECT_EQ(s.row(), 7);
        EXPECT_EQ(s.column(), 71);
    }
}

// These codes are stored and drawn as cells of their own, without acting as controls. 0xE9 must
// come out as 233 in the cell, not as a negative char.
TEST_F(Editor, ControlCharactersAndCharacter127AreOrdinaryCharacters) {
    keys.key(ch(1)).key(ch(26)).key(ch(127)).key(named(KeyName::backspace, ctrl)).key(ch('\xE9'));
    keys.enter();
    EXPECT_EQ(edit_at(1, 1), std::string("\x01\x1A\x7F\x7F\xE9"));
    EXPECT_EQ(picture().at(1, 1).character, 1);
    EXPECT_EQ(picture().at(1, 5).character, 0xE9);
}

// Left puts the cursor on the "b" before the tested key, and "c" overwrites it afterwards. Had the
// key moved the cursor or changed the text, the line would not be "ac". The number of bells
// separates the keys that are refused aloud from those that pass silently.
TEST_F(Editor, KeysThatOnlySoundTheBellOrDoNothing) {
    struct Case {
        const char* what;
        Key key;
        std::size_t bells;
    };
    const Case cases[] = {
        {"Up", named(KeyName::up), 1},
        {"Down", named(KeyName::down), 1},
        {"PgUp", named(KeyName::page_up), 1},
        {"PgDn", named(KeyName::page_down), 1},
        {"Ctrl+Home", named(KeyName::home, ctrl), 1},
        {"Shift+Tab", named(KeyName::tab, shift), 1},
        {"Ctrl+G", ch(7), 1},
        {"Ctrl+L", ch(12), 1},
        {"Ctrl+^", ch(30), 1},
        {"Ctrl+_", ch(31), 1},
        {"Ctrl+2", ch(0), 1},
        {"Alt+Q", Key::alt_character('q'), 1},
        {"Alt+=", Key::alt_character('='), 1},
        {"Shift+F3", named(KeyName::f3, shift), 1},
        {"F1", named(KeyName::f1), 0},
        {"F12", named(KeyName::f12), 0},
        {"Ctrl+Enter", named(KeyName::enter, ctrl), 0},
        {"Ctrl+J", ch(10), 0},
        {"another key", Key::other(), 0},
        {"Alt+!", Key::alt_character('!'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingDisplay d;
        test::ScriptedKeyboard k;
        TextScreen s;
        k.type("ab").key(named(KeyName::left)).key(c.key).type("c").enter();
        LineEditor editor(s, d, k);
        EXPECT_EQ(editor.edit(), "ac");
        EXPECT_EQ(d.bells(), c.bells);
    }
}

// Characters already waiting are entered together: one redraw, one wait for the lot.
TEST_F(Editor, WaitingCharactersAreEnteredAsOneBatch) {
    keys.batch("0123456789").enter();
    EXPECT_EQ(edit_at(1, 1), "0123456789");
    EXPECT_EQ(keys.seen.size(), 2u);
    EXPECT_EQ(display.shows(), 2u);
}

// A batch takes at most 16 characters. Wait 1 therefore shows "a" to "p" with the cursor in column
// 17, and the "q" is entered alone before the wait for Enter.
TEST_F(Editor, ASeventeenthWaitingCharacterStartsTheNextBatch) {
    keys.batch("abcdefghijklmnopq").enter();
    EXPECT_EQ(edit_at(1, 1), "abcdefghijklmnopq");
    ASSERT_EQ(keys.seen.size(), 3u);
    EXPECT_EQ(text_at(keys.seen[1], 1, 1, 17), "abcdefghijklmnop ");
    EXPECT_EQ(cursor_at_wait(1), std::make_pair(1, 17));
}

// A key that isn't an entered character closes the batch. "a" and "b" must be in the line before
// Left acts; Left then goes back onto the "b", and "c" overwrites it.
TEST_F(Editor, ABatchIsEnteredBeforeTheNextOtherKey) {
    keys.batch({ch('a'), ch('b'), named(KeyName::left), ch('c')}).enter();
    EXPECT_EQ(edit_at(1, 1), "ac");
}

// Fifteen batches of 16 make 240 characters. The next 16 would make 256, so none of them is
// entered, although 15 would still fit, and the bell sounds once for the lot. The remaining four
// form a batch of their own and bring the line to 244.
TEST_F(Editor, ABatchBeyondTheLimitIsDroppedWholeWithOneBell) {
    for (int i = 0; i < 15; ++i)
        keys.batch(std::string(16, static_cast<char>('a' + i)));
    keys.batch(std::string(20, 'z')).enter();  // 16 would make 256: dropped; then 4 more
    const std::string line = edit_at(1, 1);
    ASSERT_EQ(line.size(), 244u);
    EXPECT_EQ(line.substr(240), "zzzz");
    EXPECT_EQ(display.bells(), 1u);
}

// What counts is the length that the line would have afterwards. Three characters typed over the
// first three leave it at 255, so they are accepted without a bell.
TEST_F(Editor, OverwritingWithinTheLineDoesNotCountAgainstTheLimit) {
    keys.batch(std::string(255, 'x')).key(named(KeyName::home)).batch("abc").enter();
    const std::string line = edit_at(1, 1);
    EXPECT_EQ(line, "abc" + std::string(252, 'x'));
    EXPECT_EQ(display.bells(), 0u);
}

TEST_F(Editor, InsertingAtTheLimitSoundsTheBell) {
    keys.batch(std::string(255, 'x')).key(named(KeyName::home)).key(named(KeyName::insert));
    keys.type("a").enter();
    EXPECT_EQ(edit_at(1, 1), std::string(255, 'x'));
    EXPECT_EQ(display.bells(), 1u);
}

// Display across rows: the deferred wrap, the rest rule beyond column 80, moves across rows.

TEST_F(Editor, EditingStartsOnTheNextRowAfterAFilledRow) {
    screen.set_position(5, 1);
    screen.write(std::string(80, '-'));
    screen.set_position(6, 1);
    screen.write("row six");
    keys.line("ab");
    EXPECT_EQ(edit_at(5, TextScreen::pending_wrap_column), "ab");
    // The blank that takes the wrap stands in column 1 of the row below.
    EXPECT_EQ(row_trimmed(picture(), 6), "abw six");
    EXPECT_EQ(cursor_at_wait(0), std::make_pair(6, 1));
    EXPECT_EQ(screen.row(), 6);
    EXPECT_EQ(screen.column(), 3);
}

// Taking the pending wrap on row 24 has no row below to go to, so the text area scrolls once: the
// dashes rise to row 23, "top" leaves the screen and the entry begins on row 24.
TEST_F(Editor, EditingAfterAFilledBottomRowScrolls) {
    screen.set_position(1, 1);
    screen.write("top");
    screen.set_position(24, 1);
    screen.write(std::string(80, '-'));
    keys.line("ab");
    EXPECT_EQ(edit_at(24, TextScreen::pending_wrap_column), "ab");
    EXPECT_EQ(row_trimmed(picture(), 1), "");
    EXPECT_EQ(row_trimmed(picture(), 23), std::string(80, '-'));
    EXPECT_EQ(row_trimmed(picture(), 24), "ab");
}

// Columns 75 to 80 hold six characters. After the sixth the cursor already waits at row 11, column
// 1, before there is any text on that row. Home then finds its way back to row 10, column 75, and
// Enter leaves the position there.
TEST_F(Editor, ALineContinuesOnTheNextRowAndTheCursorFollowsItBack) {
    keys.type("0123456789").key(named(KeyName::home)).enter();
    EXPECT_EQ(edit_at(10, 75), "0123456789");
    EXPECT_EQ(text_at(picture(), 10, 75, 6), "012345");
    EXPECT_EQ(text_at(picture(), 11, 1, 4), "6789");
    ASSERT_EQ(keys.seen.size(), 12u);
    EXPECT_EQ(cursor_at_wait(5), std::make_pair(10, 80));  // after "01234"
    EXPECT_EQ(cursor_at_wait(6), std::make_pair(11, 1));   // after "012345": at rest beyond 80
    EXPECT_EQ(cursor_at_wait(11), std::make_pair(10, 75));
    EXPECT_EQ(screen.row(), 10);
    EXPECT_EQ(screen.column(), 75);
}

// Index 5 is the cell in column 80 of row 10. Backspace there removes the "4" at index 4, and the
// text behind it closes up across the row end: "6" moves from row 11 to column 80 of row 10, and
// the last cell of row 11 is blanked.
TEST_F(Editor, MovingLeftFromColumnOneGoesToColumn80OfTheRowAbove) {
    keys.type("0123456789");
    for (int i = 0; i < 5; ++i)
        keys.key(named(KeyName::left));
    keys.key(named(KeyName::backspace)).enter();
    EXPECT_EQ(edit_at(10, 75), "012356789");
    EXPECT_EQ(text_at(picture(), 10, 75, 6), "012356");
    EXPECT_EQ(text_at(picture(), 11, 1, 4), "789 ");
    // Waits 11-15 after the Lefts: index 9, 8, 7, 6, 5.
    EXPECT_EQ(cursor_at_wait(14), std::make_pair(11, 1));
    EXPECT_EQ(cursor_at_wait(15), std::make_pair(10, 80));
    EXPECT_EQ(cursor_at_wait(16), std::make_pair(10, 79));
}

// Eleven characters fill row 24 from column 70, and going on scrolls the text area by one row. The
// start of the line moves up with its text, so Home must go to row 23; an editor that kept row 24
// as its start would draw "H" in the wrong place. Row 25 doesn't take part in the scroll.
TEST_F(Editor, TypingPastRow24ScrollsTheTextArea) {
    screen.set_position(25, 1);
    screen.write("bottom");
    screen.set_position(23, 1);
    screen.write("above");
    keys.type(std::string(20, 'w')).key(named(KeyName::home)).type("H").enter();
    edit_at(24, 70);
    EXPECT_EQ(row_trimmed(picture(), 22), "above");
    EXPECT_EQ(text_at(picture(), 23, 70, 11), "H" + std::string(10, 'w'));
    EXPECT_EQ(row_trimmed(picture(), 24), std::string(9, 'w'));
    EXPECT_EQ(row_trimmed(picture(), 25), "bottom");
    EXPECT_EQ(screen.row(), 23);
    EXPECT_EQ(screen.column(), 71);
}

// Six characters end in column 80, so the end of the line is row 4, column 1. End must come to
// rest there just as typing does, and Enter leaves the position there. Wait 7 follows Home and
// wait 8 follows End.
TEST_F(Editor, EndGoesToTheEndAndRestsBeyondColumn80OnTheNextRow) {
    keys.type("abcdef").key(named(KeyName::home)).key(named(KeyName::end)).enter();
    edit_at(3, 75);
    EXPECT_EQ(cursor_at_wait(8), std::make_pair(4, 1));
    EXPECT_EQ(screen.row(), 4);
    EXPECT_EQ(screen.column(), 1);
}

// The ends other than Enter.

TEST_F(Editor, CtrlCRewritesTheRestOfTheLineAndStops) {
    keys.type("abcdef").key(named(KeyName::home)).key(ch(3));
    screen.set_position(9, 10);
    LineEditor editor(screen, display, keys);
    EXPECT_THROW(editor.edit(), BreakStop);
    EXPECT_EQ(editor.line(), "abcdef");
    EXPECT_EQ(screen.row(), 9);
    EXPECT_EQ(screen.column(), 16);
}

// The same exception as for Ctrl+C, but the position stays at the editing cursor: two Lefts from
// the end of six characters give index 4, column 14. The caller learns from the position alone
// where to write.
TEST_F(Editor, BreakRequestStopsAtTheEditingCursor) {
    keys.type("abcdef").key(named(KeyName::left)).key(named(KeyName::left)).press_break();
    keys.type("never");
    screen.set_position(9, 10);
    LineEditor editor(screen, display, keys);
    EXPECT_THROW(editor.edit(), BreakStop);
    EXPECT_EQ(screen.row(), 9);
    EXPECT_EQ(screen.column(), 14);
}

// Without Enter the typed "abc" isn't returned as a line. The wait after the "c" finds no more
// keys and throws, and the type of the exception lets a caller tell this end from a break.
TEST_F(Editor, EndOfInputEndsTheEdit) {
    keys.type("abc");
    LineEditor editor(screen, display, keys);
    EXPECT_THROW(editor.edit(), EndOfInput);
}

}  // namespace
}  // namespace veldrano
