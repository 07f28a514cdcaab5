// SPDX-License-Identifier: MIT
// open_platform for the Windows console program: the full-screen display where standard output
// is a console, the plain stream otherwise (a pipe, a file); the console's keys where standard
// input is a console, the bytes of the stream otherwise. Each side is chosen on its own, as on a
// terminal, and the closing wait applies where both are the console.

#include <io.h>

#include <functional>
#include <memory>

#include "platform/platform.hpp"
#include "platform/stream/stream_display.hpp"
#include "platform/stream/stream_keyboard.hpp"
#include "platform/windows/console_display.hpp"
#include "platform/windows/console_keyboard.hpp"
#include "platform/windows/control_events.hpp"

namespace veldrano::platform {

// There is no terminal to hold: the console's display and keyboard each take and give back
// their side of the console themselves. The session that Platform declares stays empty.
class TerminalSession {};

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

namespace {

// The console behind a descriptor, or null when it is something else.
HANDLE console_of(int fd) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

Platform open_platform(int input_fd, int output_fd) {
    install_control_handler();
    Platform platform;
    const HANDLE input_console = console_of(input_fd);
    const HANDLE output_console = console_of(output_fd);

    ConsoleDisplay* console_display = nullptr;
    if (output_console != nullptr) {
        auto display = std::make_unique<ConsoleDisplay>(output_console);
        console_display = display.get();
        platform.display = std::move(display);
    } else {
        auto plain = std::make_unique<StreamDisplay>(output_fd);
        platform.transcript = plain.get();
        platform.display = std::move(plain);
    }

    // Keys wait while the window is too small for the screen, until a stop's lines stand in the
    // notice's place: then the key that ends the closing wait is taken at once.
    std::function<bool()> hold;
    if (console_display != nullptr)
        hold = [console_display] { return !console_display->shows_what_counts(); };
    if (input_console != nullptr) {
        std::function<void()> redraw;
        if (console_display != nullptr) redraw = [console_display] { console_display->redraw(); };
        platform.keyboard =
            std::make_unique<ConsoleKeyboard>(input_console, std::move(hold), std::move(redraw));
    } else {
        platform.keyboard =
            std::make_unique<StreamKeyboard>(input_fd, KeyboardHooks{.hold = std::move(hold)});
    }
    platform.closing_wait = input_console != nullptr && output_console != nullptr;
    return platform;
}

void report_end(int) {}

}  // namespace veldrano::platform
