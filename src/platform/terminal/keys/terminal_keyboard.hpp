// SPDX-License-Identifier: MIT
#pragma once
// Keys from the terminal: its bytes, read without blocking the program's signals, decoded by a
// KeyDecoder for the terminal's type. The terminal's mode (raw, Ctrl+C as a character) is the
// TerminalSession's business; the keyboard only reads.
//
// Waiting blocks in poll() on the terminal and the signals' wake-up pipe, with a time limit only
// while the rest of an escape sequence is awaited (a lone Esc is the Esc key once the
// terminal's escape wait has passed). A break (SIGINT) is reported before any key; the end of
// input (end of file, hang-up) after the last key; any other failed read is a ReadError (EIO
// where the terminal refuses the read: the program's process group in the background, orphaned).
// While the keyboard holds (the hold hook), the bytes are still read and decoded, but the keys
// wait; Ctrl+C among them is handed out at once.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.hpp"
#include "platform/posix/polled_keyboard.hpp"
#include "platform/terminal/keys/key_decoder.hpp"

namespace veldrano::platform {

class TerminalKeyboard : public PolledKeyboard {
  public:
    // fd: the terminal; term: its type (the TERM variable); utf8: it sends UTF-8; typed_before:
    // bytes the terminal sent before the keyboard existed (keys typed during start-up).
    TerminalKeyboard(int fd, const std::string& term, bool utf8, KeyboardHooks hooks = {},
                     std::string_view typed_before = {});

    bool key_waiting() override;
    KeyEvent wait_key() override;
    void discard_typed_keys() override;

  private:
    using Clock = std::chrono::steady_clock;

    void read_once();
    // Held bytes whose escape wait has passed, taken as they stand into held_ (in order).
    void release_overdue();
    // A decoded key, or the held bytes taken as they stand once the escape wait has passed.
    std::optional<Key> decoded_key();
    int escape_wait_left_ms() const;
    // While holding: moves the keys decoded so far aside; a Ctrl+C among them, taken out.
    std::optional<Key> hold_typed_keys();

    // The decoder, started with the first bytes read: until then the program need not wait for
    // it (its start reads the terminal type's description), and the first screen goes out sooner.
    KeyDecoder& decoder();
    bool holds_partial() const { return decoder_ && decoder_->holds_partial(); }

    int fd_;
    std::string term_;
    bool utf8_;
    std::optional<KeyDecoder> decoder_;
    std::optional<Key> peeked_;  // taken by key_waiting, handed out by wait_key
    std::deque<Key> held_;       // typed while holding, handed out first afterwards
    bool ended_ = false;
    Clock::time_point last_bytes_{};  // when bytes last came
};

}  // namespace veldrano::platform
