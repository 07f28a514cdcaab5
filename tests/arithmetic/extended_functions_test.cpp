// SPDX-License-Identifier: MIT
// power, sine, cosine and tangent: the cases the screens meet, the errors, and agreement with an
// independent MPFR rendering of the same steps on random arguments.

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "arithmetic/extended.hpp"
#include "arithmetic/extended_model.hpp"
#include "arithmetic/number_text.hpp"
#include "support/bits.hpp"

namespace veldrano {
namespace {

using testing::describe;

Extended ext(double d) {
    return Extended::from_double(d);
}

using test::bits_of;

// The error code that f raises, or 0 when it returns.
template <typename F>
int error_of(F f) {
    // Anything other than a RunTimeError passes through and fails the calling test.
    try {
        f();
    } catch (const RunTimeError& e) {
        return static_cast<int>(e.code());
    }
    return 0;
}

constexpr int illegal_function_call = static_cast<int>(ErrorCode::illegal_function_call);
constexpr int overflow = static_cast<int>(ErrorCode::overflow);
constexpr int division_by_zero = static_cast<int>(ErrorCode::division_by_zero);

// The first argument holds sign and exponent, the second the 64-bit significand. With exponent 0
// one unit is 2^-16445, so bit 45 alone is 2^-16400, as the gradual underflow case expects.
const Extended smallest_subnormal = Extended::from_bits(0, 1);
const Extended negative_subnormal = Extended::from_bits(0x8000, 0x7FFFFFFFFFFFFFFFu);  // negative

// PI as the screens use it: the single 3.1415927 widened exactly.
Extended pi() {
    return Extended::from_single(3.1415927f);
}

// M × PI / 180, as the trigonometry screens form the radian argument.
Extended radians(double degrees) {
    // Multiplying first is part of the expected values: each step rounds to 64 bits, so dividing
    // by 180 first could change the last bits that DegreeScreensResults compares.
    return ext(degrees) * pi() / ext(180);
}

// d in the given number of significant digits, as "%.*e" writes it.
std::string digits(double d, int significant) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", significant - 1, d);
    return text;
}

TEST(Power, StoredResultsOfTheScreensCases) {
    struct Case {
        double x, y, stored;
    };
    const Case cases[] = {
        {3, 3, 27},          {2.5, 2, 6.25},
        {-2, 3, -8},         {-2, 2, 4},
        {0, 2, 0},           {0, 3, 0},
        {12.5, 3, 1953.125}, {0.5, 3, 0.125},
        {1, 3, 1},           {-1, 3, -1},
        {10, 2, 100},        {-0.5, 3, -0.125},
        {1e100, 3, 1e300},   {0x1p-300, 3, 0x1p-900},
        {7, 0, 1},           {0, 0, 1},
        {-2.5, 0, 1},        {2, -1, 0.5},
        {-2, -3, -0.125},
    };
    for (const Case& c : cases) {
        const double stored = store_double(power(ext(c.x), ext(c.y)));
        EXPECT_EQ(bits_of(stored), bits_of(c.stored)) << c.x << " ^ " << c.y << " = " << stored;
    }
}

TEST(Power, ZeroBaseGivesPositiveZeroForEveryPositiveExponent) {
    for (const Extended base : {Extended{}, -Extended{}, smallest_subnormal, negative_subnormal}) {
        for (double y : {2.0, 3.0, 0.5}) {
            EXPECT_EQ(power(base, ext(y)), Extended{}) << describe(base) << " ^ " << y;
        }
    }
}

// Reading the exponent as zero takes precedence over the checks on the base: -5 would otherwise be
// refused for an exponent that is not whole, and a zero base for a negative one.
TEST(Power, SubnormalExponentCountsAsZero) {
    EXPECT_EQ(power(ext(5), smallest_subnormal), ext(1));
    EXPECT_EQ(power(ext(-5), negative_subnormal), ext(1));
    EXPECT_EQ(power(Extended{}, negative_subnormal), ext(1));
}

TEST(Power, ErrorsForSingularitiesAndNegativeBases) {
    struct Case {
        Extended x, y;
        int code;
    };
    // A code of 0 means that no error is expected. A negative base takes a whole exponent below
    // 2^64: the entry with all significand bits set is 2^63 × (2 - 2^-63) = 2^64 - 1, the largest
    // such value. The last entry passes the base checks and overflows the extended range.
    const Case cases[] = {
        {Extended{}, ext(-2), illegal_function_call},
        {smallest_subnormal, ext(-3), illegal_function_call},
        {ext(-2), ext(2.5), illegal_function_call},
        {ext(-2), ext(0.5), illegal_function_call},
        {ext(-8), ext(1.0 / 3), illegal_function_call},
        {ext(-1), ext(0x1p64), illegal_function_call},  // whole, but not below 2^64
        {ext(-1), ext(0x1p63), 0},
        {ext(-1), Extended::from_bits(16383 + 63, 0xFFFFFFFFFFFFFFFFu), 0},
        {ext(1e200), ext(1e200), overflow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { power(c.x, c.y); }), c.code)
            << describe(c.x) << " ^ " << describe(c.y);
    }
}

