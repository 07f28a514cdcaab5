// SPDX-License-Identifier: MIT
// Differential fuzzing of the software extended arithmetic against the x87 hardware: the input
// gives two operands (10 bytes each, made canonical); every operation must agree bit for bit with
// the hardware, traps included.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "arithmetic/extended.hpp"
#include "arithmetic/x87_differential.hpp"

namespace {

using veldrano::Extended;
using namespace veldrano::hardware;

static_assert(available, "the fuzzer compares with the x87 80-bit format");

void agree(const char* operation, Extended a, Extended b, const Outcome& s, const Outcome& h) {
    if (s == h) return;
    std::fprintf(stderr, "%s %s %s: software %s, hardware %s\n", operation, describe(a).c_str(),
                 describe(b).c_str(), describe(s).c_str(), describe(h).c_str());
    std::abort();
}

// An operand from 10 bytes: the reserved exponent is folded into the finite range and the
// integer bit made to match the exponent, as every value the arithmetic produces has it.
Extended operand(const uint8_t* bytes) {
    uint64_t significand;
    uint16_t sign_exponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    if ((sign_exponent & 0x7FFF) == 0x7FFF) sign_exponent ^= 1;
    significand =
        (sign_exponent & 0x7FFF) == 0 ? significand & ~integer_bit : significand | integer_bit;
    return Extended::from_bits(sign_exponent, significand);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 20) return 0;
    const Extended a = operand(data);
    const Extended b = operand(data + 10);
    constexpr struct {
        Binary op;
        const char* name;
    } binaries[] = {{Binary::add, "add"},
                    {Binary::subtract, "subtract"},
                    {Binary::multiply, "multiply"},
                    {Binary::divide, "divide"}};
    for (const auto& binary : binaries) {
        agree(binary.name, a, b, software_binary(binary.op, a, b),
              hardware_binary(binary.op, a, b));
    }
    agree("square_root", a, a, software_square_root(a), hardware_square_root(a));
    agree("store_double", a, a, software_store_double(a), hardware_store_double(a));
    agree("store_single", a, a, software_store_single(a), hardware_store_single(a));
    const long double x = to_hardware(a);
    const long double y = to_hardware(b);
    const int expected = x < y ? 0 : (x == y ? 1 : 2);
    const int ordering = static_cast<int>(compare(a, b));
    if (ordering != expected) {
        agree("compare", a, b, {std::nullopt, 0, static_cast<uint64_t>(ordering)},
              {std::nullopt, 0, static_cast<uint64_t>(expected)});
    }
    return 0;
}
