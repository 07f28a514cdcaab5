// SPDX-License-Identifier: MIT
#include "platform/terminal/keys/key_decoder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/typed_character.hpp"
#include "platform/text/utf8.hpp"
#include "support/key_text.hpp"

namespace veldrano::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Short names for the modifier bits, joined with | in the tables below: C | S is Ctrl+Shift.
constexpr uint8_t S = modifier::shift;
constexpr uint8_t C = modifier::ctrl;
constexpr uint8_t A = modifier::alt;

Key named(KeyName name, uint8_t modifiers = 0) {
    return Key::named(name, modifiers);
}
// The code is a code page 437 byte or a control code, not a Unicode value: ch(0x82) is é and ch(3)
// is Ctrl+C.
Key ch(uint8_t code) {
    return Key::character(code);
}

// Every key of the bytes, the held ones taken as they stand at the end.
std::vector<Key> decode(const std::string& term, std::string_view bytes, bool utf8 = true) {
    // A decoder of its own for each call, so nothing held from one input can reach the next.
    KeyDecoder decoder(term, utf8);
    decoder.push(bytes);
    std::vector<Key> keys;
    // next() gives the keys that are already certain and stops at bytes that could still grow into
    // something longer.
    while (std::optional<Key> key = decoder.next())
        keys.push_back(*key);
    // next_forced() stands for the end of the escape wait: it takes the held bytes as they are. It
    // is called until it gives nothing, because one unfinished sequence can fall apart into
    // several keys.
    while (std::optional<Key> key = decoder.next_forced())
        keys.push_back(*key);
    // Bytes left over after both loops would be input that was lost to the caller.
    EXPECT_TRUE(decoder.empty());
    return keys;
}

// The keys of a complete sequence: none of them may need the escape wait.
std::vector<Key> decode_complete(const std::string& term, std::string_view bytes) {
    KeyDecoder decoder(term);
    decoder.push(bytes);
    std::vector<Key> keys;
    // Only next() is used here, so a sequence that is recognised just by waiting comes out short
    // and fails in the caller's comparison.
    while (std::optional<Key> key = decoder.next())
        keys.push_back(*key);
    // An input can give the right keys and still leave the decoder waiting for more; this catches
    // that, and the line after it catches bytes that were not used.
    EXPECT_FALSE(decoder.holds_partial()) << term << ": " << visible(bytes);
    EXPECT_TRUE(decoder.empty()) << term << ": " << visible(bytes);
    return keys;
}

// One input and the single key it stands for. Inputs that give several keys are checked outside
// these tables.
struct Row {
    std::string bytes;
    Key key;
};

// Tries each row on each terminal type. ElementsAre with one key also fixes the count, so a
// sequence that gives the right key and then a stray character fails.
void expect_rows(const std::vector<std::string>& terms, const std::vector<Row>& rows) {
    for (const std::string& term : terms) {
        for (const Row& row : rows) {
            EXPECT_THAT(decode_complete(term, row.bytes), ElementsAre(row.key))
                << "TERM=" << term << ", bytes " << visible(row.bytes);
        }
    }
}

// The terminal types whose key sequences differ from each other in the tests below. Tests of what
// is common to them run over this list; the others name their own types.
const std::vector<std::string> all_terms = {"xterm-256color", "screen-256color", "tmux-256color",
                                            "rxvt-unicode", "linux"};

TEST(KeyDecoderTest, ControlCharactersOnEveryTerminal) {
    std::vector<Row> rows = {
        {std::string(1, '\0'), ch(0)},  // Ctrl+2, Ctrl+@, Ctrl+Space
        {"\x01", ch(1)},
        {"\x02", ch(2)},
        {"\x03", ch(3)},
        {"\x04", ch(4)},
        {"\x05", ch(5)},
        {"\x06", ch(6)},
        {"\x07", ch(7)},
        {"\x0B", ch(11)},
        {"\x0C", ch(12)},
        {"\x0E", ch(14)},
        {"\x0F", ch(15)},
        {"\x10", ch(16)},
        {"\x11", ch(17)},
        {"\x12", ch(18)},
        {"\x13", ch(19)},
        {"\x14", ch(20)},
        {"\x15", ch(21)},
        {"\x16", ch(22)},
        {"\x17", ch(23)},
        {"\x18", ch(24)},
        {"\x19", ch(25)},
        {"\x1A", ch(26)},
        {"\x1C", ch(28)},
        {"\x1D", ch(29)},
        {"\x1E", ch(30)},
        {"\x1F", ch(31)},
        {"\x0A", ch(10)},                            // Ctrl+J, Ctrl+Enter
        {"\x0D", named(KeyName::enter)},             // Enter, Ctrl+M
        {"\x09", named(KeyName::tab)},               // Tab, Ctrl+I
        {"\x7F", named(KeyName::backspace)},         // kbs of all of them
        {"\x08", named(KeyName::backspace)},         // Ctrl+H
        {"\x1B\x0D", named(KeyName::enter, A)},      // Alt+Enter
        {"\x1B\x7F", named(KeyName::backspace, A)},  // Alt+Backspace
        {"\x1B[13;5u", ch(10)},                      // Ctrl+Enter where the terminal tells it
    };
    expect_rows(all_terms, rows);
}

TEST(KeyDecoderTest, EscAloneIsTheEscKeyOnceTheWaitIsOver) {
    for (const std::string& term : all_terms) {
        // The state between the calls matters here, so the decoder is driven by hand instead of
        // through decode().
        KeyDecoder decoder(term);
        decoder.push("\x1B");
        // A single ESC may be the start of a sequence, so it is held back instead of being
        // reported at once.
        EXPECT_EQ(decoder.next(), std::nullopt) << term;
        EXPECT_TRUE(decoder.holds_partial()) << term;
        // The caller has to wait for some time before it forces the key. With a wait of zero, a
        // sequence that arrives in two reads would be torn after its ESC.
        EXPECT_GT(decoder.escape_wait_ms(), 0);
        EXPECT_EQ(decoder.next_forced(), named(KeyName::escape)) << term;
        EXPECT_TRUE(decoder.empty());
        // Two Esc bytes at once are what the terminal sends for Alt+Esc.
        EXPECT_THAT(decode(term, "\x1B\x1B"), ElementsAre(named(KeyName::escape, A)));
    }
}

