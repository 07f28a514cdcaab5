// SPDX-License-Identifier: MIT
// The basic extended operations at their edges: the traps and their codes, stores that overflow
// their destination while the extended value is fine, gradual underflow, and round_pack's rounding
// of ties, sticky bits and carries.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "arithmetic/extended.hpp"

namespace veldrano {
namespace {

// Pins the extended operations to exact bit patterns and error codes. Operands are built from
// doubles or raw bits; tables of named cases feed parameterized tests for traps, stores to double
// and round_pack, while single tests cover the remaining operations. Trapping operations run
// inside error_of, which turns the thrown error into a value that can be compared. The constant
// here is the explicit leading bit of a 64-bit significand, set in normal numbers.
constexpr uint64_t integer_bit = uint64_t{1} << 63;

Extended value(double x) {
    return Extended::from_double(x);
}
// The top bit of sign_exponent is the sign and the other 15 bits are the exponent biased by 16383,
// so 0x3FFF with only the integer bit set is 1, and 0xC000 with 0xC000000000000000 is -3.
Extended bits(uint16_t sign_exponent, uint64_t significand) {
    return Extended::from_bits(sign_exponent, significand);
}

// The error an operation throws, or none.
std::optional<ErrorCode> error_of(const std::function<void()>& operation) {
    // Only RunTimeError is turned into a code; an exception of another type passes through and
    // fails the test.
    try {
        operation();
    } catch (const RunTimeError& error) {
        return error.code();
    }
    return std::nullopt;
}

// The operation is kept as a callable so that it throws inside error_of and not while the table is
// being built. An empty error means the operation must finish normally.
struct TrapCase {
    const char* name;
    std::function<void()> operation;
    std::optional<ErrorCode> error;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the object's raw bytes.
void PrintTo(const TrapCase& c, std::ostream* out) {
    *out << c.name;
}

class Traps : public testing::TestWithParam<TrapCase> {};

TEST_P(Traps, RaiseTheirErrorCode) {
    EXPECT_EQ(error_of(GetParam().operation), GetParam().error);
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Computed during static initialization, outside error_of, so a trap in these products would end
// the program before the tests start. 10^600 is far above the largest double, about 1.8 × 10^308,
// but far below the extended limit near 2^16384.
const Extended cube_of_1e200 = value(1e200) * value(1e200) * value(1e200);

// Zero divided by zero reports overflow, unlike other finite values divided by zero. An infinity
// may be compared but a NaN may not. The last place of the largest extended value has exponent
// 0x7FFE − 63 = 0x7FBF, so 0x7FBE with the integer bit is exactly half a unit: the tie leaves an
// odd significand and rounds up out of range, while 0x7FBD with all bits set stays just below
// half.
const TrapCase trap_cases[] = {
    {"one_divided_by_zero", [] { (void)(value(1) / value(0)); }, ErrorCode::division_by_zero},
    {"minus_one_divided_by_minus_zero", [] { (void)(value(-1) / value(-0.0)); },
     ErrorCode::division_by_zero},
    {"subnormal_divided_by_zero", [] { (void)(value(4.9e-324) / value(0)); },
     ErrorCode::division_by_zero},
    {"zero_divided_by_zero", [] { (void)(value(0) / value(0)); }, ErrorCode::overflow},
    {"zero_divided_by_one", [] { (void)(value(0) / value(1)); }, std::nullopt},
    {"square_root_of_minus_one", [] { (void)square_root(value(-1)); },
     ErrorCode::illegal_function_call},
    {"square_root_of_negative_subnormal", [] { (void)square_root(value(-4.9e-324)); },
     ErrorCode::illegal_function_call},
    {"square_root_of_minus_zero", [] { (void)square_root(value(-0.0)); }, std::nullopt},
    {"cube_of_1e200_in_extended", [] { (void)cube_of_1e200; }, std::nullopt},
    {"cube_of_1e200_stored_to_double", [] { (void)store_double(cube_of_1e200); },
     ErrorCode::overflow},
    {"double_maximum_stored_to_single", [] { (void)store_single(value(1.7976931348623157e308)); },
     ErrorCode::overflow},
    {"single_maximum_stored_to_single",
     [] { (void)store_single(Extended::from_single(std::numeric_limits<float>::max())); },
     std::nullopt},
    {"largest_extended_doubled", [] { (void)(bits(0x7FFE, ~uint64_t{0}) * value(2)); },
     ErrorCode::overflow},
    {"largest_extended_plus_half_unit",
     [] { (void)(bits(0x7FFE, ~uint64_t{0}) + bits(0x7FBE, integer_bit)); }, ErrorCode::overflow},
    {"largest_extended_plus_less_than_half_unit",
     [] { (void)(bits(0x7FFE, ~uint64_t{0}) + bits(0x7FBD, ~uint64_t{0})); }, std::nullopt},
    {"huge_divided_by_tiny", [] { (void)(value(1e300) / value(1e-300)); }, std::nullopt},
    {"largest_divided_by_half", [] { (void)(bits(0x7FFE, integer_bit) / value(0.5)); },
     ErrorCode::overflow},
    {"infinite_operand", [] { (void)(value(1) + value(infinity)); }, ErrorCode::overflow},
    {"nan_operand", [] { (void)(value(nan) * value(1)); }, ErrorCode::overflow},
    {"infinity_stored", [] { (void)store_double(value(infinity)); }, ErrorCode::overflow},
    {"nan_compared", [] { (void)compare(value(nan), value(1)); }, ErrorCode::overflow},
    {"infinity_compared", [] { (void)compare(value(-infinity), value(1)); }, std::nullopt},
    {"round_pack_beyond_the_range", [] { (void)round_pack(false, 0x7FFF, uint128{1} << 127); },
     ErrorCode::overflow},
    {"round_pack_rounding_up_into_overflow", [] { (void)round_pack(false, 0x7FFE, ~uint128{0}); },
     ErrorCode::overflow},
};

// The case names become part of the test names, so they must be unique within the table and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Extended, Traps, testing::ValuesIn(trap_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtendedStore, OverflowStoresNothing) {
    double destination = 5.0;
    // The throw leaves the lambda before the assignment happens, so the old 5.0 must survive.
    EXPECT_EQ(error_of([&] { destination = store_double(cube_of_1e200); }), ErrorCode::overflow);
    EXPECT_EQ(destination, 5.0);
    // The value itself is 10^600, well inside the extended range.
    EXPECT_EQ(compare(cube_of_1e200, value(1e300) * value(1e299)), Ordering::greater);
}

// The expected result is kept as a bit pattern because comparing doubles would treat 0 and -0 as
// equal.
struct StoreCase {
    const char* name;
    Extended x;
    uint64_t double_bits;
};

void PrintTo(const StoreCase& c, std::ostream* out) {
    *out << c.name;
}

// A double keeps 53 of the 64 significand bits, so 11 are dropped and bit 10 is worth half a unit.
// With 1 << 10 the kept part is even and the tie goes down; with 3 << 10 it is odd and goes up to
// 2. Below 2^-1022 more bits are dropped: 0x3BCD is 2^-1074, the smallest subnormal, and 0x3BCC is
// half of it, a tie that goes to zero.
class StoreDouble : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreDouble, RoundsOnceToNearestEven) {
    EXPECT_EQ(std::bit_cast<uint64_t>(store_double(GetParam().x)), GetParam().double_bits);
}

// 1 + 2^-53 is halfway between 1 and its successor; one more bit far below breaks the tie.
const StoreCase store_cases[] = {
    {"exact_one", value(1), 0x3FF0000000000000},
    {"halfway_rounds_to_even_below", bits(0x3FFF, integer_bit | (uint64_t{1} << 10)),
     0x3FF0000000000000},
    {"halfway_rounds_to_even_above", bits(0x3FFF, integer_bit | (uint64_t{3} << 10)),
     0x3FF0000000000002},
    {"above_halfway_rounds_up", bits(0x3FFF, integer_bit | (uint64_t{1} << 10) | 1),
     0x3FF0000000000001},
    {"largest_double_plus_less_than_half_unit", bits(0x43FE, ~uint64_t{0} << 11 | 0x3FF),
     0x7FEFFFFFFFFFFFFF},
    {"minus_zero", value(-0.0), 0x8000000000000000},
    {"smallest_subnormal", bits(0x3BCD, integer_bit), 0x0000000000000001},
    {"half_the_smallest_subnormal_ties_to_zero", bits(0x3BCC, integer_bit), 0x0000000000000000},
    {"above_half_the_smallest_subnormal", bits(0x3BCC, integer_bit | 1), 0x0000000000000001},
    {"negative_tiny_becomes_minus_zero", bits(0x8001, integer_bit), 0x8000000000000000},
    {"subnormal_rounding_up_to_smallest_normal", bits(0x3C00, ~uint64_t{0}), 0x0010000000000000},
    {"extended_subnormal", bits(0x0000, 1), 0x0000000000000000},
};

INSTANTIATE_TEST_SUITE_P(Extended, StoreDouble, testing::ValuesIn(store_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtendedStore, DoubleMaximumPlusHalfUnitOverflows) {
    // DBL_MAX has an odd last bit, so its halfway point to 2^1024 rounds up, out of range.
    const Extended halfway = bits(0x43FE, ~uint64_t{0} << 10);
    EXPECT_EQ(error_of([&] { (void)store_double(halfway); }), ErrorCode::overflow);
    // Rounding works on the magnitude, so the negative value must overflow as well.
    EXPECT_EQ(error_of([&] { (void)store_double(-halfway); }), ErrorCode::overflow);
}

TEST(ExtendedStore, SingleRoundsOnceFromExtended) {
    // 1 + 2^-24 + 2^-60: rounding to double first would give the tie 1 + 2^-24 and then 1; one
    // rounding from the extended value gives 1 + 2^-23.
    const Extended x = bits(0x3FFF, integer_bit | (uint64_t{1} << 39) | (uint64_t{1} << 3));
    EXPECT_EQ(std::bit_cast<uint32_t>(store_single(x)), 0x3F800001u);
    // The smallest single is 2^-149, about 1.4 × 10^-45, and half of it is about 7 × 10^-46: 1e-46
    // lies below that half and becomes 0, 1e-45 lies above it and becomes the smallest single.
    EXPECT_EQ(std::bit_cast<uint32_t>(store_single(value(1e-46))), 0x00000000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(store_single(value(1e-45))), 0x00000001u);
}

struct IntegerCase {
    int64_t n;
    uint16_t sign_exponent;
    uint64_t significand;
};

// The significand is shifted until its top bit is set. The maximum 2^63 − 1 has 63 bits, so it
// moves up by one to 2^64 − 2 with exponent 16383 + 62 = 0x403D. The minimum has magnitude 2^63,
// which int64_t cannot hold as a positive number.
TEST(ExtendedFromInteger, IsExact) {
    const IntegerCase cases[] = {
        {0, 0x0000, 0},
        {1, 0x3FFF, integer_bit},
        {-3, 0xC000, 0xC000000000000000},
        {std::numeric_limits<int64_t>::max(), 0x403D, ~uint64_t{0} - 1},
        {std::numeric_limits<int64_t>::min(), 0xC03E, integer_bit},
    };
    for (const IntegerCase& c : cases) {
        const Extended x = Extended::from_integer(c.n);
        EXPECT_EQ(x.sign_exponent(), c.sign_exponent) << c.n;
        EXPECT_EQ(x.significand(), c.significand) << c.n;
    }
}

TEST(ExtendedFromDouble, KeepsInfinitiesAndNaNs) {
    EXPECT_EQ(value(-infinity), bits(0xFFFF, integer_bit));
    // Only the exponent is checked, which leaves the NaN's sign and payload open.
    EXPECT_EQ(value(nan).biased_exponent(), 0x7FFF);
    EXPECT_EQ(compare(value(-infinity), value(-1e308)), Ordering::less);
}

TEST(ExtendedCompare, IsNumeric) {
    EXPECT_EQ(compare(value(0.0), value(-0.0)), Ordering::equal);
    EXPECT_EQ(compare(value(-1), value(1)), Ordering::less);
    EXPECT_EQ(compare(value(-1), value(-2)), Ordering::greater);
    EXPECT_EQ(compare(value(4.9e-324), value(0)), Ordering::greater);
    EXPECT_EQ(compare(value(-4.9e-324), value(-0.0)), Ordering::less);
    EXPECT_EQ(compare(bits(0x0000, 1), bits(0x0000, 2)), Ordering::less);
    // Biased exponents 0 and 1 share the same scale, so the largest subnormal is exactly one unit
    // below the smallest normal value.
    EXPECT_EQ(compare(bits(0x0000, ~uint64_t{0} >> 1), bits(0x0001, integer_bit)), Ordering::less);
    EXPECT_EQ(compare(value(3) / value(3), value(1)), Ordering::equal);
}

TEST(ExtendedSquareRoot, ZeroAndExactSquares) {
    EXPECT_EQ(square_root(value(0)), value(0));
    EXPECT_EQ(square_root(value(-0.0)), value(-0.0));
    EXPECT_EQ(square_root(value(4)), value(2));
    EXPECT_EQ(square_root(value(2.25)), value(1.5));
    // The smallest double subnormal is a normal extended value, and its even exponent gives an
    // exact root.
    EXPECT_EQ(square_root(value(0x1p-1074)), value(0x1p-537));
    // The largest extended value, (1 − 2^-64) × 2^16384, has a root just below the midpoint
    // between the largest value below 2^8192 and 2^8192 itself.
    EXPECT_EQ(square_root(bits(0x7FFE, ~uint64_t{0})), bits(0x5FFE, ~uint64_t{0}));
}

// Exact cancellation gives +0, and a sum of zeros is -0 only when both addends are negative,
// counting a subtraction as adding the negated operand. Products and quotients take their sign
// from both operands even when the result is zero.
TEST(ExtendedArithmetic, ZeroSigns) {
    EXPECT_EQ(value(1) - value(1), value(0));
    EXPECT_EQ(value(-0.0) + value(-0.0), value(-0.0));
    EXPECT_EQ(value(-0.0) - value(0.0), value(-0.0));
    EXPECT_EQ(value(0.0) + value(-0.0), value(0.0));
    EXPECT_EQ(value(-2) * value(0), value(-0.0));
    EXPECT_EQ(value(0) / value(-2), value(-0.0));
}

// The value meant is significand × 2^(exponent − 16383 − 127), so bit 127 carries the weight given
// by the exponent. A lower leading bit is allowed: 2^63 with an exponent 64 higher is still 1.
// sticky tells that something nonzero lies below the 128 bits.
struct RoundPackCase {
    const char* name;
    int32_t exponent;
    uint128 significand;
    bool sticky;
    Extended expected;
};

void PrintTo(const RoundPackCase& c, std::ostream* out) {
    *out << c.name;
}

class RoundPack : public testing::TestWithParam<RoundPackCase> {};

TEST_P(RoundPack, RoundsOnceToNearestEven) {
    const RoundPackCase& c = GetParam();
    EXPECT_EQ(round_pack(false, c.exponent, c.significand, c.sticky), c.expected);
    // Nearest-even rounding is symmetric, so the negative result must be the exact negation.
    EXPECT_EQ(round_pack(true, c.exponent, c.significand, c.sticky), -c.expected);
}

constexpr uint128 one_at_127 = uint128{1} << 127;
// The result keeps the upper 64 bits, so its last place is bit 64 and bit 63 is half of that.
constexpr uint128 half_unit = uint128{1} << 63;

// An exponent below 1 shifts the significand right by 1 − exponent before rounding. At -62 that is
// 63 places, which brings bit 127 to bit 64, the smallest subnormal; at -63 it lands on the half
// and only sticky lifts the result above zero. At -100000 the shift is far wider than 128 bits and
// must still give zero. A carry out of the largest subnormal has to produce exponent 1.
const RoundPackCase round_pack_cases[] = {
    {"one", 0x3FFF, one_at_127, false, bits(0x3FFF, integer_bit)},
    {"unnormalized_one", 0x3FFF + 64, uint128{1} << 63, false, bits(0x3FFF, integer_bit)},
    {"tie_to_even_down", 0x3FFF, one_at_127 | half_unit, false, bits(0x3FFF, integer_bit)},
    {"tie_broken_by_sticky", 0x3FFF, one_at_127 | half_unit, true, bits(0x3FFF, integer_bit | 1)},
    {"tie_to_even_up", 0x3FFF, one_at_127 | (uint128{3} << 63), false,
     bits(0x3FFF, integer_bit | 2)},
    {"carry_into_the_exponent", 0x3FFF, ~uint128{0}, false, bits(0x4000, integer_bit)},
    {"smallest_normal", 1, one_at_127, false, bits(0x0001, integer_bit)},
    {"largest_subnormal", 0, ~uint128{0} << 65, false, bits(0x0000, ~uint64_t{0} >> 1)},
    {"subnormal_rounding_up_to_normal", 0, ~uint128{0}, false, bits(0x0001, integer_bit)},
    {"smallest_subnormal", -62, one_at_127, false, bits(0x0000, 1)},
    {"half_the_smallest_subnormal_ties_to_zero", -63, one_at_127, false, bits(0x0000, 0)},
    {"above_half_the_smallest_subnormal", -63, one_at_127, true, bits(0x0000, 1)},
    {"far_below_the_range", -100000, one_at_127, true, bits(0x0000, 0)},
    {"largest_finite", 0x7FFE, ~uint128{0} << 64, false, bits(0x7FFE, ~uint64_t{0})},
};

INSTANTIATE_TEST_SUITE_P(Extended, RoundPack, testing::ValuesIn(round_pack_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veldrano
