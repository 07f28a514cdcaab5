// SPDX-License-Identifier: MIT
// The key decoder's reading: one key at a time from the start of the held bytes, each form by
// its own function; a form that may still be arriving is left held (or, forced, taken as it
// stands).
#include "platform/terminal/keys/key_decoder.hpp"

#include <array>

#include "platform/terminal/keys/key_rows.hpp"
#include "platform/text/typed_character.hpp"
#include "platform/text/utf8.hpp"

namespace veldrano::platform {

namespace {

constexpr char esc = 0x1B;
constexpr uint8_t S = modifier::shift;
constexpr uint8_t C = modifier::ctrl;
constexpr uint8_t A = modifier::alt;

// A CSI sequence with more parameters, or a parameter with more digits, is no key.
constexpr size_t most_parameters = 8;
constexpr size_t most_digits = 5;

// xterm's modifier parameter: m - 1 is the set of Shift 1, Alt 2, Ctrl 4 (and Meta 8, which
// no key of ours has); a parameter left out or 0 is none.
uint8_t xterm_modifiers(long m) {
    if (m < 1) return 0;
    const long bits = m - 1;
    uint8_t out = 0;
    if (bits & 1) out |= S;
    if (bits & 2) out |= A;
    if (bits & 4) out |= C;
    return out;
}

// The bytes that continue a UTF-8 character whose first byte is b (0xC0 or above), the old
// five- and six-byte forms included, so that such a form is one unknown key, not several.
size_t utf8_continuations(uint8_t b) {
    if (b < 0xE0) return 1;
    if (b < 0xF0) return 2;
    if (b < 0xF8) return 3;
    if (b < 0xFC) return 4;
    if (b < 0xFE) return 5;
    return 0;
}

// A character typed as itself, or with Ctrl or Alt (from CSI u, or a control byte read as
// Ctrl with a character).
Key character_key(long code_point, uint8_t modifiers, bool utf8) {
    const bool ctrl = (modifiers & C) != 0;
    const bool alt = (modifiers & A) != 0;
    if (ctrl && alt) return Key::other();
    if (ctrl) {
        if (code_point == 'h' || code_point == 'H') return Key::named(KeyName::backspace);
        if ((code_point >= 'a' && code_point <= 'z') || (code_point >= 'A' && code_point <= 'Z')) {
            return Key::character(static_cast<uint8_t>(code_point & 0x1F));
        }
        switch (code_point) {
            case ' ':  // NUL: Ctrl+Space, Ctrl+@, Ctrl+2
            case '@':
            case '2':
                return Key::character(0);
            case '[':
            case '\\':
            case ']':
            case '^':
            case '_':
                return Key::character(static_cast<uint8_t>(code_point & 0x1F));
            default:
                return Key::other();
        }
    }
    if (alt) {
        if (code_point > ' ' && code_point < 0x7F) {
            return Key::alt_character(static_cast<uint8_t>(code_point));
        }
        return Key::other();
    }
    // The C1 range, the last two code points of each plane, surrogates and beyond Unicode are
    // no characters anyone types.
    if (code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0) ||
        (code_point & 0xFFFE) == 0xFFFE || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
        code_point > 0x10FFFF || (!utf8 && code_point >= 0x80)) {
        return Key::other();
    }
    return typed_character(static_cast<char32_t>(code_point));
}

// The key of CSI c ; m u: the keys with control codes of their own as those keys, the other
// control codes as Ctrl with their character.
Key code_point_key(long c, uint8_t modifiers, bool utf8) {
    switch (c) {
        case 9:
            return Key::named(KeyName::tab, modifiers);
        case 13:
            if (modifiers == C) return Key::character(10);  // Ctrl+Enter is Ctrl+J
            return Key::named(KeyName::enter, modifiers);
        case 27:
            return Key::named(KeyName::escape, modifiers);
        case 127:
            return Key::named(KeyName::backspace, modifiers);
        default:
            break;
    }
    if (c == 0) return character_key(' ', modifiers | C, utf8);
    if (c >= 1 && c <= 26) return character_key(c + 0x60, modifiers | C, utf8);
    if (c >= 28 && c <= 31) return character_key(c + 0x40, modifiers | C, utf8);
    return character_key(c, modifiers, utf8);
}

// Alt with the key that follows an ESC: a printable ASCII character, Enter, Tab, Backspace; any
// other key with Alt is no key of ours.
Key with_alt(uint8_t first_byte, const Key& key) {
    switch (first_byte) {
        case 0x7F:
            return Key::named(KeyName::backspace, A);
        case 0x0D:
            return Key::named(KeyName::enter, A);
        case 0x09:
            return Key::named(KeyName::tab, A);
        default:
            break;
    }
    if (key.kind == Key::Kind::character && key.code > ' ' && key.code < 0x7F &&
        first_byte == key.code) {
        return Key::alt_character(key.code);
    }
    return Key::other();
}

// Alt added to a key of an escape sequence (ESC before ESC [ D is Alt+Left).
Key with_alt(const Key& key) {
    switch (key.kind) {
        case Key::Kind::alt_character:
            return key;
        case Key::Kind::named:
            return Key::named(key.name, key.modifiers | A);
        case Key::Kind::character:
            if (key.code > ' ' && key.code < 0x7F) return Key::alt_character(key.code);
            return Key::other();
        case Key::Kind::other:
            break;
    }
    return Key::other();
}

}  // namespace

