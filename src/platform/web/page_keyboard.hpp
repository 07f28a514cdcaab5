#pragma once
// The page's keys. The page turns each key press (and each character of a paste) into one packed
// number and queues it; the keyboard takes them in order. Waiting for a key returns to the
// browser's event loop through Asyncify until the page has a key, so a waiting program uses no
// CPU. A paste queues all of its characters at once, so they are typed ahead as a batch, the
// same as fast typing on a terminal.
//
// The packed number: bits 0-3 the kind, bits 4-7 the modifiers (Key's modifier bits), bits 8-31
// the value:
//   0 a typed character      value: its Unicode code point
//   1 a control character    value: its code (Ctrl+letter, Ctrl+[ ...)
//   2 a named key            value: its KeyName
//   3 Alt with a character   value: the ASCII character
//   4 any other key          (ignored by the line editor)

#include <cstdint>

#include "console/key.hpp"
#include "console/platform.hpp"

namespace veldrano::platform {

// The key that a packed number stands for; Key::other() for any number that is not one.
Key unpack_page_key(uint32_t packed);

class PageKeyboard : public Keyboard {
  public:
    bool key_waiting() override;
    KeyEvent wait_key() override;
    void discard_typed_keys() override;
    // Ctrl+C reaches the program as its character, as from a terminal in raw mode; the page has
    // no other break.
    bool take_break() override { return false; }
    void pause() override;
};

}  // namespace veldrano::platform
