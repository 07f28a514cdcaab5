// SPDX-License-Identifier: MIT
#pragma once
// The main menu as the program leaves it at its prompt, for the renderer's tests and benchmark:
// cyan on black, the template, the menu lines and "Enter your choice now? " with the cursor
// after it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/picture.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano::test {

inline constexpr std::string_view main_menu_prompt_text = "Enter your choice now? ";

// The lines in the order the program writes them.
inline std::vector<screen_texts::Line> main_menu_lines() {
    std::vector<screen_texts::Line> lines(screen_texts::header.begin(), screen_texts::header.end());
    lines.insert(lines.end(), screen_texts::main_menu.begin(), screen_texts::main_menu.end());
    lines.push_back({screen_texts::main_menu_prompt.row, screen_texts::main_menu_prompt.column,
                     main_menu_prompt_text});
    return lines;
}

inline Picture main_menu_picture() {
    constexpr uint8_t cyan_on_black = 0x03;
    Picture p;
    for (Cell& c : p.cells)
        c = Cell{' ', cyan_on_black};
    for (const screen_texts::Line& line : main_menu_lines()) {
        int column = line.column;
        for (char c : line.text)
            p.at(line.row, column++) = Cell{static_cast<uint8_t>(c), cyan_on_black};
    }
    p.cursor_row = screen_texts::main_menu_prompt.row;
    p.cursor_column =
        screen_texts::main_menu_prompt.column + static_cast<int>(main_menu_prompt_text.size());
    p.cursor_visible = true;
    p.cursor_shape = CursorShape::underline;
    return p;
}

}  // namespace veldrano::test
