// SPDX-License-Identifier: MIT
// The number text: 16 decimal digits from an extended-precision scaling, then, for a single, a
// second rounding to 7 digits, and the fixed or exponent layout.

#include "arithmetic/number_text.hpp"

#include "arithmetic/extended.hpp"
#include "arithmetic/power_table.hpp"

namespace veldrano {
namespace {

constexpr int digit_count = 16;
constexpr uint64_t ten_to_the_sixteen = 10000000000000000;

// 922 × 2^−64, just under half a unit of the 16th digit, added before the digits are cut off.
constexpr uint64_t half_unit = 922;
// T = 1 − 922 × 2^−64: a scaled value at or above it would give a 17th digit after the addend.
constexpr Extended digit_limit = Extended::from_bits(0x3FFE, 0xFFFFFFFFFFFFFFFF - half_unit + 1);

// The digits of a magnitude (most significant first, without trailing zeros, first digit not 0)
// and its exponent: magnitude = digits × 10^exponent.
struct Decimal {
    char digits[digit_count];
    int length = 0;
    int exponent = 0;
};

// The estimated number of digits before the point of |x| = M × 2^(E − 16446): exact or one less.
int estimate_decimal_exponent(Extended magnitude) {
    const int64_t biased = magnitude.biased_exponent();
    const int64_t top = static_cast<int64_t>(magnitude.significand() >> 56);
    const int64_t numerator = 19728 * biased + 77 * (biased >> 8) + 154 * top - 323162868;
    return static_cast<int>(numerator >> 16);  // arithmetic shift: rounds down for negatives too
}

// The 16 digits of a nonzero magnitude, the 16th rounded up only beyond 0.50018… of a unit.
Decimal sixteen_digits(Extended magnitude) {
    int e = estimate_decimal_exponent(magnitude);
    Extended y = scale_by_power_of_ten(magnitude, -e);
    if (compare(y, digit_limit) != Ordering::less) {
        ++e;
        y = y * power_of_ten(-1);
    }
    // y < T < 1, so F = y × 2^72 is a whole number below 2^72; y ≥ 0.1 keeps the shift positive.
    const int shift = y.biased_exponent() - (Extended::exponent_bias + 63 - 72);
    const uint128 significand = y.significand();
    uint128 fraction = shift >= 0 ? significand << shift : significand >> -shift;
    fraction += uint128{half_unit} << 8;

    // Taking the part above 2^72 of F × 10, 16 times over, gives the digits of ⌊F × 10^16 / 2^72⌋:
    // one product (below 2^126), then the digits of a whole number below 10^16.
    uint64_t digits = static_cast<uint64_t>((fraction * ten_to_the_sixteen) >> 72);
    Decimal decimal;
    for (int i = digit_count - 2; i >= 0; i -= 2) {
        const auto pair = static_cast<unsigned>(digits % 100);
        digits /= 100;
        decimal.digits[i] = static_cast<char>('0' + pair / 10);
        decimal.digits[i + 1] = static_cast<char>('0' + pair % 10);
    }
    decimal.length = digit_count;
    while (decimal.length > 1 && decimal.digits[decimal.length - 1] == '0')
        --decimal.length;
    decimal.exponent = e - decimal.length;
    return decimal;
}

// Keeps `kept` digits, rounding up on the next digit alone (5 or more), and drops trailing zeros.
void round_to(Decimal& decimal, int kept) {
    if (decimal.length <= kept) return;
    const bool up = decimal.digits[kept] >= '5';
    decimal.exponent += decimal.length - kept;
    decimal.length = kept;
    if (up) {
        while (decimal.length > 0 && decimal.digits[decimal.length - 1] == '9') {
            --decimal.length;
            ++decimal.exponent;
        }
        if (decimal.length == 0) {
            decimal.digits[0] = '1';
            decimal.length = 1;
        } else {
            ++decimal.digits[decimal.length - 1];
        }
    }
    while (decimal.length > 1 && decimal.digits[decimal.length - 1] == '0') {
        --decimal.length;
        ++decimal.exponent;
    }
}

// Appends to a character buffer through a pointer held in a register: the stores of characters
// then need not be assumed to change the length.
class TextBuilder {
  public:
    explicit TextBuilder(char* start) : start_(start), end_(start) {}
    void put(char c) { *end_++ = c; }
    void put(const char* digits, int count) {
        for (int i = 0; i < count; ++i)
            *end_++ = digits[i];
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i)
            *end_++ = c;
    }
    uint8_t length() const { return static_cast<uint8_t>(end_ - start_); }

  private:
    char* start_;
    char* end_;
};

// Fixed form when |q| ≤ N and p ≤ N: " 27 ", " .05 ", " 2.5 ".
// Exponent form otherwise: " 1D+16 ", " 1.5D-16 ", "-1.797693134862316D+308 ".
NumberText layout(bool negative, const Decimal& decimal, int precision, char exponent_letter) {
    NumberText result;
    TextBuilder text(result.characters);
    text.put(negative ? '-' : ' ');
    const int n = decimal.length;
    const int q = decimal.exponent;
    const int p = q + n;
    if ((q < 0 ? -q : q) <= precision && p <= precision) {
        if (p <= 0) {
            text.put('.');
            text.repeat('0', -p);
            text.put(decimal.digits, n);
        } else if (p < n) {
            text.put(decimal.digits, p);
            text.put('.');
            text.put(decimal.digits + p, n - p);
        } else {
            text.put(decimal.digits, n);
            text.repeat('0', p - n);
        }
    } else {
        text.put(decimal.digits[0]);
        if (n > 1) {
            text.put('.');
            text.put(decimal.digits + 1, n - 1);
        }
        text.put(exponent_letter);
        const int power = p - 1;
        text.put(power >= 0 ? '+' : '-');
        const int magnitude = power >= 0 ? power : -power;
        if (magnitude >= 100) text.put(static_cast<char>('0' + magnitude / 100));
        text.put(static_cast<char>('0' + magnitude / 10 % 10));
        text.put(static_cast<char>('0' + magnitude % 10));
    }
    text.put(' ');
    result.length = text.length();
    return result;
}

NumberText number_text(double value, int precision, char exponent_letter) {
    Decimal decimal;
    bool negative = false;
    if (value == 0) {
        decimal.digits[0] = '0';
        decimal.length = 1;
    } else {
        const Extended x = Extended::from_double(value);
        negative = x.negative();
        decimal = sixteen_digits(x.magnitude());
        round_to(decimal, precision);
    }
    return layout(negative, decimal, precision, exponent_letter);
}

}  // namespace

NumberText number_text(double value) {
    return number_text(value, 16, 'D');
}

NumberText number_text(float value) {
    return number_text(static_cast<double>(value), 7, 'E');
}

}  // namespace veldrano
