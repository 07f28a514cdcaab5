// SPDX-License-Identifier: MIT
// Reads arbitrary edit lines (0 to 255 bytes) as texts: no crash, no undefined behaviour, and an
// accepted text is a part of the line without a comma unless it was quoted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arithmetic/scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 255) return -1;  // an edit line holds at most 255 characters
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const veldrano::ScannedText scanned = veldrano::scan_text(line);
    if (!scanned.accepted) return 0;
    const std::string_view text = scanned.text;
    if (!text.empty()) {
        if (text.data() < line.data() || text.data() + text.size() > line.data() + line.size()) {
            std::abort();
        }
        const bool quoted = text.data() > line.data() && text.data()[-1] == '"';
        if (!quoted && (text.find(',') != std::string_view::npos || text.front() == ' ' ||
                        text.back() == ' ')) {
            std::abort();
        }
        if (quoted && text.find('"') != std::string_view::npos) std::abort();
    }
    return 0;
}
