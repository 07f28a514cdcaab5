#pragma once
// The platform of the WebAssembly build. In a page: the page's screen and keys, with the closing
// wait, as on a terminal. Where there is no page (node): the plain stream on standard input and
// output, the same as the terminal program's with both redirected.

#include <memory>

#include "console/devices.hpp"

namespace veldrano::platform {

struct Platform {
    std::unique_ptr<Display> display;
    Transcript* transcript = nullptr;  // the display's own, where it keeps one
    std::unique_ptr<Keyboard> keyboard;
    bool closing_wait = false;
};

Platform open_platform();

// Tells the page that the program has ended with the exit status (the page then offers to start
// again); nothing where there is no page. The page cannot learn it from the return of main,
// which Asyncify has resumed from the browser's event loop.
void report_end(int status);

}  // namespace veldrano::platform
