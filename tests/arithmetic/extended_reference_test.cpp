// SPDX-License-Identifier: MIT
// Every case of the independent reference files for the 80-bit arithmetic (tests/data/extF80): the
// operands, the correctly rounded result and the IEEE flags. Where the arithmetic traps, the
// expected outcome is the error instead of the result: overflow → 6, division by zero → 11,
// invalid → 5 for a square root and 6 otherwise; underflow and inexact never trap.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "arithmetic/extended.hpp"
#include "arithmetic/hex_text.hpp"

namespace veldrano {
namespace {

using testing::hex;

// Sets how many operand fields a line holds: one for unary, two for binary and comparison. The
// expected result and the flags follow them.
enum class Shape { binary, unary, comparison };

// What an operation gave: an error code, or the bits of its result.
struct Outcome {
    // Empty when the operation returned normally. When it is set, `bits` is empty on the expected
    // and the actual side alike, so the defaulted comparison then depends on the code alone.
    std::optional<ErrorCode> error;
    // Compared as text, so both sides need the same letter case and the same number of digits.
    std::string bits;  // uppercase hexadecimal, as in the files
    bool operator==(const Outcome&) const = default;
};

// The first four digits are the sign and exponent, the rest the significand:
// "3FFF8000000000000000" becomes from_bits(0x3FFF, 0x8000000000000000), which is 1. Text too short
// to split or convert makes the standard library throw.
Extended parse_extended(const std::string& text) {
    return Extended::from_bits(static_cast<uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16)),
                               std::stoull(text.substr(4), nullptr, 16));
}

std::string describe(const Outcome& outcome) {
    if (outcome.error) return "error " + std::to_string(static_cast<int>(*outcome.error));
    return outcome.bits;
}

// Turns a trap into a comparable value. Only RunTimeError is caught, so a standard parsing
// exception from a malformed operand escapes and fails the test instead of passing for an
// arithmetic error.
template <typename F>
Outcome run(F operation) {
    try {
        return {std::nullopt, operation()};
    } catch (const RunTimeError& error) {
        return {error.code(), ""};
    }
}

struct ReferenceFile {
    const char* name;
    Shape shape;
    bool square_root;  // an invalid square root is error 5, every other invalid operation 6
    // The operation on the parsed fields, giving the result's hexadecimal text.
    std::function<std::string(const std::vector<std::string>&)> operation;
};

// Takes a plain function pointer, which the captureless lambdas in the table convert to.
std::string binary(const std::vector<std::string>& f, Extended (*op)(Extended, Extended)) {
    return hex(op(parse_extended(f[0]), parse_extended(f[1])));
}

// Each operation receives the whole line, result and flags included, but reads only its operands
// from the front. The shape in a row must therefore agree with the number of fields its lambda
// reads.
const ReferenceFile reference_files[] = {
    {"extF80_add", Shape::binary, false,
     [](const auto& f) { return binary(f, [](Extended a, Extended b) { return a + b; }); }},
    {"extF80_sub", Shape::binary, false,
     [](const auto& f) { return binary(f, [](Extended a, Extended b) { return a - b; }); }},
    {"extF80_mul", Shape::binary, false,
     [](const auto& f) { return binary(f, [](Extended a, Extended b) { return a * b; }); }},
    {"extF80_div", Shape::binary, false,
     [](const auto& f) { return binary(f, [](Extended a, Extended b) { return a / b; }); }},
    {"extF80_sqrt", Shape::unary, true,
     [](const auto& f) { return hex(square_root(parse_extended(f[0]))); }},
    {"extF80_eq", Shape::comparison, false,
     [](const auto& f) {
         const bool equal = compare(parse_extended(f[0]), parse_extended(f[1])) == Ordering::equal;
         return std::string(equal ? "1" : "0");
     }},
    {"extF80_lt", Shape::comparison, false,
     [](const auto& f) {
         const bool less = compare(parse_extended(f[0]), parse_extended(f[1])) == Ordering::less;
         return std::string(less ? "1" : "0");
     }},
    {"extF80_to_f64", Shape::unary, false,
     [](const auto& f) {
         // Comparing the bits rather than the values tells −0 from +0, and 16 digits match the
         // width of a double.
         return hex(std::bit_cast<uint64_t>(store_double(parse_extended(f[0]))), 16);
     }},
    {"extF80_to_f32", Shape::unary, false,
     [](const auto& f) {
         return hex(std::bit_cast<uint32_t>(store_single(parse_extended(f[0]))), 8);
     }},
    {"f64_to_extF80", Shape::unary, false,
     [](const auto& f) {
         return hex(Extended::from_double(std::bit_cast<double>(std::stoull(f[0], nullptr, 16))));
     }},
    {"f32_to_extF80", Shape::unary, false,
     [](const auto& f) {
         // std::bit_cast needs equal sizes and unsigned long may have 64 bits, so the value is
         // narrowed first.
         const auto bits = static_cast<uint32_t>(std::stoul(f[0], nullptr, 16));
         return hex(Extended::from_single(std::bit_cast<float>(bits)));
     }},
};

