// SPDX-License-Identifier: MIT
#pragma once
// A second, straightforward rendering of the number text, written independently of the product:
// the scaling runs on the hardware's 80-bit long double (where it is the x87 format), the powers of
// ten come from the C library's correctly rounded strtold, and the digits and the layout are built
// with integer arithmetic and std::string.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace veldrano::testing {

constexpr bool kHardwareExtended = LDBL_MANT_DIG == 64;

class NumberTextOracle {
  public:
    NumberTextOracle() {
        for (int p = 1; p <= 320; ++p) {
            const std::string digits = "1e" + std::to_string(p);
            up_[p] = std::strtold(digits.c_str(), nullptr);
            down_[p] = std::strtold(("1e-" + std::to_string(p)).c_str(), nullptr);
        }
    }

    std::string text(double x, bool single) const {
        if (x == 0) return " 0 ";
        const std::string sign = x < 0 ? "-" : " ";
        long double y = std::fabs(static_cast<long double>(x));

        int binary_exponent = 0;
        const long double fraction = std::frexp(y, &binary_exponent);  // y = fraction × 2^exp
        const auto m = static_cast<uint64_t>(std::ldexp(fraction, 64));
        const int64_t biased = binary_exponent - 1 + 16383;
        const int64_t numerator =
            19728 * biased + 77 * (biased / 256) + 154 * static_cast<int64_t>(m >> 56) - 323162868;
        int64_t e = numerator / 65536;
        if (numerator % 65536 != 0 && numerator < 0) --e;

        const int64_t k = -e;
        const int64_t magnitude = k < 0 ? -k : k;
        for (int64_t step : {1, 8, 64}) {
            const int64_t digit = magnitude / step % 8;
            if (digit != 0) y *= k < 0 ? down_[digit * step] : up_[digit * step];
        }
        const long double limit = 1.0L - std::ldexp(922.0L, -64);
        if (y >= limit) {
            ++e;
            y *= down_[1];
        }
        const uint64_t sixteen = sixteen_digits(y);

        std::string d = std::to_string(sixteen);
        int64_t q = e - static_cast<int64_t>(d.size());
        strip_zeros(d, q);
        const int precision = single ? 7 : 16;
        if (static_cast<int>(d.size()) > precision) {
            uint64_t kept = std::stoull(d.substr(0, precision));
            const bool up = d[precision] >= '5';
            q += static_cast<int64_t>(d.size()) - precision;
            if (up) ++kept;
            d = std::to_string(kept);
            if (static_cast<int>(d.size()) > precision) {  // 9999999 + 1
                d.pop_back();
                ++q;
            }
            strip_zeros(d, q);
        }

        const int64_t n = static_cast<int64_t>(d.size());
        const int64_t p = q + n;
        // Built by appending left to right: prepending to a temporary string ("." + text) makes
        // GCC 12 at -O3 report a false overlap (-Wrestrict) inside std::string.
        std::string text = sign;
        if (std::llabs(q) <= precision && p <= precision) {
            if (p <= 0) {
                text.append(".").append(static_cast<size_t>(-p), '0').append(d);
            } else if (p < n) {
                text.append(d, 0, static_cast<size_t>(p))
                    .append(".")
                    .append(d, static_cast<size_t>(p));
            } else {
                text.append(d).append(static_cast<size_t>(p - n), '0');
            }
        } else {
            const int64_t power = std::llabs(p - 1);
            text.append(d, 0, 1);
            if (n > 1) text.append(".").append(d, 1);
            text.append(single ? "E" : "D").append(p - 1 >= 0 ? "+" : "-");
            if (power < 10) text.append("0");
            text.append(std::to_string(power));
        }
        return text.append(" ");
    }

  private:
    // (floor(y × 2^72) + 922 × 2^8) × 10^16 / 2^72, for 0 <= y < 1, in 64-bit pieces (the compiler
    // need not have a 128-bit type): f = high × 2^64 + low, then (high × 10^16 + the upper half
    // of low × 10^16) / 2^8, as the lower half of low × 10^16 is below 2^64.
    static uint64_t sixteen_digits(long double y) {
        constexpr uint64_t ten_to_16 = 10000000000000000ull;
        uint64_t high = static_cast<uint64_t>(std::ldexp(y, 8));
        // The bits of y × 2^72 below 2^64: exact, they are the lower bits of y's significand.
        uint64_t low = static_cast<uint64_t>(std::ldexp(y, 72) -
                                             std::ldexp(static_cast<long double>(high), 64));
        const uint64_t added = low + (922u << 8);
        if (added < low) ++high;
        low = added;
        return (high * ten_to_16 + upper_half_of_product(low, ten_to_16)) >> 8;
    }

    static uint64_t upper_half_of_product(uint64_t a, uint64_t b) {
        const uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
        const uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
        const uint64_t low_low = a_low * b_low, low_high = a_low * b_high;
        const uint64_t high_low = a_high * b_low, high_high = a_high * b_high;
        const uint64_t middle =
            (low_low >> 32) + (low_high & 0xFFFFFFFFu) + (high_low & 0xFFFFFFFFu);
        return high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
    }

    static void strip_zeros(std::string& d, int64_t& q) {
        while (d.size() > 1 && d.back() == '0') {
            d.pop_back();
            ++q;
        }
    }

    long double up_[321] = {};
    long double down_[321] = {};
};

// Finite doubles from random bit patterns (every exponent equally likely), one in eight of them
// subnormal.
inline double random_double(std::mt19937_64& bits) {
    for (;;) {
        uint64_t pattern = bits();
        if ((pattern & 7) == 0) pattern &= 0x800FFFFFFFFFFFFFull;
        double value;
        static_assert(sizeof value == sizeof pattern);
        __builtin_memcpy(&value, &pattern, sizeof value);
        if (std::isfinite(value)) return value;
    }
}

inline float random_single(std::mt19937_64& bits) {
    for (;;) {
        uint32_t pattern = static_cast<uint32_t>(bits());
        if ((pattern & 7) == 0) pattern &= 0x807FFFFFu;
        float value;
        static_assert(sizeof value == sizeof pattern);
        __builtin_memcpy(&value, &pattern, sizeof value);
        if (std::isfinite(value)) return value;
    }
}

// The fixture of the comparisons with the oracle; they are skipped where long double is not the
// x87 format.
class NumberTextOracleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!kHardwareExtended) {
            GTEST_SKIP() << "long double is not the x87 80-bit format here; no hardware oracle";
        }
    }
    NumberTextOracle oracle_;
};

}  // namespace veldrano::testing
