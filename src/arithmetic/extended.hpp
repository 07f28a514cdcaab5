// SPDX-License-Identifier: MIT
#pragma once
// src/arithmetic: the calculator's arithmetic, which includes nothing else of the program. Here:
// Extended and its basic operations (extended.cpp), the integer primitives and the 128-bit type
// under them (wide_integer.hpp, square_root_approximation.hpp), the wide fixed point and the
// once-rounded steps (fixed_point.hpp, extended_steps.*) of power, sine, cosine and tangent
// (extended_functions.cpp), the powers of ten (power_table.*), the number text and the number
// reading (number_text.*, scan.*), and the run-time error codes (run_time_error.*).
//
// Extended: the 80-bit double-extended format in software. Sign, 15-bit exponent with bias 16383,
// 64-bit significand with an explicit integer bit. Every operation rounds to nearest, ties to even,
// to a 64-bit significand; underflow is gradual; overflow, division by zero and invalid operations
// throw RunTimeError with their code. Bit-identical results on every CPU and compiler. An operand
// with the reserved exponent 0x7FFF (infinity, NaN), which no formula produces, makes an operation
// or store invalid: overflow (6); compare orders infinities and rejects NaNs the same way.

#include <cstdint>

#include "arithmetic/run_time_error.hpp"
#include "arithmetic/wide_integer.hpp"

namespace veldrano {

class Extended {
  public:
    // A biased exponent e gives a normal number the weight 2^(e − exponent_bias) for its integer
    // bit; the largest, maximum_biased_exponent, is reserved for infinities and NaNs.
    static constexpr int exponent_bias = 16383;
    static constexpr int maximum_biased_exponent = 0x7FFF;

    constexpr Extended() = default;  // +0
    static constexpr Extended from_bits(uint16_t sign_exponent, uint64_t significand) {
        Extended x;
        x.sign_exponent_ = sign_exponent;
        x.significand_ = significand;
        return x;
    }
    static Extended from_double(double value);    // exact, subnormals included
    static Extended from_single(float value);     // exact, subnormals included
    static Extended from_integer(int64_t value);  // exact

    constexpr uint16_t sign_exponent() const { return sign_exponent_; }
    constexpr bool negative() const { return (sign_exponent_ & 0x8000) != 0; }
    constexpr int biased_exponent() const { return sign_exponent_ & 0x7FFF; }
    // The exponent that weighs the significand, 2^(e − exponent_bias − 63): the biased exponent,
    // but 1 for the biased exponent 0 of zeros and subnormal numbers.
    constexpr int scale_exponent() const { return biased_exponent() == 0 ? 1 : biased_exponent(); }
    constexpr uint64_t significand() const { return significand_; }
    constexpr bool is_zero() const { return significand_ == 0; }
    constexpr Extended operator-() const {
        return from_bits(sign_exponent_ ^ 0x8000, significand_);
    }
    constexpr Extended magnitude() const {
        return from_bits(sign_exponent_ & 0x7FFF, significand_);
    }
    constexpr bool operator==(const Extended&) const = default;  // bitwise identity, not numeric

  private:
    uint16_t sign_exponent_ = 0;
    uint64_t significand_ = 0;
};

// Rounds (-1)^negative × significand × 2^(exponent − 16383 − 127) once, to nearest even, into an
// Extended. significand is any 128-bit integer (it is normalized here); sticky says that nonzero
// bits lie below it, which is meaningful only for a significand of at least 2^64 (so that those
// bits lie below the rounding position). Gradual underflow; an overflow of the extended range
// throws overflow (6).
// This is the only place where an Extended result is rounded.
Extended round_pack(bool negative, int32_t exponent, uint128 significand, bool sticky = false);

Extended operator+(Extended a, Extended b);
Extended operator-(Extended a, Extended b);
Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);  // x / 0: error 11; 0 / 0: error 6

enum class Ordering { less, equal, greater };
Ordering compare(Extended a, Extended b);  // numeric; +0 equals -0

// The store: rounds to the destination type (nearest even, gradual underflow). A rounded magnitude
// above the type's largest finite value throws overflow (6) and stores nothing.
double store_double(Extended x);
float store_single(Extended x);

Extended square_root(Extended x);        // x < 0: error 5; ±0: 0
Extended power(Extended x, Extended y);  // through log2 and 2^x − 1, as the arithmetic defines
Extended sine(Extended x);               // |x| > 2^31: error 5
Extended cosine(Extended x);
Extended tangent(Extended x);  // A = 0 in the octant table: error 11

}  // namespace veldrano
