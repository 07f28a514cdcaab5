#pragma once
// Integer primitives for the software extended arithmetic: leading-zero counts, shifts that keep a
// sticky bit, and the wide products and quotients that the operations compute exactly before they
// round once.

#include <cstdint>

#include "console/extended.hpp"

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
struct ReciprocalRootTable {
    uint16_t entry[768];
};

constexpr ReciprocalRootTable make_reciprocal_root_table() {
    ReciprocalRootTable table{};
    for (uint64_t index = 256; index < 1024; ++index) {
        // sqrt(v) to the nearest integer, as half of floor(sqrt(4·v)), rounded up.
        const uint64_t quadruple = (uint64_t{1} << 43) / (2 * index + 1);
        table.entry[index - 256] = static_cast<uint16_t>((square_root_bitwise(quadruple) + 1) / 2);
    }
    return table;
}

inline constexpr ReciprocalRootTable reciprocal_root_table = make_reciprocal_root_table();

// x ≥ 2^126. A table estimate of 1/sqrt refined by two Newton steps (y ← y·(3 − m·y²)/2, in
// fixed point, about 38 correct bits), then one Newton step for the root itself, and a final
// correction by the exact remainder, which makes the result exact whatever the estimate.
inline Root128 square_root_128(uint128 x) {
    const uint64_t high = high_half(x);  // m = high / 2^64, in [1/4, 1)
    const uint64_t y0 = reciprocal_root_table.entry[(high >> 54) - 256];  // y·2^15
    const uint64_t m32 = high >> 32;                                      // m·2^32
    const uint64_t t0 = (uint64_t{3} << 62) - m32 * (y0 * y0);            // (3 − m·y²)·2^62
    const auto y1 = static_cast<uint64_t>((uint128{y0} * t0) >> 47);      // y·2^31
    const auto my1 = static_cast<uint64_t>((uint128{high} * y1) >> 32);   // m·y·2^63
    const uint128 t1 = (uint128{3} << 94) - uint128{my1} * y1;            // (3 − m·y²)·2^94
    const auto y2 = static_cast<uint64_t>((uint128{y1} * t1) >> 64);      // y·2^62
    // sqrt(x) ≈ m·y·2^64, then r ← r + (x − r²)·y / 2^65.
    uint128 estimate = (uint128{high} * y2) >> 62;
    if (estimate > ~uint64_t{0}) estimate = ~uint64_t{0};
    const uint128 error = x - estimate * estimate;  // modulo 2^128: a small signed number
    const bool below = static_cast<__int128>(error) >= 0;
    const uint128 size = below ? error : 0 - error;
    const uint128 step = ((size >> 32) * y2) >> 95;
    uint128 root = below ? estimate + step : estimate - step;
    // Exact correction until 0 ≤ x − root² ≤ 2·root; the products are exact modulo 2^128 even
    // when root momentarily reaches 2^64.
    uint128 square = root * root;
    while (root > ~uint64_t{0} || square > x) {
        square -= 2 * root - 1;
        --root;
    }
    uint128 remainder = x - square;
    while (remainder > 2 * root) {
        remainder -= 2 * root + 1;
        ++root;
    }
    return {static_cast<uint64_t>(root), remainder};
}

}  // namespace veldrano::wide
