// SPDX-License-Identifier: MIT
#pragma once
// Keys as readable text in test failure messages: "Ctrl+Left", "character 0x82", "Alt+'x'".

#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace veldrano {

inline std::string key_text(const Key& key) {
    // Indexed by the numeric value of key.name, so the order here must follow that enumeration: 0
    // reads "Enter", 25 "F12".
    static const char* const names[] = {
        "Enter", "Backspace", "Tab", "Esc",  "Left", "Right", "Up",  "Down", "Home",
        "End",   "Ins",       "Del", "PgUp", "PgDn", "F1",    "F2",  "F3",   "F4",
        "F5",    "F6",        "F7",  "F8",   "F9",   "F10",   "F11", "F12",
    };
    char hex[8];
    switch (key.kind) {
        case Key::Kind::character:
            std::snprintf(hex, sizeof hex, "0x%02X", key.code);
            return std::string("character ") + hex;
        case Key::Kind::alt_character:
            return std::string("Alt+'") + static_cast<char>(key.code) + "'";
        case Key::Kind::named: {
            std::string text;
            if (key.modifiers & modifier::ctrl) text += "Ctrl+";
            if (key.modifiers & modifier::alt) text += "Alt+";
            if (key.modifiers & modifier::shift) text += "Shift+";
            const auto index = static_cast<unsigned>(key.name);
            // The unsigned cast makes a negative value large, so one test catches both ends: 26 or
            // -1 gives "?".
            text += index < std::size(names) ? names[index] : "?";
            // A code, or a modifier bit above the lowest three, is flagged so that a failing
            // comparison doesn't show two identical texts.
            if (key.code != 0 || key.modifiers > 7) text += " (malformed)";
            return text;
        }
        case Key::Kind::other:
            return key == Key::other() ? "other" : "other (malformed)";
    }
    // Reached only when kind holds none of the listed values.
    return "?";
}

// Bytes as a reader wants them in a failure message: ESC by name, other control and non-ASCII
// bytes in hexadecimal.
inline std::string visible(std::string_view bytes) {
    std::string out;
    // Unsigned matters: as a signed char, 0x82 would be negative and print sign-extended, cut
    // short by the buffer.
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC ";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it belongs in Key's namespace, not in
// test.
inline void PrintTo(const Key& key, std::ostream* out) {
    *out << key_text(key);
}

}  // namespace veldrano
