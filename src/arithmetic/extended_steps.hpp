// SPDX-License-Identifier: MIT
#pragma once
// The once-rounded steps inside power, sine, cosine and tangent. Each result is the exact value
// rounded once to nearest even (computed with about 120 correct bits, then rounded through
// round_pack), so every step gives the same bits on every machine.

#include <cstdint>

#include "arithmetic/extended.hpp"

namespace veldrano::steps {

inline constexpr Extended one = Extended::from_bits(0x3FFF, 0x8000000000000000u);

// The extended value nearest to pi/4 (0.785398163397448309628...), slightly above pi/4.
inline constexpr Extended quarter_pi = Extended::from_bits(0x3FFE, 0xC90FDAA22168C235u);

// y × log2(x), rounded once. x must be positive and normal, y nonzero. An exact product (x a
// power of two) is returned exactly: scaled_log2(3, 0.5) = -3.
Extended scaled_log2(Extended y, Extended x);

// t split into the nearest integer n (ties to even) and the exact remainder f = t − n, so that
// |f| ≤ 1/2. t must lie below 2^16 in magnitude.
struct NearestSplit {
    int32_t n;
    Extended f;
};
NearestSplit split_nearest(Extended t);

// 2^f − 1, rounded once, for 0 ≤ f ≤ 1/2.
Extended exp2_minus_one(Extended f);

// a = q × quarter_pi + remainder with the integer q and 0 ≤ remainder < quarter_pi, all exact;
// reduced is quarter_pi − remainder for an odd octant (q mod 8), the remainder otherwise.
// a must lie in [0, 2^31].
struct QuarterPiReduction {
    uint64_t quotient;
    unsigned octant;
    Extended remainder;
    Extended reduced;
};
QuarterPiReduction reduce_by_quarter_pi(Extended a);

// tan(r), rounded once, for 0 ≤ r ≤ quarter_pi.
Extended tangent_of_reduced(Extended r);

}  // namespace veldrano::steps
