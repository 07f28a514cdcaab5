// SPDX-License-Identifier: MIT
#pragma once
// A second, independent rendering of power, sine, cosine and tangent in MPFR: every extended
// operation is an MPFR operation at 64 bits rounded to nearest, every once-rounded step is the
// MPFR function rounded once. The product's functions must agree with it bit for bit.
// It covers the normal range only (no subnormal intermediate values), which is all the system's
// formulas reach.

#include <mpfr.h>

#include <optional>

#include "arithmetic/extended.hpp"
#include "arithmetic/mpfr_oracle.hpp"
#include "arithmetic/octant_sides.hpp"

namespace veldrano::testing {

// 64-bit numbers, as the extended operators produce them.
struct Model64 : Mp {
    Model64() : Mp(64) {}
};

// y × log2(x) rounded once, from a 320-bit logarithm and product (error below 2^-317 relative).
inline Extended reference_scaled_log2(Extended y, Extended x) {
    Mp mx(64), my(64), log(320), product(320);
    set_extended(mx, x);
    set_extended(my, y);
    const int log_inexact = mpfr_log2(log, mx, MPFR_RNDN);
    const int product_inexact = mpfr_mul(product, log, my, MPFR_RNDN);
    return round_to_extended(product, 316, log_inexact == 0 && product_inexact == 0);
}

// 2^f − 1 = expm1(f × ln 2) rounded once, from 400 bits (error below 2^-395 relative).
inline Extended reference_exp2_minus_one(Extended f) {
    Mp mf(64), z(400), result(400);
    set_extended(mf, f);
    mpfr_const_log2(z, MPFR_RNDN);
    mpfr_mul(z, z, mf, MPFR_RNDN);
    mpfr_expm1(result, z, MPFR_RNDN);
    return round_to_extended(result, 395, mpfr_zero_p(mf) != 0);
}

// tan(r) rounded once.
inline Extended reference_tangent(Extended r) {
    Mp mr(64), result(64);
    set_extended(mr, r);
    mpfr_tan(result, mr, MPFR_RNDN);
    return exact_extended(result);
}

inline bool model_counts_as_zero(Extended x) {
    return x.biased_exponent() == 0;
}

// The model of power for nonzero, non-subnormal x and y with x > 0 or a whole y. Returns nothing
// where the function raises an error instead.
inline std::optional<Extended> model_power(Extended x, Extended y) {
    if (model_counts_as_zero(y)) return Extended::from_bits(0x3FFF, 0x8000000000000000u);
    if (model_counts_as_zero(x)) {
        if (y.negative()) return std::nullopt;
        return Extended{};
    }
    Model64 mx, my;
    set_extended(mx, x);
    set_extended(my, y);
    bool negate = false;
    if (x.negative()) {
        if (!mpfr_integer_p(my) || mpfr_cmpabs_ui(my, 1) < 0) return std::nullopt;
        Mp limit(64);
        mpfr_set_ui_2exp(limit, 1, 64, MPFR_RNDN);
        if (mpfr_cmpabs(my, limit) >= 0) return std::nullopt;
        Mp half(128);
        mpfr_div_2ui(half, my, 1, MPFR_RNDN);
        negate = !mpfr_integer_p(half);
        mpfr_abs(mx, mx, MPFR_RNDN);
    }
    // t = y × log2(x), rounded once.
    Model64 t;
    set_extended(t, reference_scaled_log2(y, exact_extended(mx)));
    // n = nearest integer, ties to even; f = t − n (exact).
    Model64 n, f;
    mpfr_rint(n, t, MPFR_RNDN);
    mpfr_sub(f, t, n, MPFR_RNDN);
    Model64 h;
    mpfr_set_ui(h, 1, MPFR_RNDN);
    if (!mpfr_zero_p(f)) {
        Model64 magnitude, g64;
        mpfr_abs(magnitude, f, MPFR_RNDN);
        set_extended(g64, reference_exp2_minus_one(exact_extended(magnitude)));
        mpfr_add_ui(h, g64, 1, MPFR_RNDN);
        if (mpfr_sgn(f.get()) < 0) mpfr_ui_div(h, 1, h, MPFR_RNDN);
    }
    mpfr_mul_2si(h, h, mpfr_get_si(n, MPFR_RNDN), MPFR_RNDN);
    if (negate) mpfr_neg(h, h, MPFR_RNDN);
    return exact_extended(h);
}

enum class Trig { sine, cosine, tangent };

// The model of sine, cosine and tangent for |x| ≤ 2^31 that is not zero or subnormal. Returns
// nothing where the function raises an error (tangent with A = 0).
inline std::optional<Extended> model_trig(Trig which, Extended x) {
    Model64 a, c, r, reduced, t;
    set_extended(a, x.magnitude());
    set_extended(c, Extended::from_bits(0x3FFE, 0xC90FDAA22168C235u));
    long quotient = 0;
    mpfr_fmodquo(r, &quotient, a, c, MPFR_RNDN);
    const unsigned octant = static_cast<unsigned>(quotient & 7);
    if (octant % 2 == 1) {
        mpfr_sub(reduced, c, r, MPFR_RNDN);
    } else {
        mpfr_set(reduced, r, MPFR_RNDN);
    }
    set_extended(t, reference_tangent(exact_extended(reduced)));
    // (A, B) by octant, from 1 and t.
    const OctantSides& sides = octant_sides[octant];
    Model64 pa, pb;
    const auto pick = [&](mpfr_ptr into, bool is_t, bool negative) {
        if (is_t) {
            mpfr_set(into, t, MPFR_RNDN);
        } else {
            mpfr_set_ui(into, 1, MPFR_RNDN);
        }
        if (negative) mpfr_neg(into, into, MPFR_RNDN);
    };
    pick(pa, sides.a_is_t, sides.a_negative);
    pick(pb, sides.b_is_t, sides.b_negative);
    Model64 result;
    if (which == Trig::tangent) {
        if (mpfr_zero_p(pa)) return std::nullopt;
        mpfr_div(result, pb, pa, MPFR_RNDN);
    } else {
        Model64 aa, bb, norm;
        mpfr_mul(aa, pa, pa, MPFR_RNDN);
        mpfr_mul(bb, pb, pb, MPFR_RNDN);
        mpfr_add(norm, aa, bb, MPFR_RNDN);
        mpfr_sqrt(norm, norm, MPFR_RNDN);
        mpfr_div(result, which == Trig::sine ? pb.get() : pa.get(), norm, MPFR_RNDN);
    }
    if (x.negative() && which != Trig::cosine) mpfr_neg(result, result, MPFR_RNDN);
    return exact_extended(result);
}

}  // namespace veldrano::testing
