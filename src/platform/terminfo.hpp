#pragma once
// The sequences of one terminal type, read from the terminfo database once, with every
// parameterised capability already expanded for the values the screen needs. Nothing here
// depends on the database after loading, so several terminal types can be loaded side by side.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::platform {

struct TerminfoEntry {
    std::string name;
    int colors = 0;                     // max_colors, 0 when the terminal has none
    bool wraps_at_once = false;         // auto margins without the delayed wrap (am, no xenl)
    std::vector<std::string> cup;       // cursor_address, index (row - 1) * 80 + (column - 1)
    std::array<std::string, 81> hpa{};  // column_address, index column (1-80); empty if absent
    std::array<std::string, 80> cuf{};  // parm_right_cursor, index count (1-79)
    std::array<std::string, 80> cub{};  // parm_left_cursor, index count (1-79)
    std::string cr;                     // carriage_return
    std::string cub1;                   // cursor_left
    std::string sgr0, bold, blink;
    std::array<std::string, 16> setaf{};  // set_a_foreground by terminal colour number
    std::array<std::string, 8> setab{};   // set_a_background by terminal colour number
    std::string civis, cnorm, cvvis;
    std::string ss_underline, ss_block, se;  // Ss(4), Ss(2), Se; empty where absent
    std::string ss_default;                  // Ss(0): the terminal's own default shape
    std::string bel, clear;
};

// Reads the entry for the terminal type. On failure says why, as the end of a sentence such as
// "the terminal type \"foo\" is not known" (fd is passed to setupterm for its size queries).
std::optional<TerminfoEntry> load_terminfo(const std::string& term, int fd, std::string& why);

}  // namespace veldrano::platform
