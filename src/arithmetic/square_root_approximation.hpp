// SPDX-License-Identifier: MIT
#pragma once
// The integer square root of a 128-bit radicand of at least 2^126, for the extended square root:
// a fast approximation with 32 fraction bits, good to 2^-10 of a unit, and the exact root with its
// remainder corrected from it. Templates over both 128-bit types (see wide_integer.hpp).

#include <cstdint>

#include "arithmetic/wide_integer.hpp"

namespace veldrano::wide {

// Integer square root: the largest r with r² ≤ x, and the remainder x − r².
template <Unsigned128 U>
struct Root128 {
    uint64_t root;
    U remainder;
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
template <Unsigned128 U>
U approximate_square_root(U x) {
    const uint64_t high = high_half(x);  // m·2^64, in [2^62, 2^64)
    const uint64_t index = (high >> 54) - 256;
    const uint64_t y0 = reciprocal_root_table.entry[index];  // y·2^15
    // (3 − m·y²)·2^62, from m·2^32 and (y·2^15)²; then y·(3 − m·y²)/2 · 2^31.
    const uint64_t t0 = (uint64_t{3} << 62) - (high >> 32) * reciprocal_root_table.square[index];
    const uint64_t y1 = (y0 * (t0 >> 16)) >> 31;                          // y·2^31, below 2^32
    const auto my1 = static_cast<uint64_t>(multiply<U>(high, y1) >> 46);  // m·y·2^49, below 2^50
    // m·y² − 1 is within 2^-18 of 0, so (m·y² − 1)·2^80 is the low half of m·y·2^49 · y·2^31,
    // read as a signed number: the multiple of 2^80 vanishes modulo 2^64.
    const auto deviation = static_cast<int64_t>(my1 * y1);
    // y·(3 − m·y²)/2 = y − y·(m·y² − 1)/2, at 2^61, and the root estimate m·y·(3 − m·y²)/2 at
    // 2^64 beside it rather than after it. Newton steps for 1/sqrt land at or below 1/sqrt(m) ≤ 2
    // but for truncations, so y·2^61 is a signed 64-bit integer.
    const int64_t y2 = static_cast<int64_t>(y1 << 30) -
                       signed_product_shift<U>(static_cast<int64_t>(y1), deviation, 51);
    const U scaled = (U{my1} << 15) - static_cast<U>(signed_product_shift<U>(
                                          static_cast<int64_t>(my1), deviation, 66));
    // The root is below 2^64, so an estimate beyond it saturates.
    const uint64_t estimate = high_half(scaled) != 0 ? ~uint64_t{0} : low_half(scaled);
    // (x − estimate²) / 2^30 is below 2^26.3 · 2^65 / 2^30 < 2^62 in magnitude: the difference of
    // the two 64-bit halves taken at bit 30, modulo 2^64, read as signed, is it to within one.
    const auto coarse =
        static_cast<int64_t>(static_cast<uint64_t>(x >> 30) -
                             static_cast<uint64_t>(multiply<U>(estimate, estimate) >> 30));
    // The step error·y / 2^65 with 32 fraction bits: (error / 2^30)·(y·2^61) / 2^64.
    const int64_t step = signed_product_shift<U>(coarse, y2, 64);
    return (U{estimate} << 32) + static_cast<U>(step);
}

// The root of x (x ≥ 2^126) and its remainder from approximate_square_root(x): its integer part
// is within one of the root (and saturates when it comes out as 2^64, for x near 2^128); the exact
// remainder says which way to go. The squares are exact in 128 bits.
template <Unsigned128 U>
Root128<U> correct_square_root(U x, U approximation) {
    const U estimate = approximation >> 32;
    uint64_t root = high_half(estimate) != 0 ? ~uint64_t{0} : low_half(estimate);
    U square = multiply<U>(root, root);
    while (square > x) {
        square -= 2 * U{root} - 1;
        --root;
    }
    U remainder = x - square;
    while (remainder > 2 * U{root}) {
        remainder -= 2 * U{root} + 1;
        ++root;
    }
    return {root, remainder};
}

// x ≥ 2^126: the approximation, corrected.
template <Unsigned128 U>
Root128<U> square_root_128(U x) {
    return correct_square_root(x, approximate_square_root(x));
}

}  // namespace veldrano::wide
