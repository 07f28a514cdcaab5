// SPDX-License-Identifier: MIT
#pragma once
// What the screen shows: 25 × 80 cells of a code page 437 byte and an attribute, and the cursor.
// The console keeps one Picture; displays draw it, tests read it.

#include <array>
#include <cstdint>

namespace veldrano {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

// Attribute byte as the PC colour text mode lays it out: bits 0-3 foreground (0-15),
// bits 4-6 background (0-7), bit 7 blink.
struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    constexpr bool operator==(const Cell&) const = default;
};

constexpr int foreground_of(uint8_t attribute) {
    return attribute & 0x0F;
}
constexpr int background_of(uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}
constexpr bool blinks(uint8_t attribute) {
    return (attribute & 0x80) != 0;
}

enum class CursorShape : uint8_t {
    underline,   // overwrite mode: the bottom scan line of the cell
    lower_half,  // insert mode: the lower half of the cell
};

struct Picture {
    std::array<Cell, screen_rows * screen_columns> cells{};
    int cursor_row = 1;     // 1..25
    int cursor_column = 1;  // 1..80
    bool cursor_visible = false;
    CursorShape cursor_shape = CursorShape::underline;

    Cell& at(int row, int column) { return cells[(row - 1) * screen_columns + (column - 1)]; }
    const Cell& at(int row, int column) const {
        return cells[(row - 1) * screen_columns + (column - 1)];
    }
    bool operator==(const Picture&) const = default;
};

}  // namespace veldrano
