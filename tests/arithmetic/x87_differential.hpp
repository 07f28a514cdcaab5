// SPDX-License-Identifier: MIT
#pragma once
// The differential comparison of the software extended arithmetic with the x87 hardware, without
// a test framework, for the hardware tests and the fuzz target alike: generated operands (hard
// cases first, weighted random ones after), and each operation's outcome in software and on the
// hardware, with the hardware's exception flags mapped onto the traps.

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/extended.hpp"
#include "arithmetic/hex_text.hpp"
#include "arithmetic/x87.hpp"

namespace veldrano::hardware {

constexpr bool available = LDBL_MANT_DIG == 64;
constexpr const char* unavailable_reason =
    "long double is not the x87 80-bit format on this target; no hardware to compare with";

constexpr uint64_t integer_bit = uint64_t{1} << 63;

// The outcome of one operation: its result bits (sign_exponent, significand or the low bits of a
// double or single) or the error it traps with.
struct Outcome {
    std::optional<ErrorCode> error;
    uint16_t high = 0;
    uint64_t low = 0;
    bool operator==(const Outcome&) const = default;
};

using testing::hex;

inline std::string describe(Extended x) {
    return hex(x);
}

inline std::string describe(const Outcome& o) {
    if (o.error) return "error " + std::to_string(static_cast<int>(*o.error));
    return hex(o.high, 4) + hex(o.low, 16);
}

inline Outcome of(Extended x) {
    return {std::nullopt, x.sign_exponent(), x.significand()};
}

inline long double to_hardware(Extended x) {
    return x87::from_extended(x);
}

inline Outcome from_hardware(long double value) {
    return of(x87::to_extended(value));
}

// The trap that the hardware's flags stand for: invalid is error 5 for a square root and 6
// otherwise, division by zero 11, overflow 6. Underflow and inexact are not trapped.
inline std::optional<ErrorCode> trap(int flags, bool square_root) {
    if (flags & FE_INVALID)
        return square_root ? ErrorCode::illegal_function_call : ErrorCode::overflow;
    if (flags & FE_DIVBYZERO) return ErrorCode::division_by_zero;
    if (flags & FE_OVERFLOW) return ErrorCode::overflow;
    return std::nullopt;
}

// Runs a hardware computation with cleared flags; the volatile operands and result keep the
// compiler from folding it or moving it past the flag tests.
template <typename F>
Outcome on_hardware(F compute, bool square_root = false) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Outcome o = compute();
    const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (const auto error = trap(flags, square_root)) return {error, 0, 0};
    return o;
}

template <typename F>
Outcome in_software(F compute) {
    try {
        return compute();
    } catch (const RunTimeError& error) {
        return {error.code(), 0, 0};
    }
}

// Operands in the style of the standard test suites for IEEE arithmetic: a table of hard
// exponents crossed with a table of hard significand patterns, then weighted random values.
class Operands {
  public:
    explicit Operands(uint64_t seed) : random_(seed) {}

    static std::vector<int> hard_exponents() {
        return {
            0,      1,      2,      3,      62,     63,     64,     65,     127,  // tiny
            0x3BCB, 0x3BCC, 0x3BCD, 0x3BFF, 0x3C00, 0x3C01,  // double subnormal
            0x3F69, 0x3F6A, 0x3F80, 0x3F81,                  // single subnormal
            0x3FBE, 0x3FC0, 0x3FFD, 0x3FFE, 0x3FFF, 0x4000, 0x4001, 0x403E, 0x4040,  // near 1
            0x407E, 0x407F, 0x43FE, 0x43FF,                  // store overflow
            0x7FBE, 0x7FBF, 0x7FC0, 0x7FFC, 0x7FFD, 0x7FFE,  // huge
        };
    }

    // Fraction patterns below the integer bit.
    static std::vector<uint64_t> hard_fractions() {
        std::vector<uint64_t> f = {0, ~integer_bit, 1, 2, 3};
        for (int bit : {10, 11, 39, 40, 62}) {
            f.push_back(uint64_t{1} << bit);                          // single bit
            f.push_back((uint64_t{1} << bit) - 1);                    // ones below it
            f.push_back(~integer_bit & ~((uint64_t{1} << bit) - 1));  // ones above it
            f.push_back((uint64_t{1} << bit) | 1);                    // just above a halfway value
        }
        f.push_back(0x5555555555555555 & ~integer_bit);
        f.push_back(0x2AAAAAAAAAAAAAAA);
        return f;
    }

    // Every canonical value of the table, both signs alternating.
    static std::vector<Extended> hard_values() {
        std::vector<Extended> values;
        bool negative = false;
        for (int e : hard_exponents()) {
            for (uint64_t f : hard_fractions()) {
                const uint64_t significand = e == 0 ? f : (f | integer_bit);
                if (significand == 0 && e != 0) continue;
                values.push_back(make(negative, e, significand));
                negative = !negative;
            }
        }
        return values;
    }

    static Extended make(bool negative, int exponent, uint64_t significand) {
        return Extended::from_bits(static_cast<uint16_t>((negative ? 0x8000 : 0) | exponent),
                                   significand);
    }

    uint64_t bits() { return random_(); }

