// SPDX-License-Identifier: MIT
#pragma once
// Reading the characters of a picture as text, for test assertions.

#include <string>

#include "console/picture.hpp"

namespace veldrano::test {

// The characters of `length` cells of one row from `column` (1-based).
inline std::string text_at(const Picture& picture, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length && c <= screen_columns; ++c) {
        text += static_cast<char>(picture.at(row, c).character);
    }
    return text;
}

// The whole row, 80 characters.
inline std::string row_text(const Picture& picture, int row) {
    return text_at(picture, row, 1, screen_columns);
}

// The row without its trailing blanks.
inline std::string row_trimmed(const Picture& picture, int row) {
    std::string text = row_text(picture, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace veldrano::test
