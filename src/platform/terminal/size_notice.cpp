// SPDX-License-Identifier: MIT
#include "platform/terminal/size_notice.hpp"

#include "platform/text/wrapped_lines.hpp"

namespace veldrano::platform {

std::vector<std::string> size_notice_lines(int columns, int rows, bool utf8) {
    const std::string times = utf8 ? "\xC3\x97" : "x";
    const std::string text = "Please make the terminal at least 80 " + times +
                             " 25 characters: enlarge its window (in tmux the status line takes "
                             "a row: tmux set status off).";
    return wrapped_lines(text, columns, rows);
}

}  // namespace veldrano::platform
