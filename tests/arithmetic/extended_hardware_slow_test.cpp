// SPDX-License-Identifier: MIT
// The long differential run against the x87 hardware: the same generated hard cases as the quick
// test, then twenty million weighted random operands per operation from another seed.

#include "arithmetic/extended_hardware.hpp"

namespace veldrano::hardware {
namespace {

constexpr Run long_run{20'000'000, 20'000'000, 8086};

VELDRANO_HARDWARE_TESTS(HardwareLongRun, long_run)

}  // namespace
}  // namespace veldrano::hardware
