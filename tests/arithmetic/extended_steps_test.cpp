// SPDX-License-Identifier: MIT
// The once-rounded steps of power and of the trigonometric functions against MPFR: every result
// must be the exact value rounded once to nearest even at 64 bits.

#include "arithmetic/extended_steps.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <random>

#include "arithmetic/extended_steps_checks.hpp"
#include "arithmetic/mpfr_oracle.hpp"

namespace veldrano {
namespace {

using testing::describe;
using testing::extended_of_double;
using testing::from_units;
using testing::Mismatches;
using testing::Mp;
using testing::set_extended;

// Checks the steps of power and tangent in two ways. Broad sweeps from the checks header collect
// differences from MPFR, and hand-picked tables pin exact results, ties and range ends that a
// sweep may not hit. The sweep tests pass when the collected count is zero and otherwise print the
// collected text.
constexpr int samples = 100'000;

TEST(ScaledLog2, MatchesMpfrForDoubleBasesSquaredAndCubed) {
    const Mismatches mismatches = testing::sweep_scaled_log2_of_doubles(samples, 20261222);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

TEST(ScaledLog2, MatchesMpfrForAnyBaseAndExponent) {
    const Mismatches mismatches = testing::sweep_scaled_log2_of_extended(samples / 5, 7);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

// The logarithm of a power of two is an integer, so the product with y is exact and can be
// compared without MPFR: 2^-1074 with y = 3 gives -1074 × 3 = -3222.
TEST(ScaledLog2, PowersOfTwoGiveExactProducts) {
    struct Case {
        double x, y, t;
    };
    const Case cases[] = {{1, 3, 0},           {2, 3, 3},       {0.5, 3, -3},
                          {0.5, 2, -2},        {1024, 2, 20},   {0x1p-1074, 3, -3222},
                          {0x1p1023, 3, 3069}, {4, -0.75, -1.5}};
    for (const Case& c : cases) {
        // The exponent y goes first and the base x second, the reverse of the order in the table.
        EXPECT_EQ(steps::scaled_log2(extended_of_double(c.y), extended_of_double(c.x)),
                  extended_of_double(c.t))
            << c.x << " " << c.y;
    }
}

TEST(SplitNearest, GivesTheNearestIntegerWithTiesToEvenAndTheExactRest) {
    struct Case {
        double t;
        int n;
        double f;
    };
    // Ties take the even neighbour, so the rest can be 0.5 of either sign: 2.5 gives 2 and 0.5,
    // but 1.5 gives 2 and -0.5. The difference 4.754887502163468 - 5 is itself exact in double,
    // because the operands lie within a factor of two of each other.
    const Case cases[] = {
        {0, 0, 0},
        {0.25, 0, 0.25},
        {0.5, 0, 0.5},
        {-0.5, 0, -0.5},
        {1.5, 2, -0.5},
        {2.5, 2, 0.5},
        {-2.5, -2, -0.5},
        {-3.5, -4, 0.5},
        {0.75, 1, -0.25},
        {-0.75, -1, 0.25},
        {4.754887502163468, 5, 4.754887502163468 - 5},
        {65535.75, 65536, -0.25},
        {-1e-30, 0, -1e-30},
        {3222, 3222, 0},
    };
    for (const Case& c : cases) {
        const steps::NearestSplit split = steps::split_nearest(extended_of_double(c.t));
        EXPECT_EQ(split.n, c.n) << c.t;
        EXPECT_EQ(split.f, extended_of_double(c.f)) << c.t;
    }
}

TEST(SplitNearest, RestIsExactForFullSignificands) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 10'000; ++i) {
        const Extended t = testing::random_extended(random, 15, true);
        const steps::NearestSplit split = steps::split_nearest(t);
        // 64 bits hold an Extended exactly. The sum gets 200 bits because at 64 bits the addition
        // could round a slightly wrong rest back to t and hide the error.
        Mp mt(64), sum(200), mf(64);
        set_extended(mt, t);
        set_extended(mf, split.f);
        mpfr_add_si(sum, mf, split.n, MPFR_RNDN);
        ASSERT_TRUE(mpfr_equal_p(sum, mt)) << describe(t);
        // Both bounds are inclusive, since a tie leaves a rest of exactly 1/2 or -1/2.
        ASSERT_LE(mpfr_cmp_d(mf, 0.5), 0) << describe(t);
        ASSERT_GE(mpfr_cmp_d(mf, -0.5), 0) << describe(t);
    }
}

TEST(Exp2MinusOne, MatchesMpfrOnTheHalfUnitRange) {
    Mismatches mismatches = testing::sweep_exp2_minus_one(samples, 2);
    const Extended half = extended_of_double(0.5);
    // The end of the range is added by hand because split_nearest can return it: 0.5 splits into 0
    // and 0.5.
    mismatches.check(steps::exp2_minus_one(half), testing::reference_exp2_minus_one(half), "1/2");
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
    EXPECT_EQ(steps::exp2_minus_one(Extended{}), Extended{});
}

TEST(ReduceByQuarterPi, QuotientAndRemainderAreExact) {
    const Mismatches mismatches = testing::sweep_reduction(samples, 3);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

TEST(ReduceByQuarterPi, EdgesOfTheRange) {
    // Table values are counted in units of 2^-64, the last place of quarter_pi. The uint64_t
    // arithmetic wraps on purpose: 0 - c is 2^64 − c, and 2 * c is 2c − 2^64, which is 2c − 1 in
    // these units.
    const uint64_t c = steps::quarter_pi.significand();
    const Extended below_c = from_units(c - 1);
    struct Case {
        Extended a;
        uint64_t quotient;
        Extended remainder, reduced;
    };
    // With an even quotient the reduced value is the remainder; with an odd one it is c minus the
    // remainder, so it stays between 0 and c.
    const Case cases[] = {
        {Extended{}, 0, Extended{}, Extended{}},
        {from_units(1), 0, from_units(1), from_units(1)},
        {below_c, 0, below_c, below_c},
        {steps::quarter_pi, 1, Extended{}, steps::quarter_pi},        // odd octant: c − 0
        {Extended::from_bits(0x3FFF, c), 2, Extended{}, Extended{}},  // 2c
        // 1 = c + (2^64 − c) × 2^-64; octant 1 reduces to c − (1 − c) = 2c − 1.
        {Extended::from_bits(0x3FFF, 0x8000000000000000u), 1, from_units(0 - c), from_units(2 * c)},
    };
    for (const Case& e : cases) {
        const steps::QuarterPiReduction r = steps::reduce_by_quarter_pi(e.a);
        EXPECT_EQ(r.quotient, e.quotient) << describe(e.a);
        EXPECT_EQ(r.remainder, e.remainder) << describe(e.a);
        EXPECT_EQ(r.reduced, e.reduced) << describe(e.a);
    }
    // 2^31 itself is inside the range: q = floor(2^31 / c).
    const steps::QuarterPiReduction top =
        steps::reduce_by_quarter_pi(Extended::from_bits(16383 + 31, 0x8000000000000000u));
    // The quotient needs all 32 bits of an unsigned value, as it is above 2^31; the octant is its
    // remainder modulo 8, here 6.
    EXPECT_EQ(top.quotient, 2734261102u);
    EXPECT_EQ(top.octant, 2734261102u % 8);
}

TEST(TangentOfReduced, MatchesMpfrOnZeroToQuarterPi) {
    Mismatches mismatches = testing::sweep_tangent(samples, 5);
    // The upper end is a real input: a remainder of 0 in an odd octant reduces to quarter_pi
    // itself.
    mismatches.check(steps::tangent_of_reduced(steps::quarter_pi),
                     testing::reference_tangent(steps::quarter_pi), "quarter_pi");
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
    EXPECT_EQ(steps::tangent_of_reduced(Extended{}), Extended{});
}

}  // namespace
}  // namespace veldrano
