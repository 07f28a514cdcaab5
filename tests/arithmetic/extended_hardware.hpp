// SPDX-License-Identifier: MIT
#pragma once
// The differential tests against the x87 hardware, shared by the quick test and the long run: a
// tally that reports the first mismatches bit for bit, the runs over hard and random operands,
// and the tests of every operation.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/extended.hpp"
#include "arithmetic/x87_differential.hpp"

namespace veldrano::hardware {

// Compares software and hardware on every operand and reports the first mismatches.
class Tally {
  public:
    explicit Tally(std::string operation) : operation_(std::move(operation)) {}
    // operands() describes the operands; it is called only for a mismatch.
    template <typename Describe>
    void check(Describe operands, const Outcome& software, const Outcome& hardware) {
        ++cases_;
        if (software == hardware) return;
        if (++mismatches_ <= 10) {
            ADD_FAILURE() << operation_ << " " << operands() << ": software " << describe(software)
                          << ", hardware " << describe(hardware);
        }
    }
    ~Tally() { EXPECT_EQ(mismatches_, 0u) << operation_ << ": of " << cases_ << " cases"; }
    size_t cases() const { return cases_; }

  private:
    std::string operation_;
    size_t cases_ = 0;
    size_t mismatches_ = 0;
};

// Runs every differential comparison: the generated hard cases (all pairs of hard values for the
// binary operations), then `random_pairs` weighted random operand pairs per binary operation and
// `random_values` random operands per unary one.
struct Run {
    size_t random_pairs;
    size_t random_values;
    uint64_t seed;

    void binary(Binary op, const char* name) const {
        Tally tally(name);
        const std::vector<Extended> hard = Operands::hard_values();
        const auto check = [&](Extended a, Extended b) {
            tally.check([&] { return describe(a) + " " + describe(b); }, software_binary(op, a, b),
                        hardware_binary(op, a, b));
        };
        for (Extended a : hard) {
            for (Extended b : hard)
                check(a, b);
        }
        Operands random(seed + static_cast<uint64_t>(op));
        for (size_t i = 0; i < random_pairs; ++i) {
            const Extended a = random.value();
            check(a, random.partner(a));
        }
    }

    template <typename Software, typename Hardware>
    void unary(const char* name, Software software, Hardware hardware) const {
        Tally tally(name);
        const auto check = [&](Extended a) {
            tally.check([&] { return describe(a); }, software(a), hardware(a));
        };
        for (Extended a : Operands::hard_values())
            check(a);
        // Mostly positive: a negative square root only traps, and traps are slow to run.
        Operands random(seed + 17);
        for (size_t i = 0; i < random_values; ++i) {
            const Extended a = random.value();
            check(i % 8 == 0 ? a : a.magnitude());
        }
    }

    // Every exponent of the narrow format with hard fractions and both signs, then random bits of
    // finite values, a quarter of them subnormal.
    template <typename Narrow, typename Bits, int fraction_bits, int exponent_bits,
              typename Software, typename Hardware>
    void widening(const char* name, Software software, Hardware hardware) const {
        Tally tally(name);
        constexpr uint64_t all_ones = (uint64_t{1} << exponent_bits) - 1;
        constexpr uint64_t fraction_mask = (uint64_t{1} << fraction_bits) - 1;
        constexpr uint64_t sign_bit = uint64_t{1} << (fraction_bits + exponent_bits);
        const auto check = [&](uint64_t bits) {
            const Narrow x = std::bit_cast<Narrow>(static_cast<Bits>(bits));
            tally.check([&] { return hex(bits, sizeof(Bits) * 2); }, software(x), hardware(x));
        };
        for (uint64_t e = 0; e < all_ones; ++e) {
            for (uint64_t f : {uint64_t{0}, uint64_t{1}, fraction_mask, fraction_mask >> 1,
                               uint64_t{1} << (fraction_bits - 1)}) {
                check((e << fraction_bits) | f);
                check(sign_bit | (e << fraction_bits) | f);
            }
        }
        Operands random(seed + fraction_bits);
        for (size_t i = 0; i < random_values; ++i) {
            uint64_t bits = random.bits() & (sign_bit | (sign_bit - 1));
            if (((bits >> fraction_bits) & all_ones) == all_ones)
                bits &= ~(uint64_t{1} << fraction_bits);
            if (random.bits() % 4 == 0) bits &= sign_bit | fraction_mask;
            check(bits);
        }
    }
};

// Skips where there is no x87 hardware to compare with.
class HardwareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!available) GTEST_SKIP() << unavailable_reason;
    }
};

}  // namespace veldrano::hardware

// The differential tests of every operation, one test each, as the test suite `Suite` that
// compares over the hardware::Run `run`.
#define VELDRANO_HARDWARE_TESTS(Suite, run)                                         \
    using Suite = ::veldrano::hardware::HardwareTest;                               \
    TEST_F(Suite, Add) {                                                            \
        run.binary(Binary::add, "add");                                             \
    }                                                                               \
    TEST_F(Suite, Subtract) {                                                       \
        run.binary(Binary::subtract, "subtract");                                   \
    }                                                                               \
    TEST_F(Suite, Multiply) {                                                       \
        run.binary(Binary::multiply, "multiply");                                   \
    }                                                                               \
    TEST_F(Suite, Divide) {                                                         \
        run.binary(Binary::divide, "divide");                                       \
    }                                                                               \
    TEST_F(Suite, SquareRoot) {                                                     \
        run.unary("square_root", software_square_root, hardware_square_root);       \
    }                                                                               \
    TEST_F(Suite, StoreDouble) {                                                    \
        run.unary("store_double", software_store_double, hardware_store_double);    \
    }                                                                               \
    TEST_F(Suite, StoreSingle) {                                                    \
        run.unary("store_single", software_store_single, hardware_store_single);    \
    }                                                                               \
    TEST_F(Suite, FromDouble) {                                                     \
        run.widening<double, uint64_t, 52, 11>("from_double", software_from_double, \
                                               hardware_from_double);               \
    }                                                                               \
    TEST_F(Suite, FromSingle) {                                                     \
        run.widening<float, uint32_t, 23, 8>("from_single", software_from_single,   \
                                             hardware_from_single);                 \
    }