KeyDecoder::KeyDecoder(const std::string& term, bool utf8)
    : table_(key_table_for(term)), numbering_(numbering_of(term)), utf8_(utf8) {}

void KeyDecoder::push(std::string_view bytes) {
    if (start_ > 0 && start_ * 2 >= bytes_.size()) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    bytes_.append(bytes);
}

std::optional<Key> KeyDecoder::next() {
    return take(false);
}

std::optional<Key> KeyDecoder::next_forced() {
    return take(true);
}

std::optional<Key> KeyDecoder::take(bool force) {
    while (start_ < bytes_.size()) {
        const Read r = read(std::string_view(bytes_).substr(start_), force);
        if (r.length == 0) {
            partial_ = true;
            return std::nullopt;
        }
        start_ += r.length;
        if (r.key) {
            partial_ = false;
            return r.key;
        }
    }
    partial_ = false;
    bytes_.clear();
    start_ = 0;
    return std::nullopt;
}

KeyDecoder::Read KeyDecoder::read(std::string_view s, bool force) const {
    const auto b = static_cast<uint8_t>(s[0]);
    if (b == static_cast<uint8_t>(esc)) return read_escape(s, force);
    switch (b) {
        case 0x7F:  // ^?, the Backspace of xterm, tmux, screen, rxvt, st and the Linux console
        case 0x08:  // ^H, the Backspace of the VT100 and of terminals set so; also Ctrl+H
            return {1, Key::named(KeyName::backspace)};
        case 0x0D:
            return {1, Key::named(KeyName::enter)};
        case 0x09:
            return {1, Key::named(KeyName::tab)};
        default:
            break;
    }
    if (b < 0x80) return {1, Key::character(b)};
    if (utf8_ && b >= 0xC0) return read_character(s, force);
    // A C1 control (never the start of a sequence here), a byte that continues no character, or
    // a byte of an unknown character set.
    return {1, Key::other()};
}

KeyDecoder::Read KeyDecoder::read_character(std::string_view s, bool force) const {
    const size_t size = 1 + utf8_continuations(static_cast<uint8_t>(s[0]));
    for (size_t j = 1; j < size; ++j) {
        if (j == s.size()) return force ? Read{j, Key::other()} : Read{};
        // Broken off by a byte that cannot continue it: the bytes so far are one unknown key.
        if (!is_utf8_continuation(static_cast<uint8_t>(s[j]))) return {j, Key::other()};
    }
    const std::optional<Utf8Character> c = decode_utf8_character(s.substr(0, size));
    if (!c || c->length != size) return {size, Key::other()};
    return {size, character_key(static_cast<long>(c->code_point), 0, utf8_)};
}

KeyDecoder::Read KeyDecoder::read_escape(std::string_view s, bool force) const {
    // A run of ESC bytes is read as its last two: the first of three goes without a key, so that
    // the run is never held whole.
    if (s.size() >= 3 && s[1] == esc && s[2] == esc) return {1, std::nullopt};
    const KeyTable::Match match = table_.match(s);
    if (match.may_grow && !force) return {};
    if (match.length > 0) return {match.length, match.key};
    if (s.size() == 1) return force ? Read{1, Key::named(KeyName::escape)} : Read{};
    const char introducer = s[1];
    if (introducer == esc) {
        if (s.size() == 2) return force ? Read{2, Key::named(KeyName::escape, A)} : Read{};
        // Alt with a key whose bytes begin with ESC.
        const Read inner = read_escape(s.substr(1), force);
        if (inner.length == 0) return {};
        return {inner.length + 1, with_alt(inner.key.value_or(Key::other()))};
    }
    if (introducer == '[') return read_csi(s, force);
    // SS3 and a byte the table does not know: Alt+O, and that byte a key of its own.
    if (introducer == 'O') return s.size() > 2 || force ? Read{2, Key::alt_character('O')} : Read{};
    if (introducer == ']' || introducer == 'P') return read_control_string(s, force);
    // Alt with the key that follows.
    const Read inner = read(s.substr(1), force);
    if (inner.length == 0) return {};
    return {inner.length + 1,
            with_alt(static_cast<uint8_t>(introducer), inner.key.value_or(Key::other()))};
}