TEST(Power, OddAndEvenWholeExponentsOfANegativeBase) {
    // 2^63 is even and gives 1. The next exponent, 2^64 - 1, is odd and gives -1; its lowest
    // significand bit is the units bit, which decides the sign.
    EXPECT_EQ(power(ext(-1), ext(0x1p63)), ext(1));
    EXPECT_EQ(power(ext(-1), Extended::from_bits(16383 + 63, 0xFFFFFFFFFFFFFFFFu)), ext(-1));
    EXPECT_EQ(power(ext(-3), ext(3)), -power(ext(3), ext(3)));
    EXPECT_EQ(power(ext(-3), ext(2)), power(ext(3), ext(2)));
}

TEST(Power, CubeOfAHugeEdgeOverflowsOnlyAtTheStore) {
    // About 1e600 fits the extended format, which reaches about 1.19e4932, but not a double, which
    // ends near 1.8e308. The power is taken outside error_of, so an overflow raised too early
    // fails the test.
    const Extended cube = power(ext(1e200), ext(3));
    EXPECT_EQ(error_of([&] { store_double(cube); }), overflow);
}

TEST(Power, FarBeyondTheRangeOverflowsOrVanishes) {
    // The extended range ends just below 2^16384, so 2^70000 raises overflow while 2^-70000
    // becomes zero without an error. The odd exponent -70001 keeps the negative sign on that zero.
    EXPECT_EQ(error_of([] { power(ext(2), ext(70000)); }), overflow);
    EXPECT_EQ(power(ext(2), ext(-70000)), Extended{});
    EXPECT_EQ(power(ext(-2), ext(-70001)), -Extended{});
    // y × log2(x) itself beyond the extended range: the sign of t still decides.
    const Extended huge = Extended::from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
    EXPECT_EQ(power(ext(0.25), huge), Extended{});
    EXPECT_EQ(power(ext(4), -huge), Extended{});
    EXPECT_EQ(error_of([&] { power(ext(0.25), -huge); }), overflow);
    // log2(1 + 2^-52) is about 3.2e-16, yet times an exponent near 2^16384 it is still far out of
    // range. One step below 1 the logarithm is negative and the result is zero; for exactly 1 it
    // is 0 and the result is 1.
    EXPECT_EQ(error_of([&] { power(ext(1 + 0x1p-52), huge); }), overflow);
    EXPECT_EQ(power(ext(1 - 0x1p-53), huge), Extended{});
    EXPECT_EQ(power(ext(1), huge), ext(1));
    // Gradual underflow: 2^-16400 is an extended subnormal.
    EXPECT_EQ(power(ext(2), ext(-16400)), Extended::from_bits(0, uint64_t{1} << 45));
}

