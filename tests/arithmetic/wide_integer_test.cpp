// SPDX-License-Identifier: MIT
// The integer primitives under the extended arithmetic: jamming shifts, leading zeros, the
// 128-by-64 division and the integer square root, checked against their defining properties.

#include "arithmetic/wide_integer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <random>
#include <vector>

#include "arithmetic/square_root_approximation.hpp"

namespace veldrano::wide {
namespace {

constexpr uint128 one = 1;

TEST(WideInteger, LeadingZeros) {
    EXPECT_EQ(leading_zeros(uint64_t{0}), 64);
    EXPECT_EQ(leading_zeros(uint64_t{1}), 63);
    EXPECT_EQ(leading_zeros(uint128{0}), 128);
    EXPECT_EQ(leading_zeros(one), 127);
    EXPECT_EQ(leading_zeros(one << 64), 63);
    EXPECT_EQ(leading_zeros(one << 127), 0);
}

TEST(WideInteger, ShiftRightJamKeepsLostBitsAsBitZero) {
    struct Case {
        uint128 x;
        int64_t count;
        uint128 expected;
    };
    const Case cases[] = {
        {0b1000, 3, 0b1},
        {0b1001, 3, 0b1},
        {0b10001, 3, 0b11},
        {0b10000, 3, 0b10},
        {one << 127, 127, 1},
        {one << 127, 128, 1},
        {one, 100000, 1},
        {0, 200, 0},
        {~uint128{0}, 0, ~uint128{0}},
        {~uint128{0}, 64, (one << 64) - 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(shift_right_jam(c.x, c.count) == c.expected) << "count " << c.count;
    }
}

TEST(WideInteger, DivisionMatchesItsDefinition) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t divisor = random() | (i % 2 == 0 ? uint64_t{1} << 63 : 1);
        const uint128 numerator = (uint128{random() % divisor} << 64) | random();
        const Division d = divide_128_by_64(numerator, divisor);
        ASSERT_LT(d.remainder, divisor);
        ASSERT_TRUE(uint128{d.quotient} * divisor + d.remainder == numerator);
    }
}

void expect_root(uint128 x) {
    const Root128 r = square_root_128(x);
    const uint128 root = r.root;
    ASSERT_TRUE(root * root <= x);
    ASSERT_TRUE(x - root * root <= 2 * root) << "root too small";
    ASSERT_TRUE(r.remainder == x - root * root);
}

TEST(WideInteger, SquareRootIsTheLargestRootAndItsRemainder) {
    std::vector<uint128> edges = {one << 126, (one << 126) + 1, (one << 127) - 1,
                                  one << 127, ~uint128{0},      ~uint128{0} - 1};
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i) {
        // Perfect squares and their neighbours, where a root off by one shows at once.
        const uint64_t root = random() | (uint64_t{1} << 63);
        const uint128 square = uint128{root} * root;
        edges.push_back(square);
        edges.push_back(square - 1);
        if (root != ~uint64_t{0}) edges.push_back(square + 2 * uint128{root});
        // Random radicands over the whole domain.
        edges.push_back(((uint128{random()} << 64) | random()) | (one << (126 + i % 2)));
    }
    for (uint128 x : edges)
        expect_root(x);
}

// approximate_square_root(x) within 2^22 of sqrt(x)·2^32, decided exactly: with the root r and
// remainder x − r², sqrt(x) − r = remainder / (r + sqrt(x)) lies between remainder / (2r + 1) and
// remainder / (2r).
void expect_approximation(uint128 x) {
    const uint128 approximation = approximate_square_root(x);
    const Root128 exact = square_root_128(x);
    const uint128 root = exact.root;
    const uint128 scaled = exact.remainder << 32;
    const uint128 lowest = scaled / (2 * root + 1);
    const uint128 highest = (scaled + 2 * root - 1) / (2 * root);
    // The approximation's offset from root·2^32 lies within the bound of [lowest, highest]:
    // offset − bound < lowest and highest < offset + bound, with offset = approximation −
    // root·2^32.
    constexpr uint128 bound = uint128{1} << 22;
    ASSERT_TRUE(approximation < lowest + (root << 32) + bound &&
                highest + (root << 32) < approximation + bound)
        << "x = " << static_cast<uint64_t>(x >> 64) << "·2^64 + " << static_cast<uint64_t>(x);
}

TEST(WideInteger, ApproximateSquareRootIsWithinItsBound) {
    std::vector<uint128> edges = {one << 126, (one << 126) + 1, (one << 127) - 1,
                                  one << 127, ~uint128{0},      ~uint128{0} - 1};
    // Both ends of every interval of the reciprocal root table, where its estimate is worst.
    for (uint64_t index = 256; index < 1024; ++index) {
        const uint128 start = uint128{index << 54} << 64;
        edges.push_back(start);
        edges.push_back(start + 1);
        edges.push_back(start - 1 + (uint128{1} << 118));
        if (index > 256) edges.push_back(start - 1);
    }
    std::mt19937_64 random(13);
    for (int i = 0; i < 200000; ++i) {
        // Exact roots and their neighbours, whose fractions lie at the ends of the range.
        const uint64_t root = random() | (uint64_t{1} << 63);
        const uint128 square = uint128{root} * root;
        edges.push_back(square);
        if (square > one << 126) edges.push_back(square - 1);
        if (root != ~uint64_t{0}) edges.push_back(square + 2 * uint128{root});
        edges.push_back(((uint128{random()} << 64) | random()) | (one << (126 + i % 2)));
    }
    for (uint128 x : edges)
        expect_approximation(x);
}

TEST(WideInteger, ReciprocalRootTableIsWithinItsBound) {
    // Each entry, squared and scaled by its interval's ends, stays within 2^-9 of 1.
    for (uint64_t index = 256; index < 1024; ++index) {
        const uint64_t y = reciprocal_root_table.entry[index - 256];
        for (uint64_t end : {2 * index, 2 * index + 2}) {
            // m·y² with m = end / 2048 and y scaled by 2^15: (end · y²) / 2^41.
            const double product = std::ldexp(static_cast<double>(end * y * y), -41);
            EXPECT_NEAR(product, 1.0, 1.0 / 512) << index;
        }
    }
}

}  // namespace
}  // namespace veldrano::wide
