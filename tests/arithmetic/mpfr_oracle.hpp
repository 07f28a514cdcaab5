// SPDX-License-Identifier: MIT
#pragma once
// MPFR as the reference for once-rounded Extended steps: exact conversions between Extended and
// MPFR numbers, and the rounding of an accurate MPFR value to a 64-bit significand that refuses to
// answer when the accuracy does not settle the rounding.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdio>
#include <string>

#include "arithmetic/extended.hpp"

namespace veldrano::testing {

// An MPFR number of a fixed precision that frees itself.
class Mp {
  public:
    explicit Mp(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    ~Mp() { mpfr_clear(value_); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }
    operator mpfr_ptr() { return value_; }
    operator mpfr_srcptr() const { return value_; }

  private:
    mpfr_t value_;
};

// The exact value of x into m (m needs at least 64 bits of precision).
inline void set_extended(mpfr_ptr m, Extended x) {
    const int exponent = x.biased_exponent() == 0 ? 1 : x.biased_exponent();
    mpfr_set_uj_2exp(m, x.significand(), exponent - 16383 - 63, MPFR_RNDN);
    if (x.negative()) mpfr_neg(m, m, MPFR_RNDN);
}

// The Extended equal to m, which must hold at most 64 significant bits and lie in the normal range.
inline Extended exact_extended(mpfr_srcptr m) {
    const uint16_t sign = mpfr_signbit(m) ? 0x8000 : 0;
    if (mpfr_zero_p(m)) return Extended::from_bits(sign, 0);
    mpz_t z;
    mpz_init(z);
    mpfr_exp_t exponent = mpfr_get_z_2exp(z, m);
    mpz_abs(z, z);
    const mp_bitcnt_t trailing = mpz_scan1(z, 0);
    mpz_fdiv_q_2exp(z, z, trailing);
    exponent += static_cast<mpfr_exp_t>(trailing);
    const size_t bits = mpz_sizeinbase(z, 2);
    EXPECT_LE(bits, 64u) << "not representable in 64 bits";
    const uint64_t significand = mpz_get_ui(z) << (64 - bits);
    mpz_clear(z);
    const long biased = static_cast<long>(exponent) + static_cast<long>(bits) - 1 + 16383;
    EXPECT_GT(biased, 0);
    EXPECT_LT(biased, 0x7FFF);
    return Extended::from_bits(static_cast<uint16_t>(sign | biased), significand);
}

// accurate rounded to nearest even at 64 bits. accurate must lie within 2^(E − correct_bits) of the
// true value (E its exponent), or be the true value itself when exact is set. A case whose rounding
// that accuracy cannot settle fails the test instead of guessing.
inline Extended round_to_extended(mpfr_srcptr accurate, mpfr_prec_t correct_bits, bool exact) {
    if (!exact && !mpfr_zero_p(accurate)) {
        EXPECT_TRUE(mpfr_can_round(accurate, correct_bits, MPFR_RNDN, MPFR_RNDZ, 65))
            << "the reference is not accurate enough to round this case";
    }
    Mp rounded(64);
    mpfr_set(rounded, accurate, MPFR_RNDN);
    return exact_extended(rounded);
}

inline std::string describe(Extended x) {
    char text[64];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent(),
                  static_cast<unsigned long long>(x.significand()));
    return text;
}

}  // namespace veldrano::testing
