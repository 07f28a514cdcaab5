// SPDX-License-Identifier: MIT
// The longer runs of the hardware comparison: more random values, and every single of a binade.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "arithmetic/number_text.hpp"
#include "arithmetic/number_text_oracle.hpp"

namespace veldrano {
namespace {

using NumberTextAgainstHardwareAtLength = testing::NumberTextOracleTest;

TEST_F(NumberTextAgainstHardwareAtLength, FiveMillionRandomDoubles) {
    std::mt19937_64 bits(104);
    for (int i = 0; i < 5000000; ++i) {
        const double value = testing::random_double(bits);
        ASSERT_EQ(oracle_.text(value, false), number_text(value).view()) << std::hexfloat << value;
    }
}

TEST_F(NumberTextAgainstHardwareAtLength, FiveMillionRandomSingles) {
    std::mt19937_64 bits(105);
    for (int i = 0; i < 5000000; ++i) {
        const float value = testing::random_single(bits);
        ASSERT_EQ(oracle_.text(value, true), number_text(value).view()) << std::hexfloat << value;
    }
}

// Every single from 1 to 2, and every third subnormal single.
TEST_F(NumberTextAgainstHardwareAtLength, EverySingleOfSomeBinades) {
    const auto check = [this](uint32_t first, uint32_t last, uint32_t step) {
        for (uint32_t pattern = first; pattern < last; pattern += step) {
            float value;
            std::memcpy(&value, &pattern, sizeof value);
            ASSERT_EQ(oracle_.text(value, true), number_text(value).view())
                << std::hexfloat << value;
        }
    };
    check(0x3F800000u, 0x40000000u, 1);
    check(0x00000001u, 0x00800000u, 3);
}

}  // namespace
}  // namespace veldrano