// CSI c ; m u: a character with its modifiers, and the control codes as Ctrl with their
// character; a modifier parameter of 0 is none.
TEST(KeyDecoderTest, CharactersAsCodePoints) {
    std::vector<Row> rows = {
        {"\x1B[97u", ch('a')},
        {"\x1B[97;0u", ch('a')},
        {"\x1B[1;0A", named(KeyName::up)},
        {"\x1B[97;3u", Key::alt_character('a')},
        {"\x1B[97;5u", ch(1)},    // Ctrl+A
        {"\x1B[65;5u", ch(1)},    // Ctrl+Shift+A
        {"\x1B[122;5u", ch(26)},  // Ctrl+Z
        {"\x1B[1u", ch(1)},
        {"\x1B[26u", ch(26)},
        {"\x1B[28u", ch(28)},              // Ctrl+backslash
        {"\x1B[31u", ch(31)},              // Ctrl+_
        {"\x1B\x1B[97;5u", Key::other()},  // Alt before Ctrl+A
        {"\x1B\x1B[233u", Key::other()},   // Alt before é
    };
    expect_rows(all_terms, rows);
}

TEST(KeyDecoderTest, AltWithCharacters) {
    // The literals are split after \x1B because a hex escape takes in every hex digit that
    // follows: "\x1Ba" would be read as the single number 0x1BA. Alt with a control code or with a
    // character outside ASCII has no key of its own and must come out as one unknown key, not as
    // Alt plus leftover bytes.
    std::vector<Row> rows = {
        {"\x1B"
         "a",
         Key::alt_character('a')},
        {"\x1B"
         "z",
         Key::alt_character('z')},
        {"\x1B"
         "A",
         Key::alt_character('A')},
        {"\x1B"
         "0",
         Key::alt_character('0')},
        {"\x1B"
         "9",
         Key::alt_character('9')},
        {"\x1B-", Key::alt_character('-')},
        {"\x1B=", Key::alt_character('=')},
        {"\x1B.", Key::alt_character('.')},
        {"\x1B\x01", Key::other()},      // Alt+Ctrl+A
        {"\x1B\xC3\xA9", Key::other()},  // Alt+é
    };
    expect_rows(all_terms, rows);
}

// The keys that all five send alike.
TEST(KeyDecoderTest, SharedEditingAndFunctionKeys) {
    // F1 to F4 are missing because the terminals do not agree on them; they follow in the tests
    // for each terminal. An extra ESC in front of a whole sequence adds Alt to its key, as in ESC
    // ESC [ D for Alt+Left.
    std::vector<Row> rows = {
        {"\x1B[2~", named(KeyName::insert)},     {"\x1B[3~", named(KeyName::del)},
        {"\x1B[5~", named(KeyName::page_up)},    {"\x1B[6~", named(KeyName::page_down)},
        {"\x1B[1~", named(KeyName::home)},       {"\x1B[4~", named(KeyName::end)},
        {"\x1B[A", named(KeyName::up)},          {"\x1B[B", named(KeyName::down)},
        {"\x1B[C", named(KeyName::right)},       {"\x1B[D", named(KeyName::left)},
        {"\x1B[Z", named(KeyName::tab, S)},      {"\x1B[17~", named(KeyName::f6)},
        {"\x1B[18~", named(KeyName::f7)},        {"\x1B[19~", named(KeyName::f8)},
        {"\x1B[20~", named(KeyName::f9)},        {"\x1B[21~", named(KeyName::f10)},
        {"\x1B[23~", named(KeyName::f11)},       {"\x1B[24~", named(KeyName::f12)},
        {"\x1B[15~", named(KeyName::f5)},        {"\x1B\x1B[D", named(KeyName::left, A)},
        {"\x1B\x1B[3~", named(KeyName::del, A)},
    };
    expect_rows(all_terms, rows);
}

// xterm's form of the modified keys, ESC [ 1 ; m X and ESC [ n ; m ~, with m - 1 the set of
// Shift 1, Alt 2, Ctrl 4. tmux sends them the same way, and every terminal type decodes them.
TEST(KeyDecoderTest, XtermModifiedKeysOnEveryTerminal) {
    // The lower-case m in the form marks the place of the modifier digit. It occurs once in each
    // form, since the final letters are capitals.
    struct Final {
        std::string form;  // "1;%X" or "n;%~"
        KeyName name;
    };
    const std::vector<Final> keys = {
        {"1;mA", KeyName::up},        {"1;mB", KeyName::down}, {"1;mC", KeyName::right},
        {"1;mD", KeyName::left},      {"1;mH", KeyName::home}, {"1;mF", KeyName::end},
        {"2;m~", KeyName::insert},    {"3;m~", KeyName::del},  {"5;m~", KeyName::page_up},
        {"6;m~", KeyName::page_down}, {"1;mP", KeyName::f1},   {"1;mQ", KeyName::f2},
        {"1;mR", KeyName::f3},        {"1;mS", KeyName::f4},   {"15;m~", KeyName::f5},
        {"17;m~", KeyName::f6},       {"18;m~", KeyName::f7},  {"19;m~", KeyName::f8},
        {"20;m~", KeyName::f9},       {"21;m~", KeyName::f10}, {"23;m~", KeyName::f11},
        {"24;m~", KeyName::f12},
    };
    // The digit is 1 plus the set of modifiers: '6' is 1 + 4 + 1, Ctrl with Shift, and '8' is 1 +
    // 4 + 2 + 1, all three. '1' would mean no modifier and is left out.
    const std::vector<std::pair<char, uint8_t>> parameters = {
        {'2', S},
        {'3', A},
        {'4', uint8_t(S | A)},
        {'5', C},
        {'6', uint8_t(C | S)},
        {'7', uint8_t(C | A)},
        {'8', uint8_t(C | A | S)},
    };
    std::vector<Row> rows;
    // Each of the 22 keys meets each of the 7 digits, which makes 154 rows for each terminal type.
    for (const Final& key : keys) {
        for (const auto& [parameter, modifiers] : parameters) {
            // A copy, because the form's placeholder is needed again for the next digit.
            std::string form = key.form;
            // For F5 and '5', "15;m~" becomes "15;5~", so the row is ESC [ 15 ; 5 ~ and expects
            // Ctrl+F5.
            form[form.find('m')] = parameter;
            rows.push_back({"\x1B[" + form, named(key.name, modifiers)});
        }
    }
    expect_rows(all_terms, rows);
}

