// SPDX-License-Identifier: MIT
#pragma once
// The one UTF-8 decoder and encoder of the program. Strict: a character is valid only in its
// shortest form, surrogates (U+D800-U+DFFF) and code points above U+10FFFF are no characters,
// and the encoder writes U+FFFD for them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrano::platform {

// The code point encoded as UTF-8, appended to out (no character: U+FFFD).
void append_utf8_code_point(std::string& out, char32_t code_point);

// Whether b continues a character (10xxxxxx): it starts none and adds no column.
constexpr bool is_utf8_continuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// How many bytes the character that lead starts has (1 for ASCII), 0 for a byte that starts none
// (a continuation byte, 0xC0, 0xC1, 0xF5-0xFF).
constexpr size_t utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Reads UTF-8 one byte at a time, for bytes that arrive in parts.
class Utf8Decoder {
  public:
    enum class Step : uint8_t {
        character,  // the byte completes a character (an ASCII byte is one): code_point()
        more,       // the byte begins or continues a character that needs more bytes
        invalid,    // no character was begun, and the byte begins none
        broken,     // the begun character cannot go on with the byte: the byte is not taken, the
                    // bytes so far are no character (abandon() drops them)
    };

    Step push(uint8_t b);
    char32_t code_point() const { return code_point_; }
    // The bytes of a begun, unfinished character.
    size_t pending() const { return have_; }
    // Forgets the unfinished character; how many bytes it had.
    size_t abandon();

  private:
    char32_t code_point_ = 0;
    uint8_t lead_ = 0;
    uint8_t have_ = 0;  // bytes of the unfinished character read so far
    uint8_t length_ = 0;
};

// The first character of bytes, if it is a whole, valid one: its code point and length.
struct Utf8Character {
    char32_t code_point;
    size_t length;
};
std::optional<Utf8Character> decode_utf8_character(std::string_view bytes);

// All of the bytes as code points, if they are valid UTF-8 throughout.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

}  // namespace veldrano::platform
