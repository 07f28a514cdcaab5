// SPDX-License-Identifier: MIT
#pragma once
// The standard window-size request (CSI 8 ; rows ; columns t), for a terminal that starts smaller
// than the screen. Whether the terminal takes it is judged by its answer to the request for the
// text area's size (CSI 18 t, answered CSI 8 ; rows ; columns t): a terminal that does not know
// the window operations says nothing. A terminal that answers but cannot change its size (a
// multiplexer's pane) simply stays as it is, and the too-small notice stands.
//
// The answer is believed only where it agrees with the size the kernel has for the terminal
// (TIOCGWINSZ) and is at least 1 x 1: an answer such as CSI 8 ; 0 ; 0 t (which, sent back as a
// request, asks xterm to maximise its window) or 9999 ; 9999 is nobody's size. So the size given
// back at the end is always one that was measured.

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/screen/terminal_display.hpp"

namespace veldrano::platform {

// Asks the terminal on output_fd for its text area's size and reads the answer from input_fd
// (in raw mode) for at most timeout_ms; an answer begun by then gets as long again to complete.
// Any other bytes read meanwhile (keys typed already) are appended to `typed`, in order; the
// bytes of an answer that never completed are dropped. None when no whole answer came.
std::optional<TerminalSize> ask_text_area_size(int input_fd, int output_fd, int timeout_ms,
                                               std::string& typed);

// As ask_text_area_size, but only an answer that agrees with the kernel's size of the terminal
// on output_fd (and is at least 1 x 1); that size, as measured.
std::optional<TerminalSize> measured_text_area_size(int input_fd, int output_fd, int timeout_ms,
                                                    std::string& typed);

// Whether an answer is the size the kernel reports (none: the kernel has no size).
bool answer_agrees(const TerminalSize& answer, const std::optional<TerminalSize>& kernel);

// The request for a text area of the given size.
std::string window_size_request(int rows, int columns);

// Finds the answer (CSI 8 ; rows ; columns t) in the bytes; the bytes without it go to `rest`.
std::optional<TerminalSize> find_size_answer(std::string_view bytes, std::string& rest);

// Where the bytes end in the beginning of an answer that is not complete (ESC [ 8 ; 24 ; and
// nothing more, cut anywhere after the ESC [); bytes.size() where they do not.
size_t unfinished_answer_start(std::string_view bytes);

}  // namespace veldrano::platform