TEST(KeyDecoderTest, Xterm) {
    // The arrows, Home and End come as ESC O or ESC [ depending on the terminal's cursor key mode,
    // so both forms must give the same key. F1 and F4 likewise have a letter form and a numbered
    // one.
    expect_rows({"xterm-256color", "xterm"}, {
                                                 {"\x1BOA", named(KeyName::up)},
                                                 {"\x1BOB", named(KeyName::down)},
                                                 {"\x1BOC", named(KeyName::right)},
                                                 {"\x1BOD", named(KeyName::left)},
                                                 {"\x1BOH", named(KeyName::home)},
                                                 {"\x1BOF", named(KeyName::end)},
                                                 {"\x1B[H", named(KeyName::home)},
                                                 {"\x1B[F", named(KeyName::end)},
                                                 {"\x1BOP", named(KeyName::f1)},
                                                 {"\x1BOQ", named(KeyName::f2)},
                                                 {"\x1BOR", named(KeyName::f3)},
                                                 {"\x1BOS", named(KeyName::f4)},
                                                 {"\x1B[1~", named(KeyName::home)},  // Find
                                                 {"\x1B[4~", named(KeyName::end)},   // Select
                                                 {"\x1B[11~", named(KeyName::f1)},
                                                 {"\x1B[14~", named(KeyName::f4)},
                                                 {"\x1B\x1BOP", named(KeyName::f1, A)},
                                                 {"\x1BOM", named(KeyName::enter)},  // keypad Enter
                                             });
    // The Linux console's F1 is nothing on xterm: its bytes stay apart, as unknown.
    EXPECT_THAT(decode("xterm-256color", "\x1B[[A"), ElementsAre(Key::other(), ch('A')));
}

TEST(KeyDecoderTest, TmuxAndScreen) {
    // The short names "screen" and "tmux" are tried next to the 256-colour ones, since a session
    // may run with either. Modified keys are left to the test of xterm's forms, which covers both
    // families.
    expect_rows({"tmux-256color", "screen-256color", "screen", "tmux"},
                {
                    {"\x1B[1~", named(KeyName::home)},
                    {"\x1B[4~", named(KeyName::end)},
                    {"\x1BOA", named(KeyName::up)},
                    {"\x1BOB", named(KeyName::down)},
                    {"\x1BOC", named(KeyName::right)},
                    {"\x1BOD", named(KeyName::left)},
                    {"\x1BOP", named(KeyName::f1)},
                    {"\x1BOQ", named(KeyName::f2)},
                    {"\x1BOR", named(KeyName::f3)},
                    {"\x1BOS", named(KeyName::f4)},
                    {"\x1B\x1B[1~", named(KeyName::home, A)},
                });
}

TEST(KeyDecoderTest, Rxvt) {
    // In rxvt the last byte carries the modifiers: ~ for none, $ for Shift, ^ for Ctrl and @ for
    // both. Arrows use small letters instead, after ESC [ for Shift and after ESC O for Ctrl.
    // Shift+F3 to Shift+F10 have numbers of their own, 25 to 34 without 27 and 30, so 25 with ^ is
    // Ctrl+Shift+F3. Numbers 23 and 24 are read as F11 and F12.
    expect_rows({"rxvt-unicode", "rxvt-unicode-256color", "rxvt"},
                {
                    {"\x1B[7~", named(KeyName::home)},
                    {"\x1B[8~", named(KeyName::end)},
                    {"\x1B[1~", named(KeyName::home)},
                    {"\x1B[4~", named(KeyName::end)},
                    {"\x1B[7$", named(KeyName::home, S)},
                    {"\x1B[8$", named(KeyName::end, S)},
                    {"\x1B[7^", named(KeyName::home, C)},
                    {"\x1B[8^", named(KeyName::end, C)},
                    {"\x1B[7@", named(KeyName::home, C | S)},
                    {"\x1B[8@", named(KeyName::end, C | S)},
                    {"\x1B[2$", named(KeyName::insert, S)},
                    {"\x1B[2^", named(KeyName::insert, C)},
                    {"\x1B[3$", named(KeyName::del, S)},
                    {"\x1B[3^", named(KeyName::del, C)},
                    {"\x1B[5$", named(KeyName::page_up, S)},
                    {"\x1B[5^", named(KeyName::page_up, C)},
                    {"\x1B[6$", named(KeyName::page_down, S)},
                    {"\x1B[6^", named(KeyName::page_down, C)},
                    {"\x1B[a", named(KeyName::up, S)},
                    {"\x1B[b", named(KeyName::down, S)},
                    {"\x1B[c", named(KeyName::right, S)},
                    {"\x1B[d", named(KeyName::left, S)},
                    {"\x1BOa", named(KeyName::up, C)},
                    {"\x1BOb", named(KeyName::down, C)},
                    {"\x1BOc", named(KeyName::right, C)},
                    {"\x1BOd", named(KeyName::left, C)},
                    {"\x1BOA", named(KeyName::up)},
                    {"\x1BOD", named(KeyName::left)},
                    {"\x1B[11~", named(KeyName::f1)},
                    {"\x1B[12~", named(KeyName::f2)},
                    {"\x1B[13~", named(KeyName::f3)},
                    {"\x1B[14~", named(KeyName::f4)},
                    {"\x1B[25~", named(KeyName::f3, S)},
                    {"\x1B[26~", named(KeyName::f4, S)},
                    {"\x1B[28~", named(KeyName::f5, S)},
                    {"\x1B[29~", named(KeyName::f6, S)},
                    {"\x1B[31~", named(KeyName::f7, S)},
                    {"\x1B[32~", named(KeyName::f8, S)},
                    {"\x1B[33~", named(KeyName::f9, S)},
                    {"\x1B[34~", named(KeyName::f10, S)},
                    {"\x1B[23$", named(KeyName::f11, S)},
                    {"\x1B[24$", named(KeyName::f12, S)},
                    {"\x1B[11^", named(KeyName::f1, C)},
                    {"\x1B[12^", named(KeyName::f2, C)},
                    {"\x1B[15^", named(KeyName::f5, C)},
                    {"\x1B[17^", named(KeyName::f6, C)},
                    {"\x1B[21^", named(KeyName::f10, C)},
                    {"\x1B[23^", named(KeyName::f11, C)},
                    {"\x1B[24^", named(KeyName::f12, C)},
                    {"\x1B[25^", named(KeyName::f3, C | S)},
                    {"\x1B[34^", named(KeyName::f10, C | S)},
                    {"\x1B[23@", named(KeyName::f11, C | S)},
                    {"\x1B[24@", named(KeyName::f12, C | S)},
                    {"\x1B\x1B[7~", named(KeyName::home, A)},
                    {"\x1B\x1B[7^", named(KeyName::home, A | C)},
                    {"\x1B\x1B[11~", named(KeyName::f1, A)},
                    {"\x1B\x1B[d", named(KeyName::left, A | S)},
                    {"\x1B\x1BOd", named(KeyName::left, A | C)},
                    {"\x1B\x1B[24$", named(KeyName::f12, A | S)},
                });
}

