// SPDX-License-Identifier: MIT
#pragma once
// Every terminal's key meanings that libtermkey does not give by itself, as rows of tables: the
// keys of the VT220 numbering (ESC [ n ~, which rxvt also ends with $, ^ and @), rxvt's arrows
// with Shift and Ctrl, and how each terminal numbers its function keys above F12. The key
// decoder looks sequences up here; what libtermkey cannot even read is rewritten, before it
// reaches libtermkey, into xterm's form of the same key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace veldrano::platform {

// How a terminal numbers its modified function keys.
enum class FunctionKeyNumbering : uint8_t {
    xterm,  // F13-F24 Shift+F1-F12, F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt, F61- Alt+Shift
    vt220,  // rxvt and the Linux console: F13-F22 Shift+F3-F12, F23-F34 Ctrl+F1-F12,
            // F35-F44 Ctrl+Shift+F3-F12 (Shift+F1 and Shift+F2 are F11 and F12)
};

// The numbering of the terminal type (the TERM variable).
FunctionKeyNumbering numbering_of(std::string_view term);

// Function key number n (libtermkey's F-number) as F1-F12 with modifiers; Key::other() beyond.
Key numbered_function_key(FunctionKeyNumbering numbering, int n, uint8_t modifiers);

// The key of a CSI sequence that libtermkey returns unknown: its final byte, its numeric
// parameters (count of them in args, -1 for one left out) and the modifiers libtermkey read.
// Key::other() when no row has it.
Key unknown_csi_key(unsigned long final_byte, const long* args, size_t count, uint8_t modifiers);

// The rewriting of a complete escape sequence (its ESC prefix included) that libtermkey would not
// read as its key: xterm's form of the key appended to out, and true; false for any other.
bool rewrite_for_libtermkey(std::string_view sequence, std::string& out);

}  // namespace veldrano::platform
