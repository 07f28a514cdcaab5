// SPDX-License-Identifier: MIT
#pragma once
// The Win32 console's key events as the line editor's keys. A console reports each key press with
// its virtual-key code, the character the keyboard layout makes of it (0 for none) and the state of
// the control keys; this mapping is plain C++ (the Win32 values are restated below), so that it is
// tested on every build.
//
//   Enter, Backspace, Tab, Esc, the arrows, Home, End, Ins, Del, PgUp, PgDn, F1-F12
//                               by their virtual-key code, with Shift, Ctrl and Alt
//   a character                 its code page 437 byte; the control codes that Ctrl makes with a
//                               letter or [ \ ] ^ _ as those codes; Ctrl+2, Ctrl+6 and Ctrl+- as
//                               0, 30 and 31 where the layout gives no character
//   Alt with a character        Key::alt_character for printable ASCII (AltGr, which the console
//                               reports as Right Alt with Left Ctrl, types its character)
//   Alt with the numeric keypad the character arrives with the release of Alt: that character
//   a modifier key alone, a release, anything else of no use: no key (or Key::other())

#include <cstdint>
#include <optional>

#include "console/key.hpp"

namespace veldrano::platform {

// One KEY_EVENT_RECORD, field by field.
struct ConsoleKeyEvent {
    bool down = true;
    uint16_t virtual_key = 0;
    char16_t character = 0;  // uChar.UnicodeChar
    uint32_t control_state = 0;
};

// The Win32 values the mapping reads.
namespace console_state {
inline constexpr uint32_t right_alt = 0x0001;
inline constexpr uint32_t left_alt = 0x0002;
inline constexpr uint32_t right_ctrl = 0x0004;
inline constexpr uint32_t left_ctrl = 0x0008;
inline constexpr uint32_t shift = 0x0010;
inline constexpr uint32_t enhanced_key = 0x0100;  // the grey keys: the same keys here
}  // namespace console_state

// The key the event stands for; none where the event is no key press for the editor (a release,
// Shift, Ctrl, Alt or a lock key on its own).
std::optional<Key> console_key(const ConsoleKeyEvent& event);

}  // namespace veldrano::platform
