// SPDX-License-Identifier: MIT
// open_platform for builds without the terminal libraries (VELDRANO_TERMINAL=OFF): the plain
// stream on standard output and the bytes of standard input as keys, whatever they are connected
// to. Used in place of open_terminal.cpp.

#include <unistd.h>

#include <string_view>

#include "platform/platform.hpp"
#include "platform/posix/early_handlers.hpp"
#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signal_responder.hpp"
#include "platform/posix/terminal_session.hpp"
#include "platform/stream/stream_display.hpp"
#include "platform/stream/stream_keyboard.hpp"

namespace veldrano::platform {

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

#if defined(__ELF__)
// The signal handlers before anything else of the process runs (posix/early_handlers.hpp).
[[gnu::used, gnu::section(".preinit_array")]] void (*const handlers_at_start)(int, char**, char**) =
    &install_handlers_at_start;
#endif

Platform open_platform(int input_fd, int output_fd) {
    install_signal_handlers();
    if (isatty(output_fd) == 1) {
        constexpr std::string_view line =
            "veldrano: built without the full-screen display; the screen is written as plain "
            "lines instead\n";
        [[maybe_unused]] ssize_t n = write(2, line.data(), line.size());
    }
    Platform platform;
    auto plain = std::make_unique<StreamDisplay>(output_fd);
    platform.transcript = plain.get();
    platform.display = std::move(plain);
    platform.keyboard = std::make_unique<StreamKeyboard>(
        input_fd, KeyboardHooks{.on_wake = SignalResponder(nullptr, {})});
    return platform;
}

void report_end(int) {}

}  // namespace veldrano::platform
