// SPDX-License-Identifier: MIT
#pragma once
// Integer primitives for the software extended arithmetic: its 128-bit unsigned type, leading-zero
// counts, shifts that keep a sticky bit, and the wide products and quotients that the operations
// compute exactly before they round once.
//
// The 128-bit type has two implementations with the same arithmetic: the compiler's
// unsigned __int128 where it has one, and Uint128Halves, two 64-bit halves, everywhere else
// (32-bit ARM, i386). uint128 is the one the arithmetic uses; defining VELDRANO_PORTABLE_INT128
// (the CMake option of the same name) selects the halves where the compiler's type exists too, so
// that the portable path is built and tested on every machine. The primitives are templates over
// the two types so that the tests can run both in one program and compare them.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace veldrano::wide {

// A 128-bit unsigned integer as two 64-bit halves, with the operations of unsigned __int128:
// arithmetic modulo 2^128, shifts by 0 to 127, comparisons, and explicit narrowing to the low bits.
class Uint128Halves {
  public:
    constexpr Uint128Halves() = default;
    // From any integer, as the built-in conversion does: modulo 2^128, negative values
    // sign-extended.
    template <std::integral T>
    constexpr Uint128Halves(T value)  // NOLINT: implicit, like the built-in type
        : high_(std::is_signed_v<T> && value < T{0} ? ~uint64_t{0} : 0),
          low_(static_cast<uint64_t>(value)) {}
    static constexpr Uint128Halves from_halves(uint64_t high, uint64_t low) {
        Uint128Halves x;
        x.high_ = high;
        x.low_ = low;
        return x;
    }

    constexpr uint64_t high() const { return high_; }
    constexpr uint64_t low() const { return low_; }

    // Narrowing keeps the low bits; bool says whether any bit is set.
    template <std::integral T>
    explicit constexpr operator T() const {
        if constexpr (std::is_same_v<T, bool>) {
            return (high_ | low_) != 0;
        } else {
            return static_cast<T>(low_);
        }
    }

    friend constexpr bool operator==(Uint128Halves, Uint128Halves) = default;
    friend constexpr auto operator<=>(Uint128Halves, Uint128Halves) = default;  // high half first

