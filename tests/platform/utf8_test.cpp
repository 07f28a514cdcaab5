// SPDX-License-Identifier: MIT
// The strict UTF-8 decoder and encoder: tables of chosen sequences, and every lead byte with
// every second byte checked against the encoder.
#include "platform/text/utf8.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::platform {
namespace {

using Step = Utf8Decoder::Step;

TEST(Utf8, EncodesCodePoints) {
    struct Case {
        char32_t code_point;
        const char* utf8;
    };
    const Case cases[] = {{0x24, "$"},
                          {0x7F, "\x7F"},
                          {0x80, "\xC2\x80"},
                          {0xA2, "\xC2\xA2"},
                          {0x7FF, "\xDF\xBF"},
                          {0x800, "\xE0\xA0\x80"},
                          {0x20AC, "\xE2\x82\xAC"},
                          {0xFFFF, "\xEF\xBF\xBF"},
                          {0x10000, "\xF0\x90\x80\x80"},
                          {0x10348, "\xF0\x90\x8D\x88"},
                          {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                          {0xD800, "\xEF\xBF\xBD"},
                          {0xDFFF, "\xEF\xBF\xBD"},
                          {0x110000, "\xEF\xBF\xBD"}};
    for (const Case& c : cases) {
        std::string out;
        append_utf8_code_point(out, c.code_point);
        EXPECT_EQ(out, c.utf8) << std::hex << static_cast<uint32_t>(c.code_point);
    }
}

TEST(Utf8, DecodesOnlyTheShortestFormOfACharacter) {
    struct Case {
        std::string bytes;
        std::optional<std::u32string> code_points;
    };
    const Case cases[] = {
        {"", U""},
        {"a$~", U"a$~"},
        {std::string("\0\x1B\x7F", 3), std::u32string(U"\0\x1B\x7F", 3)},
        {"\xC3\x97", U"\u00D7"},
        {"\xE2\x95\x90x", U"\u2550x"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"\xC0\x80", std::nullopt},          // overlong NUL
        {"\xC1\xBF", std::nullopt},          // overlong 0x7F
        {"\xE0\x9F\xBF", std::nullopt},      // overlong 0x7FF
        {"\xF0\x8F\xBF\xBF", std::nullopt},  // overlong 0xFFFF
        {"\xED\xA0\x80", std::nullopt},      // a surrogate
        {"\xED\x9F\xBF", U"\uD7FF"},         // the last code point before them
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\xF5\x80\x80\x80", std::nullopt},
        {"\xFF", std::nullopt},
        {"\x80", std::nullopt},  // a continuation byte alone
        {"\xC3", std::nullopt},  // broken off at the end
        {"\xE2\x82", std::nullopt},
        {"\xE2\x82x", std::nullopt},  // broken off by ASCII
        {"\xC3\xC3\x97", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_utf8(c.bytes), c.code_points) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, EveryCodePointComesBackAndEveryOtherStartIsRejected) {
    // Every character's encoding decodes to it, with the length its range gives.
    std::array<std::array<bool, 256>, 256> starts{};  // [lead][second] begins a character
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string bytes;
        append_utf8_code_point(bytes, c);
        const size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        const std::optional<Utf8Character> back = decode_utf8_character(bytes);
        if (bytes.size() != length || !back || back->code_point != c || back->length != length) {
            ADD_FAILURE() << std::hex << static_cast<uint32_t>(c);
            break;
        }
        starts[static_cast<uint8_t>(bytes[0])][static_cast<uint8_t>(bytes[1])] = true;
    }
    // Every other lead and second byte begins no character, whatever follows.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
            bytes += "\x80\x80";
            EXPECT_EQ(decode_utf8_character(bytes).has_value(), starts[lead][second])
                << std::hex << lead << " " << second;
        }
    }
}

TEST(Utf8, TheDecoderTakesBytesOneAtATime) {
    struct Case {
        std::string bytes;
        std::vector<Step> steps;
        char32_t last_code_point;
    };
    const Case cases[] = {
        {"A", {Step::character}, U'A'},
        {"\xC3\x97", {Step::more, Step::character}, U'\u00D7'},
        {"\xF0\x9F\x98\x80", {Step::more, Step::more, Step::more, Step::character}, U'\U0001F600'},
        {"\x80", {Step::invalid}, 0},
        {"\xC1", {Step::invalid}, 0},
        {"\xE0\x80", {Step::more, Step::broken}, 0},
        {"\xE2\x82"
         "A",
         {Step::more, Step::more, Step::broken},
         0},
    };
    for (const Case& c : cases) {
        Utf8Decoder decoder;
        std::vector<Step> steps;
        for (char b : c.bytes)
            steps.push_back(decoder.push(static_cast<uint8_t>(b)));
        EXPECT_THAT(steps, testing::ElementsAreArray(c.steps)) << testing::PrintToString(c.bytes);
        if (steps.back() == Step::character) {
            EXPECT_EQ(decoder.code_point(), c.last_code_point);
        }
        // A broken character keeps its bytes until it is abandoned; the byte is not taken.
        if (steps.back() == Step::broken) {
            EXPECT_EQ(decoder.pending(), c.bytes.size() - 1);
            EXPECT_EQ(decoder.abandon(), c.bytes.size() - 1);
            EXPECT_EQ(decoder.push(static_cast<uint8_t>(c.bytes.back())),
                      c.bytes.back() == 'A' ? Step::character : Step::invalid);
        }
        EXPECT_EQ(decoder.pending(), 0u);
    }
}

}  // namespace
}  // namespace veldrano::platform
