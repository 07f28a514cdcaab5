// SPDX-License-Identifier: MIT
// The strict UTF-8 decoder and encoder. The decoder checks the second byte of a character against
// the range its lead byte allows, which rules out the overlong forms, the surrogates and what lies
// above U+10FFFF; every later byte is any continuation byte.
#include "platform/text/utf8.hpp"

namespace veldrano::platform {

namespace {

// Whether b may follow lead as the second byte of its character.
bool second_byte_fits(uint8_t lead, uint8_t b) {
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    switch (lead) {
        case 0xE0:  // below: overlong
            low = 0xA0;
            break;
        case 0xED:  // above: surrogates
            high = 0x9F;
            break;
        case 0xF0:  // below: overlong
            low = 0x90;
            break;
        case 0xF4:  // above: beyond U+10FFFF
            high = 0x8F;
            break;
        default:
            break;
    }
    return b >= low && b <= high;
}

}  // namespace

void append_utf8_code_point(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

Utf8Decoder::Step Utf8Decoder::push(uint8_t b) {
    if (have_ == 0) {
        const size_t length = utf8_length(b);
        if (length == 0) return Step::invalid;
        if (length == 1) {
            code_point_ = b;
            return Step::character;
        }
        lead_ = b;
        length_ = static_cast<uint8_t>(length);
        have_ = 1;
        code_point_ = b & (0x7F >> length);
        return Step::more;
    }
    const bool fits = have_ == 1 ? second_byte_fits(lead_, b) : is_utf8_continuation(b);
    if (!fits) return Step::broken;
    code_point_ = (code_point_ << 6) | (b & 0x3F);
    if (++have_ < length_) return Step::more;
    have_ = 0;
    return Step::character;
}

size_t Utf8Decoder::abandon() {
    const size_t had = have_;
    have_ = 0;
    return had;
}

std::optional<Utf8Character> decode_utf8_character(std::string_view bytes) {
    Utf8Decoder decoder;
    for (size_t i = 0; i < bytes.size(); ++i) {
        switch (decoder.push(static_cast<uint8_t>(bytes[i]))) {
            case Utf8Decoder::Step::character:
                return Utf8Character{decoder.code_point(), i + 1};
            case Utf8Decoder::Step::more:
                break;
            case Utf8Decoder::Step::invalid:
            case Utf8Decoder::Step::broken:
                return std::nullopt;
        }
    }
    return std::nullopt;  // empty, or broken off
}

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
    std::u32string out;
    while (!bytes.empty()) {
        const std::optional<Utf8Character> c = decode_utf8_character(bytes);
        if (!c) return std::nullopt;
        out.push_back(c->code_point);
        bytes.remove_prefix(c->length);
    }
    return out;
}

}  // namespace veldrano::platform
