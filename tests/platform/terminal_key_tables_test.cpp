// SPDX-License-Identifier: MIT
// What each terminal sends for the line editor's keys, in keypad-transmit mode (the program's)
// and, where it differs, without it (before the mode is on, or where something switched it off),
// each decoded under that terminal's own type whole and split at every byte boundary.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keys/key_decoder.hpp"
#include "support/key_text.hpp"

namespace veldrano::platform {
namespace {

using ::testing::ElementsAre;

constexpr uint8_t S = modifier::shift;
constexpr uint8_t C = modifier::ctrl;

Key named(KeyName name, uint8_t modifiers = 0) {
    return Key::named(name, modifiers);
}

struct Sent {
    Key key;
    std::string keypad;          // in keypad-transmit mode
    std::string without_keypad;  // empty: the same
};

// The keys of one push of the first bytes and one of the rest: the key must come out once, only
// after its last byte (the decoder waits for the rest meanwhile, never forced).
std::vector<Key> split_at(const std::string& term, const std::string& bytes, size_t at) {
    KeyDecoder decoder(term);
    std::vector<Key> keys;
    decoder.push(std::string_view(bytes).substr(0, at));
    while (std::optional<Key> key = decoder.next())
        keys.push_back(*key);
    decoder.push(std::string_view(bytes).substr(at));
    while (std::optional<Key> key = decoder.next())
        keys.push_back(*key);
    EXPECT_FALSE(decoder.holds_partial());
    return keys;
}

void expect_terminal(const std::vector<std::string>& terms, const std::vector<Sent>& table) {
    for (const std::string& term : terms) {
        for (const Sent& sent : table) {
            for (const std::string* bytes : {&sent.keypad, &sent.without_keypad}) {
                if (bytes->empty()) continue;
                for (size_t at = 1; at <= bytes->size(); ++at) {
                    EXPECT_THAT(split_at(term, *bytes, at), ElementsAre(sent.key))
                        << "TERM=" << term << ", " << visible(*bytes) << " split after " << at;
                }
                // A byte at a time.
                KeyDecoder decoder(term);
                std::vector<Key> keys;
                for (char b : *bytes) {
                    decoder.push(std::string_view(&b, 1));
                    while (std::optional<Key> key = decoder.next())
                        keys.push_back(*key);
                }
                EXPECT_THAT(keys, ElementsAre(sent.key))
                    << "TERM=" << term << ", " << visible(*bytes) << " a byte at a time";
            }
        }
    }
}

// The keys every terminal below sends alike.
const std::vector<Sent> common = {
    {Key::character('5'), "5", ""},           {Key::character(0x82), "\xC3\xA9", ""},  // é
    {named(KeyName::enter), "\r", ""},        {Key::character(10), "\n", ""},          // Ctrl+J
    {named(KeyName::tab), "\t", ""},          {named(KeyName::backspace), "\x7F", ""},
    {Key::character(2), "\x02", ""},   // Ctrl+B, the twin of Ctrl+Left
    {Key::character(5), "\x05", ""},   // Ctrl+E, the twin of Ctrl+End
    {Key::character(3), "\x03", ""},   // Ctrl+C
    {Key::character(20), "\x14", ""},  // Ctrl+T
    {named(KeyName::insert), "\x1B[2~", ""},  {named(KeyName::del), "\x1B[3~", ""},
    {named(KeyName::page_up), "\x1B[5~", ""}, {named(KeyName::page_down), "\x1B[6~", ""},
};

// xterm 379: the cursor keys and Home/End in SS3 form in keypad mode, CSI form without; the
// modified keys in its CSI 1;m form.
const std::vector<Sent> xterm = {
    {named(KeyName::up), "\x1BOA", "\x1B[A"},
    {named(KeyName::down), "\x1BOB", "\x1B[B"},
    {named(KeyName::right), "\x1BOC", "\x1B[C"},
    {named(KeyName::left), "\x1BOD", "\x1B[D"},
    {named(KeyName::home), "\x1BOH", "\x1B[H"},
    {named(KeyName::end), "\x1BOF", "\x1B[F"},
    {named(KeyName::left, C), "\x1B[1;5D", ""},
    {named(KeyName::right, C), "\x1B[1;5C", ""},
    {named(KeyName::end, C), "\x1B[1;5F", ""},
    {named(KeyName::home, C), "\x1B[1;5H", ""},
    {named(KeyName::page_up, C), "\x1B[5;5~", ""},
    {named(KeyName::page_down, C), "\x1B[6;5~", ""},
    {named(KeyName::tab, S), "\x1B[Z", ""},
    {named(KeyName::f1), "\x1BOP", ""},
    {named(KeyName::f4), "\x1BOS", ""},
    {named(KeyName::f5), "\x1B[15~", ""},
    {named(KeyName::f12), "\x1B[24~", ""},
    {named(KeyName::f1, S), "\x1B[1;2P", ""},
    {named(KeyName::enter), "\x1BOM", "\r"},  // the keypad's Enter
    {Key::character('7'), "\x1BOw", "7"},     // the keypad's 7 without Num Lock's digits
};

// tmux 3.3a (what it sends to the program in its panes, measured with send-keys) and GNU screen,
// whose entries say the same: Home and End as ESC [ 1 ~ and ESC [ 4 ~ in either mode, the arrows
// as xterm's, Shift+Right ESC [ 1 ; 2 C.
const std::vector<Sent> multiplexers = {
    {named(KeyName::up), "\x1BOA", "\x1B[A"},    {named(KeyName::down), "\x1BOB", "\x1B[B"},
    {named(KeyName::right), "\x1BOC", "\x1B[C"}, {named(KeyName::left), "\x1BOD", "\x1B[D"},
    {named(KeyName::home), "\x1B[1~", ""},       {named(KeyName::end), "\x1B[4~", ""},
    {named(KeyName::left, C), "\x1B[1;5D", ""},  {named(KeyName::right, C), "\x1B[1;5C", ""},
    {named(KeyName::end, C), "\x1B[1;5F", ""},   {named(KeyName::tab, S), "\x1B[Z", ""},
    {named(KeyName::f1), "\x1BOP", ""},          {named(KeyName::f12), "\x1B[24~", ""},
    {named(KeyName::right, S), "\x1B[1;2C", ""}, {named(KeyName::f5), "\x1B[15~", ""},
};

// rxvt-unicode 9.30: Home and End ESC [ 7 ~ and ESC [ 8 ~, the modified keys in its own forms
// ($ Shift, ^ Ctrl; ESC O a-d Ctrl+arrows, ESC [ a-d Shift+arrows), F1-F12 in the VT220 form;
// the arrows in CSI form in either mode (its smkx has no DECCKM), SS3 where an application sets
// DECCKM.
const std::vector<Sent> rxvt = {
    {named(KeyName::up), "\x1B[A", "\x1BOA"},
    {named(KeyName::right), "\x1B[C", "\x1BOC"},
    {named(KeyName::left), "\x1B[D", "\x1BOD"},
    {named(KeyName::enter), "\x1BOM", "\r"},  // the keypad's Enter
    {named(KeyName::home), "\x1B[7~", ""},
    {named(KeyName::end), "\x1B[8~", ""},
    {named(KeyName::left, C), "\x1BOd", ""},
    {named(KeyName::right, C), "\x1BOc", ""},
    {named(KeyName::end, C), "\x1B[8^", ""},
    {named(KeyName::home, C), "\x1B[7^", ""},
    {named(KeyName::page_up, C), "\x1B[5^", ""},
    {named(KeyName::right, S), "\x1B[c", ""},
    {named(KeyName::left, S), "\x1B[d", ""},
    {named(KeyName::up, S), "\x1B[a", ""},
    {named(KeyName::home, S), "\x1B[7$", ""},
    {named(KeyName::tab, S), "\x1B[Z", ""},
    {named(KeyName::f1), "\x1B[11~", ""},
    {named(KeyName::f4), "\x1B[14~", ""},
    {named(KeyName::f12), "\x1B[24~", ""},
    {named(KeyName::f3, S), "\x1B[25~", ""},
    {named(KeyName::f1, C), "\x1B[11^", ""},
};

// The Linux console, as its terminfo entry describes it (no keypad transmit): F1-F5 ESC [ [ A-E.
const std::vector<Sent> linux_console = {
    {named(KeyName::up), "\x1B[A", ""},     {named(KeyName::left), "\x1B[D", ""},
    {named(KeyName::home), "\x1B[1~", ""},  {named(KeyName::end), "\x1B[4~", ""},
    {named(KeyName::f1), "\x1B[[A", ""},    {named(KeyName::f5), "\x1B[[E", ""},
    {named(KeyName::f6), "\x1B[17~", ""},   {named(KeyName::f12), "\x1B[24~", ""},
    {named(KeyName::tab, S), "\x1B\t", ""},
};

// st 0.9: Ins, Del and Ctrl+End without keypad transmit as ESC [ 4 h, ESC [ P, ESC [ J; Home
// ESC [ H without it and ESC [ 1 ~ with it, End ESC [ 4 ~ in either mode.
const std::vector<Sent> st = {
    {named(KeyName::insert), "\x1B[2~", "\x1B[4h"},
    {named(KeyName::del), "\x1B[3~", "\x1B[P"},
    {named(KeyName::end, C), "\x1B[1;5F", "\x1B[J"},
    {named(KeyName::up), "\x1BOA", "\x1B[A"},
    {named(KeyName::left), "\x1BOD", "\x1B[D"},
    {named(KeyName::home), "\x1B[1~", "\x1B[H"},
    {named(KeyName::end), "\x1B[4~", ""},
    {named(KeyName::left, C), "\x1B[1;5D", ""},
    {named(KeyName::right, C), "\x1B[1;5C", ""},
    {named(KeyName::f1), "\x1BOP", ""},
};

// The VT220 and VT100 (Backspace ^H there, and both decoded as Backspace everywhere).
const std::vector<Sent> vt = {
    {named(KeyName::up), "\x1BOA", "\x1B[A"},
    {named(KeyName::left), "\x1BOD", "\x1B[D"},
    {named(KeyName::f1), "\x1BOP", ""},
    {named(KeyName::backspace), "\x08", ""},
};

TEST(TerminalKeyTablesTest, Xterm) {
    expect_terminal({"xterm", "xterm-256color"}, common);
    expect_terminal({"xterm", "xterm-256color"}, xterm);
}

TEST(TerminalKeyTablesTest, TmuxAndScreen) {
    expect_terminal({"screen", "screen-256color", "tmux-256color"}, common);
    expect_terminal({"screen", "screen-256color", "tmux-256color"}, multiplexers);
}

TEST(TerminalKeyTablesTest, RxvtUnicode) {
    expect_terminal({"rxvt-unicode", "rxvt-unicode-256color"}, common);
    expect_terminal({"rxvt-unicode", "rxvt-unicode-256color"}, rxvt);
    // rxvt-unicode run with TERM=xterm: its own keys still mean what they mean there.
    expect_terminal({"xterm-256color"}, {
                                            {named(KeyName::right, S), "\x1B[c", ""},
                                            {named(KeyName::left, C), "\x1BOd", ""},
                                            {named(KeyName::home, C), "\x1B[7^", ""},
                                        });
}

TEST(TerminalKeyTablesTest, LinuxConsole) {
    expect_terminal({"linux"}, common);
    expect_terminal({"linux"}, linux_console);
}

TEST(TerminalKeyTablesTest, St) {
    expect_terminal({"st-256color"}, common);
    expect_terminal({"st-256color"}, st);
}

TEST(TerminalKeyTablesTest, Vt220AndVt100) {
    expect_terminal({"vt220", "vt100"}, vt);
}

}  // namespace
}  // namespace veldrano::platform
