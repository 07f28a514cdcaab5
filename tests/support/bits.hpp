// SPDX-License-Identifier: MIT
#pragma once
// A double's bit pattern and back, for tests that compare results bit for bit.

#include <bit>
#include <cstdint>

namespace veldrano::test {

inline uint64_t bits_of(double value) {
    return std::bit_cast<uint64_t>(value);
}

inline double double_from_bits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

}  // namespace veldrano::test
