// SPDX-License-Identifier: MIT
// Reading an edited line as a text or a number.
//
// Texts: " abc " -> "abc"; "\" 4 \"" -> " 4 "; "1,2" is rejected.
// Numbers: "1 000 000" -> 1000000; "3.5D2" -> 350; "&HFFFF" -> -1; "&HFFFF&" -> 65535;
// "1.5%" -> Type mismatch; "1E309" -> Overflow; "12abc" is rejected without a message.

#include "arithmetic/scan.hpp"

#include <array>
#include <cstdint>

#include "arithmetic/extended.hpp"
#include "arithmetic/power_table.hpp"

namespace veldrano {
namespace {

constexpr char blank = ' ';
constexpr int significant_digits = 18;
constexpr int exponent_cap = 32767;
constexpr int smallest_exponent = -346;  // M × 10^−346 rounds to 0 for every M below 10^18
constexpr int largest_exponent = 314;    // M × 10^314 overflows the double for every M ≥ 10^17

// 2^1024 − 2^970: the magnitudes from here on round to infinity as a double.
constexpr Extended double_limit = Extended::from_bits(0x43FE, 0xFFFFFFFFFFFFFC00);
// 2^128 − 2^103: the magnitudes from here on round to infinity as a single.
constexpr double single_limit = 0x1.FFFFFFp+127;

class Cursor {
  public:
    explicit Cursor(std::string_view line)
        : begin_(line.data()), next_(line.data()), end_(line.data() + line.size()) {}
    bool at_end() const { return next_ == end_; }
    char peek() const { return at_end() ? '\0' : *next_; }
    bool peek_is(char c) const { return !at_end() && *next_ == c; }
    void advance() { ++next_; }
    void skip_blanks() {
        while (peek_is(blank))
            advance();
    }
    size_t position() const { return static_cast<size_t>(next_ - begin_); }
    // Steps over a "+" or "-" if one is next; true for "-".
    bool take_sign() {
        const char c = peek();
        if (c != '+' && c != '-') return false;
        advance();
        return c == '-';
    }
    std::string_view slice(size_t from, size_t to) const { return {begin_ + from, to - from}; }

