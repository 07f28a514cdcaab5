// SPDX-License-Identifier: MIT
#pragma once
// Uppercase hexadecimal texts of bit patterns, as the reference files write them and as test
// messages show them.

#include <cstdint>
#include <string>

#include "arithmetic/extended.hpp"

namespace veldrano::testing {

// value's lowest 4 × digits bits as `digits` hexadecimal digits.
inline std::string hex(uint64_t value, int digits) {
    static const char digit[] = "0123456789ABCDEF";
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[i] = digit[value & 15];
    return text;
}

// The 20 digits of an Extended: sign and exponent, then the significand.
inline std::string hex(Extended x) {
    return hex(x.sign_exponent(), 4) + hex(x.significand(), 16);
}

}  // namespace veldrano::testing
