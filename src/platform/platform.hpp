// SPDX-License-Identifier: MIT
#pragma once
// The Platform: the devices of the real world behind the console's interfaces, the same in every
// build, and open_platform(), which each build assembles in its own open_*.cpp. The rooms:
//   text/      code page 437, typed characters, UTF-8                (uses nothing of the platform)
//   posix/     standard streams, signals, raw mode, waiting, writes  (uses nothing of the platform)
//   stream/    the plain stream's display and keyboard               (uses posix/, text/)
//   terminal/  the full-screen terminal: keys/ and screen/           (uses stream/, posix/, text/)
//   web/       the page's screen and keys                            (uses text/)
//   windows/   the Win32 console, in place of posix/: it implements the three headers of posix/
//              that stream/ and main.cpp include (write_all, polled_keyboard, standard_streams)
//                                                                     (uses stream/, text/)
// The platform uses only the console and the arithmetic.
//
// open_terminal.cpp (the terminal build) chooses the platform for standard input and standard
// output, each on its own:
//
//   output   a terminal whose terminfo entry can address the cursor  -> the full-screen display
//            anything else (a file, a pipe, TERM unset, unknown, "dumb") -> the plain stream,
//            with one line on standard error that says why when the output is a terminal
//   input    a terminal -> its keys, decoded; anything else -> the bytes of the stream as keys
//
// A terminal (with the keys typed on it) that starts smaller than the screen is asked to grow to
// 25 rows and 80 columns where it answers the size report, and gets its size back at the end
// (window_size_request.hpp). At exactly 24 rows the display shows a window of 24 rows onto the
// screen; smaller still, the keys wait behind a notice, until a stop (a break, a run-time error)
// puts its lines in the notice's place and takes the closing wait's key at once.
//
// The plain stream on a terminal with the keys typed there (TERM unset, unknown, "dumb") echoes
// the line being edited, and the closing wait writes its line to the stream too.
//
// Keys from a pipe with a full-screen display, and typed keys with the output going to a file,
// both work. While a Platform lives, the terminal (where there is one) is in raw mode; it is
// restored when the Platform is destroyed, on SIGTERM, SIGHUP and SIGQUIT (the process then
// dies of that signal), on a crash signal, and while the process is stopped (SIGTSTP). After a
// stop (SIGCONT) and after a resize (SIGWINCH) the display is redrawn in full.

#include <memory>

#include "console/devices.hpp"

namespace veldrano::platform {

class TerminalSession;

struct Platform {
    Platform();
    Platform(Platform&&) noexcept;
    Platform& operator=(Platform&&) noexcept;
    ~Platform();  // keyboard and display first, then the session restores the terminal

    // Raw mode on the controlling terminal; null when neither side is a terminal that needs it.
    // Declared first, so that it is destroyed last.
    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<Display> display;
    // The plain stream's transcript, kept by the display; null for the full-screen display.
    Transcript* transcript = nullptr;
    std::unique_ptr<Keyboard> keyboard;
    // Whether the closing wait applies: both standard input and standard output are terminals.
    bool closing_wait = false;
};

// Builds the platform for the given input and output descriptors (standard input and output in
// the program) and installs the signal handlers. open_stream.cpp (built without the terminal)
// and open_node.cpp (the WebAssembly program under node) always give the plain stream;
// open_page.cpp gives the page.
Platform open_platform(int input_fd = 0, int output_fd = 1);

// Tells whoever started the program that it has ended with the exit status: the page (which then
// offers to start again; it cannot learn it from main's return, which Asyncify resumed from the
// browser's event loop). Nothing in the other builds.
void report_end(int status);

}  // namespace veldrano::platform