  private:
    const char* begin_;
    const char* next_;
    const char* end_;
};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A number as read, before the suffix and range checks.
struct Reading {
    bool integer_form = false;  // digits, and neither a decimal point nor an exponent part
    bool too_large = false;     // at or beyond 2^1024 − 2^970
    double value = 0;           // the value rounded to double (when not too large)
};

// 10^0 to 10^17.
constexpr auto powers_of_ten = [] {
    std::array<uint64_t, significant_digits> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// The decimal form; blanks inside it are ignored.
Reading read_decimal(Cursor& in) {
    const bool negative = in.take_sign();
    in.skip_blanks();

    // The mantissa: M collects the first 18 significant digits; `point_place` counts the digits
    // before the point from the first significant one on (negative for zeros after the point).
    uint64_t significand = 0;
    int significant = 0;
    int64_t point_place = 0;
    bool any_digit = false;
    bool point = false;
    // Zeros, blanks and one point before the first significant digit.
    for (;;) {
        const char c = in.peek();
        if (c == '0') {
            any_digit = true;
            if (point) --point_place;
        } else if (c == '.') {
            if (point && any_digit) break;  // a second point ends the number
            if (point) {
                // With no digit before it, a second point belongs to the number, which is 0, and
                // the number ends right after it.
                in.advance();
                in.skip_blanks();
                return {};
            }
            point = true;
        } else if (c != blank) {
            break;
        }
        in.advance();
    }
    // From the first significant digit on. Digits beyond the 18th are dropped, but they still
    // move the point.
    if (is_digit(in.peek())) {
        any_digit = true;
        for (;;) {
            const char c = in.peek();
            if (is_digit(c)) {
                if (significant < significant_digits) {
                    significand = significand * 10 + static_cast<uint64_t>(c - '0');
                    ++significant;
                }
                if (!point) ++point_place;
            } else if (c == '.' && !point) {
                point = true;
            } else if (c != blank) {
                break;  // a second point ends the number, as does any other character
            }
            in.advance();
        }
    }

    // The exponent part: a letter, a sign and digits, the last two optional.
    bool exponent_part = false;
    int64_t exponent = 0;
    if (upper(in.peek()) == 'E' || upper(in.peek()) == 'D') {
        exponent_part = true;
        in.advance();
        in.skip_blanks();
        const bool exponent_negative = in.take_sign();
        in.skip_blanks();
        while (is_digit(in.peek())) {
            exponent = exponent * 10 + (in.peek() - '0');
            if (exponent > exponent_cap) exponent = exponent_cap;
            in.advance();
            in.skip_blanks();
        }
        if (exponent_negative) exponent = -exponent;
    }

    Reading reading;
    reading.integer_form = any_digit && !point && !exponent_part;
    if (significand == 0) return reading;  // no digit but zeros: +0, sign and exponent ignored

    significand *= powers_of_ten[significant_digits - significant];
    int64_t e = point_place - significant_digits + exponent;
    if (e < smallest_exponent) e = smallest_exponent;
    if (e > largest_exponent) e = largest_exponent;

    // significand < 10^18, so it converts exactly.
    const Extended x = scale_by_power_of_ten(
        Extended::from_integer(static_cast<int64_t>(significand)), static_cast<int>(e));
    if (compare(x, double_limit) != Ordering::less) {
        reading.too_large = true;
        return reading;
    }
    const double magnitude = store_double(x);
    reading.value = negative ? -magnitude : magnitude;
    return reading;
}

// The radix form after the "&": "&H1F", "&O17", "&17", "&H-10". No blank may stand inside it.
Reading read_radix(Cursor& in) {
    int digit_bits = 3;
    if (upper(in.peek()) == 'H') {
        digit_bits = 4;
        in.advance();
    } else if (upper(in.peek()) == 'O') {
        in.advance();
    }
    const bool negative = in.take_sign();
    // Digits beyond 32 bits push the oldest ones out: the value is the last 32 bits of the digits.
    // Without any digit the value is 0.
    uint32_t bits = 0;
    bool any_digit = false;
    for (;;) {
        const char c = upper(in.peek());
        int digit;
        if (c >= '0' && c <= '7') {
            digit = c - '0';
        } else if (digit_bits == 4 && (c == '8' || c == '9')) {
            digit = c - '0';
        } else if (digit_bits == 4 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        bits = (bits << digit_bits) | static_cast<uint32_t>(digit);
        any_digit = true;
        in.advance();
    }
    if (negative) bits = 0u - bits;

    Reading reading;
    reading.integer_form = any_digit;
    if ((bits >> 16) == 0 && !in.peek_is('&')) {
        reading.value = static_cast<int16_t>(static_cast<uint16_t>(bits));
    } else {
        reading.value = static_cast<int32_t>(bits);
    }
    return reading;
}

bool fits(const Reading& reading, double smallest, double largest) {
    if (!reading.integer_form || reading.too_large) return false;
    const double v = reading.value;
    return v >= smallest && v <= largest && static_cast<double>(static_cast<int64_t>(v)) == v;
}

ScannedNumber rejected(Rejection rejection) {
    return {.accepted = false, .rejection = rejection, .value = 0};
}

}  // namespace

std::string_view rejection_message(Rejection rejection) {
    switch (rejection) {
        case Rejection::overflow:
            return "Overflow";
        case Rejection::type_mismatch:
            return "Type mismatch";
        case Rejection::none:
            break;
    }
    return "";
}

ScannedText scan_text(std::string_view line) {
    Cursor in(line);
    in.skip_blanks();
    std::string_view text;
    if (in.peek_is('"')) {
        in.advance();
        const size_t start = in.position();
        while (!in.at_end() && !in.peek_is('"'))
            in.advance();
        text = in.slice(start, in.position());
        if (in.peek_is('"')) {
            in.advance();
            in.skip_blanks();
        }
    } else {
        const size_t start = in.position();
        size_t end = start;  // just after the last character that is not a blank
        while (!in.at_end() && !in.peek_is(',')) {
            in.advance();
            if (line[in.position() - 1] != blank) end = in.position();
        }
        text = in.slice(start, end);
    }
    if (!in.at_end()) return {};
    return {.accepted = true, .text = text};
}

ScannedNumber scan_number(std::string_view line, NumberKind destination) {
    Cursor in(line);
    in.skip_blanks();
    Reading reading;
    if (in.peek_is('&')) {
        in.advance();
        reading = read_radix(in);
    } else {
        reading = read_decimal(in);
    }

    switch (in.peek()) {
        case '#':
        case '!':
            in.advance();
            break;
        case '%':
            in.advance();
            if (!fits(reading, -32768, 32767)) return rejected(Rejection::type_mismatch);
            break;
        case '&':
            in.advance();
            if (!fits(reading, -2147483648.0, 2147483647)) {
                return rejected(Rejection::type_mismatch);
            }
            break;
        default:
            break;
    }

    if (reading.too_large) return rejected(Rejection::overflow);
    double value = reading.value;
    if (destination == NumberKind::single) {
        const double magnitude = value < 0 ? -value : value;
        if (magnitude >= single_limit) return rejected(Rejection::overflow);
        value = store_single(Extended::from_double(value));
    }

    in.skip_blanks();
    if (!in.at_end()) return rejected(Rejection::none);
    return {.accepted = true, .rejection = Rejection::none, .value = value};
}

}  // namespace veldrano
