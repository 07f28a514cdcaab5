/*
 * Picks the program's devices at run time by asking whether a page has put its object into the
 * module, and reports the exit status back along the same path. The same question is asked at the
 * start and at the end, so both work without a page.
 */
#include "platform/web/page_platform.hpp"

#include <emscripten/emscripten.h>

#include "platform/plain_display.hpp"
#include "platform/stream_keyboard.hpp"
#include "platform/web/page_display.hpp"
#include "platform/web/page_keyboard.hpp"

namespace veldrano::platform {

namespace {

// Whether the module was started by a page (which hands it the page's side of the bridge).
EM_JS(int, veldrano_web_has_page, (), { return Module["veldranoPage"] ? 1 : 0; });

EM_JS(void, veldrano_web_ended, (int status), { Module["veldranoPage"].ended(status); });

}  // namespace

Platform open_platform() {
    Platform platform;
    if (veldrano_web_has_page() != 0) {
        auto page = std::make_unique<PageDisplay>();
        // The plain pointer is taken before the move empties page. The object itself stays where
        // it is, so the pointer holds as long as display owns it.
        platform.transcript = page.get();
        platform.display = std::move(page);
        platform.keyboard = std::make_unique<PageKeyboard>();
        platform.closing_wait = true;
    } else {
        // Descriptor 1 is standard output, and 0 below is standard input.
        auto plain = std::make_unique<PlainDisplay>(1);
        platform.transcript = plain.get();
        platform.display = std::move(plain);
        platform.keyboard = std::make_unique<StreamKeyboard>(0);
    }
    return platform;
}

void report_end(int status) {
    if (veldrano_web_has_page() != 0) veldrano_web_ended(status);
}

}  // namespace veldrano::platform
