// SPDX-License-Identifier: MIT
#pragma once
// Sweeps of the once-rounded steps over the ranges that power and the trigonometric functions
// reach, each result compared with MPFR; shared by the quick run and the long run. Every sweep
// returns its mismatches, with the first few described.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "arithmetic/extended.hpp"
#include "arithmetic/extended_model.hpp"
#include "arithmetic/extended_steps.hpp"
#include "arithmetic/mpfr_oracle.hpp"

namespace veldrano::testing {

inline Extended extended_of_double(double d) {
    // Widening by hand keeps these tests independent of the conversions under test elsewhere.
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const uint16_t sign = (bits >> 63) != 0 ? 0x8000 : 0;
    int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (exponent == 0) {
        if (fraction == 0) return Extended::from_bits(sign, 0);
        const int shift = std::countl_zero(fraction) - 11;
        fraction <<= shift;
        exponent = 1 - shift;
    } else {
        fraction |= uint64_t{1} << 52;
    }
    return Extended::from_bits(static_cast<uint16_t>(sign | (exponent - 1023 + 16383)),
                               fraction << 11);
}

// units × 2^-64 as an Extended (exact).
inline Extended from_units(uint64_t units) {
    if (units == 0) return Extended{};
    const int lead = std::countl_zero(units);
    return Extended::from_bits(static_cast<uint16_t>(16383 - 1 - lead), units << lead);
}

// Collects mismatches and reports the first few of them.
class Mismatches {
  public:
    void add(const std::string& text) {
        if (count_++ < 10) text_ << text << "\n";
    }
    void check(Extended mine, Extended expected, const std::string& arguments) {
        if (mine == expected) return;
        if (count_++ < 10) {
            text_ << arguments << ": got " << describe(mine) << ", expected " << describe(expected)
                  << "\n";
        }
    }
    int count() const { return count_; }
    std::string text() const { return text_.str(); }

