// SPDX-License-Identifier: MIT
// What power promises for the squares and cubes of doubles, checked against exact powers
// (MPFR at 200 bits holds the cube of a 53-bit significand exactly):
// - the extended result lies within the error that its once-rounded steps allow: half a unit of
//   t = y·log2(x) (times ln 2) plus a few units of 2^-64 from the exponential, the sum and the
//   reciprocal; below 2^-60 for results between 10^-6 and 10^6;
// - stored to double, an exact power that is a double between 10^-150 and 10^150 comes out exact;
// - any other power stores as its correctly rounded double, or as the neighbour across the
//   midpoint when the exact power lies within that error of the midpoint.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>

#include "arithmetic/extended.hpp"
#include "arithmetic/extended_steps.hpp"
#include "arithmetic/extended_steps_checks.hpp"
#include "arithmetic/mpfr_oracle.hpp"

namespace veldrano {
namespace {

using testing::Mp;
using testing::random_double;
using testing::set_extended;

// The relative error that the steps allow for power(x, y), from the t they produce.
double allowed_error(double x, int y) {
    const Extended t =
        steps::scaled_log2(Extended::from_double(y), Extended::from_double(std::fabs(x)));
    const int t_exponent = t.biased_exponent() - 16383;  // ulp(t) = 2^(t_exponent − 63)
    return std::log(2.0) * std::ldexp(1.0, t_exponent - 64) * 1.001 + std::ldexp(4.0, -64);
}

struct Outcome {
    bool ok;
    std::string why;
};

Outcome check_power(double x, int y) {
    Mp exact(200);
    mpfr_set_d(exact, x, MPFR_RNDN);
    mpfr_pow_ui(exact, exact, static_cast<unsigned long>(y), MPFR_RNDN);  // exact at 200 bits
    if (mpfr_zero_p(exact)) return {true, ""};

    const Extended result = power(Extended::from_double(x), Extended::from_double(y));
    Mp mine(64), error(200), relative(64);
    set_extended(mine, result);
    mpfr_sub(error, mine, exact, MPFR_RNDN);
    mpfr_div(relative, error, exact, MPFR_RNDN);
    const double relative_error = std::fabs(mpfr_get_d(relative, MPFR_RNDN));
    const double allowed = allowed_error(x, y);
    if (relative_error > allowed) {
        return {false, "relative error " + std::to_string(relative_error)};
    }
    const double magnitude = std::fabs(mpfr_get_d(exact, MPFR_RNDN));
    if (magnitude >= 1e-6 && magnitude <= 1e6 && relative_error > std::ldexp(1.0, -60)) {
        return {false, "above 2^-60 for a moderate power"};
    }

    const double nearest = mpfr_get_d(exact, MPFR_RNDN);
    if (std::isinf(nearest) || std::fabs(nearest) == 0x1.fffffffffffffp1023) return {true, ""};
    const double stored = store_double(result);
    if (stored == nearest) return {true, ""};
    const bool exact_double = mpfr_cmp_d(exact, nearest) == 0;
    if (exact_double && magnitude >= 1e-150 && magnitude <= 1e150) {
        return {false, "an exact double power is not stored exactly"};
    }
    // The neighbour of nearest on the side of the exact value, and the midpoint between them.
    const double toward = mpfr_cmp_d(exact, nearest) > 0 ? INFINITY : -INFINITY;
    const double neighbour = std::nextafter(nearest, toward);
    if (stored != neighbour) return {false, "stored value is neither nearest nor neighbour"};
    Mp midpoint(200), distance(200);
    mpfr_set_d(midpoint, nearest, MPFR_RNDN);
    mpfr_add_d(midpoint, midpoint, neighbour, MPFR_RNDN);
    mpfr_div_2ui(midpoint, midpoint, 1, MPFR_RNDN);
    mpfr_sub(distance, exact, midpoint, MPFR_RNDN);
    mpfr_div(distance, distance, exact, MPFR_RNDN);
    if (std::fabs(mpfr_get_d(distance, MPFR_RNDN)) > allowed) {
        return {false, "neighbour although the exact power is far from the midpoint"};
    }
    return {true, ""};
}

TEST(PowerPromise, RandomSquaresAndCubes) {
    std::mt19937_64 random(31);
    for (int i = 0; i < 100'000; ++i) {
        const int y = 2 + i % 2;
        const double x =
            y == 2 ? random_double(random, -540, 511) : random_double(random, -360, 340);
        const Outcome outcome = check_power(x, y);
        ASSERT_TRUE(outcome.ok) << std::hexfloat << x << " ^ " << y << ": " << outcome.why;
    }
}

TEST(PowerPromise, ExactPowersStoreExactly) {
    std::mt19937_64 random(37);
    for (int i = 0; i < 50'000; ++i) {
        const int y = 2 + i % 2;
        // An odd significand of at most 26 (square) or 17 (cube) bits keeps the power in 53 bits.
        const uint64_t significand = (random() >> (y == 2 ? 38 : 47)) | 1;
        const int limit = 498 / y - 26;  // 2^498 is just below 10^150
        const int exponent = static_cast<int>(random() % (2 * limit + 1)) - limit;
        const double x =
            std::ldexp(static_cast<double>(significand), exponent) * (random() % 2 == 0 ? 1 : -1);
        const double exact = y == 2 ? x * x : x * x * x;  // exact by construction
        if (std::fabs(exact) < 1e-150 || std::fabs(exact) > 1e150) continue;
        ASSERT_EQ(store_double(power(Extended::from_double(x), Extended::from_double(y))), exact)
            << std::hexfloat << x << " ^ " << y;
    }
}

TEST(PowerPromise, SmallWholeNumbersAndBinaryFractions) {
    for (int k = 1; k <= 20'000; ++k) {
        for (const double x : {static_cast<double>(k), -static_cast<double>(k), k / 1024.0}) {
            ASSERT_EQ(store_double(power(Extended::from_double(x), Extended::from_double(2))),
                      x * x)
                << x;
            ASSERT_EQ(store_double(power(Extended::from_double(x), Extended::from_double(3))),
                      x * x * x)
                << x;
        }
    }
}

TEST(PowerPromise, SubnormalAndTinyResults) {
    std::mt19937_64 random(41);
    for (int i = 0; i < 20'000; ++i) {
        const int y = 2 + i % 2;
        const double x =
            y == 2 ? random_double(random, -560, -500) : random_double(random, -372, -330);
        const Outcome outcome = check_power(x, y);
        ASSERT_TRUE(outcome.ok) << std::hexfloat << x << " ^ " << y << ": " << outcome.why;
    }
}

}  // namespace
}  // namespace veldrano
