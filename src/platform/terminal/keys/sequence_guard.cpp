// SPDX-License-Identifier: MIT
// The guard's scanner: a run of ESC bytes, an SS3 or CSI sequence, a UTF-8 character as
// libtermkey reads it, or a C1 byte, each passed on whole or held back until it is complete.
#include "platform/terminal/keys/sequence_guard.hpp"

#include <cstdint>

#include "platform/text/utf8.hpp"

namespace veldrano::platform {

namespace {

constexpr char esc = 0x1B;
constexpr size_t most_parameters = 8;
constexpr size_t most_digits = 5;

// The bytes libtermkey takes for a UTF-8 character that starts with b (0xC0 or above). Not the
// strict reading of text/utf8.hpp: libtermkey still reads the old five- and six-byte forms, and
// the guard must cut the bytes where libtermkey will.
size_t utf8_continuations(uint8_t b) {
    if (b < 0xE0) return 1;
    if (b < 0xF0) return 2;
    if (b < 0xF8) return 3;
    if (b < 0xFC) return 4;
    if (b < 0xFE) return 5;
    return 0;
}

}  // namespace

bool SequenceGuard::character(std::string_view s, size_t& length) {
    const size_t size = 1 + utf8_continuations(static_cast<uint8_t>(s[0]));
    for (size_t j = 1; j < size; ++j) {
        if (j == s.size()) return false;
        const auto c = static_cast<uint8_t>(s[j]);
        if (!is_utf8_continuation(c)) {  // broken off: libtermkey takes the bytes so far as one key
            length = j;
            return true;
        }
    }
    length = size;
    return true;
}

bool SequenceGuard::control_string(std::string_view s, size_t escapes, bool release,
                                   std::string& out, size_t& length) {
    // libtermkey scans the raw bytes for the end, whatever the encoding: BEL, the 8-bit ST (a
    // UTF-8 continuation byte too) or ESC \.
    for (size_t j = escapes + 1; j < s.size() && j - escapes <= longest_csi; ++j) {
        const auto c = static_cast<uint8_t>(s[j]);
        if (c == 0x07 || c == 0x9C) {
            length = j + 1;
            out.append(unknown);
            return true;
        }
        if (c == static_cast<uint8_t>(esc)) {
            if (j + 1 == s.size()) break;
            if (s[j + 1] == '\\') {
                length = j + 2;
                out.append(unknown);
                return true;
            }
        }
    }
    const bool too_long = s.size() - escapes > longest_csi;
    if (!release && !too_long) return false;
    // No string after all (or none that ends soon): Alt with the introducer, written as the key
    // libtermkey reads for it (CSI u, Alt), and what follows vetted as keys of their own.
    out.append(s.substr(0, escapes - 1));
    out.append(s[escapes] == ']' ? "\x1B[93;3u" : "\x1B[80;3u");
    length = escapes + 1;
    return true;
}

bool SequenceGuard::escape(std::string_view s, std::string& out, size_t& length,
                           bool release) const {
    size_t i = 0;
    while (i < s.size() && i <= most_escapes && s[i] == esc)
        ++i;
    if (i > most_escapes) {
        // libtermkey reads a run of ESC bytes, however long, as one key: Alt with what the last
        // two begin. The first goes, so that the run is never held whole.
        length = 1;
        return true;
    }
    if (i == s.size()) return false;  // Esc alone, or the start of a sequence
    const std::string_view prefix = s.substr(0, i);
    if (s[i] == 'O') {  // SS3: the introducer and one byte
        if (i + 1 == s.size()) return false;
        if (rewrite_ != nullptr && rewrite_(s.substr(0, i + 2), out)) {
            length = i + 2;
            return true;
        }
    }
    if (s[i] == ']' || s[i] == 'P') return control_string(s, i, release, out, length);
    if (s[i] != '[') {
        out.append(prefix);  // what follows is vetted as a key of its own
        length = i;
        return true;
    }
    size_t parameters = 1;
    size_t digits = 0;
    bool first_empty = true;  // the first parameter has no digit
    bool plain = true;        // digits and ';' only
    bool intermediate = false;
    for (size_t j = i + 1; j < s.size(); ++j) {
        const auto c = static_cast<uint8_t>(s[j]);
        if (j - i > longest_csi) {
            out.append(unknown);
            length = j;
            return true;
        }
        if (c >= 0x40 && c <= 0x7E) {  // the final byte
            length = j + 1;
            // libtermkey reads a code point of -1 from ESC [ ; u, and crashes.
            if (!plain || intermediate || c == 'M' || c == 'm' || (c == 'u' && first_empty)) {
                out.append(unknown);
            } else if (rewrite_ == nullptr || !rewrite_(s.substr(0, length), out)) {
                out.append(s.substr(0, length));
            }
            return true;
        }
        if (c >= 0x30 && c <= 0x3F) {  // a parameter byte
            if (c == ';') {
                ++parameters;
                digits = 0;
            } else if (c <= '9') {
                ++digits;
                if (parameters == 1) first_empty = false;
            } else {
                plain = false;  // ':' and the private markers < = > ?
            }
            if (intermediate || parameters > most_parameters || digits > most_digits) {
                plain = false;
            }
            continue;
        }
        if (c >= 0x20 && c <= 0x2F) {  // an intermediate byte
            // rxvt ends its keys with Shift at the '$' (ESC [ n $): offered for rewriting
            // there, so that the byte after it stays a key of its own.
            const std::string_view number = s.substr(i + 1, j - i - 1);
            if (c == '$' && plain && !intermediate && !number.empty() &&
                number.find(';') == std::string_view::npos && rewrite_ != nullptr &&
                rewrite_(s.substr(0, j + 1), out)) {
                length = j + 1;
                return true;
            }
            intermediate = true;
            continue;
        }
        // A byte that cannot be part of a CSI sequence breaks it off; it is a key of its own.
        out.append(unknown);
        length = j;
        return true;
    }
    return false;
}

void SequenceGuard::take(std::string& out, bool release) {
    while (start_ < raw_.size()) {
        const std::string_view rest = std::string_view(raw_).substr(start_);
        const auto b = static_cast<uint8_t>(rest[0]);
        size_t length = 0;
        bool complete = true;
        if (b == static_cast<uint8_t>(esc)) {
            complete = escape(rest, out, length, release);
        } else if (utf8_ && b >= 0xC0) {
            complete = character(rest, length);
            if (complete) out.append(rest.substr(0, length));
        } else if (b >= 0x80 && b <= 0x9F) {
            out.append(unknown);  // C1 control: libtermkey would begin a sequence with it
            length = 1;
        } else if (b < 0x80) {
            // A run of ASCII bytes passes as it is, up to the next ESC or byte above ASCII.
            length = 1;
            while (length < rest.size() && static_cast<uint8_t>(rest[length]) < 0x80 &&
                   rest[length] != esc)
                ++length;
            out.append(rest.substr(0, length));
        } else {
            out += static_cast<char>(b);
            length = 1;
        }
        if (!complete) {
            if (!release) break;
            // Taken as it stands: Esc, Alt+[ and the rest, or the start of a character.
            out.append(rest);
            start_ = raw_.size();
            break;
        }
        start_ += length;
    }
    // What is left is at most one held sequence, a few bytes long.
    raw_.erase(0, start_);
    start_ = 0;
}

void SequenceGuard::clear() {
    raw_.clear();
    start_ = 0;
}

}  // namespace veldrano::platform
