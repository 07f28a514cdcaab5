// SPDX-License-Identifier: MIT
// Number display and number reading against the C library's peers on the same random doubles:
// number_text vs snprintf("%.16E") and std::to_chars (shortest), scan_number vs strtod.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/number_text.hpp"
#include "arithmetic/scan.hpp"

namespace {

// Both inputs are built once and shared: random doubles feed the three writers, and the texts
// printed from them feed the two readers. Each benchmark takes its reference before the timed
// loop, so building them is not measured. The index i++ % kValues cycles through the entries, so
// both vectors must hold exactly kValues of them.
constexpr size_t kValues = 4096;

const std::vector<double>& random_doubles() {
    static const std::vector<double> values = [] {
        std::mt19937_64 bits(42);
        std::vector<double> out;
        // Counts accepted values, not draws, so skipped patterns still leave the vector full.
        while (out.size() < kValues) {
            // Random bits, not a random range: signs and exponents spread over the whole format,
            // subnormals included.
            const uint64_t pattern = bits();
            double value;
            std::memcpy(&value, &pattern, sizeof value);
            // About one pattern in 2048 has an exponent field of all ones, an infinity or a NaN,
            // and is skipped.
            if (std::isfinite(value)) out.push_back(value);
        }
        return out;
    }();
    return values;
}

// The texts that both readers read: 17 significant digits in exponent form.
const std::vector<std::string>& random_texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        char buffer[64];
        for (double value : random_doubles()) {
            std::snprintf(buffer, sizeof buffer, "%.16E", value);
            out.emplace_back(buffer);
        }
        return out;
    }();
    return texts;
}

void BM_number_text(benchmark::State& state) {
    const auto& values = random_doubles();
    size_t i = 0;
    for (auto _ : state) {
        const veldrano::NumberText text = veldrano::number_text(values[i++ % kValues]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_number_text);

void BM_snprintf_16E(benchmark::State& state) {
    const auto& values = random_doubles();
    // The longest texts, such as -1.7976931348623157E+308, have 24 characters, so the terminating
    // null fits too.
    char buffer[32];
    size_t i = 0;
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%.16E", values[i++ % kValues]);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_snprintf_16E);

void BM_to_chars_shortest(benchmark::State& state) {
    const auto& values = random_doubles();
    char buffer[32];
    size_t i = 0;
    for (auto _ : state) {
        // Writes the fewest digits that read back to the same double, without a terminating null;
        // result holds the end.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i++ % kValues]);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_to_chars_shortest);

void BM_scan_number(benchmark::State& state) {
    const auto& texts = random_texts();
    size_t i = 0;
    for (auto _ : state) {
        const veldrano::ScannedNumber number =
            veldrano::scan_number(texts[i++ % kValues], veldrano::NumberKind::double_);
        benchmark::DoNotOptimize(number);
    }
}
BENCHMARK(BM_scan_number);

void BM_strtod(benchmark::State& state) {
    const auto& texts = random_texts();
    size_t i = 0;
    for (auto _ : state) {
        // strtod needs null-terminated text; the nullptr means that the end position is not
        // reported.
        const double value = std::strtod(texts[i++ % kValues].c_str(), nullptr);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_strtod);

}  // namespace
