// SPDX-License-Identifier: MIT
// Arbitrary bytes into both key decoders, the terminal's (for each terminal type) and the
// stream's: nothing may crash, every key must be well formed, and nothing may be lost.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"
#include "platform/stream/stream_keyboard.hpp"
#include "platform/terminal/keys/key_decoder.hpp"

namespace {

using veldrano::Key;
using veldrano::KeyName;

void check(bool condition) {
    if (!condition) std::abort();
}

void check_well_formed(const Key& key) {
    switch (key.kind) {
        case Key::Kind::character:
            check(key.name == KeyName::enter && key.modifiers == 0);
            break;
        case Key::Kind::alt_character:
            check(key.code > ' ' && key.code < 0x7F && key.name == KeyName::enter &&
                  key.modifiers == 0);
            break;
        case Key::Kind::named:
            check(key.code == 0 && key.name <= KeyName::f12 && key.modifiers <= 7);
            break;
        case Key::Kind::other:
            check(key == Key::other());
            break;
        default:
            check(false);
    }
}

const char* const terms[] = {
    "xterm-256color", "screen-256color",  "tmux-256color", "rxvt-unicode", "linux", "rxvt",
    "dumb",           "no-such-terminal", "st-256color",   "vt100"};

// One decoder per terminal type and encoding, built on first use and kept: building one loads
// its terminfo entry, which would cost far more than decoding the input. Each input drains its
// decoder completely (checked below), so no state carries over to the next input.
veldrano::platform::KeyDecoder& decoder_for(uint8_t choice) {
    static std::unique_ptr<veldrano::platform::KeyDecoder> decoders[std::size(terms) * 2];
    const size_t term = choice % std::size(terms);
    const bool utf8 = (choice & 8) == 0;
    auto& decoder = decoders[term * 2 + (utf8 ? 1 : 0)];
    if (!decoder) decoder = std::make_unique<veldrano::platform::KeyDecoder>(terms[term], utf8);
    return *decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t choice = data[0];  // the terminal type, the encoding, and the pauses
    const uint8_t split = data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    // The bytes arrive in pieces of 1 to 16 bytes, or all at once; with a pause after each
    // piece (the escape wait passes, and what is held is taken as it stands), or none.
    const size_t piece = split % 17 == 0 ? bytes.size() + 1 : split % 17;
    const bool pauses = (choice & 0x10) != 0;

    {
        veldrano::platform::KeyDecoder& decoder = decoder_for(choice);
        size_t keys = 0;
        std::array<size_t, 128> typed{};  // character keys, by their code
        auto take = [&](bool forced) {
            while (std::optional<Key> key = forced ? decoder.next_forced() : decoder.next()) {
                check_well_formed(*key);
                if (key->kind == Key::Kind::character && key->code < typed.size()) {
                    ++typed[key->code];
                }
                ++keys;
            }
            // What is left waits for the rest of one short sequence at most.
            check(decoder.held() <= veldrano::platform::KeyDecoder::most_held);
        };
        for (size_t at = 0; at < bytes.size(); at += piece) {
            decoder.push(bytes.substr(at, piece));
            take(false);
            if (pauses) take(true);
        }
        take(true);
        check(decoder.empty() && !decoder.holds_partial());
        check(keys <= bytes.size());  // every key takes at least one byte
        // No character is typed that the bytes do not hold, but for the keypad's and CSI u's
        // characters, which take an ESC each: nothing of a sequence leaks out as text.
        std::array<size_t, 256> in_bytes{};
        for (unsigned char c : bytes)
            ++in_bytes[c];
        for (size_t code = 0x20; code < 0x7F; ++code)
            check(typed[code] <= in_bytes[code] + in_bytes[0x1B]);
    }

    {
        veldrano::platform::StreamKeyDecoder decoder;
        size_t printable = 0;
        for (unsigned char c : bytes)
            printable += c >= 0x20 && c < 0x7F;
        size_t printable_keys = 0;
        size_t keys = 0;
        auto take = [&] {
            while (std::optional<Key> key = decoder.next()) {
                check_well_formed(*key);
                check(key->kind == Key::Kind::character || key->kind == Key::Kind::other ||
                      (key->kind == Key::Kind::named && key->name == KeyName::enter &&
                       key->modifiers == 0));
                printable_keys +=
                    key->kind == Key::Kind::character && key->code >= 0x20 && key->code < 0x7F;
                ++keys;
            }
        };
        for (size_t at = 0; at < bytes.size(); at += piece) {
            decoder.push(bytes.substr(at, piece));
            take();
        }
        decoder.finish();
        take();
        // Printable ASCII is never swallowed by a broken character around it.
        check(printable_keys == printable);
        check(keys <= bytes.size() + 1);  // the one extra: the last line's Enter
        check(!decoder.has_key());
    }
    return 0;
}
