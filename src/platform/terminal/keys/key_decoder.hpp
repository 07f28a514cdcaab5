// SPDX-License-Identifier: MIT
#pragma once
// Decodes the bytes that a terminal sends for its keys into Keys, through libtermkey and the
// terminal's terminfo entry, with the fixes that some terminals need (their tables are in
// terminal_keys.hpp):
//
//   ESC [1~, ESC [4~ (Find, Select on xterm and rxvt)  Home, End
//   ESC Oa .. ESC Od (rxvt)                           Ctrl+Up, Ctrl+Down, Ctrl+Right, Ctrl+Left
//   ESC [a .. ESC [d (rxvt)                           Shift+Up, Shift+Down, Shift+Right, Shift+Left
//   ESC [n$, ESC [n^, ESC [n@ (rxvt)                  Shift, Ctrl, Ctrl+Shift with key n
//   F13 and above                                     F1-F12 with the modifiers that the terminal
//                                                     encodes in the number
//   0x7F and 0x08                                     Backspace
//   Ctrl+letter, Ctrl+@ ... Ctrl+_                    their control codes as characters
//   Ctrl+J, Ctrl+Enter                                the character 10
//   Alt with a printable ASCII character              Key::alt_character
//   any other character                               its code page 437 byte; Key::other() where
//                                                     it has none or is a glyph of the control
//                                                     range (typing U+2665 is not Ctrl+C)
//   unknown sequences, sequences libtermkey cannot    Key::other()
//   read safely (see SequenceGuard), mouse reports
//
// A printable ASCII or UTF-8 character that libtermkey would read alone, as that character, is
// read without it (a paste of text costs no libtermkey call per key); everything else goes
// through libtermkey, a sequence at a time.
//
// The decoder holds every byte it is given until it has been taken as keys: a long paste comes
// out whole and in order. It reads nothing itself: the caller pushes bytes (a terminal's, or a
// test's) and takes keys.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"
#include "platform/terminal/keys/sequence_guard.hpp"
#include "platform/terminal/keys/terminal_keys.hpp"
#include "platform/text/typed_character.hpp"

struct TermKey;

namespace veldrano::platform {

class KeyDecoder {
  public:
    // term: the terminal type (the TERM variable) whose key sequences are decoded; an unknown
    // type decodes the standard ANSI sequences only. utf8: the bytes are UTF-8; otherwise single
    // bytes, of which those above 127 are Key::other() (their character set is unknown).
    explicit KeyDecoder(const std::string& term, bool utf8 = true);
    ~KeyDecoder();
    KeyDecoder(const KeyDecoder&) = delete;
    KeyDecoder& operator=(const KeyDecoder&) = delete;

    void push(std::string_view bytes);

    // The next key whose bytes are complete. Bytes that may be the start of a longer sequence
    // (Esc alone, say) are held back until more bytes come or next_forced() is called.
    std::optional<Key> next();
    // The next key, taking held bytes as they stand (Esc alone is the Esc key): for when the
    // escape wait has passed without more bytes, or the input has ended.
    std::optional<Key> next_forced();

    // Whether bytes are held that wait for the rest of a sequence.
    bool holds_partial() const { return partial_; }
    // Whether any byte or key is still held.
    bool empty() const;
    // How long the rest of a sequence may take to arrive before the held bytes are taken as they
    // stand (milliseconds).
    int escape_wait_ms() const;

    // Forgets every byte and key held.
    void clear();

  private:
    std::optional<Key> take(bool force);
    // The guard's vetted bytes into ready_; release: a held sequence too, as it stands.
    void from_guard(bool release);
    // The next bytes of ready_ into libtermkey (see to_termkey in the .cpp); how many it took.
    size_t to_termkey();
    bool termkey_empty() const;
    // Whether b may begin a printable ASCII or UTF-8 character.
    bool starts_plain_key(uint8_t b) const;
    // The character at the start of ready_, read without libtermkey (which reads these the same
    // way, a character alone as one key); none when it is not one libtermkey would read so.
    std::optional<Key> plain_key();

    FunctionKeyNumbering numbering_;
    bool utf8_;
    TermKey* termkey_ = nullptr;
    SequenceGuard guard_;  // the bytes pushed, vetted before libtermkey reads them
    std::string ready_;    // vetted bytes not yet decoded nor handed to libtermkey
    size_t ready_start_ = 0;
    bool partial_ = false;
};

}  // namespace veldrano::platform
