// SPDX-License-Identifier: MIT
// The software extended arithmetic against the x87 hardware, bit for bit, traps included: the
// generated hard cases, then weighted random operands: over a million cases per operation.

#include "arithmetic/extended_hardware.hpp"

namespace veldrano::hardware {
namespace {

// 1026 hard values, so about 1 050 000 hard pairs and 500 000 random pairs per binary operation;
// a million random values per unary one.
constexpr Run quick{500'000, 1'000'000, 20261222};

VELDRANO_HARDWARE_TESTS(Hardware, quick)

}  // namespace
}  // namespace veldrano::hardware
