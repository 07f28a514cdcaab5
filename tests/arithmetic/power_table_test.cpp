// SPDX-License-Identifier: MIT
#include "arithmetic/power_table.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace veldrano {
namespace {

// Checks the stored powers of ten that power_of_ten returns and the scaling that multiplies by
// them. The exponents listed here drive the table tests, which compare each entry with the value
// MPFR rounds to 64 bits and, up to 10^24, with whole-number products. The scaling tests then
// rebuild the expected chains of products from those entries, and the last one repeats them in the
// hardware's 80-bit format. Every product rounds, so the order of the factors is part of what is
// checked.
std::vector<int> table_exponents() {
    std::vector<int> exponents;
    for (int p = 1; p <= 7; ++p)
        exponents.push_back(p);
    for (int p = 8; p <= 56; p += 8)
        exponents.push_back(p);
    for (int p = 64; p <= 320; p += 64)
        exponents.push_back(p);
    // The count is taken before the loop, which lengthens the vector; testing against the growing
    // size would not end.
    const size_t positive = exponents.size();
    for (size_t i = 0; i < positive; ++i)
        exponents.push_back(-exponents[i]);
    return exponents;
}

// The nearest value with a 64-bit significand, computed by MPFR, as an Extended bit pattern.
Extended nearest_by_mpfr(int p) {
    mpfr_t exact;
    // 10^320 needs 1064 bits, so the power itself is exact and the only rounding is the one into
    // the 64-bit value.
    mpfr_init2(exact, 4096);
    mpfr_ui_pow_ui(exact, 10, static_cast<unsigned long>(p < 0 ? -p : p), MPFR_RNDN);  // exact
    mpfr_t value;
    mpfr_init2(value, 64);
    if (p < 0) {
        mpfr_ui_div(value, 1, exact, MPFR_RNDN);
    } else {
        mpfr_set(value, exact, MPFR_RNDN);
    }
    mpfr_clear(exact);
    mpz_t significand;
    mpz_init(significand);
    const mpfr_exp_t exponent = mpfr_get_z_2exp(significand, value);  // significand × 2^exponent
    // Needs an unsigned long of 64 bits, as mpz_get_ui returns only what fits in one.
    const uint64_t bits = mpz_get_ui(significand);
    mpz_clear(significand);
    mpfr_clear(value);
    // The 64-bit whole significand puts the leading bit at 2^63, hence the 63; 16383 is the
    // exponent bias. For 10^1 the significand is 10·2^60 and exponent is -60, which gives 3 +
    // 16383.
    return Extended::from_bits(static_cast<uint16_t>(exponent + 63 + 16383), bits);
}

TEST(PowerTable, HoldsThirtyEightNearestValues) {
    const std::vector<int> exponents = table_exponents();
    // 7 + 7 + 5 positive powers and their negatives; the count keeps a shortened list from passing
    // unnoticed.
    ASSERT_EQ(38u, exponents.size());
    for (int p : exponents) {
        const Extended expected = nearest_by_mpfr(p);
        const Extended entry = power_of_ten(p);
        EXPECT_EQ(expected.sign_exponent(), entry.sign_exponent()) << "10^" << p;
        EXPECT_EQ(expected.significand(), entry.significand()) << "10^" << p;
    }
}

TEST(PowerTable, PositivePowersUpToTwentyFourAreExact) {
    for (int p : table_exponents()) {
        if (p < 1 || p > 24) continue;
        // 10^24 lies below 2^80, so neither this product nor the shifts below lose bits in 128.
        uint128 power = 1;
        for (int i = 0; i < p; ++i)
            power *= 10;
        // entry = significand × 2^(exponent − 63), exponent < 80: compare at the significand's
        // scale.
        const Extended entry = power_of_ten(p);
        const int exponent = entry.biased_exponent() - 16383;
        const uint128 significand = entry.significand();
        // 10^1 has exponent 3 and is shifted up by 60 to meet its significand; 10^24 has exponent
        // 79, so there the significand moves up by 16.
        if (exponent <= 63) {
            EXPECT_TRUE(power << (63 - exponent) == significand) << "10^" << p;
        } else {
            EXPECT_TRUE(significand << (exponent - 63) == power) << "10^" << p;
        }
    }
}

// The values sit at the table's ends and in the gaps between its steps; even 10^0 has no entry.
TEST(PowerTable, RejectsExponentsOutsideTheTable) {
    for (int p : {0, 9, 15, 57, 63, 65, 321, 384, -9, -384}) {
        EXPECT_THROW(power_of_ten(p), std::out_of_range) << p;
    }
}

// The factors come in the order of the octal digits, lowest first, each product rounded: checked
// against the same chain of products done one by one.
TEST(ScaleByPowerOfTen, MultipliesByTheOctalDigitsInOrder) {
    const Extended x = Extended::from_double(123456789.0);
    EXPECT_EQ(x, scale_by_power_of_ten(x, 0));
    EXPECT_EQ(x * power_of_ten(5), scale_by_power_of_ten(x, 5));
    EXPECT_EQ(x * power_of_ten(-16), scale_by_power_of_ten(x, -16));
    EXPECT_EQ((x * power_of_ten(-3)) * power_of_ten(-64), scale_by_power_of_ten(x, -67));
    // 346 = 2 + 3·8 + 5·64, so the factors are 10^2, 10^24 and 10^320.
    EXPECT_EQ(((x * power_of_ten(2)) * power_of_ten(24)) * power_of_ten(320),
              scale_by_power_of_ten(x, 346));
    EXPECT_EQ(((x * power_of_ten(-2)) * power_of_ten(-24)) * power_of_ten(-320),
              scale_by_power_of_ten(x, -346));
}

// 400 = 6·64 + 2·8: the digit 6 lies beyond the table's 10^±320, which comes first, then 10^±64.
TEST(ScaleByPowerOfTen, DigitsBeyondTheTableTakeItsLargestEntryFirst) {
    const Extended x = Extended::from_double(123456789.0);
    EXPECT_EQ(((x * power_of_ten(16)) * power_of_ten(320)) * power_of_ten(64),
              scale_by_power_of_ten(x, 400));
    // 449 = 1 + 0·8 + 7·64: the digit 7 splits into 320 and 128, and the zero digit adds no
    // factor.
    EXPECT_EQ(((x * power_of_ten(-1)) * power_of_ten(-320)) * power_of_ten(-128),
              scale_by_power_of_ten(x, -449));
}

// 512 would need a fourth octal digit; the three digits must not wrap round to 10^0.
TEST(ScaleByPowerOfTen, RejectsExponentsBeyondThreeOctalDigits) {
    const Extended x = Extended::from_double(2.0);
    // 511 is 777 in octal, the largest magnitude three digits can hold.
    EXPECT_NO_THROW(scale_by_power_of_ten(x, -511));
    for (int k : {512, -512, 1000}) {
        EXPECT_THROW(scale_by_power_of_ten(x, k), std::out_of_range) << k;
    }
}

TEST(ScaleByPowerOfTen, SmallPowersOfWholeNumbersAreExact) {
    // 18 = 2 + 2·8, and both 10^2 and 10^18 fit in 64 bits, so no product rounds.
    EXPECT_EQ(Extended::from_integer(1000000000000000000),
              scale_by_power_of_ten(Extended::from_integer(1), 18));
    EXPECT_EQ(Extended::from_integer(270), scale_by_power_of_ten(Extended::from_integer(27), 1));
}

TEST(ScaleByPowerOfTen, AgreesWithHardwareExtendedProducts) {
    if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the x87 80-bit format here";
    const long double m = 123456789012345678.0L;
    for (int k = -346; k <= 314; ++k) {
        long double expected = m;
        const int magnitude = k < 0 ? -k : k;
        for (int step : {1, 8, 64}) {
            const int digit = magnitude / step % 8;
            // Skipped like a zero digit in the scaling, so that both sides do the same
            // multiplications.
            if (digit == 0) continue;
            const std::string text = (k < 0 ? "1e-" : "1e") + std::to_string(digit * step);
            expected *= std::strtold(text.c_str(), nullptr);
        }
        const Extended product =
            scale_by_power_of_ten(Extended::from_integer(123456789012345678), k);
        // The x87 format keeps 8 bytes of significand followed by 2 of sign and exponent; the rest
        // of a long double is padding and must stay out of the comparison.
        uint64_t significand;
        uint16_t sign_exponent;
        std::memcpy(&significand, &expected, sizeof significand);
        std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&expected) + 8,
                    sizeof sign_exponent);
        EXPECT_EQ(sign_exponent, product.sign_exponent()) << k;
        EXPECT_EQ(significand, product.significand()) << k;
    }
}

}  // namespace
}  // namespace veldrano
