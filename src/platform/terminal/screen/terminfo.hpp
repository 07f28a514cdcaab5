// SPDX-License-Identifier: MIT
#pragma once
// The sequences of one terminal type, read from the terminfo database once. The plain
// capabilities are kept ready to send; the parameterised ones the renderer needs for many values
// (cursor addresses, column moves, erases) are kept as their formats and expanded for a
// value when it is first used, since a frame needs only a few of them. Nothing here depends on
// the database after loading, so several terminal types can be loaded side by side.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::platform {

// One parameterised capability: its format, expanded (padding left out) for each value the first
// time that value is asked for. Empty results throughout where the entry lacks it.
class ParameterizedSequence {
  public:
    ParameterizedSequence() = default;
    // One parameter taking `values` values, from 0.
    ParameterizedSequence(std::string format, int values);
    // Two parameters, each from 0: rows × columns values (cursor_address).
    static ParameterizedSequence grid(std::string format, int rows, int columns);

    bool present() const { return !format_.empty(); }
    const std::string& operator()(int value) const;
    const std::string& operator()(int row, int column) const;
    // Expanded for any two values, kept nowhere (for the rare ones).
    std::string once(int first, int second) const;

  private:
    const std::string& expanded(size_t index, int first, int second, int parameters) const;

    std::string format_;
    int columns_ = 1;
    mutable std::vector<std::string> cache_;
    mutable std::vector<bool> done_;
};

// What the environment tells about the terminal between the program and the user.
struct Surroundings {
    bool tmux = false;        // TMUX is set: a tmux pane
    bool gnu_screen = false;  // STY is set: a GNU screen window

    // From the process's environment.
    static Surroundings from_environment();
};

struct TerminfoEntry {
    std::string name;
    Surroundings surroundings;       // where it was loaded
    int colors = 0;                  // max_colors, 0 when the terminal has none
    bool wraps_at_once = false;      // auto margins without the delayed wrap (am, no xenl)
    bool back_colour_erase = false;  // bce: erasing paints the current background
    ParameterizedSequence cup;       // cursor_address (row, column), both from 0
    ParameterizedSequence hpa;       // column_address, column from 0
    ParameterizedSequence cuf;       // parm_right_cursor, count (1-79)
    ParameterizedSequence cub;       // parm_left_cursor, count (1-79)
    ParameterizedSequence cuu;       // parm_up_cursor, count (1-24)
    ParameterizedSequence cud;       // parm_down_cursor, count (1-24)
    ParameterizedSequence vpa;       // row_address, row from 0
    ParameterizedSequence ech;       // erase_chars, count (1-80)
    ParameterizedSequence dl;        // parm_delete_line, count (1-24)
    ParameterizedSequence il;        // parm_insert_line, count (1-24)
    std::string cr;                  // carriage_return
    std::string home;                // cursor_home
    std::string cub1;                // cursor_left
    std::string cud1;                // cursor_down
    std::string dl1, il1;            // delete_line, insert_line
    ParameterizedSequence csr;       // change_scroll_region (top, bottom), from 0, expanded once
    std::string ind, ri;             // scroll_forward, scroll_reverse
    std::string el, ed;              // clr_eol, clr_eos
    std::string sgr0, bold, blink;
    std::array<std::string, 16> setaf{};  // set_a_foreground by terminal colour number
    std::array<std::string, 8> setab{};   // set_a_background by terminal colour number
    std::string civis, cnorm, cvvis;
    std::string ss_underline, ss_block, se;  // Ss(4), Ss(2), Se; empty where absent
    std::string ss_default;                  // Ss(0): the terminal's own default shape
    std::string bel, clear;
    std::string smkx, rmkx;  // keypad_xmit, keypad_local: the keys as the entry names them, or not
};

// Reads the entry for the terminal type, with what the terminals that may stand behind it do
// not do taken back (capabilities.hpp). On failure says why, as the end of a sentence such as
// "the terminal type \"foo\" is not known" (fd is passed to setupterm for its size queries).
std::optional<TerminfoEntry> load_terminfo(const std::string& term, int fd, std::string& why,
                                           const Surroundings& around = {});

}  // namespace veldrano::platform
