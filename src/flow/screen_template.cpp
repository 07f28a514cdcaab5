// SPDX-License-Identifier: MIT
// The header drawn above every calculation screen, and the prompt that returns from it.
#include "flow/screen_template.hpp"

#include "flow/screen_lines.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano {

// The frame rows and the "║" at column 80 each end in a single line advance, so the cursor is
// left at row 10, column 1.
void draw_header(Console& console) {
    show_lines(console, screen_texts::header);
}

void return_prompt(Console& console, Variables& variables) {
    ask_enter(console, screen_texts::return_prompt, variables.return_value);
}

}  // namespace veldrano