  private:
    int count_ = 0;
    std::ostringstream text_;
};

// A double with a random significand and sign and an exponent in [lowest, highest].
inline double random_double(std::mt19937_64& random, int lowest, int highest) {
    const uint64_t exponent =
        static_cast<uint64_t>(lowest + 1023 + static_cast<int>(random() % (highest - lowest + 1)));
    const uint64_t bits = (random() & 0x800FFFFFFFFFFFFFu) | (exponent << 52);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline Extended random_positive_double(std::mt19937_64& random) {
    for (;;) {
        const uint64_t bits = random() >> 1;
        if ((bits >> 52) == 0x7FF || bits == 0) continue;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return extended_of_double(d);
    }
}

// x close to 1 from either side, where log2(x) is tiny and must keep its relative accuracy.
inline Extended near_one(std::mt19937_64& random) {
    const uint64_t step = random() % 4096 + 1;
    return random() % 2 == 0 ? Extended::from_bits(0x3FFF, 0x8000000000000000u + (step << 11))
                             : Extended::from_bits(0x3FFE, 0xFFFFFFFFFFFFFFFFu - (step << 10));
}

// Any normal Extended with a 64-bit significand and an exponent in ±limit.
inline Extended random_extended(std::mt19937_64& random, int limit, bool negative_too) {
    const int exponent = static_cast<int>(random() % (2 * limit + 1)) - limit;
    const uint16_t sign = negative_too && random() % 2 == 0 ? 0x8000 : 0;
    return Extended::from_bits(static_cast<uint16_t>(sign | (16383 + exponent)),
                               random() | 0x8000000000000000u);
}

// An argument that ends near a multiple of quarter_pi, where the remainder is small.
inline Extended near_multiple(std::mt19937_64& random) {
    Mp multiple(64);
    set_extended(multiple, steps::quarter_pi);
    mpfr_mul_ui(multiple, multiple, random() % 2'734'000'000u + 1, MPFR_RNDN);
    Extended a = exact_extended(multiple);
    const uint64_t nudge = random() % 64;
    const uint64_t significand =
        random() % 2 == 0 ? a.significand() + nudge : a.significand() - nudge;
    if (significand >= 0x8000000000000000u) a = Extended::from_bits(a.sign_exponent(), significand);
    return a;
}

// y × log2(x) for positive doubles x (a tenth of them close to 1) and y = 2 or 3.
inline Mismatches sweep_scaled_log2_of_doubles(int samples, uint64_t seed) {
    std::mt19937_64 random(seed);
    const Extended two = extended_of_double(2), three = extended_of_double(3);
    Mismatches mismatches;
    for (int i = 0; i < samples; ++i) {
        const Extended x = i % 10 == 0 ? near_one(random) : random_positive_double(random);
        const Extended y = i % 2 == 0 ? two : three;
        mismatches.check(steps::scaled_log2(y, x), reference_scaled_log2(y, x),
                         "x " + describe(x) + " y " + describe(y));
    }
    return mismatches;
}

// y × log2(x) for any positive extended x and any y up to 2^6 in magnitude.
inline Mismatches sweep_scaled_log2_of_extended(int samples, uint64_t seed) {
    std::mt19937_64 random(seed);
    Mismatches mismatches;
    for (int i = 0; i < samples; ++i) {
        const Extended x = i % 4 == 0 ? near_one(random) : random_extended(random, 16000, false);
        const Extended y = random_extended(random, 6, true);
        mismatches.check(steps::scaled_log2(y, x), reference_scaled_log2(y, x),
                         "x " + describe(x) + " y " + describe(y));
    }
    return mismatches;
}

// 2^f − 1 over [0, 1/2): a quarter of the arguments small (down to 2^-80), the rest uniform.
inline Mismatches sweep_exp2_minus_one(int samples, uint64_t seed) {
    std::mt19937_64 random(seed);
    Mismatches mismatches;
    for (int i = 0; i < samples; ++i) {
        const Extended f =
            i % 4 == 0 ? Extended::from_bits(static_cast<uint16_t>(16383 - 2 - random() % 79),
                                             random() | 0x8000000000000000u)
                       : from_units(random() >> 1);
        mismatches.check(steps::exp2_minus_one(f), reference_exp2_minus_one(f), describe(f));
    }
    return mismatches;
}

// The reduction of arguments up to 2^31: near multiples of quarter_pi, doubles and any extended.
inline Mismatches sweep_reduction(int samples, uint64_t seed) {
    std::mt19937_64 random(seed);
    Mp c(64), remainder(64), reduced(64), mine(64), a_value(64);
    set_extended(c, steps::quarter_pi);
    Mismatches mismatches;
    for (int i = 0; i < samples; ++i) {
        const Extended a = i % 4 == 0   ? near_multiple(random)
                           : i % 4 == 1 ? random_positive_double(random)
                                        : random_extended(random, 31, false);
        set_extended(a_value, a);
        if (mpfr_cmp_ui_2exp(a_value, 1, 31) > 0) continue;
        long quotient = 0;
        const bool exact_remainder = mpfr_fmodquo(remainder, &quotient, a_value, c, MPFR_RNDN) == 0;
        const bool odd = (quotient & 1) != 0;
        const bool exact_reduced = !odd || mpfr_sub(reduced, c, remainder, MPFR_RNDN) == 0;
        const steps::QuarterPiReduction r = steps::reduce_by_quarter_pi(a);
        set_extended(mine, r.remainder);
        const bool remainder_ok = mpfr_equal_p(mine, remainder) != 0;
        const bool quotient_ok =
            r.quotient == static_cast<uint64_t>(quotient) && r.octant == (quotient & 7);
        set_extended(mine, r.reduced);
        const bool reduced_ok = mpfr_equal_p(mine, odd ? reduced.get() : remainder.get()) != 0;
        if (!(exact_remainder && exact_reduced && remainder_ok && quotient_ok && reduced_ok)) {
            std::ostringstream text;
            text << describe(a) << ": quotient " << r.quotient << " expected " << quotient
                 << ", remainder " << describe(r.remainder) << ", reduced " << describe(r.reduced);
            mismatches.add(text.str());
        }
    }
    return mismatches;
}

// tan(r) over [0, quarter_pi]: a fifth of the angles small (down to 2^-90), the rest uniform.
inline Mismatches sweep_tangent(int samples, uint64_t seed) {
    std::mt19937_64 random(seed);
    const uint64_t c = steps::quarter_pi.significand();
    Mismatches mismatches;
    for (int i = 0; i < samples; ++i) {
        const Extended r =
            i % 5 == 0 ? Extended::from_bits(static_cast<uint16_t>(16383 - 2 - random() % 89),
                                             random() | 0x8000000000000000u)
                       : from_units(random() % (c + 1));
        mismatches.check(steps::tangent_of_reduced(r), reference_tangent(r), describe(r));
    }
    return mismatches;
}

}  // namespace veldrano::testing
