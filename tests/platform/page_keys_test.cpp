// SPDX-License-Identifier: MIT
// The page's packed key numbers: every kind with its values, and numbers that stand for no key.

#include "platform/web/page_keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using veldrano::Key;
using veldrano::KeyName;
using veldrano::platform::unpack_page_key;
namespace modifier = veldrano::modifier;

constexpr uint32_t pack(uint32_t kind, uint32_t value, uint32_t modifiers = 0) {
    return kind | (modifiers << 4) | (value << 8);
}

struct Case {
    uint32_t packed;
    Key key;
};

TEST(PageKeys, EachKindBecomesItsKey) {
    const std::vector<Case> cases = {
        {pack(0, 'a'), Key::character('a')},
        {pack(0, ' '), Key::character(' ')},
        {pack(0, 0xB0), Key::character(0xF8)},    // the degree sign
        {pack(0, 0x2551), Key::character(0xBA)},  // a double vertical line
        {pack(0, 0x263A), Key::other()},          // a glyph of the control range is no Ctrl key
        {pack(0, 0x4E00), Key::other()},          // a character code page 437 lacks
        {pack(0, 0x110000), Key::other()},        // beyond Unicode
        {pack(1, 3), Key::character(3)},          // Ctrl+C
        {pack(1, 27), Key::character(27)},
        {pack(1, 127), Key::character(127)},
        {pack(1, 'a'), Key::other()},  // not a control code
        {pack(2, 0), Key::named(KeyName::enter)},
        {pack(2, 4, modifier::ctrl), Key::named(KeyName::left, modifier::ctrl)},
        {pack(2, 9, modifier::ctrl), Key::named(KeyName::end, modifier::ctrl)},
        {pack(2, 10), Key::named(KeyName::insert)},
        {pack(2, 14, modifier::shift), Key::named(KeyName::f1, modifier::shift)},
        {pack(2, 25), Key::named(KeyName::f12)},
        {pack(2, 26), Key::other()},    // past F12
        {pack(2, 0, 8), Key::other()},  // an unknown modifier bit
        {pack(3, 'x'), Key::alt_character('x')},
        {pack(3, ' '), Key::other()},
        {pack(3, 0xE9), Key::other()},  // Alt with a character beyond ASCII
        {pack(4, 0), Key::other()},
        {pack(9, 'a'), Key::other()},  // an unknown kind
        {0xFFFFFFFF, Key::other()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(unpack_page_key(c.packed), c.key);
    }
}

}  // namespace
