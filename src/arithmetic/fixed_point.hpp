// SPDX-License-Identifier: MIT
#pragma once
// Wide fixed-point and floating helpers for the transcendental steps of the arithmetic. They carry
// about 120 correct bits, far more than the 64 of an Extended, so that the one rounding of each
// step (through round_pack) is the correct one except within about 2^-56 units of a rounding
// boundary. Everything is plain unsigned 128-bit integer arithmetic: the same bits on every CPU.
//
// Formats used below:
//   fraction   uint128 F meaning F / 2^128, in [0, 1)
//   Q2.126     uint128 F meaning F / 2^126, in [0, 4)
//   Wide       a positive significand with its top bit set and a binary exponent: sig × 2^exp

#include <cstdint>

#include "arithmetic/extended.hpp"
#include "arithmetic/wide_integer.hpp"

namespace veldrano::fixed {

inline constexpr uint128 all_ones = ~uint128{0};
inline constexpr uint128 top_bit = uint128{1} << 127;

using wide::high_half;
using wide::leading_zeros;
using wide::low_half;

constexpr uint128 make128(uint64_t high, uint64_t low) {
    return (uint128{high} << 64) | low;
}

// The upper 128 bits of the 256-bit product a × b (truncated).
constexpr uint128 multiply_high(uint128 a, uint128 b) {
    const uint128 low_low = uint128{low_half(a)} * low_half(b);
    const uint128 low_high = uint128{low_half(a)} * high_half(b);
    const uint128 high_low = uint128{high_half(a)} * low_half(b);
    const uint128 high_high = uint128{high_half(a)} * high_half(b);
    const uint128 middle = (low_low >> 64) + low_half(low_high) + low_half(high_low);
    return high_high + (low_high >> 64) + (high_low >> 64) + (middle >> 64);
}

// The 192-bit product a × b as its upper 128 bits and whether the lower 64 are nonzero.
struct Product192 {
    uint128 high;
    bool low_nonzero;
};
constexpr Product192 multiply_64_by_128(uint64_t a, uint128 b) {
    const uint128 low = uint128{a} * low_half(b);
    const uint128 high = uint128{a} * high_half(b);
    return {high + (low >> 64), low_half(low) != 0};
}

// Right shift by a count of 0 or more that yields 0 for counts of 128 and more.
constexpr uint128 shift_right(uint128 x, int count) {
    return count >= 128 ? 0 : x >> count;
}

// A positive number sig × 2^exp with the top bit of sig set (sig = 0 means zero).
struct Wide {
    uint128 sig = 0;
    int32_t exp = 0;
};

constexpr Wide normalize(uint128 sig, int32_t exp) {
    if (sig == 0) return {};
    const int lead = leading_zeros(sig);
    return {sig << lead, exp - lead};
}

// The truncated product of two normalized Wide numbers, normalized again.
constexpr Wide multiply(Wide a, Wide b) {
    return normalize(multiply_high(a.sig, b.sig), a.exp + b.exp + 128);
}

// The value of a fraction (F / 2^128) as a Wide.
constexpr Wide from_fraction(uint128 fraction) {
    return normalize(fraction, -128);
}

// A Wide below 1 as a fraction (truncated).
constexpr uint128 to_fraction(Wide x) {
    return x.sig == 0 ? 0 : shift_right(x.sig, -(x.exp + 128));
}

// The magnitude of a nonzero Extended as a Wide (exact).
constexpr Wide from_extended(Extended x) {
    return normalize(uint128{x.significand()} << 64,
                     x.scale_exponent() - Extended::exponent_bias - 127);
}

// 2^254 / d for a d with its top bit set (so the quotient lies in (2^126, 2^127]), with an error
// of a few units in its last place: a 64-bit quotient from the hardware divider, then one Newton
// step, which doubles the number of correct bits.
constexpr uint128 reciprocal(uint128 d) {
    const uint64_t estimate =
        static_cast<uint64_t>((uint128{1} << 126) / (uint128{high_half(d)} + 1));
    uint128 y = uint128{estimate} << 64;  // below 2^254 / d by at most about 2^-62 relative
    // d × y / 2^128 is just below 2^126; e = 2^126 − that is the scaled error, positive.
    const uint128 error = (uint128{1} << 126) - multiply_high(d, y);
    y += multiply_high(y, error) << 2;
    return y;
}

// Coefficient tables, computed by the compiler. 34! is the largest factorial below 2^128.
constexpr uint128 factorial(int n) {
    uint128 f = 1;
    for (int k = 2; k <= n; ++k)
        f *= static_cast<uint64_t>(k);
    return f;
}
constexpr uint128 inverse_factorial(int n) {  // 1/n! as a fraction, n ≥ 2
    return all_ones / factorial(n);
}
constexpr uint128 inverse_odd(int n) {  // 1/n as a fraction, n odd ≥ 3
    return all_ones / static_cast<uint64_t>(n);
}

// ln 2 as a fraction and 2/ln 2 in Q2.126, both rounded to nearest.
inline constexpr uint128 ln2_fraction = make128(0xB17217F7D1CF79ABu, 0xC9E3B39803F2F6AFu);
inline constexpr uint128 two_over_ln2_q126 = make128(0xB8AA3B295C17F0BBu, 0xBE87FED0691D3E89u);

}  // namespace veldrano::fixed
