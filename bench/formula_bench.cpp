// SPDX-License-Identifier: MIT
// Two whole formulas of the calculation screens in the software Extended arithmetic, beside the
// same steps on the x87 unit: the cone volume ((power(r, 2) × PI) × h) / 3 and the sine of an
// angle in degrees, sine(M × PI / 180), each stored to double.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "arithmetic/extended.hpp"
#include "arithmetic/x87.hpp"

namespace {

using veldrano::Extended;

// Entries as a user types them: a spread of magnitudes and significands.
constexpr std::array<double, 8> radii{3, 2.5, 0.125, 12.75, 1e-3, 4.2e5, 7.0 / 3, 1e100};
constexpr std::array<double, 8> heights{4, 10, 0.5, 3.3, 2e4, 1e-2, 6, 1e-90};
constexpr std::array<double, 8> degrees{30, 45, 60, 90, 1, 179.5, -720.25, 123456};

const float pi_single = 3.1415927f;

void cone_volume_extended(benchmark::State& state) {
    const Extended pi = Extended::from_single(pi_single);
    std::size_t i = 0;
    for (auto _ : state) {
        const Extended radius = Extended::from_double(radii[i % radii.size()]);
        const Extended height = Extended::from_double(heights[i % heights.size()]);
        const double volume = veldrano::store_double(
            ((veldrano::power(radius, Extended::from_double(2)) * pi) * height) /
            Extended::from_double(3));
        benchmark::DoNotOptimize(volume);
        ++i;
    }
}
BENCHMARK(cone_volume_extended);

void sine_of_degrees_extended(benchmark::State& state) {
    const Extended pi = Extended::from_single(pi_single);
    std::size_t i = 0;
    for (auto _ : state) {
        const Extended m = Extended::from_double(degrees[i % degrees.size()]);
        const double result =
            veldrano::store_double(veldrano::sine(m * pi / Extended::from_double(180)));
        benchmark::DoNotOptimize(result);
        ++i;
    }
}
BENCHMARK(sine_of_degrees_extended);

#if defined(VELDRANO_HAVE_X87)
namespace x87 = veldrano::x87;

// The sine in the steps of the software's: b / sqrt(a² + b²) for the octant's pair (A, B).
long double sine_x87(long double x) {
    const auto [a, b] = x87::octant_pair(x);
    const long double result = b / x87::fsqrt(a * a + b * b);
    return x < 0 ? -result : result;
}

void cone_volume_x87(benchmark::State& state) {
    const long double pi = pi_single;
    std::size_t i = 0;
    for (auto _ : state) {
        const long double radius = radii[i % radii.size()];
        const long double height = heights[i % heights.size()];
        const double volume =
            static_cast<double>(((x87::power_of_magnitude(radius, 2) * pi) * height) / 3);
        benchmark::DoNotOptimize(volume);
        ++i;
    }
}
BENCHMARK(cone_volume_x87);

void sine_of_degrees_x87(benchmark::State& state) {
    const long double pi = pi_single;
    std::size_t i = 0;
    for (auto _ : state) {
        const long double m = degrees[i % degrees.size()];
        const double result = static_cast<double>(sine_x87(m * pi / 180));
        benchmark::DoNotOptimize(result);
        ++i;
    }
}
BENCHMARK(sine_of_degrees_x87);
#endif

}  // namespace
