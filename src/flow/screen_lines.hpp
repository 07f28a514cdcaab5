// SPDX-License-Identifier: MIT
#pragma once
// Writing the flow's screen tables.

#include <span>

#include "console/console.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano {

// Each line a positioned write, in the table's order.
inline void show_lines(Console& console, std::span<const screen_texts::Line> lines) {
    for (const screen_texts::Line& line : lines) {
        console.move_cursor(line.row, line.column);
        console.show_text(line.text, Ending::newline);
    }
}

// One of the Enter prompts on row 24: the number typed is read into a single that nobody reads.
inline void ask_enter(Console& console, const screen_texts::EnterPrompt& prompt, float& value) {
    console.move_cursor(prompt.row, prompt.column);
    console.ask(prompt.text, PromptStyle::plain, value);
}

}  // namespace veldrano
