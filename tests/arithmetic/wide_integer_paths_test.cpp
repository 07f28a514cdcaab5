// SPDX-License-Identifier: MIT
// The two implementations of the arithmetic's 128-bit integers, the compiler's unsigned __int128
// and Uint128Halves, must give the same bits for every operation the arithmetic uses: the
// operators, the 64 × 64 product, the 128-by-64 division (the hardware divide, the compiler's
// division and the portable long division), the shifts that keep a sticky bit, the signed products
// and the square root. Each is run on both on operands chosen where carries, normalization and
// quotient corrections happen, and on random ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arithmetic/square_root_approximation.hpp"
#include "arithmetic/wide_integer.hpp"

namespace veldrano::wide {
namespace {

using Halves = Uint128Halves;
using Native = NativeUint128;

Native native(Halves x) {
    return (Native{x.high()} << 64) | Native{x.low()};
}
Halves halves(Native x) {
    return Halves::from_halves(high_half(x), low_half(x));
}

#define REQUIRE_NATIVE()     \
    if (!has_native_uint128) \
    GTEST_SKIP() << "this compiler has no unsigned __int128 to compare with"

// 64-bit values at the edges of the 32-bit digits and of the whole word, and their neighbours.
std::vector<uint64_t> edge_words() {
    std::vector<uint64_t> words = {0, 1, 2, 3};
    for (int bit : {31, 32, 33, 62, 63}) {
        const uint64_t power = uint64_t{1} << bit;
        for (uint64_t w : {power - 1, power, power + 1})
            words.push_back(w);
    }
    for (uint64_t w : {~uint64_t{0}, ~uint64_t{0} - 1, uint64_t{0xFFFFFFFF00000000u},
                       uint64_t{0x80000000FFFFFFFFu}, uint64_t{0x7FFFFFFF80000000u},
                       uint64_t{0xFFFFFFFF80000000u}})
        words.push_back(w);
    return words;
}

// Edge words, then random words of random widths.
std::vector<uint64_t> test_words(std::mt19937_64& random, int random_count) {
    std::vector<uint64_t> words = edge_words();
    for (int i = 0; i < random_count; ++i)
        words.push_back(random() >> (random() % 64));
    return words;
}

std::vector<Halves> test_wides(std::mt19937_64& random, int random_count) {
    std::vector<Halves> wides;
    const std::vector<uint64_t> edges = edge_words();
    for (uint64_t high : edges)
        for (uint64_t low : edges)
            wides.push_back(Halves::from_halves(high, low));
    for (int i = 0; i < random_count; ++i)
        wides.push_back(Halves::from_halves(random() >> (random() % 64), random()));
    return wides;
}

TEST(WideIntegerPaths, OperatorsAgree) {
    REQUIRE_NATIVE();
    std::mt19937_64 random(21);
    const std::vector<Halves> wides = test_wides(random, 300);
    for (Halves a : wides) {
        const Native na = native(a);
        ASSERT_EQ(halves(~na), ~a);
        ASSERT_EQ(leading_zeros(a), leading_zeros(na));
        for (int count = 0; count < 128; ++count) {
            ASSERT_EQ(halves(na << count), a << count) << count;
            ASSERT_EQ(halves(na >> count), a >> count) << count;
        }
        for (Halves b : wides) {
            const Native nb = native(b);
            ASSERT_EQ(halves(na + nb), a + b);
            ASSERT_EQ(halves(na - nb), a - b);
            ASSERT_EQ(halves(na * nb), a * b);
            ASSERT_EQ(halves(na & nb), a & b);
            ASSERT_EQ(halves(na | nb), a | b);
            ASSERT_EQ(halves(na ^ nb), a ^ b);
            ASSERT_EQ(na < nb, a < b);
            ASSERT_EQ(na == nb, a == b);
            if (b != 0) {
                ASSERT_EQ(halves(na / nb), a / b);
                ASSERT_EQ(halves(na % nb), a % b);
            }
        }
    }
}

TEST(WideIntegerPaths, ProductsAgree) {
    REQUIRE_NATIVE();
    std::mt19937_64 random(22);
    const std::vector<uint64_t> words = test_words(random, 1000);
    for (uint64_t a : words) {
        for (uint64_t b : words)
            ASSERT_EQ(multiply<Halves>(a, b), halves(multiply<Native>(a, b))) << a << " × " << b;
    }
    // Signed products shifted by every count, the most negative operand included.
    std::vector<int64_t> signed_words;
    for (uint64_t w : test_words(random, 200))
        signed_words.push_back(static_cast<int64_t>(w));
    for (int64_t a : signed_words) {
        for (int64_t b : signed_words) {
            const int shift = static_cast<int>(random() % 128);
            ASSERT_EQ(signed_product_shift<Halves>(a, b, shift),
                      signed_product_shift<Native>(a, b, shift))
                << a << " × " << b << " >> " << shift;
        }
    }
}

// The three divisions of a numerator whose quotient fits in 64 bits agree.
void expect_same_division(uint64_t high, uint64_t low, uint64_t divisor) {
    const Division portable = divide_portable(high, low, divisor);
    const Division halves_path = divide_128_by_64(Halves::from_halves(high, low), divisor);
    ASSERT_TRUE(portable.quotient == halves_path.quotient &&
                portable.remainder == halves_path.remainder);
    if constexpr (has_native_uint128) {
        const Native numerator = (Native{high} << 64) | low;
        ASSERT_EQ(portable.quotient, static_cast<uint64_t>(numerator / divisor))
            << high << ":" << low << " / " << divisor;
        ASSERT_EQ(portable.remainder, static_cast<uint64_t>(numerator % divisor))
            << high << ":" << low << " / " << divisor;
        const Division native_path = divide_128_by_64(numerator, divisor);
        ASSERT_TRUE(portable.quotient == native_path.quotient &&
                    portable.remainder == native_path.remainder);
    }
#if defined(__x86_64__)
    const Division hardware = divide_hardware(high, low, divisor);
    ASSERT_EQ(portable.quotient, hardware.quotient) << high << ":" << low << " / " << divisor;
    ASSERT_EQ(portable.remainder, hardware.remainder) << high << ":" << low << " / " << divisor;
#endif
}

TEST(WideIntegerPaths, DivisionsAgree) {
    REQUIRE_NATIVE();
    std::mt19937_64 random(23);
    const std::vector<uint64_t> words = test_words(random, 300);
    for (uint64_t divisor : words) {
        if (divisor == 0) continue;
        // The largest quotients (high = divisor − 1), where the digit estimates need correcting,
        // and numerators from the edges and at random below them.
        for (uint64_t low : words) {
            expect_same_division(divisor - 1, low, divisor);
            expect_same_division(0, low, divisor);
            expect_same_division(random() % divisor, low, divisor);
        }
    }
    // Divisors whose top 32-bit digit is small after normalization, with a numerator digit equal
    // to it: the case where the first estimate of a quotient digit is two too large.
    for (int i = 0; i < 100000; ++i) {
        const uint64_t divisor = (uint64_t{0x80000000u} << 32) | (random() >> (random() % 64));
        expect_same_division(divisor - 1 - (random() % 4), random(), divisor);
        expect_same_division(random() % divisor, random(), divisor | (random() >> 1));
    }
}

TEST(WideIntegerPaths, StickyShiftsAgree) {
    REQUIRE_NATIVE();
    std::mt19937_64 random(24);
    for (Halves x : test_wides(random, 300)) {
        for (int64_t count = 0; count <= 200; ++count)
            ASSERT_EQ(shift_right_jam(x, count), halves(shift_right_jam(native(x), count)))
                << count;
    }
}

void expect_same_root(Halves x) {
    const Halves approximation = approximate_square_root(x);
    ASSERT_EQ(approximation, halves(approximate_square_root(native(x))))
        << x.high() << ":" << x.low();
    const Root128 portable = correct_square_root(x, approximation);
    const Root128 compiler = correct_square_root(native(x), native(approximation));
    ASSERT_EQ(portable.root, compiler.root) << x.high() << ":" << x.low();
    ASSERT_EQ(portable.remainder, halves(compiler.remainder)) << x.high() << ":" << x.low();
}

TEST(WideIntegerPaths, SquareRootsAgree) {
    REQUIRE_NATIVE();
    const Halves one = 1;
    std::vector<Halves> radicands = {one << 126, (one << 126) + 1, (one << 127) - 1,
                                     one << 127, ~Halves{0},       ~Halves{0} - 1};
    // Both ends of every interval of the reciprocal root table.
    for (uint64_t index = 256; index < 1024; ++index) {
        const Halves start = Halves::from_halves(index << 54, 0);
        for (Halves x : {start, start + 1, start - 1 + (one << 118)})
            radicands.push_back(x);
        if (index > 256) radicands.push_back(start - 1);
    }
    std::mt19937_64 random(25);
    for (int i = 0; i < 100000; ++i) {
        // Exact squares and their neighbours, and random radicands over the whole domain.
        const uint64_t root = random() | (uint64_t{1} << 63);
        const Halves square = multiply<Halves>(root, root);
        radicands.push_back(square);
        radicands.push_back(square - 1);
        if (root != ~uint64_t{0}) radicands.push_back(square + 2 * Halves{root});
        radicands.push_back(Halves::from_halves(random(), random()) | (one << (126 + i % 2)));
    }
    for (Halves x : radicands)
        expect_same_root(x);
}

}  // namespace
}  // namespace veldrano::wide
