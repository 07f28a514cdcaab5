// SPDX-License-Identifier: MIT
// unpack_page_key: the page's packed number of a key press as a Key.
#include "platform/web/page_keys.hpp"

#include "platform/text/typed_character.hpp"

namespace veldrano::platform {

namespace {

constexpr uint32_t kind_character = 0;
constexpr uint32_t kind_control = 1;
constexpr uint32_t kind_named = 2;
constexpr uint32_t kind_alt = 3;
constexpr uint32_t modifier_mask = modifier::shift | modifier::ctrl | modifier::alt;

}  // namespace

// The low byte holds kind and modifiers, the rest the value: 0x301 is kind 1, no modifiers, value
// 3, so Ctrl+C. Modifiers count for named keys only; the other kinds ignore them.
Key unpack_page_key(uint32_t packed) {
    const uint32_t kind = packed & 0xF;
    const auto modifiers = static_cast<uint8_t>((packed >> 4) & 0xF);
    const uint32_t value = packed >> 8;
    switch (kind) {
        case kind_character:
            return typed_character(static_cast<char32_t>(value));
        case kind_control:
            // The range is checked before the value is narrowed to a byte; otherwise 0x103 would
            // pass as 3.
            if (value < 0x20 || value == 0x7F) return Key::character(static_cast<uint8_t>(value));
            break;
        case kind_named:
            // A value above f12 or an unknown modifier bit falls through to Key::other() before
            // anything is cast to KeyName.
            if (value <= static_cast<uint32_t>(KeyName::f12) && (modifiers & ~modifier_mask) == 0)
                return Key::named(static_cast<KeyName>(value), modifiers);
            break;
        case kind_alt:
            if (value > 0x20 && value < 0x7F)
                return Key::alt_character(static_cast<uint8_t>(value));
            break;
        default:
            break;
    }
    return Key::other();
}

}  // namespace veldrano::platform
