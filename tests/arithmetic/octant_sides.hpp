// SPDX-License-Identifier: MIT
#pragma once
// The pair (A, B) of each octant in terms of t, the tangent of the reduced angle: A and B are each
// 1 or t, possibly negated. Written here apart from the product's table, for the test oracles
// (the MPFR model and the x87 unit's steps).

namespace veldrano::testing {

struct OctantSides {
    bool a_is_t, a_negative, b_is_t, b_negative;
};

inline constexpr OctantSides octant_sides[8] = {
    {false, false, true, false},  // 0: ( 1,  t)
    {true, false, false, false},  // 1: ( t,  1)
    {true, true, false, false},   // 2: (−t,  1)
    {false, true, true, false},   // 3: (−1,  t)
    {false, true, true, true},    // 4: (−1, −t)
    {true, true, false, true},    // 5: (−t, −1)
    {true, false, false, true},   // 6: ( t, −1)
    {false, false, true, true},   // 7: ( 1, −t)
};

}  // namespace veldrano::testing
