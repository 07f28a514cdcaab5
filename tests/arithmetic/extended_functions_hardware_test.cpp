// SPDX-License-Identifier: MIT
// The software steps and functions beside the x87 unit's own FYL2X, F2XM1 and FPTAN. The hardware
// is allowed to differ (it is not correctly rounded for every argument); wherever it does, the
// software must be the correctly rounded one. The agreement rates are printed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "arithmetic/extended.hpp"
#include "arithmetic/extended_model.hpp"
#include "arithmetic/extended_steps.hpp"
#include "arithmetic/extended_steps_checks.hpp"
#include "arithmetic/x87.hpp"

#if defined(VELDRANO_HAVE_X87)

namespace veldrano {
namespace {

using testing::describe;
using testing::from_units;
using testing::random_double;

constexpr int samples = 100'000;

// Counts agreements for one comparison and prints the rate from its destructor, so the line
// appears even when a failed ASSERT_EQ leaves the test early. With 99,900 the same and 100
// different it prints 99.900%.
struct Tally {
    const char* name;
    int same = 0;
    int different = 0;
    ~Tally() {
        const int total = same + different;
        if (total == 0) return;
        std::printf("[ rate     ] %s: hardware agrees on %d of %d (%.3f%%)\n", name, same, total,
                    100.0 * same / total);
    }
};

// A mismatch alone fails nothing: it is counted, and then the software result has to equal the
// reference. The reference is asked just for those arguments.
TEST(Hardware, Fyl2xBesideTheScaledLogarithm) {
    std::mt19937_64 random(1);
    Tally tally{"FYL2X, y = 2 or 3, x a positive double"};
    for (int i = 0; i < samples; ++i) {
        const Extended x = Extended::from_double(std::abs(random_double(random, -1022, 1023)));
        const Extended y = Extended::from_double(2 + i % 2);
        const Extended mine = steps::scaled_log2(y, x);
        const Extended hardware =
            x87::to_extended(x87::fyl2x(x87::from_extended(y), x87::from_extended(x)));
        if (mine == hardware) {
            ++tally.same;
            continue;
        }
        ++tally.different;
        ASSERT_EQ(mine, testing::reference_scaled_log2(y, x)) << describe(x);
    }
}

TEST(Hardware, F2xm1BesideTheExponential) {
    std::mt19937_64 random(2);
    Tally tally{"F2XM1, 0 <= f < 1/2"};
    for (int i = 0; i < samples; ++i) {
        // The shift leaves 63 random bits; counted in units of 2^-64 they stay below 1/2, the end
        // of the range tested.
        const Extended f = from_units(random() >> 1);
        const Extended mine = steps::exp2_minus_one(f);
        const Extended hardware = x87::to_extended(x87::f2xm1(x87::from_extended(f)));
        if (mine == hardware) {
            ++tally.same;
            continue;
        }
        ++tally.different;
        ASSERT_EQ(mine, testing::reference_exp2_minus_one(f)) << describe(f);
    }
}

TEST(Hardware, FptanBesideTheTangentOfTheReducedAngle) {
    std::mt19937_64 random(3);
    const uint64_t c = steps::quarter_pi.significand();
    Tally tally{"FPTAN, 0 <= r <= c"};
    for (int i = 0; i < samples; ++i) {
        // The modulus c + 1 lets both ends occur, 0 and the quarter pi itself. c is the
        // significand of a value between 1/2 and 1, so as an integer it counts the same 2^-64
        // units as from_units.
        const Extended r = from_units(random() % (c + 1));
        const Extended mine = steps::tangent_of_reduced(r);
        const Extended hardware = x87::to_extended(x87::fptan(x87::from_extended(r)));
        if (mine == hardware) {
            ++tally.same;
            continue;
        }
        ++tally.different;
        ASSERT_EQ(mine, testing::reference_tangent(r)) << describe(r);
    }
}

// There is no tally and no reference here: a partial remainder is exact, with nothing to round, so
// each sample must match in both the remainder and the octant.
TEST(Hardware, FpremBesideTheReduction) {
    std::mt19937_64 random(4);
    const long double c = x87::from_extended(steps::quarter_pi);
    for (int i = 0; i < samples; ++i) {
        const Extended a = Extended::from_double(std::abs(random_double(random, -3, 30)));
        const steps::QuarterPiReduction mine = steps::reduce_by_quarter_pi(a);
        const x87::Remainder hardware = x87::fprem(x87::from_extended(a), c);
        ASSERT_EQ(mine.remainder, x87::to_extended(hardware.remainder)) << describe(a);
        ASSERT_EQ(mine.octant, hardware.quotient_bits) << describe(a);
    }
}

// power(x, y) in the same steps on the x87 unit, stored to double.
double hardware_power(double x, double y, bool odd) {
    // The power is taken of the magnitude, since the logarithm has no value for a negative
    // argument; the sign comes back afterwards for an odd exponent. For x = -2, y = 3 the
    // magnitude 8 becomes -8.
    const long double result = x87::power_of_magnitude(x, y);
    return static_cast<double>(x < 0 && odd ? -result : result);
}

TEST(Hardware, StoredPowersBesideTheHardwareSteps) {
    std::mt19937_64 random(5);
    Tally tally{"stored power(x, 2 or 3), |x| in 2^-300 .. 2^300"};
    for (int i = 0; i < samples; ++i) {
        const double x = random_double(random, -300, 300);
        const double y = 2 + i % 2;
        const double mine = store_double(power(Extended::from_double(x), Extended::from_double(y)));
        if (mine == hardware_power(x, y, i % 2 == 1)) {
            ++tally.same;
            continue;
        }
        ++tally.different;
        const Extended expected =
            *testing::model_power(Extended::from_double(x), Extended::from_double(y));
        ASSERT_EQ(mine, store_double(expected)) << x << " ^ " << y;
    }
}

// sine, cosine or tangent of x in the same steps on the x87 unit, stored to double; nothing for
// a tangent whose A is zero.
std::optional<double> hardware_trig(testing::Trig which, long double x) {
    // The pair (a, b) is proportional to the cosine and sine of |x|, so dividing by its length
    // normalises it, and b / a needs no square root.
    const auto [a, b] = x87::octant_pair(x);
    long double result;
    switch (which) {
        case testing::Trig::sine:
            result = b / x87::fsqrt(a * a + b * b);
            break;
        case testing::Trig::cosine:
            // Cosine is even and returns here, past the sign change that sine and tangent get at
            // the end.
            return static_cast<double>(a / x87::fsqrt(a * a + b * b));
        case testing::Trig::tangent:
            if (a == 0) return std::nullopt;
            result = b / a;
            break;
    }
    return static_cast<double>(x < 0 ? -result : result);
}

// The tangent can raise division by zero, so compare_stored_trig calls this after it has passed
// over the arguments without a model value.
Extended software_trig(testing::Trig which, Extended x) {
    switch (which) {
        case testing::Trig::sine:
            return sine(x);
        case testing::Trig::cosine:
            return cosine(x);
        case testing::Trig::tangent:
            break;
    }
    return tangent(x);
}

// Returns void because ASSERT_EQ leaves the function by a plain return.
void compare_stored_trig(testing::Trig which, const char* name, uint64_t seed) {
    std::mt19937_64 random(seed);
    const Extended pi = Extended::from_single(3.1415927f);
    Tally tally{name};
    for (int i = 0; i < samples; ++i) {
        // Even i takes whole degrees from -100000 to 100000, turned to radians with the
        // single-precision pi; odd i takes a double over a wide range of exponents. The remainder
        // is cast to int before the subtraction, since in the generator's unsigned type 5 - 100000
        // would wrap.
        const Extended x = i % 2 == 0 ? Extended::from_double(static_cast<double>(
                                            static_cast<int>(random() % 200001) - 100000)) *
                                            pi / Extended::from_double(180)
                                      : Extended::from_double(random_double(random, -20, 30));
        if (x.is_zero()) continue;
        const std::optional<double> hardware = hardware_trig(which, x87::from_extended(x));
        const std::optional<Extended> expected = testing::model_trig(which, x);
        // Whether a value exists is compared before either optional is read; afterwards one check
        // of expected covers both.
        ASSERT_EQ(hardware.has_value(), expected.has_value()) << describe(x);
        if (!expected) continue;
        const double mine = store_double(software_trig(which, x));
        if (mine == *hardware) {
            ++tally.same;
            continue;
        }
        ++tally.different;
        ASSERT_EQ(mine, store_double(*expected)) << describe(x);
    }
}

TEST(Hardware, StoredSinesBesideTheHardwareSteps) {
    compare_stored_trig(testing::Trig::sine, "stored sine(x), degrees and |x| in 2^-20 .. 2^30", 6);
}

TEST(Hardware, StoredCosinesBesideTheHardwareSteps) {
    compare_stored_trig(testing::Trig::cosine, "stored cosine(x), degrees and |x| in 2^-20 .. 2^30",
                        7);
}

TEST(Hardware, StoredTangentsBesideTheHardwareSteps) {
    compare_stored_trig(testing::Trig::tangent,
                        "stored tangent(x), degrees and |x| in 2^-20 .. 2^30", 8);
}

}  // namespace
}  // namespace veldrano

#else

// Gives the suite a visible skipped test where VELDRANO_HAVE_X87 is not defined.
TEST(Hardware, NeedsTheX87Unit) {
    GTEST_SKIP() << "no x87 unit on this target";
}

#endif
