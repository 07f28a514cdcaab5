// SPDX-License-Identifier: MIT
#include "platform/text/cp437.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace veldrano::platform {
namespace {

// Decodes one UTF-8 sequence that must make up the whole string.
char32_t decode_whole(const std::string& s) {
    // Where char is signed, a byte such as 0xC9 would be negative and pass the test for being
    // below 0x80; the cast prevents that.
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Each branch tests the length first, so no byte beyond the end is read and trailing bytes
    // make the string invalid.
    if (s.size() == 1 && b(0) < 0x80) return b(0);
    if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
        // For é, the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        // A value that fits in one byte must not be spelled with two: C0 80 would give 0 and is
        // refused.
        return c >= 0x80 ? c : 0xFFFFFFFF;
    }
    if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
        // For ═, the bytes E2 95 90 give 0x2000 | 0x540 | 0x10 = 0x2550.
        char32_t c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        return c >= 0x800 ? c : 0xFFFFFFFF;
    }
    // This value lies above the last code point, 0x10FFFF, so it cannot equal a real character.
    // Four-byte sequences end here too.
    return 0xFFFFFFFF;
}

TEST(Cp437, GlyphsOfTheSystemsTextsAndOfTheControlRange) {
    struct Case {
        uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xCC, "╠"}, {0xB9, "╣"},
        {0xC8, "╚"}, {0xBC, "╝"}, {0xF8, "°"}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"},
        {0x07, "•"}, {0x0D, "♪"}, {0x1B, "←"}, {0x1F, "▼"}, {0x7F, "⌂"}, {0x80, "Ç"},
        {0x9E, "₧"}, {0xE1, "ß"}, {0xE3, "π"}, {0xFB, "√"}, {0xFD, "²"}, {0xFF, "\u00A0"},
        {0x41, "A"}, {0x20, " "}, {0x00, " "}, {0x7E, "~"}, {0xB0, "░"}, {0xDB, "█"},
    };
    for (const Case& c : cases) {
        // A new string for each byte, because append_utf8 adds to what is already there.
        std::string out;
        append_utf8(out, c.byte);
        EXPECT_EQ(out, c.utf8) << "byte " << int(c.byte);
    }
}

TEST(Cp437, EveryByteEncodesAsOneValidCharacterAndComesBack) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        std::string out;
        append_utf8(out, static_cast<uint8_t>(b));
        char32_t c = decode_whole(out);
        // The way back below starts from this character, so a wrong one ends the test here.
        ASSERT_EQ(c, cp437_to_unicode[b]) << "byte " << b;
        if (b == 0) {
            EXPECT_EQ(unicode_to_cp437(c), uint8_t{0x20});  // the blank of byte 0 is a space
        } else {
            EXPECT_EQ(unicode_to_cp437(c), uint8_t(b)) << "byte " << b;
        }
    }
}

TEST(Cp437, TheTableHasNoDuplicateGlyphs) {
    // A glyph held by two bytes would leave the way back ambiguous. Byte 0 is left out because it
    // shares the space with 0x20.
    for (int a = 1; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            EXPECT_NE(cp437_to_unicode[a], cp437_to_unicode[b]) << a << " and " << b;
}

TEST(Cp437, CodePointsWithoutAByte) {
    // Byte 1 has the glyph ☺, but the code point U+0001 is not that glyph and so has no byte; the
    // same goes for the other control codes here.
    const char32_t none[] = {0x00, 0x01,   0x0A,   0x1B,    0x7F,   0x80,    0x9F,
                             0xA6, 0x20AC, 0x4E00, 0x1F600, 0xFFFD, 0x10FFFF};
    for (char32_t c : none)
        EXPECT_EQ(unicode_to_cp437(c), std::nullopt) << uint32_t(c);
    EXPECT_EQ(unicode_to_cp437(U'\u03B2'), uint8_t{0xE1});  // beta shares the glyph of sharp s
}

TEST(Cp437, AsciiFallbackIsPrintableAsciiAndKeepsTheFrameReadable) {
    for (int b = 0; b < 256; ++b) {
        char c = ascii_fallback(static_cast<uint8_t>(b));
        // The upper bound leaves out 0x7F, which is a control character in ASCII although byte
        // 0x7F has a glyph in code page 437.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(c, b);
        }
    }
    struct Case {
        uint8_t byte;
        char ascii;
    };
    // Corners and junctions all become '+', while double and single lines keep their direction:
    // '=' and '-' across, '|' down.
    const Case cases[] = {{0xC9, '+'}, {0xCD, '='}, {0xBB, '+'}, {0xBA, '|'}, {0xCC, '+'},
                          {0xB9, '+'}, {0xC8, '+'}, {0xBC, '+'}, {0xC4, '-'}, {0xB3, '|'},
                          {0xDA, '+'}, {0xF8, 'o'}, {0x82, 'e'}, {0x00, ' '}, {0xFF, ' '}};
    for (const Case& c : cases)
        EXPECT_EQ(ascii_fallback(c.byte), c.ascii) << int(c.byte);
}

}  // namespace
}  // namespace veldrano::platform
