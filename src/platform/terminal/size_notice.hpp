// SPDX-License-Identifier: MIT
#pragma once
// The notice that stands instead of the screen while the terminal is smaller than 80 × 24 (24
// rows show a window onto the screen): what is wanted and the ways to get it, broken into lines
// at spaces to fit the terminal's width.

#include <string>
#include <vector>

namespace veldrano::platform {

// The notice's lines for a terminal of the given size: at most `rows` lines of at most `columns`
// characters each, broken at spaces only (a word longer than a line is the one thing cut).
// utf8: the multiplication sign as itself, otherwise as "x". in_tmux: the notice adds tmux's own
// way out (its status line takes a row).
std::vector<std::string> size_notice_lines(int columns, int rows, bool utf8, bool in_tmux);

}  // namespace veldrano::platform