TEST(Power, AgreesWithTheIndependentModel) {
    std::mt19937_64 random(99);
    int mismatches = 0;
    std::string first;
    for (int i = 0; i < 20'000; ++i) {
        uint64_t bits = random();
        if (((bits >> 52) & 0x7FF) == 0x7FF) continue;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // Every third sample has a whole exponent from -3 to 3; the others have 3 for odd i and 2
        // for even i.
        const Extended y = ext(i % 3 == 0 ? -3.0 + static_cast<double>(random() % 7) : 2 + i % 2);
        const auto expected = testing::model_power(ext(x), y);
        const int code = error_of([&] { power(ext(x), y); });
        if (!expected) {
            // The increment runs after a real mismatch and its old value is 0 once, so first keeps
            // the earliest case while the count goes on.
            if (code != illegal_function_call && mismatches++ == 0) first = std::to_string(x);
            continue;
        }
        if (code != 0) continue;  // an overflow of the extended range: not modelled
        const Extended mine = power(ext(x), y);
        if (mine != *expected && mismatches++ == 0) {
            first = describe(ext(x)) + " ^ " + describe(y) + ": " + describe(mine) + " vs " +
                    describe(*expected);
        }
    }
    EXPECT_EQ(mismatches, 0) << first;
}

// Unlike power, which takes a subnormal for zero, sine and tangent hand the argument back
// unchanged.
TEST(Trigonometry, ZeroAndSubnormalArguments) {
    for (const Extended x : {Extended{}, -Extended{}, smallest_subnormal, negative_subnormal}) {
        EXPECT_EQ(sine(x), x) << describe(x);
        EXPECT_EQ(tangent(x), x) << describe(x);
        EXPECT_EQ(cosine(x), ext(1)) << describe(x);
    }
}

TEST(Trigonometry, ArgumentsBeyondTwoToThe31AreRefused) {
    const Extended limit = ext(2147483648.0);
    // The next extended number after 2^31: the lowest significand bit is worth 2^(31-63) = 2^-32.
    // The bound itself is accepted, so the check in the functions has to be inclusive.
    const Extended above = Extended::from_bits(limit.sign_exponent(), limit.significand() + 1);
    for (const Extended x : {limit, -limit}) {
        EXPECT_EQ(error_of([&] { sine(x); }), 0);
        EXPECT_EQ(error_of([&] { cosine(x); }), 0);
        EXPECT_EQ(error_of([&] { tangent(x); }), 0);
    }
    for (const Extended x : {above, -above, ext(3000000000.0), ext(-1e300)}) {
        EXPECT_EQ(error_of([&] { sine(x); }), illegal_function_call) << describe(x);
        EXPECT_EQ(error_of([&] { cosine(x); }), illegal_function_call) << describe(x);
        EXPECT_EQ(error_of([&] { tangent(x); }), illegal_function_call) << describe(x);
    }
}

// The single-precision PI is about 8.742278000372e-08 above pi, so its sine is about that amount
// below zero. The digits 36746 at the end, rather than 37248, come from reducing with a quarter pi
// rounded to 64 bits. Half of PI is half as far off, and the tangent is about the reciprocal, -1 /
// 4.371e-08.
TEST(Trigonometry, NearPiAndHalfPiTheLastDigitsShowTheExtendedQuarterPi) {
    EXPECT_EQ(digits(store_double(sine(pi())), 15), "-8.74227800036746e-08");
    const Extended half_pi = pi() / ext(2);
    EXPECT_EQ(digits(store_double(cosine(half_pi)), 15), "-4.37113900018373e-08");
    EXPECT_EQ(digits(store_double(tangent(half_pi)), 15), "-2.28773324288696e+07");
}

