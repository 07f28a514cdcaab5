// SPDX-License-Identifier: MIT
// The page's keyboard: the packed keys taken from the page's queue, waiting for one through
// Asyncify.
#include "platform/web/page_keyboard.hpp"

#include <emscripten/emscripten.h>

#include "platform/web/page_keys.hpp"

namespace veldrano::platform {

namespace {

EM_JS(int, veldrano_web_keys_waiting, (), { return Module["veldranoPage"].keysWaiting(); });
EM_JS(void, veldrano_web_discard_keys, (), { Module["veldranoPage"].discardKeys(); });
// Resolves with the next packed key as soon as the page has one.
EM_ASYNC_JS(uint32_t, veldrano_web_wait_key, (),
            { return await Module["veldranoPage"].nextKey(); });

// The short pause before the closing wait reads its key, as on a terminal.
constexpr unsigned pause_ms = 20;

}  // namespace

bool PageKeyboard::key_waiting() {
    return veldrano_web_keys_waiting() != 0;
}

KeyEvent PageKeyboard::wait_key() {
    return {KeyEvent::Kind::key, unpack_page_key(veldrano_web_wait_key())};
}

void PageKeyboard::discard_typed_keys() {
    veldrano_web_discard_keys();
}

void PageKeyboard::pause() {
    emscripten_sleep(pause_ms);
}

}  // namespace veldrano::platform
