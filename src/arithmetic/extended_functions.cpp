// SPDX-License-Identifier: MIT
// power, sine, cosine and tangent of Extended values, built from the once-rounded steps and the
// correctly rounded operators, in the order the arithmetic defines them.

#include <array>

#include "arithmetic/extended.hpp"
#include "arithmetic/extended_steps.hpp"

namespace veldrano {

namespace {

using steps::one;

constexpr int biased_one = Extended::exponent_bias;  // the biased exponent of 1

// Zero for power and the trigonometric functions: true zeros and subnormal numbers alike.
constexpr bool counts_as_zero(Extended x) {
    return x.biased_exponent() == 0;
}

// The integral part of |y| when y is a whole number with 1 ≤ |y| < 2^64.
struct WholeExponent {
    bool whole;
    bool odd;
};
constexpr WholeExponent classify_whole(Extended y) {
    const int exponent = y.biased_exponent() - biased_one;
    if (exponent < 0 || exponent > 63) return {false, false};
    const int fraction_bits = 63 - exponent;
    const uint64_t significand = y.significand();
    if (fraction_bits > 0 && (significand & ((uint64_t{1} << fraction_bits) - 1)) != 0) {
        return {false, false};
    }
    return {true, ((significand >> fraction_bits) & 1) != 0};
}

// h × 2^n, rounded only when the result leaves the normal range.
Extended scale(Extended h, int32_t n, bool negative) {
    return round_pack(negative, h.biased_exponent() + n, uint128{h.significand()} << 64, false);
}

// |t| ≥ 2^16 gives an overflow (t > 0) or a zero (t < 0) whatever its fraction.
constexpr int limit_exponent = 16;
// |y| ≥ 2^81 makes |t| ≥ 2^17 for every base but 1, even where t itself would leave the range.
constexpr int huge_exponent = 81;

Extended beyond_limit(bool t_negative, bool negate) {
    if (!t_negative) throw RunTimeError(ErrorCode::overflow);
    return negate ? -Extended{} : Extended{};
}

}  // namespace

Extended power(Extended x, Extended y) {
    if (counts_as_zero(y)) return one;
    if (counts_as_zero(x)) {
        if (y.negative()) throw RunTimeError(ErrorCode::illegal_function_call);
        return Extended{};
    }
    bool negate = false;
    if (x.negative()) {
        const WholeExponent whole = classify_whole(y);
        if (!whole.whole) throw RunTimeError(ErrorCode::illegal_function_call);
        negate = whole.odd;
        x = x.magnitude();
    }
    if (y.biased_exponent() >= biased_one + huge_exponent && x != one) {
        // |log2(x)| > 2^-64 for every x other than 1, so |t| > 2^17: the sign of t decides.
        const bool below_one = x.biased_exponent() < biased_one;
        return beyond_limit(y.negative() != below_one, negate);
    }
    const Extended t = steps::scaled_log2(y, x);
    if (t.biased_exponent() >= biased_one + limit_exponent)
        return beyond_limit(t.negative(), negate);
    const steps::NearestSplit split = steps::split_nearest(t);
    Extended h = one;
    if (!split.f.is_zero()) {
        const Extended g = steps::exp2_minus_one(split.f.magnitude());
        h = one + g;
        if (split.f.negative()) h = one / h;
    }
    return scale(h, split.n, negate);
}

namespace {

// The octant's pair (A, B) in terms of t = tan(r′): A and B are each 1 or t, possibly negated.
struct OctantEntry {
    bool a_is_t;
    bool a_negative;
    bool b_is_t;
    bool b_negative;
};
constexpr std::array<OctantEntry, 8> octant_table{{
    {false, false, true, false},  // 0: ( 1,  t)
    {true, false, false, false},  // 1: ( t,  1)
    {true, true, false, false},   // 2: (−t,  1)
    {false, true, true, false},   // 3: (−1,  t)
    {false, true, true, true},    // 4: (−1, −t)
    {true, true, false, true},    // 5: (−t, −1)
    {true, false, false, true},   // 6: ( t, −1)
    {false, false, true, true},   // 7: ( 1, −t)
}};

struct Pair {
    Extended a;
    Extended b;
};

// 2^31: larger arguments are refused.
constexpr Extended largest_argument = Extended::from_bits(biased_one + 31, 0x8000000000000000u);

bool beyond_range(Extended magnitude) {
    return magnitude.biased_exponent() > largest_argument.biased_exponent() ||
           (magnitude.biased_exponent() == largest_argument.biased_exponent() &&
            magnitude.significand() > largest_argument.significand());
}

// The pair (A, B) for a nonzero, non-subnormal x, whose angle has the direction of (A, B).
Pair octant_pair(Extended x) {
    const Extended a = x.magnitude();
    if (beyond_range(a)) throw RunTimeError(ErrorCode::illegal_function_call);
    const steps::QuarterPiReduction reduction = steps::reduce_by_quarter_pi(a);
    const Extended t = steps::tangent_of_reduced(reduction.reduced);
    const OctantEntry& entry = octant_table[reduction.octant];
    const auto pick = [&](bool is_t, bool negative) {
        const Extended value = is_t ? t : one;
        return negative ? -value : value;
    };
    return {pick(entry.a_is_t, entry.a_negative), pick(entry.b_is_t, entry.b_negative)};
}

Extended pair_norm(Pair p) {
    return square_root(p.a * p.a + p.b * p.b);
}

}  // namespace

Extended sine(Extended x) {
    if (counts_as_zero(x)) return x;
    const Pair p = octant_pair(x);
    const Extended result = p.b / pair_norm(p);
    return x.negative() ? -result : result;
}

Extended cosine(Extended x) {
    if (counts_as_zero(x)) return one;
    const Pair p = octant_pair(x);
    return p.a / pair_norm(p);
}

Extended tangent(Extended x) {
    if (counts_as_zero(x)) return x;
    const Pair p = octant_pair(x);
    const Extended result = p.b / p.a;
    return x.negative() ? -result : result;
}

}  // namespace veldrano
