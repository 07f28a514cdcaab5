// SPDX-License-Identifier: MIT
#include "platform/windows/console_keys.hpp"

#include "platform/text/typed_character.hpp"

namespace veldrano::platform {

namespace {

// Virtual-key codes (winuser.h).
namespace vk {
constexpr uint16_t back = 0x08, tab = 0x09, clear = 0x0C, enter = 0x0D, shift = 0x10,
                   control = 0x11, menu = 0x12, pause = 0x13, capital = 0x14, escape = 0x1B,
                   prior = 0x21, next = 0x22, end = 0x23, home = 0x24, left = 0x25, up = 0x26,
                   right = 0x27, down = 0x28, insert = 0x2D, del = 0x2E, left_windows = 0x5B,
                   right_windows = 0x5C, applications = 0x5D, f1 = 0x70, f12 = 0x7B,
                   num_lock = 0x90, scroll_lock = 0x91, left_shift = 0xA0, right_menu = 0xA5,
                   oem_minus = 0xBD;
}  // namespace vk

// Keys whose press alone gives no key at all, Pause and the menu key among them. The default
// covers the separate left and right codes of Shift, Ctrl and Alt, 0xA0 to 0xA5.
bool is_modifier(uint16_t code) {
    switch (code) {
        case vk::shift:
        case vk::control:
        case vk::menu:
        case vk::pause:
        case vk::capital:
        case vk::left_windows:
        case vk::right_windows:
        case vk::applications:
        case vk::num_lock:
        case vk::scroll_lock:
            return true;
        default:
            return code >= vk::left_shift && code <= vk::right_menu;
    }
}

std::optional<KeyName> named(uint16_t code) {
    switch (code) {
        case vk::enter:
            return KeyName::enter;
        case vk::back:
            return KeyName::backspace;
        case vk::tab:
            return KeyName::tab;
        case vk::escape:
            return KeyName::escape;
        case vk::left:
            return KeyName::left;
        case vk::right:
            return KeyName::right;
        case vk::up:
            return KeyName::up;
        case vk::down:
            return KeyName::down;
        case vk::home:
            return KeyName::home;
        case vk::end:
            return KeyName::end;
        case vk::insert:
            return KeyName::insert;
        case vk::del:
            return KeyName::del;
        case vk::prior:
            return KeyName::page_up;
        case vk::next:
            return KeyName::page_down;
        default:
            // This relies on KeyName having f1 to f12 in sequence: code 0x74 is four past vk::f1
            // and gives f5.
            if (code >= vk::f1 && code <= vk::f12)
                return static_cast<KeyName>(static_cast<int>(KeyName::f1) + (code - vk::f1));
            return std::nullopt;
    }
}

}  // namespace

// The order of the tests decides the result: releases, modifiers, named keys, Alt, the character,
// and last Ctrl without a character. An empty result means the event is no key; Key::other() is a
// key press with no meaning of its own.
std::optional<Key> console_key(const ConsoleKeyEvent& event) {
    using namespace console_state;
    const uint32_t state = event.control_state;
    const char16_t character = event.character;
    if (!event.down) {
        // Alt with digits of the numeric keypad: the character comes with the release of Alt.
        if (event.virtual_key == vk::menu && character != 0) return typed_character(character);
        // Other releases are dropped, or each key would count twice.
        return std::nullopt;
    }
    if (is_modifier(event.virtual_key)) return std::nullopt;

    // AltGr is reported as right Alt with left Ctrl. When a printable character comes with them,
    // both are taken as part of typing it: AltGr+Q on a German layout arrives as @ and is typed as
    // plain @, not as an Alt key.
    const bool altgr = (state & right_alt) != 0 && (state & left_ctrl) != 0 && character >= 0x20;
    const bool alt = !altgr && (state & (left_alt | right_alt)) != 0;
    const bool ctrl = !altgr && (state & (left_ctrl | right_ctrl)) != 0;
    // Named keys go before the character test because Enter, Tab, Backspace and Escape also carry
    // control characters. Ctrl+M carries 13 as Enter does, but its virtual key is M, so it stays a
    // character.
    if (std::optional<KeyName> name = named(event.virtual_key)) {
        uint8_t modifiers = 0;
        if ((state & console_state::shift) != 0) modifiers |= modifier::shift;
        if (ctrl) modifiers |= modifier::ctrl;
        if (alt) modifiers |= modifier::alt;
        return Key::named(*name, modifiers);
    }
    if (event.virtual_key == vk::clear) return Key::other();  // the keypad's 5 without Num Lock

    if (alt) {
        if (character > 0x20 && character < 0x7F)
            return Key::alt_character(static_cast<uint8_t>(character));
        // Layouts that give Alt no character: the key's own letter or digit.
        const uint16_t code = event.virtual_key;
        // Virtual-key codes of digits and letters equal their ASCII codes, letters in upper case:
        // Alt+A has 65 and becomes 97, a small a, with or without Shift.
        if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
            return Key::alt_character(
                static_cast<uint8_t>(code >= 'A' ? code + ('a' - 'A') : code));
        return Key::other();
    }
    if (character != 0) {
        // Control characters go straight to Key::character, since typed_character turns bytes
        // below 0x20 into Key::other().
        if (character < 0x20 || character == 0x7F)
            return Key::character(static_cast<uint8_t>(character));
        if (character >= 0xD800 && character <= 0xDFFF) return Key::other();  // half a pair
        return typed_character(character);
    }
    // Reached only when the event has no character. Character 0 itself looks the same as none, so
    // Ctrl+2 is known by its virtual key; Ctrl+6 and Ctrl+minus get 30 and 31 the same way.
    if (ctrl) {
        switch (event.virtual_key) {
            case '2':
                return Key::character(0);
            case '6':
                return Key::character(30);
            case vk::oem_minus:
                return Key::character(31);
            default:
                break;
        }
    }
    // A press that matched nothing still counts as a key, unlike a modifier's.
    return Key::other();
}

}  // namespace veldrano::platform
