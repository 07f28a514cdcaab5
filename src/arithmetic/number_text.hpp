// SPDX-License-Identifier: MIT
#pragma once
// The number text: sign position, digits in fixed or exponent form, one trailing space.
// Examples: 27 -> " 27 ", -0.5 -> "-.5 ", 1e16 -> " 1D+16 ", 1e7f -> " 1E+07 ".

#include <cstdint>
#include <string_view>

namespace veldrano {

struct NumberText {
    char characters[24];
    uint8_t length = 0;
    std::string_view view() const { return {characters, length}; }
};

NumberText number_text(double value);  // 16 significant digits, exponent letter "D"
NumberText number_text(float value);   // 7 significant digits, exponent letter "E"

}  // namespace veldrano