    friend constexpr Uint128Halves operator~(Uint128Halves x) {
        return from_halves(~x.high_, ~x.low_);
    }
    friend constexpr Uint128Halves operator&(Uint128Halves a, Uint128Halves b) {
        return from_halves(a.high_ & b.high_, a.low_ & b.low_);
    }
    friend constexpr Uint128Halves operator|(Uint128Halves a, Uint128Halves b) {
        return from_halves(a.high_ | b.high_, a.low_ | b.low_);
    }
    friend constexpr Uint128Halves operator^(Uint128Halves a, Uint128Halves b) {
        return from_halves(a.high_ ^ b.high_, a.low_ ^ b.low_);
    }
    friend constexpr Uint128Halves operator+(Uint128Halves a, Uint128Halves b) {
        const uint64_t low = a.low_ + b.low_;
        return from_halves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }
    friend constexpr Uint128Halves operator-(Uint128Halves a, Uint128Halves b) {
        return from_halves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    friend constexpr Uint128Halves operator*(Uint128Halves a, Uint128Halves b) {
        const Uint128Halves low = product(a.low_, b.low_);
        return from_halves(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
    }
    friend constexpr Uint128Halves operator/(Uint128Halves a, Uint128Halves b);
    friend constexpr Uint128Halves operator%(Uint128Halves a, Uint128Halves b);
    template <std::integral Count>
    friend constexpr Uint128Halves operator<<(Uint128Halves x, Count count) {
        const int n = static_cast<int>(count);
        if (n == 0) return x;
        if (n >= 64) return from_halves(x.low_ << (n - 64), 0);
        return from_halves((x.high_ << n) | (x.low_ >> (64 - n)), x.low_ << n);
    }
    template <std::integral Count>
    friend constexpr Uint128Halves operator>>(Uint128Halves x, Count count) {
        const int n = static_cast<int>(count);
        if (n == 0) return x;
        if (n >= 64) return from_halves(0, x.high_ >> (n - 64));
        return from_halves(x.high_ >> n, (x.low_ >> n) | (x.high_ << (64 - n)));
    }

    constexpr Uint128Halves& operator+=(Uint128Halves b) { return *this = *this + b; }
    constexpr Uint128Halves& operator-=(Uint128Halves b) { return *this = *this - b; }
    constexpr Uint128Halves& operator*=(Uint128Halves b) { return *this = *this * b; }
    constexpr Uint128Halves& operator/=(Uint128Halves b) { return *this = *this / b; }
    constexpr Uint128Halves& operator&=(Uint128Halves b) { return *this = *this & b; }
    constexpr Uint128Halves& operator|=(Uint128Halves b) { return *this = *this | b; }
    template <std::integral Count>
    constexpr Uint128Halves& operator<<=(Count count) {
        return *this = *this << count;
    }
    template <std::integral Count>
    constexpr Uint128Halves& operator>>=(Count count) {
        return *this = *this >> count;
    }
    constexpr Uint128Halves& operator++() { return *this += 1; }
    constexpr Uint128Halves& operator--() { return *this -= 1; }

    // 64 × 64 → 128 from four 32 × 32-bit products.
    static constexpr Uint128Halves product(uint64_t a, uint64_t b) {
        constexpr uint64_t mask = 0xFFFFFFFFu;
        const uint64_t low_low = (a & mask) * (b & mask);
        const uint64_t low_high = (a & mask) * (b >> 32);
        const uint64_t high_low = (a >> 32) * (b & mask);
        const uint64_t high_high = (a >> 32) * (b >> 32);
        const uint64_t middle = (low_low >> 32) + (low_high & mask) + (high_low & mask);
        return from_halves(high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
                           (middle << 32) | (low_low & mask));
    }

    // Quotient and remainder of a numerator by a 64-bit divisor when the quotient fits in 64 bits
    // (high < divisor): long division in 32-bit digits with a normalized divisor, each quotient
    // digit estimated from the top digits and corrected at most twice.
    struct Division64 {
        uint64_t quotient;
        uint64_t remainder;
    };
    static constexpr Division64 divide_halves(uint64_t high, uint64_t low, uint64_t divisor) {
        constexpr uint64_t base = uint64_t{1} << 32;
        const int shift = std::countl_zero(divisor);
        const uint64_t d = divisor << shift;
        const uint64_t d1 = d >> 32;
        const uint64_t d0 = d & (base - 1);
        const uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
        const uint64_t bottom = low << shift;
        const uint64_t n1 = bottom >> 32;
        const uint64_t n0 = bottom & (base - 1);
        // One digit of the quotient of the two-and-a-half-digit prefix `prefix:next` by d.
        const auto digit = [d1, d0](uint64_t prefix, uint64_t next) {
            uint64_t q = prefix / d1;
            uint64_t rest = prefix - q * d1;
            while (q >= base || q * d0 > ((rest << 32) | next)) {
                --q;
                rest += d1;
                if (rest >= base) break;
            }
            return q;
        };
        const uint64_t q1 = digit(top, n1);
        const uint64_t middle = (top << 32) + n1 - q1 * d;  // below d, modulo 2^64
        const uint64_t q0 = digit(middle, n0);
        const uint64_t remainder = ((middle << 32) + n0 - q0 * d) >> shift;
        return {(q1 << 32) + q0, remainder};
    }

    struct Division128;
    static constexpr Division128 divide(Uint128Halves numerator, Uint128Halves divisor);

  private:
    uint64_t high_ = 0;
    uint64_t low_ = 0;
};

struct Uint128Halves::Division128 {
    Uint128Halves quotient;
    Uint128Halves remainder;
};

// Any divisor but 0. A 64-bit divisor takes one or two 128-by-64 steps; a wider one leaves a
// quotient below 2^64, estimated from the top 64 bits of both and corrected once.
constexpr Uint128Halves::Division128 Uint128Halves::divide(Uint128Halves numerator,
                                                           Uint128Halves divisor) {
    if (divisor.high_ == 0) {
        const uint64_t d = divisor.low_;
        const uint64_t upper = numerator.high_ / d;
        const Division64 lower = divide_halves(numerator.high_ % d, numerator.low_, d);
        return {from_halves(upper, lower.quotient), Uint128Halves(lower.remainder)};
    }
    const int shift = std::countl_zero(divisor.high_);
    const uint64_t top = (divisor << shift).high_;
    const Uint128Halves half = numerator >> 1;
    const uint64_t estimate = divide_halves(half.high_, half.low_, top).quotient;
    uint64_t quotient = static_cast<uint64_t>((Uint128Halves(estimate) << shift) >> 63);
    if (quotient != 0) --quotient;
    Uint128Halves remainder = numerator - Uint128Halves(quotient) * divisor;
    if (remainder >= divisor) {
        ++quotient;
        remainder -= divisor;
    }
    return {Uint128Halves(quotient), remainder};
}

constexpr Uint128Halves operator/(Uint128Halves a, Uint128Halves b) {
    return Uint128Halves::divide(a, b).quotient;
}
constexpr Uint128Halves operator%(Uint128Halves a, Uint128Halves b) {
    return Uint128Halves::divide(a, b).remainder;
}

#if defined(__SIZEOF_INT128__)
inline constexpr bool has_native_uint128 = true;
using NativeUint128 = unsigned __int128;
#else
inline constexpr bool has_native_uint128 = false;
using NativeUint128 = Uint128Halves;  // the name exists; has_native_uint128 says it is not native
#endif

#if defined(__SIZEOF_INT128__) && !defined(VELDRANO_PORTABLE_INT128)
using uint128 = NativeUint128;
#else
using uint128 = Uint128Halves;
#endif

// Either implementation of the 128-bit type.
template <typename U>
concept Unsigned128 = std::same_as<U, Uint128Halves> || std::same_as<U, NativeUint128>;

template <Unsigned128 U>
constexpr uint64_t high_half(U x) {
    return static_cast<uint64_t>(x >> 64);
}
template <Unsigned128 U>
constexpr uint64_t low_half(U x) {
    return static_cast<uint64_t>(x);
}

constexpr int leading_zeros(uint64_t x) {
    return std::countl_zero(x);
}

template <Unsigned128 U>
constexpr int leading_zeros(U x) {
    const uint64_t high = high_half(x);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low_half(x));
}

// x >> count, with bit 0 of the result set when any bit shifted out was nonzero ("jamming"). The
// result is then x / 2^count rounded to odd, which keeps every later round-to-nearest exact as long
// as at least two bits lie between the jammed bit and the rounding position. count may be any
// nonnegative number.
template <Unsigned128 U>
constexpr U shift_right_jam(U x, int64_t count) {
    if (count == 0) return x;
    if (count >= 128) return x != 0 ? 1 : 0;
    const U lost = x & ((U{1} << count) - 1);
    return (x >> count) | static_cast<U>(lost != 0);
}

// 64 × 64 → 128, exact.
template <Unsigned128 U = uint128>
constexpr U multiply(uint64_t a, uint64_t b) {
    if constexpr (std::same_as<U, Uint128Halves>) {
        return Uint128Halves::product(a, b);
    } else {
        return U{a} * b;
    }
}

// floor(a · b / 2^shift) for a shift of 0 to 127, when it fits in 64 bits: the signed 128-bit
// product of the compiler's type, or the unsigned product less 2^64·b for a < 0 and less 2^64·a for
// b < 0 (the two's-complement product modulo 2^128), shifted in with copies of its sign bit.
template <Unsigned128 U>
constexpr int64_t signed_product_shift(int64_t a, int64_t b, int shift) {
#if defined(__SIZEOF_INT128__)
    if constexpr (std::same_as<U, NativeUint128>) {
        return static_cast<int64_t>((static_cast<__int128>(a) * b) >> shift);
    }
#endif
    const auto unsigned_a = static_cast<uint64_t>(a);
    const auto unsigned_b = static_cast<uint64_t>(b);
    U product = multiply<U>(unsigned_a, unsigned_b);
    if (a < 0) product -= U{unsigned_b} << 64;
    if (b < 0) product -= U{unsigned_a} << 64;
    U shifted = product >> shift;
    if ((high_half(product) >> 63) != 0 && shift != 0) shifted |= ~(~U{0} >> shift);
    return static_cast<int64_t>(low_half(shifted));
}

// Quotient and remainder of a 128-bit numerator by a 64-bit divisor, when the quotient fits in 64
// bits (numerator >> 64 < divisor).
using Division = Uint128Halves::Division64;

// The portable division, written in 64-bit operations only.
constexpr Division divide_portable(uint64_t high, uint64_t low, uint64_t divisor) {
    return Uint128Halves::divide_halves(high, low, divisor);
}

#if defined(__x86_64__)
// One hardware divide; the generic 128-bit division would call a library routine.
inline Division divide_hardware(uint64_t high, uint64_t low, uint64_t divisor) {
    uint64_t quotient;
    uint64_t remainder;
    __asm__("divq %4"
            : "=a"(quotient), "=d"(remainder)
            : "a"(low), "d"(high), "rm"(divisor)
            : "cc");
    return {quotient, remainder};
}
#endif

// The compiler's type divides in hardware on x86-64 and through its own division elsewhere; the
// halves divide in software.
template <Unsigned128 U>
inline Division divide_128_by_64(U numerator, uint64_t divisor) {
    if constexpr (std::same_as<U, Uint128Halves>) {
        return divide_portable(high_half(numerator), low_half(numerator), divisor);
    } else {
#if defined(__x86_64__)
        return divide_hardware(high_half(numerator), low_half(numerator), divisor);
#else
        return {static_cast<uint64_t>(numerator / divisor),
                static_cast<uint64_t>(numerator % divisor)};
#endif
    }
}

}  // namespace veldrano::wide

namespace veldrano {
using wide::uint128;
}  // namespace veldrano