// The degree screens' results. The stored doubles are those of the steps rounded through the
// independent MPFR model (checked below as well); the sine of 30 and the cosine of 60 are moreover
// the only doubles that show as these 16-digit texts. The screen shows the number text.
TEST(Trigonometry, DegreeScreensResults) {
    struct Case {
        testing::Trig which;
        double degrees;
        uint64_t stored;
        std::string_view text;  // the start of the number text
    };
    // The results for 30, 60 and 45 degrees miss .5 and 1 because PI is a single that lies
    // slightly above pi. The text for 90 degrees gives just the first digits, which is why a
    // prefix is compared below.
    const Case cases[] = {
        {testing::Trig::sine, 30, 0x3FE0000006C6422Du, " .5000000126183913 "},
        {testing::Trig::cosine, 60, 0x3FDFFFFFE4E6F746u, " .499999974763217 "},
        {testing::Trig::tangent, 45, 0x3FF000000BBBD2ECu, " 1.000000043711391 "},
        {testing::Trig::tangent, 90, 0xC175D14946DCA65Bu, "-22877332.42"},
        {testing::Trig::sine, 0, 0, " 0 "},
        {testing::Trig::cosine, 0, 0x3FF0000000000000u, " 1 "},
    };
    for (const Case& c : cases) {
        const Extended x = radians(c.degrees);
        const Extended r = c.which == testing::Trig::sine     ? sine(x)
                           : c.which == testing::Trig::cosine ? cosine(x)
                                                              : tangent(x);
        const double stored = store_double(r);
        EXPECT_EQ(bits_of(stored), c.stored) << c.degrees;
        EXPECT_EQ(number_text(stored).view().substr(0, c.text.size()), c.text) << c.degrees;
        if (!x.is_zero()) {
            EXPECT_EQ(r, *testing::model_trig(c.which, x)) << c.degrees;
        }
    }
}

// The sine and cosine still have values at this argument; the tangent alone divides by A and so
// raises the error, for either sign of x.
TEST(Trigonometry, TangentWithAZeroAIsADivisionByZero) {
    // 2c (c the extended quarter pi) reduces to octant 2 with r′ = 0, so A = −t = −0.
    const Extended two_c = Extended::from_bits(0x3FFF, 0xC90FDAA22168C235u);
    EXPECT_EQ(error_of([&] { tangent(two_c); }), division_by_zero);
    EXPECT_EQ(sine(two_c), ext(1));
    EXPECT_EQ(cosine(two_c), -Extended{});
    // No other extended argument reduces to a zero A: (8k + 2)c and (8k + 6)c need more than 64
    // significant bits for every other k.
    EXPECT_EQ(error_of([&] { tangent(-two_c); }), division_by_zero);
    EXPECT_EQ(sine(-two_c), ext(-1));
}

TEST(Trigonometry, OddAndEvenSymmetry) {
    std::mt19937_64 random(17);
    for (int i = 0; i < 2'000; ++i) {
        // Exponents run from -20 to 31 and the top bit is set, as a normal extended number
        // requires. The sign bit stays clear, so x is positive and -x covers the other side.
        const Extended x = Extended::from_bits(static_cast<uint16_t>(16383 - 20 + random() % 52),
                                               random() | 0x8000000000000000u);
        if (x.biased_exponent() > 16383 + 30) continue;
        EXPECT_EQ(sine(-x), -sine(x)) << describe(x);
        EXPECT_EQ(cosine(-x), cosine(x)) << describe(x);
        const int code = error_of([&] { tangent(x); });
        if (code == 0) {
            EXPECT_EQ(tangent(-x), -tangent(x)) << describe(x);
        }
    }
}

TEST(Trigonometry, AgreesWithTheIndependentModel) {
    std::mt19937_64 random(23);
    int mismatches = 0;
    std::string first;
    for (int i = 0; i < 20'000; ++i) {
        const uint16_t sign = random() % 2 == 0 ? 0x8000 : 0;
        const Extended x = Extended::from_bits(
            static_cast<uint16_t>(sign | (16383 - 40 + random() % 72)), random() | (1ull << 63));
        // Drops exponent 31, so |x| stays below 2^31 and no call is refused for its range.
        if (x.magnitude().biased_exponent() > 16383 + 30) continue;
        for (const testing::Trig which :
             {testing::Trig::sine, testing::Trig::cosine, testing::Trig::tangent}) {
            const auto expected = testing::model_trig(which, x);
            const Extended mine = which == testing::Trig::sine     ? sine(x)
                                  : which == testing::Trig::cosine ? cosine(x)
                                                                   : tangent(x);
            // An argument without a model value is passed over. One count and one text serve all
            // three functions, so the message at the end shows the earliest mismatch.
            if (expected && mine != *expected && mismatches++ == 0) {
                first = describe(x) + ": " + describe(mine) + " vs " + describe(*expected);
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << first;
}

}  // namespace
}  // namespace veldrano
