// SPDX-License-Identifier: MIT
#pragma once
// Test helpers for the calculation screens: a screen of a menu by its choice text, and the text
// that a screen's result line shows for given entries and a stored value.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "flow/screen.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano::testing {

inline constexpr float single_pi = 3.1415927f;

inline const Screen* screen_of(const Menu& menu, std::string_view choice) {
    const Choice* found = find_choice(menu, choice);
    return found == nullptr ? nullptr : found->calculation();
}

// The text that the screen's result line writes, read from the transcript of the real
// show_result_line: the pieces as show_text and show_number write them, without the line end.
inline std::string result_text(const ResultLine& line, const Entries& entered,
                               const Stored& stored) {
    test::RecordingDisplay display;
    test::ScriptedKeyboard keys;
    Console console(display, &display, keys, false);
    console.run([&](Console& c) { show_result_line(c, line, entered, stored); });
    std::string text = display.transcript();
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

// Bit-for-bit identity of two stored values (type included), so that -0 differs from +0.
inline bool same_bits(const Stored& a, const Stored& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(std::get<double>(b));
    }
    if (const float* x = std::get_if<float>(&a)) {
        return std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return std::get<bool>(a) == std::get<bool>(b);
}

inline std::string describe(const Stored& stored) {
    char buffer[64];
    if (const double* x = std::get_if<double>(&stored)) {
        std::snprintf(buffer, sizeof buffer, "double %.17g (%a)", *x, *x);
    } else if (const float* y = std::get_if<float>(&stored)) {
        std::snprintf(buffer, sizeof buffer, "single %.9g (%a)", static_cast<double>(*y),
                      static_cast<double>(*y));
    } else {
        std::snprintf(buffer, sizeof buffer, "%s", std::get<bool>(stored) ? "true" : "false");
    }
    return buffer;
}

}  // namespace veldrano::testing
