// SPDX-License-Identifier: MIT
#pragma once
// Vets a terminal's bytes before libtermkey reads them. libtermkey 0.22 reads past its tables on
// some CSI sequences (ESC [ $ C crashes it) and returns keys it never filled in on others
// (ESC [ ? C), so only CSI sequences of the plain form ESC [ digits;digits final reach it:
//
//   ESC [ with parameters other than digits and ';', with intermediate bytes, private markers,
//   too long, or broken off by a byte that cannot be part of it   -> one unknown key
//   ESC [ M and ESC [ ... m (mouse reports, never asked for)       -> one unknown key
//   ESC [ u without its first parameter (the key's code point)     -> one unknown key
//   a single C1 byte (0x80-0x9F) that is no part of a character    -> one unknown key
//   ESC ] and ESC P, the strings OSC and DCS, up to BEL, ST or ESC \ -> one unknown key
//     (libtermkey scans them as raw bytes, so a string's end may fall inside what would be a
//     UTF-8 character, and a C1 byte after it would reach libtermkey as the start of a key)
//   ESC ] or ESC P that does not end within a CSI sequence's length, or is let go unfinished
//                                                                   -> Alt with ']' or 'P'
//   a run of ESC bytes                                              -> its last two
//     (libtermkey reads the run, however long, as one key: Alt with what the last two begin)
//
// Before a complete escape sequence is passed on, the rewrite given to the guard may replace it
// (the key decoder rewrites what libtermkey would misread, terminal_keys.hpp); it is offered
// each plain CSI sequence, each ESC O and the byte after it, and rxvt's ESC [ n $, which ends
// at the '$' only if the rewrite takes it (libtermkey would wait for a final byte).
//
// Every other byte passes unchanged, in order. An escape sequence or a UTF-8 character that may
// still be arriving is held back until its end comes or the caller lets it go as it stands; it
// is passed on whole, so that what the guard holds is all the state it has. No sequence is held
// longer than a bounded number of bytes, so that every byte costs a bounded amount of work.

#include <cstddef>
#include <string>
#include <string_view>

namespace veldrano::platform {

class SequenceGuard {
  public:
    // Replaces a complete escape sequence (its ESC prefix included) by appending other bytes to
    // out: true when it did.
    using Rewrite = bool (*)(std::string_view sequence, std::string& out);

    // utf8: the bytes are UTF-8 (a C1 byte may be part of a character). rewrite: see above
    // (none: every sequence passes as it is).
    explicit SequenceGuard(bool utf8, Rewrite rewrite = nullptr) : utf8_(utf8), rewrite_(rewrite) {}

    void push(std::string_view bytes) { raw_.append(bytes); }
    // Appends the vetted bytes to out. release: an unfinished sequence at the end goes too, as
    // it stands; otherwise it is held back.
    void take(std::string& out, bool release);

    // Whether an unfinished escape sequence or character is held back.
    bool holding() const { return held() > 0; }
    // How many bytes are held back after take(): never more than most_held, so that every byte
    // pushed costs a bounded amount of work and the guard's memory stays constant.
    size_t held() const { return raw_.size() - start_; }
    void clear();

    // A CSI sequence longer than this is no key (the longest key sequence is far shorter).
    static constexpr size_t longest_csi = 32;
    // Alt adds one ESC in front of a key, and a key's own bytes may begin with ESC: no key begins
    // with more ESC bytes than these.
    static constexpr size_t most_escapes = 2;
    static constexpr size_t most_held = most_escapes + 1 + longest_csi;  // ESC ESC [ and the rest

    // The bytes an unknown key is passed on as (a CSI sequence libtermkey reads safely).
    static constexpr std::string_view unknown = "\x1B[0z";

  private:
    // Vets the escape sequence at the start of s: false when it may not be complete yet.
    // release: a control string that has not ended is taken as the Alt key it begins with.
    bool escape(std::string_view s, std::string& out, size_t& length, bool release) const;
    // The control string (OSC, DCS) after the ESC bytes at the start of s: one unknown key once
    // it has ended; Alt with its introducer if it does not end soon or is let go unfinished.
    static bool control_string(std::string_view s, size_t escapes, bool release, std::string& out,
                               size_t& length);
    // The length of the UTF-8 character at the start of s, as libtermkey reads it (up to the
    // first byte that cannot continue it): false when it may not be complete yet.
    static bool character(std::string_view s, size_t& length);

    bool utf8_;
    Rewrite rewrite_;
    std::string raw_;
    size_t start_ = 0;  // raw_ before it has been vetted and passed on
};

}  // namespace veldrano::platform