// rxvt often runs with TERM=xterm; no other terminal sends its sequences.
TEST(KeyDecoderTest, RxvtUnderOtherTerminalTypes) {
    expect_rows({"xterm-256color", "xterm", "screen-256color"},
                {
                    {"\x1BOd", named(KeyName::left, C)},
                    {"\x1BOc", named(KeyName::right, C)},
                    {"\x1B\x1BOd", named(KeyName::left, C | A)},
                    {"\x1B[7$", named(KeyName::home, S)},
                    {"\x1B[8^", named(KeyName::end, C)},
                    {"\x1B[3@", named(KeyName::del, C | S)},
                    {"\x1B[d", named(KeyName::left, S)},
                    // Ctrl with F14, F16, F18, F19: Ctrl+Shift with F4, F6, F8, F9.
                    {"\x1B[26^", named(KeyName::f4, C | S)},
                    {"\x1B[29^", named(KeyName::f6, C | S)},
                    {"\x1B[32^", named(KeyName::f8, C | S)},
                    {"\x1B[33^", named(KeyName::f9, C | S)},
                });
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B[2$~"),
                ElementsAre(named(KeyName::insert, S), ch('~')));
    // Alt+O is still Alt+O.
    EXPECT_THAT(decode("xterm-256color", "\x1BO"), ElementsAre(Key::alt_character('O')));
    EXPECT_THAT(decode_complete("xterm-256color", "\x1BO\x1BOd"),
                ElementsAre(Key::alt_character('O'), named(KeyName::left, C)));
}

// Keys whose terminfo entry gives a form the decoder's own rules do not read: konsole's entry
// has F13-F63 as ESC O m X, iTerm2's has Alt+Ctrl+Shift+Home and End (kHOM8, kEND8) with a
// parameter of 14.
TEST(KeyDecoderTest, KeysOnlyTheTerminfoEntryGives) {
    expect_rows({"konsole"}, {
                                 {"\x1BO2P", named(KeyName::f1, S)},      // kf13
                                 {"\x1BO4R", named(KeyName::f3, A | S)},  // kf63
                             });
    expect_rows({"iTerm2.app"}, {
                                    {"\x1B[1;14H", named(KeyName::home, S | A | C)},
                                    {"\x1B[1;14F", named(KeyName::end, S | A | C)},
                                });
}

TEST(KeyDecoderTest, LinuxConsole) {
    // The console's F1 to F5 have a second [ before their letter, a form that xterm does not
    // share. ESC with a tab is Shift+Tab here, not Alt+Tab. Shifted function keys use the same
    // numbers as in rxvt: 25 is Shift+F3 and 34 is Shift+F10.
    expect_rows({"linux"}, {
                               {"\x1B[[A", named(KeyName::f1)},
                               {"\x1B[[B", named(KeyName::f2)},
                               {"\x1B[[C", named(KeyName::f3)},
                               {"\x1B[[D", named(KeyName::f4)},
                               {"\x1B[[E", named(KeyName::f5)},
                               {"\x1B[1~", named(KeyName::home)},
                               {"\x1B[4~", named(KeyName::end)},
                               {"\x1B\x09", named(KeyName::tab, S)},
                               {"\x1B[25~", named(KeyName::f3, S)},
                               {"\x1B[34~", named(KeyName::f10, S)},
                               {"\x1A", ch(26)},  // its suspend key is Ctrl+Z
                               {"\x1B\x1B[[A", named(KeyName::f1, A)},
                           });
}

// A terminal description may call these keys F13 and up. The decoder must undo that: F13 is F1
// with Shift, and F49, which is 4 * 12 + 1, is F1 with Alt. Otherwise the same key press would
// have a different name on each terminal.
TEST(KeyDecoderTest, FunctionKeysNumberedAboveTwelveOnXterm) {
    // xterm's terminfo names Shift+F1 F13, Ctrl+F1 F25, Ctrl+Shift+F1 F37, Alt+F1 F49, ...
    expect_rows({"xterm-256color", "tmux-256color"}, {
                                                         {"\x1B[1;2P", named(KeyName::f1, S)},
                                                         {"\x1B[24;2~", named(KeyName::f12, S)},
                                                         {"\x1B[1;5P", named(KeyName::f1, C)},
                                                         {"\x1B[24;5~", named(KeyName::f12, C)},
                                                         {"\x1B[1;6P", named(KeyName::f1, C | S)},
                                                         {"\x1B[24;6~", named(KeyName::f12, C | S)},
                                                         {"\x1B[1;3P", named(KeyName::f1, A)},
                                                         {"\x1B[24;3~", named(KeyName::f12, A)},
                                                         {"\x1B[1;4P", named(KeyName::f1, A | S)},
                                                         {"\x1B[1;4R", named(KeyName::f3, A | S)},
                                                     });
}

TEST(KeyDecoderTest, CharactersAsCodePage437) {
    // A character goes from UTF-8 to its code point and from there to its byte: C3 A9 is U+00E9,
    // which is 0x82. Glyphs of bytes below 0x20 must stay unknown, because those codes stand for
    // control keys; a pasted ♥ would otherwise act as Ctrl+C. Code 127 is free for ⌂, since the
    // Backspace key is a named key.
    const std::vector<Row> rows = {
        {"a", ch('a')},
        {"Z", ch('Z')},
        {" ", ch(' ')},
        {"~", ch('~')},
        {"\xC3\xA9", ch(0x82)},              // é
        {"\xC3\xBC", ch(0x81)},              // ü
        {"\xC3\x84", ch(0x8E)},              // Ä
        {"\xC3\xB1", ch(0xA4)},              // ñ
        {"\xC2\xB0", ch(0xF8)},              // °
        {"\xC2\xBD", ch(0xAB)},              // ½
        {"\xC3\x9F", ch(0xE1)},              // ß
        {"\xCF\x80", ch(0xE3)},              // π
        {"\xE2\x95\x90", ch(0xCD)},          // ═
        {"\xE2\x95\x94", ch(0xC9)},          // ╔
        {"\xC2\xA0", ch(0xFF)},              // no-break space
        {"\xE2\x8C\x82", ch(0x7F)},          // ⌂, the glyph of 127
        {"\xE2\x82\xAC", Key::other()},      // € is not in code page 437
        {"\xE4\xB8\xAD", Key::other()},      // 中
        {"\xF0\x9F\x98\x80", Key::other()},  // an emoji
        {"\xE2\x99\xA5", Key::other()},      // ♥, the glyph of 3, is not Ctrl+C
        {"\xE2\x98\xBA", Key::other()},      // ☺, the glyph of 1
    };
    expect_rows({"xterm-256color", "linux"}, rows);
}

