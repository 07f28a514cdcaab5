// SPDX-License-Identifier: MIT
// The notice shown while the terminal is too small, broken into lines of at most its width
// (counted in characters, not bytes).
#include "platform/terminal/size_notice.hpp"

#include "platform/text/wrapped_lines.hpp"

namespace veldrano::platform {

std::vector<std::string> size_notice_lines(int columns, int rows, bool utf8, bool in_tmux) {
    const std::string times = utf8 ? "\xC3\x97" : "x";
    const std::string text = "Please make the terminal at least 80 " + times +
                             " 25 characters: enlarge its window" +
                             (in_tmux ? " (in tmux the status line takes a row: tmux set status "
                                        "off)."
                                      : ".");
    return wrapped_lines(text, columns, rows);
}

}  // namespace veldrano::platform
