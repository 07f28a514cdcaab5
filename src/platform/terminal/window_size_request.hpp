// SPDX-License-Identifier: MIT
#pragma once
// The standard window-size request (CSI 8 ; rows ; columns t), for a terminal that starts smaller
// than the screen. Whether the terminal takes it is judged by its answer to the request for the
// text area's size (CSI 18 t, answered CSI 8 ; rows ; columns t): a terminal that does not know
// the window operations says nothing. A terminal that answers but cannot change its size (a
// multiplexer's pane) simply stays as it is, and the too-small notice stands.

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/screen/terminal_display.hpp"

namespace veldrano::platform {

// Asks the terminal on output_fd for its text area's size and reads the answer from input_fd
// (in raw mode) for at most timeout_ms. Any other bytes read meanwhile (keys typed already) are
// appended to `typed`, in order. None when no answer came.
std::optional<TerminalSize> ask_text_area_size(int input_fd, int output_fd, int timeout_ms,
                                               std::string& typed);

// The request for a text area of the given size.
std::string window_size_request(int rows, int columns);

// Finds the answer (CSI 8 ; rows ; columns t) in the bytes; the bytes without it go to `rest`.
std::optional<TerminalSize> find_size_answer(std::string_view bytes, std::string& rest);

}  // namespace veldrano::platform
