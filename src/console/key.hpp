// SPDX-License-Identifier: MIT
#pragma once
// One key press as the line editor sees it, whatever terminal or stream it came from.

#include <cstdint>

namespace veldrano {

enum class KeyName : uint8_t {
    enter,
    backspace,
    tab,
    escape,
    left,
    right,
    up,
    down,
    home,
    end,
    insert,
    del,
    page_up,
    page_down,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

namespace modifier {
inline constexpr uint8_t shift = 1;
inline constexpr uint8_t ctrl = 2;
inline constexpr uint8_t alt = 4;
}  // namespace modifier

struct Key {
    enum class Kind : uint8_t {
        character,      // code: a code page 437 byte, control codes 0-31 and 127 included
                        // (Ctrl+A is 1, Ctrl+2 is 0, Ctrl+Backspace is 127)
        alt_character,  // code: the ASCII character typed with Alt (Alt+x, Alt+5, Alt+-, Alt+=)
        named,          // name with modifiers (Ctrl+Left, Shift+Tab, Ctrl+End, F5, Alt+F1, ...)
        other,          // any other key: the editor ignores it
    };
    Kind kind = Kind::other;
    uint8_t code = 0;
    KeyName name = KeyName::enter;
    uint8_t modifiers = 0;

    static constexpr Key character(uint8_t code) { return {Kind::character, code, {}, 0}; }
    static constexpr Key alt_character(uint8_t code) { return {Kind::alt_character, code, {}, 0}; }
    static constexpr Key named(KeyName name, uint8_t modifiers = 0) {
        return {Kind::named, 0, name, modifiers};
    }
    static constexpr Key other() { return {}; }
    constexpr bool operator==(const Key&) const = default;
};

}  // namespace veldrano