// GoogleTest finds this by argument-dependent lookup and shows the file name as the parameter.
void PrintTo(const ReferenceFile& file, std::ostream* out) {
    *out << file.name;
}

// The flags are a hexadecimal mask. For example, "05" has bit 4 set, so the outcome is overflow
// and the listed result is dropped; "01" has none of the three trapping bits, so the result
// stands.
Outcome expected_outcome(const std::string& result, const std::string& flags, bool square_root) {
    const unsigned value = std::stoul(flags, nullptr, 16);
    if (value & 16)
        return {square_root ? ErrorCode::illegal_function_call : ErrorCode::overflow, ""};
    if (value & 8) return {ErrorCode::division_by_zero, ""};
    if (value & 4) return {ErrorCode::overflow, ""};
    return {std::nullopt, result};
}

class ReferenceCases : public ::testing::TestWithParam<ReferenceFile> {};

TEST_P(ReferenceCases, EveryCaseGivesTheReferenceResultOrTrap) {
    const ReferenceFile& file = GetParam();
    const std::string path = std::string(VELDRANO_TEST_DATA) + "/extF80/" + file.name + ".txt";
    std::ifstream in(path);
    // A missing file is a failure, not a skip.
    ASSERT_TRUE(in) << "cannot read " << path;
    const size_t operands = file.shape == Shape::unary ? 1 : 2;
    std::string line;
    size_t cases = 0;
    size_t mismatches = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        if (f.empty()) continue;
        // Stops at the first malformed line, because the indexing below relies on this exact
        // count.
        ASSERT_EQ(f.size(), operands + 2) << "malformed line: " << line;
        ++cases;
        const Outcome expected = expected_outcome(f[operands], f[operands + 1], file.square_root);
        const Outcome actual = run([&] { return file.operation(f); });
        if (actual != expected) {
            // Every mismatch is counted, but only the first 20 are described, which keeps a broken
            // operation from flooding the log.
            if (++mismatches <= 20) {
                ADD_FAILURE() << file.name << " " << line << ": expected " << describe(expected)
                              << ", got " << describe(actual);
            }
        }
    }
    // Without this check an empty file would pass with zero mismatches.
    EXPECT_GT(cases, 0u) << path << " holds no cases";
    EXPECT_EQ(mismatches, 0u) << "of " << cases << " cases";
}

// Names each instance after its file. GoogleTest accepts only letters, digits and underscores
// here, so the names in the table must keep to them and be unique.
INSTANTIATE_TEST_SUITE_P(Extended, ReferenceCases, ::testing::ValuesIn(reference_files),
                         [](const ::testing::TestParamInfo<ReferenceFile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veldrano
