// SPDX-License-Identifier: MIT
#pragma once
// The frame around every calculation screen.

#include "console/console.hpp"

namespace veldrano {

// The variables that the program flow defines for the whole run.
struct Variables {
    float PI = 0;            // set to 3.1415927 on every pass through the main menu's top
    float enter_value = 0;   // the title and exit prompts' number, never read
    float return_value = 0;  // every return prompt's number, never read
};

// The template: title, version, notice line and the double frame on rows 4 to 9; leaves the
// cursor at row 10, column 1.
void draw_header(Console& console);

// Row 24, column 10: "Press the enter key to return to the main menu..." into a single.
void return_prompt(Console& console, Variables& variables);

}  // namespace veldrano
