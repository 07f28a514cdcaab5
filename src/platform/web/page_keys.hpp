// SPDX-License-Identifier: MIT
#pragma once
// The page's keys as numbers: the page packs each key press into one 32-bit number, and
// unpack_page_key makes the Key of it.
//
// The packed number: bits 0-3 the kind, bits 4-7 the modifiers (Key's modifier bits), bits 8-31
// the value:
//   0 a typed character      value: its Unicode code point
//   1 a control character    value: its code (Ctrl+letter, Ctrl+[ ...)
//   2 a named key            value: its KeyName
//   3 Alt with a character   value: the ASCII character
//   4 any other key          (ignored by the line editor)

#include <cstdint>

#include "console/key.hpp"

namespace veldrano::platform {

// The key that a packed number stands for; Key::other() for any number that is not one (an
// unknown kind, a value out of its range, an unknown modifier bit).
Key unpack_page_key(uint32_t packed);

}  // namespace veldrano::platform
