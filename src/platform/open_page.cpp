// SPDX-License-Identifier: MIT
// open_platform for the WebAssembly build: the page's screen and keys with the closing wait, as
// on a terminal, where a page started the module; the plain stream under node.

#include <emscripten/emscripten.h>

#include "platform/platform.hpp"
#include "platform/posix/terminal_session.hpp"
#include "platform/stream/stream_display.hpp"
#include "platform/stream/stream_keyboard.hpp"
#include "platform/web/page_display.hpp"
#include "platform/web/page_keyboard.hpp"

namespace veldrano::platform {

namespace {

// Whether the module was started by a page (which hands it the page's side of the bridge).
EM_JS(int, veldrano_web_has_page, (), { return Module["veldranoPage"] ? 1 : 0; });

EM_JS(void, veldrano_web_ended, (int status), { Module["veldranoPage"].ended(status); });

}  // namespace

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

Platform open_platform(int input_fd, int output_fd) {
    Platform platform;
    if (veldrano_web_has_page() != 0) {
        auto page = std::make_unique<PageDisplay>();
        platform.transcript = page.get();
        platform.display = std::move(page);
        platform.keyboard = std::make_unique<PageKeyboard>();
        platform.closing_wait = true;
    } else {
        auto plain = std::make_unique<StreamDisplay>(output_fd);
        platform.transcript = plain.get();
        platform.display = std::move(plain);
        platform.keyboard = std::make_unique<StreamKeyboard>(input_fd);
    }
    return platform;
}

void report_end(int status) {
    if (veldrano_web_has_page() != 0) veldrano_web_ended(status);
}

}  // namespace veldrano::platform
