// SPDX-License-Identifier: MIT
#pragma once
// Code page 437, the character set of the screen's cells, and its translation into what a terminal
// shows: the Unicode glyph of every byte (the control range 1-31 and 127 included, as the PC draws
// them), its UTF-8 encoding, the way back from a typed Unicode character, and the closest ASCII
// character for terminals whose locale is not UTF-8.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace veldrano::platform {

// The Unicode code point shown for each byte. Byte 0 shows as a blank.
extern const std::array<char32_t, 256> cp437_to_unicode;

// The glyph of one byte as UTF-8 (1 to 3 bytes), appended to out.
void append_utf8(std::string& out, uint8_t cp437);

// The glyph of one byte as one printable ASCII character: the character itself for 32-126, the
// closest look-alike otherwise ('+', '-', '|', '=' for box characters, 'o' for the degree sign,
// the base letter for accented ones, '?' where nothing is close).
char ascii_fallback(uint8_t cp437);

// The byte whose glyph is the code point, if there is one. Printable ASCII maps to itself; control
// code points (below 32, and 127) have no glyph byte of their own and give none.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace veldrano::platform
