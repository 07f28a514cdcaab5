#pragma once
// Integer primitives for the software extended arithmetic: leading-zero counts, shifts that keep a
// sticky bit, and the wide products and quotients that the operations compute exactly before they
// round once.

#include <cstdint>

#include "arithmetic/extended.hpp"

namespace veldrano::wide {

constexpr uint128 high_bit_128 = uint128{1} << 127;

constexpr int leading_zeros(uint64_t x) {
    return x == 0 ? 64 : __builtin_clzll(x);
}

constexpr int leading_zeros(uint128 x) {
    const auto high = static_cast<uint64_t>(x >> 64);
    return high != 0 ? __builtin_clzll(high) : 64 + leading_zeros(static_cast<uint64_t>(x));
}

constexpr uint64_t high_half(uint128 x) {
    return static_cast<uint64_t>(x >> 64);
}
constexpr uint64_t low_half(uint128 x) {
    return static_cast<uint64_t>(x);
}

// x >> count, with bit 0 of the result set when any bit shifted out was nonzero ("jamming"). The
// result is then x / 2^count rounded to odd, which keeps every later round-to-nearest exact as long
// as at least two bits lie between the jammed bit and the rounding position. count may be any
// nonnegative number.
constexpr uint128 shift_right_jam(uint128 x, int64_t count) {
    if (count == 0) return x;
    if (count >= 128) return x != 0 ? 1 : 0;
    const uint128 lost = x & ((uint128{1} << count) - 1);
    return (x >> count) | (lost != 0 ? 1 : 0);
}

// shift_right_jam(significand · 2^63, count) for a 64-bit significand, without branches: the
// additions of the extended arithmetic align operands this way, and with random operands any
// test on the distance would be a coin toss. Up to a count of 63 nothing is lost; from 64 on
// the low half takes the significand's top bits and the jam; any count from 127 on leaves only
// the jam of a nonzero significand, as 127 does.
constexpr uint128 align_right_jam(uint64_t significand, int64_t count) {
    const auto distance = static_cast<uint64_t>(count < 127 ? count : 127);
    const uint64_t within = distance & 63;
    const uint64_t upper = (significand >> 1) >> within;  // the top bits, shifted by `within`
    const uint64_t lower = significand << (63 - within);  // the bits that leave the top part
    const uint64_t far = 0 - (distance >> 6);             // all ones for a count of 64 or more
    const uint64_t jam = lower != 0 ? 1 : 0;
    return (uint128{upper & ~far} << 64) | ((lower & ~far) | ((upper | jam) & far));
}

// 64 × 64 → 128, exact.
constexpr uint128 multiply(uint64_t a, uint64_t b) {
    return uint128{a} * b;
}

// Quotient and remainder of a 128-bit numerator by a 64-bit divisor, when the quotient fits in 64
// bits (numerator >> 64 < divisor).
struct Division {
    uint64_t quotient;
    uint64_t remainder;
};

inline Division divide_128_by_64(uint128 numerator, uint64_t divisor) {
#if defined(__x86_64__)
    // One hardware divide; the generic 128-bit division would call a library routine.
    uint64_t quotient;
    uint64_t remainder;
    __asm__("divq %4"
            : "=a"(quotient), "=d"(remainder)
            : "a"(low_half(numerator)), "d"(high_half(numerator)), "rm"(divisor)
            : "cc");
    return {quotient, remainder};
#else
    return {static_cast<uint64_t>(numerator / divisor), static_cast<uint64_t>(numerator % divisor)};
#endif
}

// Integer square root: the largest r with r² ≤ x, and the remainder x − r².
struct Root128 {
    uint64_t root;
    uint128 remainder;
};

// The square root of a 64-bit integer, one bit of the root per step; for building tables.
constexpr uint64_t square_root_bitwise(uint64_t x) {
    uint64_t root = 0;
    for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (x >= root + bit) {
            x -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// Estimates of 2^15 / sqrt(m) for m in [1/4, 1), indexed by the ten leading bits of m (256 to
// 1023): round(2^15 · sqrt(1024 / (index + 1/2))) = round(sqrt(2^41 / (2·index + 1))), each within
// 2^-10 (relative) of every m of its interval.
// Beside each entry its square, which the first Newton step needs at once.
struct ReciprocalRootTable {
    uint16_t entry[768];
    uint32_t square[768];
};

constexpr ReciprocalRootTable make_reciprocal_root_table() {
    ReciprocalRootTable table{};
    for (uint64_t index = 256; index < 1024; ++index) {
        // sqrt(v) to the nearest integer, as half of floor(sqrt(4·v)), rounded up.
        const uint64_t quadruple = (uint64_t{1} << 43) / (2 * index + 1);
        const uint64_t entry = (square_root_bitwise(quadruple) + 1) / 2;
        table.entry[index - 256] = static_cast<uint16_t>(entry);
        table.square[index - 256] = static_cast<uint32_t>(entry * entry);
    }
    return table;
}

inline constexpr ReciprocalRootTable reciprocal_root_table = make_reciprocal_root_table();

// sqrt(x) · 2^32 for x ≥ 2^126, within 2^22 (2^-10 of a unit of the 64-bit root). With
// m = x / 2^128 in [1/4, 1) and y = 1/sqrt(m): a table estimate of y, two Newton steps
// y ← y·(3 − m·y²)/2 in fixed point, the second of which also yields the root estimate
// r = m·y·2^64, and one Newton step for the root, r ← r + (x − r²)·y / 2^65, that keeps 32
// fraction bits. Every product is a single 64 × 64-bit multiplication.
//
// The bound: the table is within 2^-10 of y, so the first step is within 1.5·2^-20 (plus
// truncations below 2^-30) and the second within e = 2^-37.9. The root estimate is then within
// d = 2^26.3 of s = sqrt(x) < 2^64, and the last step leaves d² / (2s) ≤ 2^-11.4 from its
// quadratic convergence, e·d ≤ 2^-11.6 from the error of y and truncations below 2^-31: less
// than 2^-10 in all.
inline uint128 approximate_square_root(uint128 x) {
    const uint64_t high = high_half(x);  // m·2^64, in [2^62, 2^64)
    const uint64_t index = (high >> 54) - 256;
    const uint64_t y0 = reciprocal_root_table.entry[index];  // y·2^15
    // (3 − m·y²)·2^62, from m·2^32 and (y·2^15)²; then y·(3 − m·y²)/2 · 2^31.
    const uint64_t t0 = (uint64_t{3} << 62) - (high >> 32) * reciprocal_root_table.square[index];
    const uint64_t y1 = (y0 * (t0 >> 16)) >> 31;                       // y·2^31, below 2^32
    const auto my1 = static_cast<uint64_t>(multiply(high, y1) >> 46);  // m·y·2^49, below 2^50
    // m·y² − 1 is within 2^-18 of 0, so (m·y² − 1)·2^80 is the low half of m·y·2^49 · y·2^31,
    // read as a signed number: the multiple of 2^80 vanishes modulo 2^64.
    const auto deviation = static_cast<int64_t>(my1 * y1);
    // y·(3 − m·y²)/2 = y − y·(m·y² − 1)/2, at 2^61, and the root estimate m·y·(3 − m·y²)/2 at
    // 2^64 beside it rather than after it. Newton steps for 1/sqrt land at or below 1/sqrt(m) ≤ 2
    // but for truncations, so y·2^61 is a signed 64-bit integer.
    const int64_t y2 = static_cast<int64_t>(y1 << 30) -
                       static_cast<int64_t>((static_cast<__int128>(y1) * deviation) >> 51);
    const uint128 scaled =
        (uint128{my1} << 15) - static_cast<uint128>((static_cast<__int128>(my1) * deviation) >> 66);
    // The root is below 2^64, so an estimate beyond it saturates.
    const uint64_t estimate = high_half(scaled) != 0 ? ~uint64_t{0} : low_half(scaled);
    // (x − estimate²) / 2^30 is below 2^26.3 · 2^65 / 2^30 < 2^62 in magnitude: the difference of
    // the two 64-bit halves taken at bit 30, modulo 2^64, read as signed, is it to within one.
    const auto coarse = static_cast<int64_t>(
        static_cast<uint64_t>(x >> 30) - static_cast<uint64_t>(multiply(estimate, estimate) >> 30));
    // The step error·y / 2^65 with 32 fraction bits: (error / 2^30)·(y·2^61) / 2^64.
    const auto step = static_cast<int64_t>((static_cast<__int128>(coarse) * y2) >> 64);
    return (uint128{estimate} << 32) + static_cast<uint128>(static_cast<__int128>(step));
}

// The root of x (x ≥ 2^126) and its remainder from approximate_square_root(x): its integer part
// is within one of the root (and saturates when it comes out as 2^64, for x near 2^128); the exact
// remainder says which way to go. The squares are exact in 128 bits.
inline Root128 correct_square_root(uint128 x, uint128 approximation) {
    const uint128 estimate = approximation >> 32;
    uint64_t root = high_half(estimate) != 0 ? ~uint64_t{0} : low_half(estimate);
    uint128 square = multiply(root, root);
    while (square > x) {
        square -= 2 * uint128{root} - 1;
        --root;
    }
    uint128 remainder = x - square;
    while (remainder > 2 * uint128{root}) {
        remainder -= 2 * uint128{root} + 1;
        ++root;
    }
    return {root, remainder};
}

// x ≥ 2^126: the approximation, corrected.
inline Root128 square_root_128(uint128 x) {
    return correct_square_root(x, approximate_square_root(x));
}

}  // namespace veldrano::wide
