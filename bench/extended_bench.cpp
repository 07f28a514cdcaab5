// SPDX-License-Identifier: MIT
// The software extended operations beside the hardware's long double doing the same work, on the
// same operands: ordinary values of the magnitudes that the calculation screens meet.

#include <benchmark/benchmark.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "arithmetic/extended.hpp"
#include "arithmetic/x87.hpp"

namespace {

using veldrano::Extended;

// Operands are built before the timed loop starts, and the hardware vectors are converted from the
// software ones, so both sides work on equal values. A shared loop then applies a small lambda to
// them, and a pair of benchmarks differs only in value type and lambda. The loops wrap their index
// with a mask, so each vector must hold exactly count elements.
constexpr size_t count = 1024;  // a power of two, for the index mask

// Results are positive, from 2^-30 up to just under 10 × 2^30 (about 1.07e10), so none is zero,
// subnormal or infinite. The same seed gives the same values at every call.
std::vector<double> doubles(uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> values(count);
    for (double& v : values)
        v = std::ldexp(mantissa(random), exponent(random));
    return values;
}

// Operands that are not exact doubles: each is the quotient of two doubles, rounded in extended.
std::vector<Extended> extendeds(uint64_t seed) {
    // One call uses both seed and seed + 1, so callers must step by two to get unrelated operands:
    // extendeds(1) draws from 1 and 2, extendeds(3) from 3 and 4.
    const std::vector<double> a = doubles(seed);
    const std::vector<double> b = doubles(seed + 1);
    std::vector<Extended> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = Extended::from_double(a[i]) / Extended::from_double(b[i]);
    }
    return values;
}

// Where long double has 53 or 113 bits of significand the build stops here, since the hardware
// side would round to another precision.
static_assert(LDBL_MANT_DIG == 64, "the benchmark compares with the x87 80-bit format");

std::vector<long double> hardware(const std::vector<Extended>& values) {
    std::vector<long double> result;
    for (Extended x : values)
        result.push_back(veldrano::x87::from_extended(x));
    return result;
}

// operation on the operands in turn, cycling through them.
template <typename Value, typename Operation>
void each_operand(benchmark::State& state, const std::vector<Value>& a, Operation operation) {
    size_t i = 0;
    for (auto _ : state) {
        // Keeps the result alive; otherwise the optimizer could drop the operation being timed.
        benchmark::DoNotOptimize(operation(a[i]));
        // After index 1023 comes 1024 & 1023, which is 0.
        i = (i + 1) & (count - 1);
    }
}

template <typename Value, typename Operation>
void each_pair(benchmark::State& state, const std::vector<Value>& a, const std::vector<Value>& b,
               Operation operation) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(a[i], b[i]));
        i = (i + 1) & (count - 1);
    }
}

template <typename Operation>
void software_binary(benchmark::State& state, Operation operation) {
    // The temporary vectors live until each_pair returns, so its references stay valid through the
    // whole loop.
    each_pair(state, extendeds(1), extendeds(3), operation);
}

template <typename Operation>
void hardware_binary(benchmark::State& state, Operation operation) {
    each_pair(state, hardware(extendeds(1)), hardware(extendeds(3)), operation);
}

void software_add(benchmark::State& s) {
    software_binary(s, [](Extended a, Extended b) { return a + b; });
}
void hardware_add(benchmark::State& s) {
    hardware_binary(s, [](long double a, long double b) { return a + b; });
}
void software_subtract(benchmark::State& s) {
    software_binary(s, [](Extended a, Extended b) { return a - b; });
}
void hardware_subtract(benchmark::State& s) {
    hardware_binary(s, [](long double a, long double b) { return a - b; });
}
void software_multiply(benchmark::State& s) {
    software_binary(s, [](Extended a, Extended b) { return a * b; });
}
void hardware_multiply(benchmark::State& s) {
    hardware_binary(s, [](long double a, long double b) { return a * b; });
}
void software_divide(benchmark::State& s) {
    software_binary(s, [](Extended a, Extended b) { return a / b; });
}
void hardware_divide(benchmark::State& s) {
    hardware_binary(s, [](long double a, long double b) { return a / b; });
}

void software_square_root(benchmark::State& state) {
    each_operand(state, extendeds(5), [](Extended x) { return veldrano::square_root(x); });
}
void hardware_square_root(benchmark::State& state) {
    each_operand(state, hardware(extendeds(5)), [](long double x) { return __builtin_sqrtl(x); });
}

void software_from_double(benchmark::State& state) {
    // A double's 53 bits fit in the 64-bit significand, so this widening is exact on both sides.
    each_operand(state, doubles(7), [](double x) { return Extended::from_double(x); });
}
void hardware_from_double(benchmark::State& state) {
    each_operand(state, doubles(7), [](double x) { return static_cast<long double>(x); });
}

void software_store_double(benchmark::State& state) {
    // Quotients usually need more than 53 bits, so the store has real rounding to do; values
    // widened from doubles would convert back exactly.
    each_operand(state, extendeds(9), [](Extended x) { return veldrano::store_double(x); });
}
void hardware_store_double(benchmark::State& state) {
    each_operand(state, hardware(extendeds(9)),
                 [](long double x) { return static_cast<double>(x); });
}

// Registration order is run order, so each software result is reported just above its hardware
// peer.
BENCHMARK(software_add);
BENCHMARK(hardware_add);
BENCHMARK(software_subtract);
BENCHMARK(hardware_subtract);
BENCHMARK(software_multiply);
BENCHMARK(hardware_multiply);
BENCHMARK(software_divide);
BENCHMARK(hardware_divide);
BENCHMARK(software_square_root);
BENCHMARK(hardware_square_root);
BENCHMARK(software_from_double);
BENCHMARK(hardware_from_double);
BENCHMARK(software_store_double);
BENCHMARK(hardware_store_double);

}  // namespace