TEST(KeyDecoderTest, InvalidUtf8IsOtherAndTheBytesAfterItSurvive) {
    const std::vector<std::string> invalid = {
        "\xFF",         "\xFE",         "\x80",
        "\xBF",         "\xC0\x80",     "\xC3",
        "\xE2\x82",     "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xF0\x9F\x98", "\xC3\xC3",
    };
    for (const std::string& bytes : invalid) {
        const std::vector<Key> keys = decode("xterm-256color", bytes + "x\xC3\xA9");
        ASSERT_GE(keys.size(), 3u) << visible(bytes);
        EXPECT_THAT(std::vector<Key>(keys.end() - 2, keys.end()), ElementsAre(ch('x'), ch(0x82)))
            << visible(bytes);
        for (size_t i = 0; i + 2 < keys.size(); ++i) {
            EXPECT_EQ(keys[i], Key::other()) << visible(bytes);
        }
    }
    // The old five- and six-byte forms are one unknown key each; 0xFE and 0xFF start none.
    EXPECT_THAT(decode("xterm-256color", "\xFC\x80\x80\x80\x80\x80x"),
                ElementsAre(Key::other(), ch('x')));
    EXPECT_THAT(decode("xterm-256color", "\xF8\x80\x80\x80\x80x"),
                ElementsAre(Key::other(), ch('x')));
    EXPECT_THAT(decode("xterm-256color", "\xFE\x80x"),
                ElementsAre(Key::other(), Key::other(), ch('x')));
    // Torn at the very end: taken as it stands, as unknown.
    EXPECT_THAT(decode("xterm-256color", "a\xE2\x82"), ElementsAre(ch('a'), Key::other()));
}

// A character cut short by the escape wait is one unknown key, and the bytes after the wait are
// keys of their own: never the rest of that character, nor text made of the bytes the decoder
// uses inside. The rows are the fuzzer's crash inputs of the decoder that came before this one
// (seeds torn_character_* and crash-* of the key decoder's fuzzer).
TEST(KeyDecoderTest, ACharacterTornByTheEscapeWaitLeavesNothingBehind) {
    // The input in two halves, with the end of the escape wait between them.
    struct Torn {
        std::string before;  // the wait passes after these
        std::string after;
        std::vector<Key> keys;  // of the bytes after
    };
    const Key other = Key::other();
    const Key backspace = named(KeyName::backspace);
    // The expected keys of the last row: its 34 bytes of 9B are one unknown key each, and the g
    // behind them is still typed.
    std::vector<Key> c1_run(34, other);
    c1_run.push_back(ch('g'));
    // The second halves start with bytes that could continue the torn character or, as 9B,
    // introduce a sequence; neither may happen. With the wait over, C3 | A9 is two unknown keys
    // and not é. One row gives its length, 7, because a zero byte in it would otherwise end the
    // string early.
    const std::vector<Torn> rows = {
        {"\xD1",
         "\x9B\x9B"
         "5",
         {other, other, ch('5')}},
        {"\xC2",
         "\x9B\x9B\x09\x0A"
         "a",
         {other, other, named(KeyName::tab), ch(10), ch('a')}},
        {"\xE2\x82", "\x9B\x9B\x80", {other, other, other}},
        {"\xE2",
         "\x95\x90"
         "A",
         {other, other, ch('A')}},  // the rest comes too late
        {"\xC3",
         "\xA9"
         "A",
         {other, ch('A')}},
        {"\xF7",
         "\x9B\x08"
         "5\xCA\xCA\xCA\xCA\x99\xA1\"\x08P",
         {other, backspace, ch('5'), other, other, other, other, other, ch('"'), backspace,
          ch('P')}},
        {"\xF0\x9F\x98",
         std::string("\x9B\x1B \x30\x1B\x00"
                     "A",
                     7),
         {other, other, ch('0'), other, ch('A')}},
        {"\x17\xC5", std::string(34, '\x9B') + "g", c1_run},
    };
    for (const char* term : {"xterm-256color", "linux", "rxvt-unicode"}) {
        for (const Torn& row : rows) {
            // The same decoder sees both halves, since the point is what the first one leaves
            // inside it.
            KeyDecoder decoder(term);
            decoder.push(row.before);
            std::vector<Key> keys;
            while (std::optional<Key> key = decoder.next())
                keys.push_back(*key);
            // Makes sure that the row tests what it claims: after the complete keys have been
            // taken, an unfinished character must still be held.
            ASSERT_TRUE(decoder.holds_partial()) << term << ": " << visible(row.before);
            while (std::optional<Key> key = decoder.next_forced())
                keys.push_back(*key);
            // back() on an empty vector would be undefined, so this must stop the test first.
            ASSERT_FALSE(keys.empty());
            // Only the last key is compared, because a complete key may come before the torn
            // character, such as Ctrl+W (0x17) in the last row.
            EXPECT_EQ(keys.back(), other) << term << ": " << visible(row.before);
            decoder.push(row.after);
            // From here on only the keys of the second half count.
            keys.clear();
            while (std::optional<Key> key = decoder.next())
                keys.push_back(*key);
            while (std::optional<Key> key = decoder.next_forced())
                keys.push_back(*key);
            // The array form of the matcher, since the number of keys differs from row to row.
            EXPECT_THAT(keys, ElementsAreArray(row.keys))
                << term << ": " << visible(row.before) << " | " << visible(row.after);
            EXPECT_TRUE(decoder.empty());
        }
    }
}

TEST(KeyDecoderTest, BytesAboveAsciiAreOtherWhenTheInputIsNotUtf8) {
    // Without UTF-8 the bytes C3 A9 are not joined into é: each high byte is an unknown key by
    // itself, which makes three of them between a and z.
    EXPECT_THAT(decode("xterm-256color", "a\xE9\xC3\xA9z", false),
                ElementsAre(ch('a'), Key::other(), Key::other(), Key::other(), ch('z')));
    // Only bytes above ASCII are affected by the setting; sequences and Backspace are read as
    // before.
    EXPECT_THAT(decode("xterm-256color", "\x1B[1;5D\x7F", false),
                ElementsAre(named(KeyName::left, C), named(KeyName::backspace)));
}