KeyDecoder::Read KeyDecoder::read_csi(std::string_view s, bool force) const {
    std::array<long, most_parameters> parameters{};
    parameters.fill(-1);  // left out
    size_t count = 1;
    size_t digits = 0;
    bool plain = true;  // digits and ';' only, within the limits
    for (size_t j = 2;; ++j) {
        // Not yet complete: taken as it stands, it is Alt+[ and the bytes after it.
        if (j == s.size()) return force ? Read{2, Key::alt_character('[')} : Read{};
        if (j - 1 > longest_sequence) return {j, Key::other()};
        const auto c = static_cast<uint8_t>(s[j]);
        if (c >= 0x40 && c <= 0x7E) {  // the final byte
            if (!plain) return {j + 1, Key::other()};
            return {j + 1, csi_key(static_cast<char>(c), parameters.data(), count)};
        }
        if (c == ';') {
            if (++count > most_parameters) plain = false;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > most_digits) plain = false;
            if (plain) {
                long& p = parameters[count - 1];
                p = (p < 0 ? 0 : p * 10) + (c - '0');
            }
        } else if (c == '$' && plain && count == 1 && digits > 0) {
            // rxvt ends its Shift keys at the '$' (ESC [ 2 $): one the table does not know is
            // still over there, and the byte after it a key of its own.
            return {j + 1, Key::other()};
        } else if (c >= 0x20 && c <= 0x3F) {
            plain = false;  // an intermediate byte, ':' or a private marker: no key
        } else {
            // A byte that cannot be part of a CSI sequence breaks it off; it is a key of its own.
            return {j, Key::other()};
        }
    }
}

Key KeyDecoder::csi_key(char final_byte, const long* parameters, size_t count) const {
    const uint8_t m = count >= 2 ? xterm_modifiers(parameters[1]) : 0;
    switch (final_byte) {
        case 'A':
            return Key::named(KeyName::up, m);
        case 'B':
            return Key::named(KeyName::down, m);
        case 'C':
            return Key::named(KeyName::right, m);
        case 'D':
            return Key::named(KeyName::left, m);
        case 'H':
            return Key::named(KeyName::home, m);
        case 'F':
            return Key::named(KeyName::end, m);
        case 'P':
            return Key::named(KeyName::f1, m);
        case 'Q':
            return Key::named(KeyName::f2, m);
        case 'R':
            return Key::named(KeyName::f3, m);
        case 'S':
            return Key::named(KeyName::f4, m);
        case 'Z':
            return Key::named(KeyName::tab, m | S);
        case 'u':
            if (parameters[0] < 0) return Key::other();
            return code_point_key(parameters[0], m, utf8_);
        case '~':
        case '^':    // rxvt: with Ctrl
        case '@': {  // rxvt: with Ctrl+Shift
            KeyName name{};
            int function_number = 0;
            if (!vt220_numbered_key(parameters[0], name, function_number)) return Key::other();
            if (final_byte == '~') {
                return function_number > 0 ? numbered_function_key(numbering_, function_number, m)
                                           : Key::named(name, m);
            }
            const uint8_t added = final_byte == '^' ? C : C | S;
            return function_number > 0
                       ? numbered_function_key(FunctionKeyNumbering::vt220, function_number, added)
                       : Key::named(name, added);
        }
        default:  // mouse reports (M, m), the keypad's centre (E), answers: no key of ours
            return Key::other();
    }
}

KeyDecoder::Read KeyDecoder::read_control_string(std::string_view s, bool force) const {
    // OSC and DCS strings end at BEL, ST (0x9C, also a UTF-8 continuation byte) or ESC \ .
    for (size_t j = 2; j < s.size() && j - 1 <= longest_sequence; ++j) {
        const auto c = static_cast<uint8_t>(s[j]);
        if (c == 0x07 || c == 0x9C) return {j + 1, Key::other()};
        if (c == static_cast<uint8_t>(esc)) {
            if (j + 1 == s.size()) break;
            if (s[j + 1] == '\\') return {j + 2, Key::other()};
        }
    }
    const bool too_long = s.size() - 1 > longest_sequence;
    if (!force && !too_long) return {};
    // No string after all (or none that ends soon): Alt with the introducer, and what follows
    // read as keys of their own.
    return {2, Key::alt_character(static_cast<uint8_t>(s[1]))};
}

void KeyDecoder::clear() {
    bytes_.clear();
    start_ = 0;
    partial_ = false;
}

}  // namespace veldrano::platform
