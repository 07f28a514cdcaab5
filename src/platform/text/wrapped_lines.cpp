// SPDX-License-Identifier: MIT
// Breaks a text into lines of at most a width, counted in characters, not bytes.
#include "platform/text/wrapped_lines.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/text/utf8.hpp"

namespace veldrano::platform {

namespace {

// Characters, not bytes: a UTF-8 continuation byte adds no column.
size_t columns_of(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !is_utf8_continuation(static_cast<uint8_t>(c));
    }));
}

// The first `columns` characters of the text.
std::string cut(std::string_view text, size_t columns) {
    size_t bytes = 0;
    for (size_t seen = 0; bytes < text.size(); ++bytes) {
        if (!is_utf8_continuation(static_cast<uint8_t>(text[bytes])) && seen++ == columns) break;
    }
    return std::string(text.substr(0, bytes));
}

}  // namespace

std::vector<std::string> wrapped_lines(std::string_view text, int columns, int rows) {
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word(text.data() + start, end - start);
        start = end + 1;
        const size_t needed = columns_of(line) + (line.empty() ? 0 : 1) + columns_of(word);
        if (!line.empty() && needed > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += cut(word, width - columns_of(line));
    }
    if (!line.empty()) lines.push_back(line);
    if (rows > 0 && lines.size() > static_cast<size_t>(rows))
        lines.resize(static_cast<size_t>(rows));
    return lines;
}

}  // namespace veldrano::platform
