// SPDX-License-Identifier: MIT
// The basic operations of the software extended format. Each one unpacks its operands, deals with
// zeros, computes its result exactly (or exactly up to a sticky bit) in a 128-bit integer, and
// hands that to round_pack, the one routine that rounds. Widening a double or single is exact and
// only re-encodes; storing rounds to the destination's format in round_to_binary.

#include "arithmetic/extended.hpp"

#include <utility>

#include "arithmetic/bit_cast.hpp"
#include "arithmetic/square_root_approximation.hpp"
#include "arithmetic/wide_integer.hpp"

namespace veldrano {

namespace {

constexpr int exponent_bias = Extended::exponent_bias;
constexpr int maximum_exponent = Extended::maximum_biased_exponent;  // infinities and NaNs
constexpr uint64_t integer_bit = uint64_t{1} << 63;

// round_pack's exponent argument for a 128-bit significand scaled so that its top bit, bit 127,
// has weight 2^(exponent − bias): an extended value's biased exponent.
constexpr int32_t pack_offset = 127;

[[noreturn]] void fail(ErrorCode code) {
    throw RunTimeError(code);
}

// An operand's magnitude as significand × 2^(exponent − bias − 63).
struct Unpacked {
    bool negative;
    int32_t exponent;
    uint64_t significand;
};

Unpacked unpack(Extended x) {
    return {x.negative(), x.scale_exponent(), x.significand()};
}

// Operands with the reserved exponent (infinities, NaNs) never arise from the system's formulas;
// an operation that meets one treats it as an invalid operation.
void require_finite(Extended x) {
    if (x.biased_exponent() == maximum_exponent) fail(ErrorCode::overflow);
}

Extended signed_zero(bool negative) {
    return Extended::from_bits(negative ? 0x8000 : 0, 0);
}

// The same value, normalized: significand with its top bit set and an exponent that may drop to 0
// or below for subnormal numbers.
struct Normalized {
    int32_t exponent;
    uint64_t significand;
};

Normalized normalize(Unpacked x) {
    // A normal number (the usual case) is normalized already.
    if ((x.significand & integer_bit) != 0) return {x.exponent, x.significand};
    const int shift = wide::leading_zeros(x.significand);
    return {x.exponent - shift, x.significand << shift};
}

}  // namespace

Extended round_pack(bool negative, int32_t exponent, uint128 significand, bool sticky) {
    // Sticky bits stand below bit 0; a normalizing shift of less than 64 keeps them below the
    // rounding position, which is all the rounding needs to know.
    if (significand == 0) return signed_zero(negative);
    // Normalize: the leading one to bit 127.
    const int shift = wide::leading_zeros(significand);
    significand <<= shift;
    int64_t biased = int64_t{exponent} - shift;
    significand |= uint128{sticky};
    if (biased < 1) [[unlikely]] {
        // Subnormal: align to the weight of exponent 1, jamming what falls off.
        significand = wide::shift_right_jam(significand, 1 - biased);
        biased = 0;
    }
    // Round up when the low half exceeds half, or equals it with an odd high half: adding half − 1
    // and the high half's last bit to the low half carries into the high half exactly then.
    // Whether a result rounds up is a coin toss, so it is decided by that addition, not a branch.
    constexpr uint64_t half = uint64_t{1} << 63;
    const uint64_t odd = wide::high_half(significand) & 1;
    const uint128 rounded = significand + ((half - 1) + odd);
    uint64_t high = wide::high_half(rounded);
    if (rounded < significand) [[unlikely]] {  // carry out of the significand: 2^(biased + 1)
        high = integer_bit;
        ++biased;
    }
    // A subnormal that rounds up to 2^-16382 becomes the smallest normal number.
    if (biased == 0 && (high & integer_bit) != 0) biased = 1;
    if (biased >= maximum_exponent) fail(ErrorCode::overflow);
    return Extended::from_bits(
        static_cast<uint16_t>((negative ? 0x8000 : 0) | static_cast<uint16_t>(biased)), high);
}

namespace {

Extended add_magnitudes(Extended a, Extended b, bool negate_b) {
    require_finite(a);
    require_finite(b);
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    y.negative = y.negative != negate_b;
    if (a.is_zero() && b.is_zero()) return signed_zero(x.negative && y.negative);
    if (a.is_zero()) return round_pack(y.negative, y.exponent + 1, uint128{y.significand} << 63);
    if (b.is_zero()) return round_pack(x.negative, x.exponent + 1, uint128{x.significand} << 63);
    if (x.exponent < y.exponent) std::swap(x, y);
    // Significands at bit 126 leave room for the carry of a sum; the 63 bits below them keep the
    // jammed bit of an aligned operand far below the rounding position.
    const uint128 larger = uint128{x.significand} << 63;
    const uint128 smaller =
        wide::shift_right_jam(uint128{y.significand} << 63, int64_t{x.exponent} - y.exponent);
    const int32_t exponent = x.exponent + 1;
    if (x.negative == y.negative) return round_pack(x.negative, exponent, larger + smaller);
    if (larger == smaller) return signed_zero(false);
    if (larger > smaller) return round_pack(x.negative, exponent, larger - smaller);
    return round_pack(y.negative, exponent, smaller - larger);
}

// The bits of x rounded to the binary interchange format with fraction_bits stored fraction bits
// and exponent_bits exponent bits, to nearest with ties to even, subnormal results included.
template <int fraction_bits, int exponent_bits>
uint64_t round_to_binary(Extended x) {
    constexpr int bias = (1 << (exponent_bits - 1)) - 1;
    constexpr int all_ones = (1 << exponent_bits) - 1;
    const uint64_t sign = uint64_t{x.negative()} << (fraction_bits + exponent_bits);
    if (x.biased_exponent() == maximum_exponent) fail(ErrorCode::overflow);
    if (x.is_zero()) return sign;
    const Normalized n = normalize(unpack(x));
    // The destination's biased exponent for a value 1.f × 2^(n.exponent − 16383).
    const int32_t exponent = n.exponent - exponent_bias + bias;
    if (exponent >= all_ones) fail(ErrorCode::overflow);
    // Keep fraction_bits + 1 bits, fewer when the result is subnormal.
    int64_t shift = 63 - fraction_bits;
    if (exponent < 1) shift += 1 - exponent;
    uint64_t kept = 0;
    if (shift < 64) {
        // Round up when the lost bits exceed half, or equal it with an odd kept part: adding
        // half − 1 and the kept part's last bit carries into bit `shift` exactly then.
        kept = n.significand >> shift;
        const uint64_t lost = n.significand & ((uint64_t{1} << shift) - 1);
        kept += (lost + ((uint64_t{1} << (shift - 1)) - 1) + (kept & 1)) >> shift;
    } else if (shift == 64) {
        kept = n.significand > (uint64_t{1} << 63) ? 1 : 0;  // half rounds to the even 0
    } else {
        return sign;  // below half of the smallest subnormal
    }
    // A carry out of the kept bits moves into the exponent field by itself.
    const uint64_t field = exponent >= 1 ? uint64_t(exponent - 1) << fraction_bits : 0;
    const uint64_t bits = field + kept;
    if ((bits >> fraction_bits) >= uint64_t{all_ones}) fail(ErrorCode::overflow);
    return sign | bits;
}

// The exact extended value of a binary interchange value with fraction_bits stored fraction bits
// and exponent_bits exponent bits (double, single): every one of them, subnormals included, is a
// normal extended number, so nothing is rounded.
template <int fraction_bits, int exponent_bits>
Extended widen(uint64_t bits) {
    constexpr int bias = (1 << (exponent_bits - 1)) - 1;
    constexpr int all_ones = (1 << exponent_bits) - 1;
    const uint16_t sign = ((bits >> (fraction_bits + exponent_bits)) & 1) != 0 ? 0x8000 : 0;
    const int field = static_cast<int>((bits >> fraction_bits) & all_ones);
    const uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
    const auto make = [sign](int32_t exponent, uint64_t significand) {
        return Extended::from_bits(static_cast<uint16_t>(sign | exponent), significand);
    };
    if (field == all_ones) {
        // Infinity, or a NaN with its payload: the extended encodings of the same thing.
        return make(maximum_exponent, integer_bit | (fraction << (63 - fraction_bits)));
    }
    if (field == 0) {
        if (fraction == 0) return make(0, 0);
        // fraction × 2^(1 − bias − fraction_bits), normalized.
        const int shift = wide::leading_zeros(fraction);
        return make(1 - bias - fraction_bits + exponent_bias + 63 - shift, fraction << shift);
    }
    return make(field - bias + exponent_bias, integer_bit | (fraction << (63 - fraction_bits)));
}

}  // namespace

Extended Extended::from_double(double value) {
    return widen<52, 11>(bit_cast<uint64_t>(value));
}

Extended Extended::from_single(float value) {
    return widen<23, 8>(bit_cast<uint32_t>(value));
}

Extended Extended::from_integer(int64_t value) {
    const bool negative = value < 0;
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : value;
    return round_pack(negative, exponent_bias + pack_offset, magnitude);
}

Extended operator+(Extended a, Extended b) {
    return add_magnitudes(a, b, false);
}

Extended operator-(Extended a, Extended b) {
    return add_magnitudes(a, b, true);
}

Extended operator*(Extended a, Extended b) {
    require_finite(a);
    require_finite(b);
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    const bool negative = x.negative != y.negative;
    if (a.is_zero() || b.is_zero()) return signed_zero(negative);
    // (sx × 2^(ex − bias − 63)) × (sy × 2^(ey − bias − 63)), the product exact in 128 bits.
    return round_pack(negative, x.exponent + y.exponent - exponent_bias + 1,
                      wide::multiply(x.significand, y.significand));
}

Extended operator/(Extended a, Extended b) {
    require_finite(a);
    require_finite(b);
    if (b.is_zero()) fail(a.is_zero() ? ErrorCode::overflow : ErrorCode::division_by_zero);
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    const bool negative = x.negative != y.negative;
    if (a.is_zero()) return signed_zero(negative);
    const Normalized n = normalize(x);
    const Normalized d = normalize(y);
    // q = floor(n × 2^127 / d) in two 64-bit digits; n / d lies in (1/2, 2), so q ≥ 2^126 and
    // the remainder only decides the sticky bit.
    const wide::Division first =
        wide::divide_128_by_64(uint128{n.significand} << 63, d.significand);
    const wide::Division second =
        wide::divide_128_by_64(uint128{first.remainder} << 64, d.significand);
    const uint128 quotient = (uint128{first.quotient} << 64) | second.quotient;
    return round_pack(negative, n.exponent - d.exponent + exponent_bias, quotient,
                      second.remainder != 0);
}

Ordering compare(Extended a, Extended b) {
    const auto is_nan = [](Extended x) {
        return x.biased_exponent() == maximum_exponent && (x.significand() << 1) != 0;
    };
    if (is_nan(a) || is_nan(b)) fail(ErrorCode::overflow);
    if (a.is_zero() && b.is_zero()) return Ordering::equal;
    if (a.is_zero()) return b.negative() ? Ordering::greater : Ordering::less;
    if (b.is_zero()) return a.negative() ? Ordering::less : Ordering::greater;
    if (a.negative() != b.negative()) return a.negative() ? Ordering::less : Ordering::greater;
    const Normalized x = normalize(unpack(a));
    const Normalized y = normalize(unpack(b));
    Ordering magnitude = Ordering::equal;
    if (x.exponent != y.exponent) {
        magnitude = x.exponent < y.exponent ? Ordering::less : Ordering::greater;
    } else if (x.significand != y.significand) {
        magnitude = x.significand < y.significand ? Ordering::less : Ordering::greater;
    }
    if (!a.negative() || magnitude == Ordering::equal) return magnitude;
    return magnitude == Ordering::less ? Ordering::greater : Ordering::less;
}

double store_double(Extended x) {
    return bit_cast<double>(round_to_binary<52, 11>(x));
}

float store_single(Extended x) {
    return bit_cast<float>(static_cast<uint32_t>(round_to_binary<23, 8>(x)));
}

Extended square_root(Extended x) {
    require_finite(x);
    if (x.is_zero()) return x;  // the zero itself, +0 or −0, as the hardware gives it
    if (x.negative()) fail(ErrorCode::illegal_function_call);
    const Normalized n = normalize(unpack(x));
    // x = (s / 2^63) × 2^unbiased. The integer root of a 128-bit radicand carries the 64 bits of
    // the result when the power of two left over is even: s goes to bit 127 for an odd unbiased
    // exponent, to bit 126 for an even one.
    const int32_t unbiased = n.exponent - exponent_bias;
    const bool odd = (unbiased & 1) != 0;
    const uint128 radicand = uint128{n.significand} << (odd ? 64 : 63);
    // radicand × 2^(unbiased − 127) or × 2^(unbiased − 126): the root is sqrt(radicand) times
    // 2^((unbiased − 1) / 2 − 63) or 2^(unbiased / 2 − 63).
    const int32_t half_exponent = (odd ? unbiased - 1 : unbiased) / 2;
    // The root has 64 bits. What rounding needs is the root's integer part, whether its fraction
    // is above or below a half (it is never exactly a half) and whether it is exact. The
    // approximation, within 2^-10 of the root, tells all three unless its fraction lies within
    // 2^-8 of 0, of a half or of 1, about one root in 64; then the exact remainder decides.
    const uint128 approximation = wide::approximate_square_root(radicand);
    const auto fraction = static_cast<uint32_t>(approximation);  // in units of 2^-32
    constexpr uint32_t margin = uint32_t{1} << 24;
    constexpr uint32_t half = uint32_t{1} << 31;
    uint64_t integer_part;
    bool above_half;
    bool inexact;
    if (((fraction + margin) & (half - 1)) < 2 * margin) [[unlikely]] {
        const wide::Root128 root = wide::correct_square_root(radicand, approximation);
        integer_part = root.root;
        above_half = root.remainder > root.root;  // x − r² > r: x > (r + 1/2)²
        inexact = root.remainder != 0;
    } else {
        integer_part = wide::high_half(approximation << 32);
        above_half = fraction > half;
        inexact = true;
    }
    // The bits below the root, as round_pack reads them: the half bit and a sticky bit.
    const uint64_t below = (above_half ? uint64_t{1} << 63 : 0) | (inexact ? 1 : 0);
    return round_pack(false, half_exponent + exponent_bias, (uint128{integer_part} << 64) | below);
}

}  // namespace veldrano
