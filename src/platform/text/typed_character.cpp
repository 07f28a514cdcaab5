// SPDX-License-Identifier: MIT
// A typed code point as a key: its code page 437 byte when it has one outside the control range.
#include "platform/text/typed_character.hpp"

#include <optional>

#include "platform/text/cp437.hpp"

namespace veldrano::platform {

Key typed_character(char32_t code_point) {
    // A glyph of the control range (U+2665 is byte 3) is not typed as that control key.
    const std::optional<uint8_t> byte = unicode_to_cp437(code_point);
    return byte && *byte >= 0x20 ? Key::character(*byte) : Key::other();
}

}  // namespace veldrano::platform
