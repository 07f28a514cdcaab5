// SPDX-License-Identifier: MIT
// The Win32 console's key events as the line editor's keys: one row per event, with the
// virtual-key code, character and control-key state that a console reports for that key press.

#include "platform/windows/console_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace veldrano::platform {
namespace {

namespace state = console_state;

// One row of the table: the event goes in, and the key is what must come out. The rows give the
// event as pressed or released, virtual-key code, UTF-16 character and control-key state, in that
// order.
struct Case {
    const char* what;
    ConsoleKeyEvent event;
    // Empty means that the event gives no key at all, as for Shift alone. That differs from
    // Key::other(), a key that did arrive but has no meaning here, such as keypad 5 without Num
    // Lock.
    std::optional<Key> key;
};

// This bit belongs to the console's control-key state and goes into the event; the next constant
// is its counterpart in the finished key. The two sets of bits must not be mixed in a row.
constexpr uint32_t ctrl = state::left_ctrl;
constexpr uint8_t m_ctrl = modifier::ctrl;

// Neighbouring rows show which field decides. Character 8 with virtual key 0x08 is Backspace, but
// with 'H' it is character 8, so the virtual-key code comes first. Ctrl+6 brings character 0 and
// still gives 30, which can only come from the key code. Right Alt with left Ctrl is AltGr, so its
// character is typed without modifiers. A release gives nothing, except that of Alt when it
// carries a character.
const Case cases[] = {
    // The line editor's named keys, by virtual-key code.
    {"Enter", {true, 0x0D, u'\r', 0}, Key::named(KeyName::enter)},
    {"Ctrl+Enter", {true, 0x0D, u'\n', ctrl}, Key::named(KeyName::enter, m_ctrl)},
    {"Backspace", {true, 0x08, 8, 0}, Key::named(KeyName::backspace)},
    {"Ctrl+Backspace", {true, 0x08, 0x7F, ctrl}, Key::named(KeyName::backspace, m_ctrl)},
    {"Tab", {true, 0x09, u'\t', 0}, Key::named(KeyName::tab)},
    {"Shift+Tab", {true, 0x09, u'\t', state::shift}, Key::named(KeyName::tab, modifier::shift)},
    {"Esc", {true, 0x1B, 27, 0}, Key::named(KeyName::escape)},
    {"Left", {true, 0x25, 0, state::enhanced_key}, Key::named(KeyName::left)},
    {"Ctrl+Left", {true, 0x25, 0, ctrl | state::enhanced_key}, Key::named(KeyName::left, m_ctrl)},
    {"Ctrl+Right (right Ctrl)",
     {true, 0x27, 0, state::right_ctrl},
     Key::named(KeyName::right, m_ctrl)},
    {"Home", {true, 0x24, 0, 0}, Key::named(KeyName::home)},
    {"End", {true, 0x23, 0, 0}, Key::named(KeyName::end)},
    {"Ctrl+End", {true, 0x23, 0, ctrl}, Key::named(KeyName::end, m_ctrl)},
    {"Ins", {true, 0x2D, 0, 0}, Key::named(KeyName::insert)},
    {"Del", {true, 0x2E, 0, 0}, Key::named(KeyName::del)},
    {"PgUp", {true, 0x21, 0, 0}, Key::named(KeyName::page_up)},
    {"PgDn", {true, 0x22, 0, 0}, Key::named(KeyName::page_down)},
    {"Up", {true, 0x26, 0, 0}, Key::named(KeyName::up)},
    {"F1", {true, 0x70, 0, 0}, Key::named(KeyName::f1)},
    {"Alt+F12", {true, 0x7B, 0, state::left_alt}, Key::named(KeyName::f12, modifier::alt)},
    // Characters: the layout's character, as its code page 437 byte.
    {"a", {true, 'A', u'a', 0}, Key::character('a')},
    {"Shift+a", {true, 'A', u'A', state::shift}, Key::character('A')},
    {"space", {true, 0x20, u' ', 0}, Key::character(' ')},
    {"keypad 7 with Num Lock", {true, 0x67, u'7', 0x20}, Key::character('7')},
    {"é", {true, 0xDE, u'\u00E9', 0}, Key::character(0x82)},
    {"a box character", {true, 0, u'\u2550', 0}, Key::character(0xCD)},
    {"a character without a byte", {true, 0, u'\u20AC', 0}, Key::other()},
    {"half a surrogate pair", {true, 0, u'\xD83D', 0}, Key::other()},
    // Control codes that Ctrl makes.
    {"Ctrl+A", {true, 'A', 1, ctrl}, Key::character(1)},
    {"Ctrl+H", {true, 'H', 8, ctrl}, Key::character(8)},
    {"Ctrl+M", {true, 'M', 13, ctrl}, Key::character(13)},
    {"Ctrl+[", {true, 0xDB, 27, ctrl}, Key::character(27)},
    {"Ctrl+]", {true, 0xDD, 29, ctrl}, Key::character(29)},
    {"Ctrl+2", {true, '2', 0, ctrl}, Key::character(0)},
    {"Ctrl+6", {true, '6', 0, ctrl}, Key::character(30)},
    {"Ctrl+-", {true, 0xBD, 0, ctrl}, Key::character(31)},
    {"Ctrl+7: nothing", {true, '7', 0, ctrl}, Key::other()},
    // Alt.
    {"Alt+x", {true, 'X', u'x', state::left_alt}, Key::alt_character('x')},
    {"Alt+5 without a character", {true, '5', 0, state::left_alt}, Key::alt_character('5')},
    {"Alt+Q without a character", {true, 'Q', 0, state::right_alt}, Key::alt_character('q')},
    {"Alt+=", {true, 0xBB, u'=', state::left_alt}, Key::alt_character('=')},
    {"AltGr+q types @",
     {true, 'Q', u'@', state::right_alt | state::left_ctrl},
     Key::character('@')},
    {"Alt+keypad 130 on release of Alt", {false, 0x12, u'\u00E9', 0}, Key::character(0x82)},
    // No key at all.
    {"a release", {false, 'A', u'a', 0}, std::nullopt},
    {"Shift alone", {true, 0x10, 0, state::shift}, std::nullopt},
    {"Ctrl alone", {true, 0x11, 0, ctrl}, std::nullopt},
    {"Alt alone", {true, 0x12, 0, state::left_alt}, std::nullopt},
    {"Caps Lock", {true, 0x14, 0, 0x80}, std::nullopt},
    {"keypad 5 without Num Lock", {true, 0x0C, 0, 0}, Key::other()},
};

TEST(ConsoleKeys, EachEventGivesItsKey) {
    for (const Case& c : cases) {
        // The table is walked in one test, so the trace is what tells which row failed.
        SCOPED_TRACE(c.what);
        const std::optional<Key> key = console_key(c.event);
        // Both sides must agree on whether there is a key before either is dereferenced below. A
        // mismatch ends the whole test, so the rows after it are not tried.
        ASSERT_EQ(key.has_value(), c.key.has_value());
        // When both are empty the row has passed and there is nothing more to compare.
        if (key) {
            // The fields are compared one at a time, so a failure names the one that differs; as
            // int, the enum values print as plain numbers.
            EXPECT_EQ(static_cast<int>(key->kind), static_cast<int>(c.key->kind));
            EXPECT_EQ(key->code, c.key->code);
            EXPECT_EQ(static_cast<int>(key->name), static_cast<int>(c.key->name));
            EXPECT_EQ(key->modifiers, c.key->modifiers);
        }
    }
}

}  // namespace
}  // namespace veldrano::platform
