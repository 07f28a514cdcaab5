// SPDX-License-Identifier: MIT
// open_platform for the WebAssembly program run under node: the plain stream on standard output
// and the bytes of standard input as keys, through the streams node's runner hands bytes to.
// No signal reaches a program there, so the keyboard has no wake hook. (terminal_session.hpp:
// Platform holds one, unused here, and its destructor needs the type.)

#include "platform/platform.hpp"
#include "platform/posix/terminal_session.hpp"
#include "platform/stream/stream_display.hpp"
#include "platform/stream/stream_keyboard.hpp"

namespace veldrano::platform {

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

Platform open_platform(int input_fd, int output_fd) {
    Platform platform;
    auto plain = std::make_unique<StreamDisplay>(output_fd);
    platform.transcript = plain.get();
    platform.display = std::move(plain);
    platform.keyboard = std::make_unique<StreamKeyboard>(input_fd);
    return platform;
}

void report_end(int) {}

}  // namespace veldrano::platform
