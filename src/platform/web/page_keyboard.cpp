#include "platform/web/page_keyboard.hpp"

#include <emscripten/emscripten.h>

#include "platform/typed_character.hpp"

namespace veldrano::platform {

namespace {

EM_JS(int, veldrano_web_keys_waiting, (), { return Module["veldranoPage"].keysWaiting(); });
EM_JS(void, veldrano_web_discard_keys, (), { Module["veldranoPage"].discardKeys(); });
// Resolves with the next packed key as soon as the page has one.
EM_ASYNC_JS(uint32_t, veldrano_web_wait_key, (),
            { return await Module["veldranoPage"].nextKey(); });

constexpr uint32_t kind_character = 0;
constexpr uint32_t kind_control = 1;
constexpr uint32_t kind_named = 2;
constexpr uint32_t kind_alt = 3;
constexpr uint32_t modifier_mask = modifier::shift | modifier::ctrl | modifier::alt;

// The short pause before the closing wait reads its key, as on a terminal.
constexpr unsigned pause_ms = 20;

}  // namespace

Key unpack_page_key(uint32_t packed) {
    const uint32_t kind = packed & 0xF;
    const auto modifiers = static_cast<uint8_t>((packed >> 4) & 0xF);
    const uint32_t value = packed >> 8;
    switch (kind) {
        case kind_character:
            return typed_character(static_cast<char32_t>(value));
        case kind_control:
            if (value < 0x20 || value == 0x7F) return Key::character(static_cast<uint8_t>(value));
            break;
        case kind_named:
            if (value <= static_cast<uint32_t>(KeyName::f12) && (modifiers & ~modifier_mask) == 0)
                return Key::named(static_cast<KeyName>(value), modifiers);
            break;
        case kind_alt:
            if (value > 0x20 && value < 0x7F)
                return Key::alt_character(static_cast<uint8_t>(value));
            break;
        default:
            break;
    }
    return Key::other();
}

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
