// SPDX-License-Identifier: MIT
// open_platform for the page's WebAssembly program: the page's screen and keys with the closing
// wait, as on a terminal. The page hands the module its side of the bridge (Module.veldranoPage).

#include <emscripten/emscripten.h>

#include "platform/platform.hpp"
#include "platform/web/page_display.hpp"
#include "platform/web/page_keyboard.hpp"

namespace veldrano::platform {

// No terminal to put in raw mode: the page's Platform holds no session.
class TerminalSession {};

namespace {

EM_JS(void, veldrano_web_ended, (int status), { Module["veldranoPage"].ended(status); });

}  // namespace

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

Platform open_platform(int, int) {
    Platform platform;
    auto page = std::make_unique<PageDisplay>();
    platform.transcript = page.get();
    platform.display = std::move(page);
    platform.keyboard = std::make_unique<PageKeyboard>();
    platform.closing_wait = true;
    return platform;
}

void report_end(int status) {
    veldrano_web_ended(status);
}

}  // namespace veldrano::platform
