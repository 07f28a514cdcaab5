// SPDX-License-Identifier: MIT
#pragma once
// Keys from a standard input that is not a terminal (a pipe or a file): its bytes are the keys
// typed.
//
//   LF, CR, CR LF                     one Enter (LF CR is two)
//   printable bytes, UTF-8 characters  characters: their code page 437 byte, or Key::other()
//   other control bytes, and 127       the control code as a character (3 is Ctrl+C)
//   a byte that is not valid UTF-8     Key::other(), one per byte
//   a last line without a line end     still entered: an Enter before the end of input
//   a failed read (EISDIR, EIO)        ReadError: the program ends with its word
//
// Escape sequences are not decoded: ESC is the character 27 like any other control byte.
//
// A stream has no keyboard buffer that keys are typed ahead into: every byte is a batch of its
// own, so that what the program does with the bytes never depends on how they arrive (in one
// write, or one at a time). No key counts as waiting behind the one being read.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.hpp"
#include "console/key.hpp"
#include "platform/posix/polled_keyboard.hpp"
#include "platform/text/utf8.hpp"

namespace veldrano::platform {

class StreamKeyDecoder {
  public:
    void push(std::string_view bytes);
    // The input has ended: an unfinished character becomes Key::other() per byte, and an
    // unfinished line gets its Enter.
    void finish();

    std::optional<Key> next();
    bool has_key() const { return !keys_.empty(); }
    // Forgets the keys and the bytes of an unfinished character; a line begins afresh.
    void clear();

  private:
    void byte(uint8_t b);
    void start(uint8_t b);
    void abandon_character();

    std::deque<Key> keys_;
    Utf8Decoder character_;   // holds an unfinished UTF-8 character
    bool after_cr_ = false;   // an LF right after a CR ends no second line
    bool line_open_ = false;  // bytes have come since the last line end
};

class StreamKeyboard : public PolledKeyboard {
  public:
    explicit StreamKeyboard(int fd, KeyboardHooks hooks = {});

    // Always false: every byte is a batch of its own (see above).
    bool key_waiting() override { return false; }
    KeyEvent wait_key() override;
    void discard_typed_keys() override;

  private:
    void read_once();

    int fd_;
    StreamKeyDecoder decoder_;
    bool ended_ = false;
};

}  // namespace veldrano::platform
