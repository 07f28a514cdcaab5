// SPDX-License-Identifier: MIT
#pragma once
// A UTF-8 text broken into lines at spaces to fit a width (the notices that stand instead of the
// screen while the window is too small).

#include <string>
#include <string_view>
#include <vector>

namespace veldrano::platform {

// At most `rows` lines (0: no limit) of at most `columns` characters each, broken at spaces only,
// greedily; a word longer than a line is the one thing cut.
std::vector<std::string> wrapped_lines(std::string_view text, int columns, int rows);

}  // namespace veldrano::platform
