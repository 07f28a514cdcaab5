// SPDX-License-Identifier: MIT
// Reads arbitrary edit lines (0 to 255 bytes) as doubles and singles: no crash, no undefined
// behaviour, and every accepted number finite (a single one also within the single range).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "arithmetic/scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 255) return -1;  // an edit line holds at most 255 characters
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const veldrano::ScannedNumber as_double =
        veldrano::scan_number(line, veldrano::NumberKind::double_);
    if (as_double.accepted && !std::isfinite(as_double.value)) std::abort();
    if (as_double.accepted && as_double.rejection != veldrano::Rejection::none) std::abort();

    const veldrano::ScannedNumber as_single =
        veldrano::scan_number(line, veldrano::NumberKind::single);
    if (as_single.accepted) {
        const double v = as_single.value;
        if (!std::isfinite(v)) std::abort();
        if (std::fabs(v) > std::numeric_limits<float>::max()) std::abort();
        if (static_cast<double>(static_cast<float>(v)) != v) std::abort();
        // Accepted as a single means accepted as a double, rounded once more.
        if (!as_double.accepted) std::abort();
        if (static_cast<float>(as_double.value) != static_cast<float>(v)) std::abort();
    }
    return 0;
}
