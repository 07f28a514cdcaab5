// SPDX-License-Identifier: MIT
// The once-rounded steps: fixed-point series (Horner's rule on 128-bit fractions), the table-
// reduced base-2 logarithm and the power of two, each rounded once through round_pack.
#include "arithmetic/extended_steps.hpp"

#include <array>
#include <bit>

#include "arithmetic/fixed_point.hpp"

namespace veldrano::steps {

namespace {

using fixed::multiply_high;
using fixed::normalize;
using fixed::Wide;

// round_pack's exponent for a value sig × 2^exp: it reads sig × 2^(exponent − 16383 − 127).
constexpr int32_t pack_bias = Extended::exponent_bias + 127;

Extended round_wide(bool negative, Wide w, bool inexact) {
    if (w.sig == 0) return negative ? -Extended{} : Extended{};
    return round_pack(negative, w.exp + pack_bias, w.sig, inexact);
}

// Series coefficients as fractions, index k holding the coefficient of the k-th power.
template <int terms, typename Coefficient>
constexpr std::array<uint128, terms + 1> series(Coefficient coefficient) {
    std::array<uint128, terms + 1> table{};
    for (int k = 1; k <= terms; ++k)
        table[k] = coefficient(k);
    return table;
}

// Sums c[1]·v + c[2]·v² + … + c[K]·v^K by Horner's rule, all terms positive. The result lies
// below 1 whenever c[1] + c[2] + … < 1 for the v used.
template <std::size_t size>
constexpr uint128 positive_series(const std::array<uint128, size>& c, uint128 v) {
    uint128 sum = c[size - 1];
    for (std::size_t k = size - 2; k >= 1; --k)
        sum = c[k] + multiply_high(v, sum);
    return multiply_high(v, sum);
}

// Sums c[1]·v − c[2]·v² + c[3]·v³ − … by Horner's rule; every partial sum stays positive because
// the terms decrease.
template <std::size_t size>
constexpr uint128 alternating_series(const std::array<uint128, size>& c, uint128 v) {
    uint128 sum = c[size - 1];
    for (std::size_t k = size - 2; k >= 1; --k)
        sum = c[k] - multiply_high(v, sum);
    return multiply_high(v, sum);
}

// atanh(s)/s − 1 = s²/3 + s⁴/5 + …: 24 terms reach 2^-132 for s² ≤ 0.0295 (|s| ≤ 0.1716), and
// 9 terms reach 2^-144 for s² ≤ 2^-13.9 (|s| ≤ 2^-7).
constexpr auto long_atanh_terms = series<24>([](int k) { return fixed::inverse_odd(2 * k + 1); });
constexpr auto short_atanh_terms = series<9>([](int k) { return fixed::inverse_odd(2 * k + 1); });
// (e^z − 1)/z − 1 = z/2! + z²/3! + …: 25 terms reach 2^-132 for z ≤ ln2 / 2, and 13 terms reach
// 2^-131 for z ≤ ln2 / 64.
constexpr auto long_expm1_terms = series<25>([](int k) { return fixed::inverse_factorial(k + 1); });
constexpr auto short_expm1_terms =
    series<13>([](int k) { return fixed::inverse_factorial(k + 1); });
// 1 − sin(r)/r = u/3! − u²/5! + … and 1 − cos(r) = u/2! − u²/4! + … with u = r² ≤ 0.62.
constexpr auto sine_terms = series<16>([](int k) { return fixed::inverse_factorial(2 * k + 1); });
constexpr auto cosine_terms = series<16>([](int k) { return fixed::inverse_factorial(2 * k); });

// |log2(p)| for p = P × 2^unit_exponent near 1, given distance = |P − 2^−unit_exponent| ≠ 0 and
// sum = P + 2^−unit_exponent: log2(p) = (2/ln2) × atanh(s) with s = (p − 1)/(p + 1).
template <std::size_t size>
constexpr Wide log2_near_one(uint128 distance, uint128 sum, int32_t unit_exponent,
                             const std::array<uint128, size>& terms) {
    const Wide total = normalize(sum, unit_exponent);
    const Wide inverse_total = normalize(fixed::reciprocal(total.sig), -254 - total.exp);
    const Wide s = fixed::multiply(normalize(distance, unit_exponent), inverse_total);
    const uint128 s_squared = fixed::to_fraction(fixed::multiply(s, s));
    const uint128 rest = positive_series(terms, s_squared);
    const uint128 factor = fixed::two_over_ln2_q126 + multiply_high(fixed::two_over_ln2_q126, rest);
    return fixed::multiply(s, normalize(factor, -126));
}

// The logarithm's table: for a significand m in [i/64, (i+1)/64), a factor c = k/256 close to 1/m,
// so that |m·c − 1| ≤ 2^-6, and log2(c). Rows 63 and 64 (m close to 1) have c = 1, which keeps
// the full relative accuracy of a tiny log2(m).
struct LogRow {
    uint32_t k;
    bool negative;      // log2(c) < 0
    uint128 magnitude;  // |log2(c)| as a fraction
};
constexpr int first_log_row = 45;  // 64 × sqrt(1/2) = 45.25
constexpr int last_log_row = 90;   // 64 × sqrt(2) = 90.51
constexpr auto log_table = [] {
    std::array<LogRow, last_log_row - first_log_row + 1> table{};
    for (int i = first_log_row; i <= last_log_row; ++i) {
        // k = 16384 / (i + 1/2), rounded: c = 1 / (the middle of the row).
        const uint32_t k = i == 63 || i == 64
                               ? 256
                               : static_cast<uint32_t>((32768 + (2 * i + 1) / 2) / (2 * i + 1));
        LogRow& row = table[i - first_log_row];
        row.k = k;
        row.negative = k < 256;
        if (k != 256) {
            const uint128 distance = k < 256 ? 256 - k : k - 256;
            row.magnitude =
                fixed::to_fraction(log2_near_one(distance, k + 256, -8, long_atanh_terms));
        }
    }
    return table;
}();

// 2^(j/64) − 1 for j = 0 … 32, as fractions.
constexpr auto exp2_table = [] {
    std::array<uint128, 33> table{};
    for (uint64_t j = 1; j <= 32; ++j) {
        const uint128 z = multiply_high(fixed::ln2_fraction, uint128{j} << 122);
        table[j] = z + multiply_high(z, positive_series(long_expm1_terms, z));
    }
    return table;
}();

struct SignedWide {
    bool negative;
    Wide magnitude;
    bool exact;
};

// 2^64 × sqrt(2)/2, rounded down: significands above it are halved before the logarithm, so that
// the reduced significand m lies in [sqrt(1/2), sqrt(2)) and log2(m) in [−1/2, 1/2].
constexpr uint64_t sqrt2_significand = 0xB504F333F9DE6484u;

// log2(x) for a positive normal x: x = m × 2^e and log2(m) = log2(m·c) − log2(c) with c from the
// table, m·c being exact and within 2^-6 of 1.
SignedWide log2_of(Extended x) {
    const uint64_t significand = x.significand();
    int32_t e = x.biased_exponent() - Extended::exponent_bias;
    uint128 m;  // m × 2^64
    if (significand > sqrt2_significand) {
        m = significand;
        e += 1;
    } else {
        m = uint128{significand} << 1;
    }
    const LogRow& row = log_table[static_cast<int>(m >> 58) - first_log_row];
    const uint128 product = m * row.k;  // m·c × 2^72, exact
    const uint128 unit = uint128{1} << 72;
    const bool product_below_one = product < unit;
    const uint128 distance = product_below_one ? unit - product : product - unit;
    const Wide near_log =
        distance == 0 ? Wide{} : log2_near_one(distance, product + unit, -72, short_atanh_terms);

    bool negative = product_below_one;
    Wide fraction_log = near_log;  // |log2(m)|
    if (row.k != 256) {
        // log2(m·c) − log2(c) from the magnitudes and signs of both terms, as fractions of
        // 2^-127; the difference is at least 0.02 in magnitude.
        const uint128 near_part = fixed::to_fraction(near_log) >> 1;
        const uint128 table_part = row.magnitude >> 1;
        const bool near_negative = product_below_one;
        const bool table_term_negative = !row.negative;  // the sign of −log2(c)
        uint128 difference;
        if (near_negative == table_term_negative) {
            difference = near_part + table_part;
            negative = near_negative;
        } else if (near_part > table_part) {
            difference = near_part - table_part;
            negative = near_negative;
        } else {
            difference = table_part - near_part;
            negative = table_term_negative && difference != 0;
        }
        fraction_log = normalize(difference, -127);
    }
    const bool exact = distance == 0 && row.k == 256;  // m = 1
    if (e == 0) return {negative, fraction_log, exact};

    // e + log2(m) in fixed point with as many fraction bits as the integer part leaves.
    const uint32_t magnitude_e = e < 0 ? -static_cast<uint32_t>(e) : static_cast<uint32_t>(e);
    const int fraction_bits = 126 - std::bit_width(magnitude_e);
    const uint128 whole = uint128{magnitude_e} << fraction_bits;
    const uint128 part =
        fraction_log.sig == 0
            ? 0
            : fixed::shift_right(fraction_log.sig, -(fraction_log.exp + fraction_bits));
    const bool same_sign = (e < 0) == negative;
    return {e < 0, normalize(same_sign ? whole + part : whole - part, -fraction_bits), exact};
}

}  // namespace

Extended scaled_log2(Extended y, Extended x) {
    const SignedWide log = log2_of(x);
    const bool negative = y.negative() != log.negative;
    if (log.magnitude.sig == 0) return negative ? -Extended{} : Extended{};
    const fixed::Product192 product = fixed::multiply_64_by_128(y.significand(), log.magnitude.sig);
    return round_pack(negative, y.scale_exponent() + log.magnitude.exp + 128, product.high,
                      product.low_nonzero || !log.exact);
}

NearestSplit split_nearest(Extended t) {
    const int32_t exponent = t.biased_exponent() - Extended::exponent_bias;
    if (t.is_zero() || exponent < -1) return {0, t};
    const int shift = 63 - exponent;  // 48 … 64: the number of fraction bits
    const uint128 significand = t.significand();
    const uint128 whole = significand >> shift;
    const uint128 rest = significand & ((uint128{1} << shift) - 1);
    const uint128 half = uint128{1} << (shift - 1);
    const bool up = rest > half || (rest == half && (whole & 1) != 0);
    const uint128 nearest = whole + (up ? 1 : 0);
    const uint128 difference = up ? (nearest << shift) - significand : rest;
    const int32_t n = static_cast<int32_t>(nearest);
    const Extended f = difference == 0 ? Extended{}
                                       : round_pack(t.negative() != up, t.biased_exponent() + 64,
                                                    difference, false);
    return {t.negative() ? -n : n, f};
}

Extended exp2_minus_one(Extended f) {
    if (f.is_zero()) return Extended{};
    const int32_t exponent = f.biased_exponent() - Extended::exponent_bias;
    if (exponent < -6) {
        // f < 1/64: the series alone, in Wide form, so that a tiny result keeps its accuracy.
        const Wide z =
            fixed::multiply(fixed::from_extended(f), fixed::from_fraction(fixed::ln2_fraction));
        const uint128 rest = positive_series(short_expm1_terms, fixed::to_fraction(z));
        const Wide factor{fixed::top_bit + (rest >> 1), -127};  // 1 + rest
        return round_wide(false, fixed::multiply(z, factor), true);
    }
    // f = j/64 + d with d < 1/64: 2^f − 1 = T + (1 + T)(2^d − 1) with T = 2^(j/64) − 1. f has no
    // bits below 2^-70, so f × 2^128 is exact.
    const uint128 scaled = uint128{f.significand()} << (exponent + 65);
    const uint128 table = exp2_table[static_cast<std::size_t>(scaled >> 122)];
    const uint128 d = scaled & ((uint128{1} << 122) - 1);
    const uint128 z = multiply_high(d, fixed::ln2_fraction);
    const uint128 small = z + multiply_high(z, positive_series(short_expm1_terms, z));
    const uint128 result = table + small + multiply_high(table, small);
    return round_wide(false, normalize(result, -128), true);
}

QuarterPiReduction reduce_by_quarter_pi(Extended a) {
    const uint64_t c = quarter_pi.significand();  // quarter_pi = c × 2^-64
    const int32_t exponent = a.biased_exponent() - Extended::exponent_bias;
    if (exponent < -1 || (exponent == -1 && a.significand() < c)) return {0, 0, a, a};
    // a ≥ quarter_pi ≥ 2^-1, so a is a whole multiple of 2^-64: a × 2^64 < 2^96.
    const uint128 scaled = uint128{a.significand()} << (exponent + 1);
    const uint128 quotient = scaled / c;
    const uint64_t remainder = static_cast<uint64_t>(scaled - quotient * c);
    const unsigned octant = static_cast<unsigned>(quotient & 7);
    const uint64_t reduced = (octant & 1) != 0 ? c - remainder : remainder;
    // Both fit in 64 bits, so these roundings are exact.
    const auto exact = [](uint64_t units) {
        return units == 0 ? Extended{} : round_pack(false, pack_bias - 64, units, false);
    };
    return {static_cast<uint64_t>(quotient), octant, exact(remainder), exact(reduced)};
}

Extended tangent_of_reduced(Extended r) {
    if (r.is_zero()) return r;
    const Wide angle = fixed::from_extended(r);
    const uint128 u = fixed::to_fraction(fixed::multiply(angle, angle));
    // sin(r)/r = 1 − sine_rest and cos(r) = 1 − cosine_rest, both in (0.7, 1].
    const uint128 sine_rest = alternating_series(sine_terms, u);
    const uint128 cosine_rest = alternating_series(cosine_terms, u);
    const Wide sine_ratio = normalize(fixed::top_bit - (sine_rest >> 1), -127);
    const uint128 cosine = cosine_rest == 0 ? fixed::all_ones : uint128{0} - cosine_rest;
    const Wide inverse_cosine = normalize(fixed::reciprocal(cosine), -126);
    return round_wide(false, fixed::multiply(fixed::multiply(angle, sine_ratio), inverse_cosine),
                      true);
}

}  // namespace veldrano::steps
