// SPDX-License-Identifier: MIT
#pragma once
// The x87 unit as a second opinion: conversions between Extended and the compiler's long double
// (the same 80-bit format where LDBL_MANT_DIG is 64), and on x86-64 the transcendental
// instructions. Every instruction runs with the default control word: 64-bit precision, round to
// nearest.

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "arithmetic/extended.hpp"
#include "arithmetic/octant_sides.hpp"

namespace veldrano::x87 {

// The ten bytes of the 80-bit format: significand, then sign and exponent. Where long double has
// another format the results mean nothing, and no caller uses them there.
constexpr std::size_t format_bytes = 10;
constexpr std::size_t buffer_bytes = sizeof(long double) > format_bytes ? sizeof(long double)
                                                                        : format_bytes;

inline long double from_extended(Extended x) {
    unsigned char bytes[buffer_bytes] = {};
    const uint64_t significand = x.significand();
    const uint16_t sign_exponent = x.sign_exponent();
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline Extended to_extended(long double value) {
    unsigned char bytes[buffer_bytes] = {};
    std::memcpy(bytes, &value, sizeof value);
    uint64_t significand;
    uint16_t sign_exponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    return Extended::from_bits(sign_exponent, significand);
}

}  // namespace veldrano::x87

#if defined(__x86_64__)
#define VELDRANO_HAVE_X87 1

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format");

namespace veldrano::x87 {

// y × log2(x).
inline long double fyl2x(long double y, long double x) {
    long double result;
    asm("fyl2x" : "=t"(result) : "0"(x), "u"(y) : "st(1)");
    return result;
}

// 2^x − 1 for |x| ≤ 1.
inline long double f2xm1(long double x) {
    long double result;
    asm("f2xm1" : "=t"(result) : "0"(x));
    return result;
}

// tan(x); the 1 that the instruction pushes is popped again.
inline long double fptan(long double x) {
    long double result;
    asm("fptan\n\tfstp %%st(0)" : "=t"(result) : "0"(x));
    return result;
}

// The nearest integer, ties to even.
inline long double frndint(long double x) {
    long double result;
    asm("frndint" : "=t"(result) : "0"(x));
    return result;
}

// x × 2^n for an integral n.
inline long double fscale(long double x, long double n) {
    long double result;
    asm("fscale" : "=t"(result) : "0"(x), "u"(n));
    return result;
}

inline long double fsqrt(long double x) {
    long double result;
    asm("fsqrt" : "=t"(result) : "0"(x));
    return result;
}

// The partial remainder of a by c, repeated until complete, with the low three quotient bits.
struct Remainder {
    long double remainder;
    unsigned quotient_bits;
};
inline Remainder fprem(long double a, long double c) {
    long double result;
    uint16_t status;
    asm("1:\n\t"
        "fprem\n\t"
        "fnstsw %%ax\n\t"
        "testw $0x0400, %%ax\n\t"
        "jnz 1b"
        : "=t"(result), "=a"(status)
        : "0"(a), "u"(c));
    // C0 is quotient bit 2, C3 bit 1, C1 bit 0.
    const unsigned q2 = (status >> 8) & 1, q1 = (status >> 14) & 1, q0 = (status >> 9) & 1;
    return {result, (q2 << 2) | (q1 << 1) | q0};
}

// |x|^y in the steps of power on this unit: t = y × log2|x| (FYL2X), n = t rounded to the nearest
// integer, 2^|t − n| from F2XM1 (its reciprocal when t − n < 0), scaled by 2^n. The sign of a
// negative base is the caller's.
inline long double power_of_magnitude(long double x, long double y) {
    const long double t = fyl2x(y, x < 0 ? -x : x);
    const long double n = frndint(t);
    const long double f = t - n;
    long double h = 1.0L + f2xm1(f < 0 ? -f : f);
    if (f < 0) h = 1.0L / h;
    return fscale(h, n);
}

// The pair (A, B) in the direction of the angle |x| in the steps of sine, cosine and tangent on
// this unit: |x| reduced by the extended value of pi/4 (FPREM; the quotient's last three bits are
// the octant), t = tan of the reduced angle (FPTAN), and A and B each 1 or t, possibly negated,
// by octant.
struct OctantPair {
    long double a;
    long double b;
};
inline OctantPair octant_pair(long double x) {
    const long double c = from_extended(Extended::from_bits(0x3FFE, 0xC90FDAA22168C235u));
    const Remainder reduction = fprem(x < 0 ? -x : x, c);
    const unsigned octant = reduction.quotient_bits;
    const long double r = octant % 2 == 1 ? c - reduction.remainder : reduction.remainder;
    const long double t = fptan(r);
    const testing::OctantSides& sides = testing::octant_sides[octant];
    const auto pick = [&](bool is_t, bool negative) {
        const long double v = is_t ? t : 1.0L;
        return negative ? -v : v;
    };
    return {pick(sides.a_is_t, sides.a_negative), pick(sides.b_is_t, sides.b_negative)};
}

}  // namespace veldrano::x87

#endif
