// SPDX-License-Identifier: MIT
#pragma once
// The whole sequences a terminal type sends for its keys, each with its Key: one lookup built
// from the terminal's terminfo entry and from the rows of key_rows.hpp (what real terminals send
// that entries leave out). The key decoder looks each escape sequence up here first; what the
// table does not hold, it reads by the forms' rules (xterm's modifier parameter, CSI u).
//
// The lookup is a trie of the sequences' bytes: a walk from the first byte finds the longest
// sequence that the input begins with, and tells whether the input, where it ends, may still
// become a longer one (then the decoder waits for more bytes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"

namespace veldrano::platform {

class KeyTable {
  public:
    // Adds a sequence; a sequence already in the table keeps its first key.
    void add(std::string_view sequence, Key key);

    struct Match {
        size_t length = 0;  // of the longest sequence of the table the input begins with; 0: none
        Key key{};          // its key
        bool may_grow = false;  // the input ends where a longer sequence may still follow
    };
    Match match(std::string_view input) const;

    // The longest sequence in the table.
    size_t longest() const { return longest_; }

  private:
    struct Node {
        uint32_t first_child = 0;   // 0: none (the root is node 0 and nobody's child)
        uint32_t next_sibling = 0;  // 0: none
        uint8_t byte = 0;
        bool has_key = false;
        Key key{};
    };
    uint32_t child(uint32_t node, uint8_t byte) const;

    std::vector<Node> nodes_{Node{}};
    size_t longest_ = 0;
};

// How a terminal numbers its modified function keys.
enum class FunctionKeyNumbering : uint8_t {
    xterm,  // F13-F24 Shift+F1-F12, F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt, F61- Alt+Shift
    vt220,  // rxvt and the Linux console: F13-F22 Shift+F3-F12, F23-F34 Ctrl+F1-F12,
            // F35-F44 Ctrl+Shift+F3-F12 (Shift+F1 and Shift+F2 are F11 and F12)
};

// The numbering of the terminal type (the TERM variable).
FunctionKeyNumbering numbering_of(std::string_view term);

// Function key number n (F1-F63 as terminfo numbers them) as F1-F12 with modifiers; Key::other()
// beyond.
Key numbered_function_key(FunctionKeyNumbering numbering, int n, uint8_t modifiers);

// The table of the terminal type: the rows every terminal shares, its terminfo entry's keys
// (none where the type is unknown), then the rows of key_rows.hpp for that type.
KeyTable key_table_for(const std::string& term);

}  // namespace veldrano::platform
