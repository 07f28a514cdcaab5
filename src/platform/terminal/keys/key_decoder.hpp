// SPDX-License-Identifier: MIT
#pragma once
// Decodes the bytes that a terminal sends for its keys into Keys: the escape sequences of the
// terminal type's table (key_table.hpp: its terminfo entry and the rows of what terminals send,
// key_rows.hpp) and, by rule, the forms every terminal shares:
//
//   CSI [1;m] A-D H F P-S Z (xterm)                 arrows, Home, End, F1-F4, Shift+Tab, with
//                                                   xterm's modifier m: m - 1 is the set of
//                                                   Shift 1, Alt 2, Ctrl 4
//   CSI n [;m] ~ (VT220, xterm)                     Home, Ins, Del, End, PgUp, PgDn, F1-F20 by
//                                                   their VT220 numbers; above F12 as the
//                                                   terminal numbers them (key_table.hpp)
//   CSI n ^, CSI n @ (rxvt)                          the same keys with Ctrl, Ctrl+Shift
//   CSI c [;m] u                                     the key of code point c, with modifiers
//   0x7F and 0x08                                    Backspace
//   Ctrl+letter, Ctrl+@ ... Ctrl+_                   their control codes as characters
//   Ctrl+J, Ctrl+Enter                               the character 10
//   ESC before a key                                 Alt with that key (Alt with a printable
//                                                    ASCII character: Key::alt_character)
//   any other character                              its code page 437 byte; Key::other() where
//                                                    it has none or is a glyph of the control
//                                                    range (typing U+2665 is not Ctrl+C)
//   unknown sequences, mouse reports, OSC and DCS    Key::other(), one for the whole sequence
//   strings, C1 bytes, broken UTF-8
//
// Safe on any input with bounded work: no sequence is held longer than a few dozen bytes (a
// longer one is an unknown key and what follows keys of their own), and a run of ESC bytes is
// read as its last two. Every byte is looked at a bounded number of times.
//
// The decoder holds every byte it is given until it has been taken as keys: a long paste comes
// out whole and in order. It reads nothing itself: the caller pushes bytes (a terminal's, or a
// test's) and takes keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"
#include "platform/terminal/keys/key_table.hpp"

namespace veldrano::platform {

class KeyDecoder {
  public:
    // term: the terminal type (the TERM variable) whose key sequences are decoded; an unknown
    // type decodes the forms every terminal shares only. utf8: the bytes are UTF-8; otherwise
    // single bytes, of which those above 127 are Key::other() (their character set is unknown).
    explicit KeyDecoder(const std::string& term, bool utf8 = true);

    void push(std::string_view bytes);

    // The next key whose bytes are complete. Bytes that may be the start of a longer sequence
    // (Esc alone, say) are held back until more bytes come or next_forced() is called.
    std::optional<Key> next();
    // The next key, taking held bytes as they stand (Esc alone is the Esc key): for when the
    // escape wait has passed without more bytes, or the input has ended.
    std::optional<Key> next_forced();

    // Whether bytes are held that wait for the rest of a sequence.
    bool holds_partial() const { return partial_; }
    // How many bytes are held after next() has given every key it can: an unfinished sequence
    // or character, never more than most_held, so that every byte pushed costs a bounded amount
    // of work.
    size_t held() const { return bytes_.size() - start_; }
    // Whether any byte is still held.
    bool empty() const { return start_ == bytes_.size(); }
    // How long the rest of a sequence may take to arrive before the held bytes are taken as they
    // stand (milliseconds).
    static constexpr int escape_wait = 50;
    int escape_wait_ms() const { return escape_wait; }

    // Forgets every byte held.
    void clear();

    // A CSI sequence longer than this is no key (the longest key sequence is far shorter), nor
    // an OSC or DCS string that has not ended within it.
    static constexpr size_t longest_sequence = 32;
    // ESC, ESC [ (or ] or P) and the rest: a run of ESC bytes is read as its last two.
    static constexpr size_t most_held = 2 + longest_sequence + 1;

  private:
    // The outcome of reading at the start of the bytes: a key and the bytes it took; bytes taken
    // without a key (length > 0, no key); or nothing yet (length 0): more bytes may complete it.
    struct Read {
        size_t length = 0;
        std::optional<Key> key;
    };
    std::optional<Key> take(bool force);
    Read read(std::string_view s, bool force) const;
    Read read_escape(std::string_view s, bool force) const;
    Read read_csi(std::string_view s, bool force) const;
    Read read_control_string(std::string_view s, bool force) const;
    Read read_character(std::string_view s, bool force) const;
    Key csi_key(char final_byte, const long* parameters, size_t count) const;

    KeyTable table_;
    FunctionKeyNumbering numbering_;
    bool utf8_;
    std::string bytes_;  // pushed and not yet taken as keys, from start_
    size_t start_ = 0;
    bool partial_ = false;
};

}  // namespace veldrano::platform
