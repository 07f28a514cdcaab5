// SPDX-License-Identifier: MIT
// The step sweeps of extended_steps_test.cpp on ten times as many arguments, other ones.

#include <gtest/gtest.h>

#include "arithmetic/extended_steps_checks.hpp"

namespace veldrano {
namespace {

using testing::Mismatches;

// Runs the shared sweeps from the checks header at length: a test hands its sweep an argument
// count and a fixed second number, gets back the collected mismatches and passes when there are
// none. On failure the collected text becomes the message. The second numbers differ from those of
// the shorter tests.
constexpr int samples = 1'000'000;

TEST(StepsLongRun, ScaledLog2OfDoubles) {
    const Mismatches mismatches = testing::sweep_scaled_log2_of_doubles(samples, 101);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

TEST(StepsLongRun, ScaledLog2OfExtended) {
    // A fifth of the count, 200,000, the same share as in the shorter test.
    const Mismatches mismatches = testing::sweep_scaled_log2_of_extended(samples / 5, 103);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

TEST(StepsLongRun, Exp2MinusOne) {
    const Mismatches mismatches = testing::sweep_exp2_minus_one(samples, 107);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

TEST(StepsLongRun, Reduction) {
    const Mismatches mismatches = testing::sweep_reduction(samples, 109);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

TEST(StepsLongRun, Tangent) {
    const Mismatches mismatches = testing::sweep_tangent(samples, 113);
    EXPECT_EQ(mismatches.count(), 0) << mismatches.text();
}

}  // namespace
}  // namespace veldrano