TEST(KeyDecoderTest, UnknownSequencesAreOther) {
    // A sequence without a meaning must still be taken whole. If it were given up halfway, its
    // digits and final letter would land in the input line as typed text.
    const std::vector<Row> rows = {
        {"\x1B[99~", Key::other()},   {"\x1B[200~", Key::other()},
        {"\x1B[?1;2c", Key::other()},  // a device attributes report
        {"\x1B[E", Key::other()},      // the keypad's centre key
        {"\x1B[G", Key::other()},
    };
    expect_rows({"xterm-256color", "linux", "rxvt-unicode"}, rows);
}

// CSI sequences with intermediate bytes or private markers, too many parameters or digits, are
// one unknown key each.
TEST(KeyDecoderTest, MalformedSequencesAreOther) {
    const std::vector<Row> rows = {
        {"\x1B[$C", Key::other()},      {"\x1B[1;2$C", Key::other()},
        {"\x1B[ C", Key::other()},      {"\x1B[$R", Key::other()},
        {"\x1B[?C", Key::other()},      {"\x1B[>C", Key::other()},
        {"\x1B[?1;2c", Key::other()},   {"\x1B[<0;3;4M", Key::other()},
        {"\x1B[1:2A", Key::other()},    {"\x1B[1;2;3;4;5;6;7;8;9A", Key::other()},
        {"\x1B[123456~", Key::other()}, {"\x1B\x1B[$C", Key::other()},
        {"\x1B[2;$~", Key::other()},    {"\x1B[;u", Key::other()},
        {"\x1B[;1u", Key::other()},
    };
    expect_rows({"xterm-256color", "tmux-256color", "linux", "screen-256color"}, rows);
    // A mouse report (never asked for): ESC [ M is unknown, the bytes after it are typed.
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B[M !!"),
                ElementsAre(Key::other(), ch(' '), ch('!'), ch('!')));
    // A byte that cannot be in a sequence breaks it off and is a key of its own.
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B[1;\x0D"),
                ElementsAre(Key::other(), named(KeyName::enter)));
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B[1\x1B[A"),
                ElementsAre(Key::other(), named(KeyName::up)));
    // A C1 byte that is no part of a character.
    EXPECT_THAT(decode_complete("xterm-256color",
                                "\x9B$C\x8F"
                                "A"),
                ElementsAre(Key::other(), ch('$'), ch('C'), Key::other(), ch('A')));
    // ... and one that is.
    EXPECT_THAT(decode_complete("xterm-256color", "\xE2\x80\x9B"), ElementsAre(Key::other()));
    EXPECT_THAT(decode_complete("xterm-256color", "\xE2\x95\x9B"), ElementsAre(ch(0xBE)));  // ╛
    // rxvt's ESC [ n $ is a Shift key; the byte after it is a key of its own.
    EXPECT_THAT(decode_complete("rxvt-unicode", "\x1B[1$C"),
                ElementsAre(named(KeyName::home, S), ch('C')));
}

// ESC ] and ESC P begin the strings OSC and DCS: a whole one is one unknown key, on its own they
// are Alt+] and Alt+P once the escape wait is over.
TEST(KeyDecoderTest, ControlStringsAreOtherAndTheirIntroducersAlt) {
    for (const std::string& term : all_terms) {
        // The string ends at the BEL, and the q directly behind it must survive as typed text.
        EXPECT_THAT(decode_complete(term, "\x1B]11;rgb:0/0/0\x07q"),
                    ElementsAre(Key::other(), ch('q')));
        // The other way to end a string is ESC \, and neither of its two bytes may appear as a
        // key.
        EXPECT_THAT(decode_complete(term, "\x1BP>|xterm\x1B\\q"),
                    ElementsAre(Key::other(), ch('q')));
        // An ST among a character's bytes ends the string; the 8-bit CSI after it is unknown.
        EXPECT_THAT(decode_complete(term, "\x1B]\xFC\x9C\x9B/A"),
                    ElementsAre(Key::other(), Key::other(), ch('/'), ch('A')));
        // These inputs use decode(), not decode_complete(), because an introducer with nothing
        // behind it is only settled when the wait is over.
        EXPECT_THAT(decode(term, "\x1B]"), ElementsAre(Key::alt_character(']')));
        EXPECT_THAT(decode(term, "\x1BP"), ElementsAre(Key::alt_character('P')));
        // A second ESC in front changes nothing: the last ESC and the bracket decide, so this is
        // Alt+] again.
        EXPECT_THAT(decode(term, "\x1B\x1B]"), ElementsAre(Key::alt_character(']')));
    }
}

TEST(KeyDecoderTest, AnUnfinishedSequenceIsTakenAsItStands) {
    for (const std::string& term : all_terms) {
        // ESC [ could still become any of the sequences above, so it is Alt+[ only once it is
        // forced.
        EXPECT_THAT(decode(term, "\x1B["), ElementsAre(Key::alt_character('[')));
        // Only the first key is fixed: the introducer becomes Alt+[, and what the parameter bytes
        // behind it turn into is left open.
        const std::vector<Key> keys = decode(term, "\x1B[1;5");
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), Key::alt_character('['));
        // The a is certain at once, while the two ESC bytes are held until the wait is over.
        EXPECT_THAT(decode(term, "a\x1B\x1B"), ElementsAre(ch('a'), named(KeyName::escape, A)));
    }
}

