// SPDX-License-Identifier: MIT
#include "support/screen_rows.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/text/cp437.hpp"
#include "platform/text/utf8.hpp"

namespace veldrano::test {

namespace {

// Malformed UTF-8 throws instead of giving an empty row, so a bad literal in a test stops it
// there. One code point then stands for one screen cell.
std::u32string decode(std::string_view utf8) {
    std::optional<std::u32string> points = platform::decode_utf8(utf8);
    if (!points) throw std::invalid_argument("not UTF-8");
    return *std::move(points);
}

std::string encode(const std::u32string& points) {
    std::string out;
    for (char32_t point : points)
        platform::append_utf8_code_point(out, point);
    return out;
}

std::string blank_row() {
    // Parentheses matter here: braces would choose the list constructor and make a string of two
    // characters.
    return std::string(screen_columns, ' ');
}

// The two ends and 78 bars make 80 cells. Each of these glyphs takes three bytes, so the row is
// 240 bytes long and must not be indexed by byte.
std::string frame_row(std::string_view first, std::string_view last) {
    std::string row(first);
    for (int i = 0; i < 78; ++i)
        row += "═";
    row += last;
    return row;
}

}  // namespace

ScreenRows blank_screen() {
    ScreenRows screen;
    screen.fill(blank_row());
    return screen;
}

void place(ScreenRows& screen, int row, int column, std::string_view utf8) {
    // at() rejects a row outside the screen, row 0 included, since 0 - 1 wraps to a huge index.
    // The unchecked write at the end relies on this.
    std::u32string cells = decode(screen.at(static_cast<std::size_t>(row - 1)));
    const std::u32string text = decode(utf8);
    // The column is tested first because the sum is unsigned and would wrap for column 0. At
    // column 80 one code point fits (79 + 1 = 80) and two throw, leaving the screen unchanged.
    if (column < 1 || column - 1 + text.size() > cells.size())
        throw std::out_of_range("text does not fit on the row");
    for (std::size_t i = 0; i < text.size(); ++i)
        cells[static_cast<std::size_t>(column - 1) + i] = text[i];
    screen[static_cast<std::size_t>(row - 1)] = encode(cells);
}

ScreenRows scrolled(const ScreenRows& screen, int lines) {
    // The copy carries row 25 over, as the loop stops at 24.
    ScreenRows out = screen;
    for (int row = 1; row <= 24; ++row) {
        // With lines = 2, row 22 takes row 24, and rows 23 and 24 become blank. Lines must not be
        // negative, as the index below is unchecked.
        const int from = row + lines;
        out[static_cast<std::size_t>(row - 1)] =
            from <= 24 ? screen[static_cast<std::size_t>(from - 1)] : blank_row();
    }
    return out;
}

std::string glyphs(std::string_view cp437) {
    std::string out;
    for (char c : cp437)
        platform::append_utf8(out, static_cast<uint8_t>(c));
    return out;
}

ScreenRows rows_of(const Picture& picture) {
    ScreenRows screen;
    for (int row = 1; row <= screen_rows; ++row) {
        std::string text;
        for (int column = 1; column <= screen_columns; ++column)
            platform::append_utf8(text, picture.at(row, column).character);
        screen[static_cast<std::size_t>(row - 1)] = text;
    }
    return screen;
}

std::string dump(const ScreenRows& screen) {
    std::string out = "\n";
    for (std::size_t i = 0; i < screen.size(); ++i) {
        // Pads rows 1 to 9 so that their bars line up with those of rows 10 to 25.
        if (i + 1 < 10) out += ' ';
        out += std::to_string(i + 1) + " |" + screen[i] + "|\n";
    }
    return out;
}

ScreenRows header_screen(std::string_view notice) {
    ScreenRows screen = blank_screen();
    place(screen, 4, 1, frame_row("╔", "╗"));
    place(screen, 5, 1, "║");
    place(screen, 5, 25, "Veldrano Program");
    place(screen, 5, 80, "║");
    place(screen, 6, 1, "║");
    place(screen, 6, 34, "Version 1.02");
    place(screen, 6, 80, "║");
    place(screen, 7, 1, frame_row("╠", "╣"));
    place(screen, 8, 1, "║");
    place(screen, 8, 12, notice);
    // Placed after the notice, so the border wins column 80: a notice of 69 code points loses its
    // last one, and 70 throw in place().
    place(screen, 8, 80, "║");
    place(screen, 9, 1, frame_row("╚", "╝"));
    return screen;
}

ScreenRows title_screen(std::string_view notice) {
    ScreenRows screen = header_screen(notice);
    place(screen, 24, 10, "Press the enter key to continue...");
    return screen;
}

ScreenRows main_menu_screen(std::string_view notice) {
    ScreenRows screen = header_screen(notice);
    place(screen, 13, 10, "Please select your option now...");
    place(screen, 15, 10, "1. Calculate the area or volume of a geometric figure.");
    place(screen, 16, 10, "2. Make a miscellaneous geometric calculation.");
    place(screen, 17, 10, "3. Do simple math computations.");
    place(screen, 18, 10, "4. Do miscellaneous conversions.");
    place(screen, 21, 10, "Any other key to exit.");
    place(screen, 23, 10, "Enter your choice now? ");
    return screen;
}

ScreenRows closing_screen(std::string_view notice) {
    ScreenRows screen = blank_screen();
    place(screen, 1, 1, frame_row("╔", "╗"));
    // Row 5 is left out because the divider fills it whole.
    for (int row : {2, 3, 4, 6}) {
        place(screen, row, 1, "║");
        place(screen, row, 80, "║");
    }
    place(screen, 2, 28, "Veldrano Program");
    place(screen, 3, 33, "Version 1.02");
    place(screen, 5, 1, frame_row("╠", "╣"));
    // Here the borders are already drawn, so a notice longer than 68 code points would overwrite
    // the right one.
    place(screen, 6, 12, notice);
    place(screen, 7, 1, frame_row("╚", "╝"));
    place(screen, 24, 28, "Press the enter key to exit...");
    return screen;
}

}  // namespace veldrano::test
