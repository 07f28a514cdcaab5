// SPDX-License-Identifier: MIT
#pragma once
// Whole screens as 25 rows of UTF-8 text, for comparing what a test sees with what it expects:
// the in-process picture, the emulated terminal and a tmux pane all read as ScreenRows, and the
// expected screens of the program's frame are built here from their texts and positions.
//
//   ScreenRows expected = blank_screen();
//   place(expected, 5, 25, "Veldrano Program");
//   EXPECT_EQ(dump(rows_of(console.picture())), dump(expected));  // a failure shows both screens

#include <array>
#include <string>
#include <string_view>

#include "console/picture.hpp"

namespace veldrano::test {

// Each row is 80 code points of UTF-8 (trailing blanks included).
using ScreenRows = std::array<std::string, screen_rows>;

ScreenRows blank_screen();
// Writes the UTF-8 text into the row from the column (both from 1), one code point per cell.
void place(ScreenRows& screen, int row, int column, std::string_view utf8);
// Rows 1 to 24 moved up by `lines`, blank rows coming in at row 24; row 25 stays.
ScreenRows scrolled(const ScreenRows& screen, int lines);

// The characters of a picture, each code page 437 byte shown as its glyph.
ScreenRows rows_of(const Picture& picture);
// The code page 437 text as UTF-8 glyphs.
std::string glyphs(std::string_view cp437);

// The screen as text for failure messages: one line per row, numbered, ended with "|".
std::string dump(const ScreenRows& screen);

// The screens around the calculations as they stand while their prompt waits for a key. The
// notice line is the program's own, given by the caller.
ScreenRows title_screen(std::string_view notice);
ScreenRows main_menu_screen(std::string_view notice);
ScreenRows closing_screen(std::string_view notice);
// The template alone (rows 4 to 9) on an otherwise blank screen.
ScreenRows header_screen(std::string_view notice);

}  // namespace veldrano::test