// A run of ESC bytes is one key, however long: Alt with what its last two begin. It is never held
// whole, and nothing comes out before the run has ended.
TEST(KeyDecoderTest, ARunOfEscBytesIsOneKey) {
    for (const std::string& term : all_terms) {
        EXPECT_THAT(decode(term, "\x1B\x1B\x1B"), ElementsAre(named(KeyName::escape, A)));
        EXPECT_THAT(decode_complete(term, "\x1B\x1B\x1B[A"), ElementsAre(named(KeyName::up, A)));
        EXPECT_THAT(decode_complete(term, "\x1B\x1B\x1B\x1BOd"),
                    ElementsAre(named(KeyName::left, C | A)));
        EXPECT_THAT(decode_complete(term,
                                    "\x1B\x1B\x1B\x1B"
                                    "x\x1B\x1B\x1B\x1B\x1B"
                                    "y"),
                    ElementsAre(Key::alt_character('x'), Key::alt_character('y')));
    }
    KeyDecoder decoder("xterm-256color");
    const std::string run(100'000, '\x1B');
    for (size_t at = 0; at < run.size(); at += 4096) {
        decoder.push(std::string_view(run).substr(at, 4096));
        EXPECT_EQ(decoder.next(), std::nullopt);
    }
    EXPECT_EQ(decoder.next_forced(), named(KeyName::escape, A));
    EXPECT_EQ(decoder.next_forced(), std::nullopt);
    EXPECT_TRUE(decoder.empty());
}

TEST(KeyDecoderTest, UnknownTerminalTypeStillDecodesAnsiKeys) {
    // Without a usable terminal description the decoder must fall back on the common sequences, so
    // that the arrows, Enter and both Backspace bytes still work.
    expect_rows({"no-such-terminal", "dumb", ""}, {
                                                      {"\x1B[1;5D", named(KeyName::left, C)},
                                                      {"\x1B[A", named(KeyName::up)},
                                                      {"\x7F", named(KeyName::backspace)},
                                                      {"\x08", named(KeyName::backspace)},
                                                      {"q", ch('q')},
                                                      {"\x0D", named(KeyName::enter)},
                                                  });
}

// A long mixed input: every key in order, however the bytes are split up.
TEST(KeyDecoderTest, LongPasteKeepsEveryKeyInOrder) {
    std::string bytes;
    std::vector<Key> expected;
    // Each piece is complete whatever follows it, so the expected keys can be listed piece by
    // piece. A lone ESC or an Alt prefix would join with the next piece and is therefore left out.
    // Ctrl+Left is present in xterm's and in rxvt's form.
    const std::vector<Row> pieces = {
        {"x", ch('x')},
        {"\xC3\xA9", ch(0x82)},
        {"\x1B[1;5D", named(KeyName::left, C)},
        {"\x1BOd", named(KeyName::left, C)},
        {"\x0D", named(KeyName::enter)},
        {"\x7F", named(KeyName::backspace)},
        {"\x1B[24~", named(KeyName::f12)},
        {"\x03", ch(3)},
        {"7", ch('7')},
    };
    // The fixed seed gives the same input and the same splits in every run, so a failure can be
    // repeated.
    std::mt19937 random(4);
    for (int i = 0; i < 3000; ++i) {
        const Row& piece = pieces[random() % pieces.size()];
        bytes += piece.bytes;
        expected.push_back(piece.key);
    }
    // First the whole input in a single push, as the measure for the split one below.
    EXPECT_THAT(decode("rxvt-unicode", bytes), ElementsAreArray(expected));

    KeyDecoder decoder("rxvt-unicode");
    std::vector<Key> keys;
    for (size_t at = 0; at < bytes.size();) {
        // Pieces of 1 to 7 bytes, the last one cut to what is left. The longest sequence here has
        // 6 bytes, so many are split in the middle.
        const size_t length = std::min<size_t>(1 + random() % 7, bytes.size() - at);
        decoder.push(std::string_view(bytes).substr(at, length));
        at += length;
        // Only next() is used between the pieces. Forcing here would mean that the wait had
        // passed, and would tear the sequences that are split across two pushes.
        while (std::optional<Key> key = decoder.next())
            keys.push_back(*key);
    }
    // Forcing is right only after the last piece, when no more bytes can come.
    while (std::optional<Key> key = decoder.next_forced())
        keys.push_back(*key);
    EXPECT_THAT(keys, ElementsAreArray(expected));
}

// Every character typed alone is that character, on every terminal: every code point of the
// first planes, and samples of the rest; U+0080-U+009F and the last two code points of each plane
// are no characters anyone types.
TEST(KeyDecoderTest, EveryLoneCharacterIsItself) {
    for (const std::string& term : all_terms) {
        KeyDecoder decoder(term);
        int differ = 0;
        for (char32_t c = 0x20; c <= 0x10FFFF; c += c < 0x20000 ? 1 : 61) {
            if (c == 0x7F) c = 0xA0;
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            std::string bytes;
            append_utf8_code_point(bytes, c);
            decoder.push(bytes);
            const std::optional<Key> key = decoder.next();
            const Key expected = (c & 0xFFFE) == 0xFFFE ? Key::other() : typed_character(c);
            const bool same = key == expected && decoder.empty() && !decoder.holds_partial();
            if (!same && ++differ <= 5) ADD_FAILURE() << term << ": U+" << std::hex << uint32_t(c);
            decoder.clear();
        }
    }
}

// Plain keys right after a sequence, whether the bytes come at once or one at a time: the
// sequence is read whole first, however far the terminal's own keys go. (The Linux console's
// ESC [ [ A comes in one piece; broken after ESC [ [ it would be two keys.)
TEST(KeyDecoderTest, PlainKeysAfterSequencesAndAlt) {
    // The keys must be the same for both ways of feeding the bytes, unless the last member says
    // that the row is not to be split.
    struct Case {
        std::string term;
        std::string bytes;
        std::vector<Key> keys;
        bool byte_by_byte = true;
    };
    // The rows put plain text directly behind sequences, behind Alt, and behind unknown keys.
    // Alt+é and U+0085 (C2 85) must each give one unknown key and leave the following letter
    // alone.
    const Case cases[] = {
        {"linux", "\x1B[[Aab", {named(KeyName::f1), ch('a'), ch('b')}, false},
        {"linux", "\x1B\x1B[[B\xC3\xA9", {named(KeyName::f2, A), ch(0x82)}, false},
        {"linux", "\x1B[Ab\x1B[3~c", {named(KeyName::up), ch('b'), named(KeyName::del), ch('c')}},
        {"xterm-256color",
         "\x1B[Ax\x1Bx\x1B\xC3\xA9y",
         {named(KeyName::up), ch('x'), Key::alt_character('x'), Key::other(), ch('y')}},
        {"rxvt-unicode",
         "\x1B[2$~\x1BOd\xE2\x95\x90",
         {named(KeyName::insert, S), ch('~'), named(KeyName::left, C), ch(0xCD)}},
        {"xterm-256color",
         "\x7F\x0D\xC2\x85z",
         {named(KeyName::backspace), named(KeyName::enter), Key::other(), ch('z')}},
    };
    for (const Case& c : cases) {
        // The first way: everything in one push.
        EXPECT_THAT(decode(c.term, c.bytes), ElementsAreArray(c.keys)) << visible(c.bytes);
        if (!c.byte_by_byte) continue;
        KeyDecoder decoder(c.term);
        std::vector<Key> keys;
        for (char b : c.bytes) {
            decoder.push(std::string_view(&b, 1));
            // The decoder is asked after every byte, so it meets each unfinished beginning. For
            // ESC [ A it must give nothing after ESC and after ESC [, and Up after the A.
            while (std::optional<Key> key = decoder.next())
                keys.push_back(*key);
        }
        // Settles what is still held after the last byte; the list must then equal that of the
        // single push.
        while (std::optional<Key> key = decoder.next_forced())
            keys.push_back(*key);
        EXPECT_THAT(keys, ElementsAreArray(c.keys)) << "a byte at a time: " << visible(c.bytes);
    }
}

// A CSI sequence that runs on past the longest a key has (ESC [ and longest_sequence bytes) is one
// unknown key of that length, and every byte after it is a key of its own.
TEST(KeyDecoderTest, ASequenceThatRunsOnIsCutAtTheLongestAKeyHas) {
    const size_t over = 7;  // digits beyond the longest sequence
    const std::string bytes =
        "\x1B[" + std::string(KeyDecoder::longest_sequence + over, '1') + "~ok";
    std::vector<Key> expected = {Key::other()};
    expected.insert(expected.end(), over, ch('1'));
    expected.insert(expected.end(), {ch('~'), ch('o'), ch('k')});
    EXPECT_THAT(decode_complete("xterm-256color", bytes), ElementsAreArray(expected));
}

TEST(KeyDecoderTest, ASequenceLongerThanTheBufferIsTakenApart) {
    // A parameter of a thousand digits: the final ~ is too far away for the sequence to be held
    // until it arrives.
    std::string bytes = "\x1B[";
    bytes += std::string(1000, '1');
    bytes += "~ok";
    const std::vector<Key> keys = decode("xterm-256color", bytes);
    ASSERT_GE(keys.size(), 2u);
    // How the long part comes apart is left open. What counts is that the decoder gets past it and
    // reads the text behind it correctly.
    EXPECT_THAT(std::vector<Key>(keys.end() - 2, keys.end()), ElementsAre(ch('o'), ch('k')));
}

TEST(KeyDecoderTest, ClearForgetsEverythingHeld) {
    KeyDecoder decoder("xterm-256color");
    // Fills the decoder with both kinds of content: many complete characters and, at the end, a
    // sequence that is not finished.
    decoder.push(std::string(2000, 'a') + "\x1B[1;");
    // Taking one key first means that clear() is called in the middle of the input, with 1999
    // letters and the unfinished sequence still to come.
    ASSERT_EQ(decoder.next(), ch('a'));
    decoder.clear();
    EXPECT_TRUE(decoder.empty());
    EXPECT_EQ(decoder.next(), std::nullopt);
    // The unfinished sequence must be gone as well, or the caller would go on waiting for its end.
    EXPECT_FALSE(decoder.holds_partial());
    decoder.push("b");
    // Had ESC [ 1 ; survived, the b would have ended that sequence; as a plain b it shows that the
    // decoder starts afresh.
    EXPECT_EQ(decoder.next(), ch('b'));
}

// The sequences of one read, each complete one a key as it comes; the unfinished one at the end
// held, and taken as it stands once the escape wait is over.
TEST(KeyDecoderTest, EachCompleteSequenceOfAReadIsAKeyAndTheLastWaits) {
    KeyDecoder decoder("xterm-256color");
    decoder.push("\x1B[A\x1BOdx\x1B[1;5~\x1B\x1B[2$y\x1B[?1h\x1B[7");
    std::vector<Key> keys;
    while (std::optional<Key> key = decoder.next())
        keys.push_back(*key);
    EXPECT_THAT(keys, ElementsAre(named(KeyName::up), named(KeyName::left, C), ch('x'),
                                  named(KeyName::home, C), named(KeyName::insert, A | S), ch('y'),
                                  Key::other()));
    EXPECT_TRUE(decoder.holds_partial());
    EXPECT_EQ(decoder.next_forced(), Key::alt_character('['));
    EXPECT_EQ(decoder.next_forced(), ch('7'));
    EXPECT_TRUE(decoder.empty());
}

// Runs that would otherwise be held whole, pushed a byte at a time and in large pieces: after
// every push and the keys it completes, the decoder holds one short sequence at most, and gives
// no more keys than bytes.
TEST(KeyDecoderTest, HoldsOneShortSequenceAtMostWhateverComes) {
    struct Run {
        std::string start;
        std::string unit;  // repeated
    };
    const std::vector<Run> runs = {
        {"", "\x1B"},     {"\x1B[", "1"},  {"\x1B[", ";"}, {"\x1B\x1B[", "1;"},  {"\x1B[", " "},
        {"", "\x1BO"},    {"", "\x1B[1$"}, {"", "\xC3"},   {"", "\xF7\x80\x80"}, {"", "\x9B"},
        {"", "\x1B\xC3"}, {"\x1B]", "a"},  {"", "\x1BP"},  {"linux", "\x1B[["},
    };
    for (const Run& run : runs) {
        std::string bytes = run.start == "linux" ? "" : run.start;
        while (bytes.size() < 20'000)
            bytes += run.unit;
        for (size_t piece : {size_t{1}, size_t{4096}}) {
            KeyDecoder decoder(run.start == "linux" ? "linux" : "xterm-256color");
            size_t keys = 0;
            size_t most = 0;
            for (size_t at = 0; at < bytes.size(); at += piece) {
                decoder.push(std::string_view(bytes).substr(at, piece));
                while (decoder.next())
                    ++keys;
                most = std::max(most, decoder.held());
            }
            EXPECT_LE(most, KeyDecoder::most_held) << "piece " << piece << ", unit " << run.unit;
            EXPECT_LE(keys, bytes.size()) << "piece " << piece << ", unit " << run.unit;
        }
    }
}

// An OSC or DCS string is one unknown key once it has ended, wherever it ends (an ST inside a
// UTF-8 character's bytes too); one that does not end within a CSI sequence's length is Alt with
// its introducer, and what follows keys of their own.
TEST(KeyDecoderTest, ControlStringsEndOrBecomeAltWithTheirIntroducer) {
    EXPECT_THAT(decode_complete("xterm-256color", "\x1BP1$r0m\x1B\\x"),
                ElementsAre(Key::other(), ch('x')));
    KeyDecoder decoder("xterm-256color");
    decoder.push("\x1BP1$r0m\x1B");
    EXPECT_EQ(decoder.next(), std::nullopt);  // ESC \ may be coming
    decoder.push("\\x");
    EXPECT_EQ(decoder.next(), Key::other());
    EXPECT_EQ(decoder.next(), ch('x'));
    std::vector<Key> long_string = {Key::alt_character(']')};
    long_string.insert(long_string.end(), 40, ch('a'));
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B]" + std::string(40, 'a')),
                ElementsAreArray(long_string));
    // Ended by ESC \ as the read's last bytes, and ended at the longest a sequence may be.
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B]0;x\x1B\\"), ElementsAre(Key::other()));
    EXPECT_THAT(decode_complete("xterm-256color", "\x1B]" + std::string(31, 'a') + "\x07"),
                ElementsAre(Key::other()));
}

}  // namespace
}  // namespace veldrano::platform
