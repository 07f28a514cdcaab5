// SPDX-License-Identifier: MIT
#pragma once
// The page's keys. The page turns each key press (and each character of a paste) into one packed
// number and queues it; the keyboard takes them in order. Waiting for a key returns to the
// browser's event loop through Asyncify until the page has a key, so a waiting program uses no
// CPU. A paste queues all of its characters at once, so they are typed ahead as a batch, the
// same as fast typing on a terminal. The packed number is read by unpack_page_key
// (platform/web/page_keys.hpp).

#include "console/devices.hpp"

namespace veldrano::platform {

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
