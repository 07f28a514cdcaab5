// SPDX-License-Identifier: MIT
#pragma once
// The shared table of powers of ten: 10^p for p = ±1..±7, ±8..±56 in steps of 8 and ±64..±320 in
// steps of 64, each the nearest Extended value (10^1 to 10^24 exact).

#include "arithmetic/extended.hpp"

namespace veldrano {

// The table entry for 10^p; p must be one of the table's exponents.
Extended power_of_ten(int p);

// x × 10^k, as number reading and number display scale: |k| = d0 + 8·d1 + 64·d2 in octal digits,
// then x times the entries for 10^(±d0), 10^(±8·d1), 10^(±64·d2) in that order (a zero digit adds
// no factor), each product rounded to Extended. |k| ≤ 511.
Extended scale_by_power_of_ten(Extended x, int k);

}  // namespace veldrano