    // A significand pattern: uniform, or runs of ones and zeros, or a few set bits.
    uint64_t fraction() {
        switch (random_() % 4) {
            case 0: {
                const int from = static_cast<int>(random_() % 64);
                const int to = static_cast<int>(random_() % 64);
                const int low = std::min(from, to);
                const int high = std::max(from, to);
                const uint64_t run = (high == 63 ? ~uint64_t{0} : (uint64_t{1} << (high + 1)) - 1) &
                                     ~((uint64_t{1} << low) - 1);
                return (random_() & 1 ? run : ~run) & ~integer_bit;
            }
            case 1:
                return (uint64_t{1} << (random_() % 63)) | (uint64_t{1} << (random_() % 63));
            default:
                return random_() & ~integer_bit;
        }
    }

    int exponent() {
        const uint64_t r = random_();
        switch (r % 8) {
            case 0:
                return static_cast<int>((r >> 8) % 80);  // subnormal and tiny
            case 1:
                return 0x7FFE - static_cast<int>((r >> 8) % 80);  // next to overflow
            case 2:
            case 3:
                return 0x3FFF - 70 + static_cast<int>((r >> 8) % 141);  // near 1
            case 4:
                return 0x3BC0 + static_cast<int>((r >> 8) % 0x50);  // double's subnormal range
            case 5:
                return 0x43F0 + static_cast<int>((r >> 8) % 0x20);  // double's overflow
            default:
                return static_cast<int>((r >> 8) % 0x7FFF);  // anywhere
        }
    }

    Extended value() {
        const int e = exponent();
        const uint64_t f = fraction();
        return make(random_() & 1, e, e == 0 ? f : (f | integer_bit));
    }

    // A second operand close to the first (cancellation, alignment by a few bits), or independent.
    Extended partner(Extended a) {
        if (random_() % 3 != 0) return value();
        int e = a.biased_exponent() + static_cast<int>(random_() % 7) - 3;
        e = std::clamp(e, 0, 0x7FFE);
        uint64_t significand = a.significand() + (random_() % 2048) - 1024;
        significand = e == 0 ? significand & ~integer_bit : significand | integer_bit;
        return make(random_() & 1, e, significand);
    }

  private:
    std::mt19937_64 random_;
};

enum class Binary { add, subtract, multiply, divide };

inline Outcome software_binary(Binary op, Extended a, Extended b) {
    return in_software([&] {
        switch (op) {
            case Binary::add:
                return of(a + b);
            case Binary::subtract:
                return of(a - b);
            case Binary::multiply:
                return of(a * b);
            case Binary::divide:
                break;
        }
        return of(a / b);
    });
}

inline Outcome hardware_binary(Binary op, Extended a, Extended b) {
    volatile long double x = to_hardware(a);
    volatile long double y = to_hardware(b);
    return on_hardware([&] {
        volatile long double r;
        switch (op) {
            case Binary::add:
                r = x + y;
                break;
            case Binary::subtract:
                r = x - y;
                break;
            case Binary::multiply:
                r = x * y;
                break;
            case Binary::divide:
                r = x / y;
                break;
        }
        return from_hardware(r);
    });
}

inline Outcome software_square_root(Extended a) {
    return in_software([&] { return of(square_root(a)); });
}

// The x87's own FSQRT where there is one: MinGW-w64's sqrtl answers a negative operand with a
// NaN of its own and raises no invalid flag (measured under wine), so the library is no oracle.
inline long double hardware_sqrt(long double x) {
#if defined(VELDRANO_HAVE_X87)
    return x87::fsqrt(x);
#else
    return sqrtl(x);
#endif
}

inline Outcome hardware_square_root(Extended a) {
    volatile long double x = to_hardware(a);
    return on_hardware(
        [&] {
            volatile long double r = hardware_sqrt(x);
            return from_hardware(r);
        },
        true);
}

inline Outcome software_store_double(Extended a) {
    return in_software([&] {
        return Outcome{std::nullopt, 0, std::bit_cast<uint64_t>(store_double(a))};
    });
}

inline Outcome hardware_store_double(Extended a) {
    volatile long double x = to_hardware(a);
    return on_hardware([&] {
        volatile double r = static_cast<double>(x);
        return Outcome{std::nullopt, 0, std::bit_cast<uint64_t>(static_cast<double>(r))};
    });
}

inline Outcome software_store_single(Extended a) {
    return in_software([&] {
        return Outcome{std::nullopt, 0, std::bit_cast<uint32_t>(store_single(a))};
    });
}

inline Outcome hardware_store_single(Extended a) {
    volatile long double x = to_hardware(a);
    return on_hardware([&] {
        volatile float r = static_cast<float>(x);
        return Outcome{std::nullopt, 0, std::bit_cast<uint32_t>(static_cast<float>(r))};
    });
}

inline Outcome software_from_double(double d) {
    return in_software([&] { return of(Extended::from_double(d)); });
}

inline Outcome hardware_from_double(double d) {
    volatile double x = d;
    return on_hardware([&] {
        volatile long double r = x;
        return from_hardware(r);
    });
}

inline Outcome software_from_single(float f) {
    return in_software([&] { return of(Extended::from_single(f)); });
}

inline Outcome hardware_from_single(float f) {
    volatile float x = f;
    return on_hardware([&] {
        volatile long double r = x;
        return from_hardware(r);
    });
}

}  // namespace veldrano::hardware
