// SPDX-License-Identifier: MIT
#pragma once
// The bytes that turn what a terminal shows into a wanted screen: only the cells whose look
// differs are written, in runs, with the cheapest of the terminal's means for each stretch
// (rewriting a short gap or moving the cursor by cup, hpa, cuf, cub or a line feed; erasing runs
// of blanks with ech, el, ed or clear where the terminal erases in the current background), and the
// attributes changed only where a cell needs it. A blank shows only its background: blanks of one
// background are the same whatever their foreground. The levels of the search and its one cost rule
// are described at the top of frame_writer.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/picture.hpp"
#include "platform/terminal/screen/terminfo.hpp"

namespace veldrano::platform {

// The terminal's current attribute. Colours are terminal colour numbers, -1 the default.
struct Pen {
    bool known = false;
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool operator==(const Pen&) const = default;
};

struct Position {
    int row = 0;
    int column = 0;
    bool operator==(const Position&) const = default;
};

// What the writer knows of the terminal and keeps up to date as it writes.
struct TerminalState {
    Pen pen;
    std::optional<Position> position;  // none after a pending wrap or a glyph of unsure width
};

class FrameWriter {
  public:
    // utf8: the glyphs go out as UTF-8; otherwise as their closest ASCII characters.
    FrameWriter(const TerminfoEntry& entry, bool utf8);

    // Appends the bytes that make the terminal show wanted's cells. shown: what it shows now;
    // null when that is not known, and then the screen is cleared first. skip_last_cell: the
    // bottom-right cell is left alone (writing it would scroll the terminal). terminal_rows: the
    // terminal's height, 0 when not known.
    void write_cells(std::string& out, TerminalState& state, const Picture* shown,
                     const Picture& wanted, bool skip_last_cell, int terminal_rows) const;

    // The cheapest cursor motion from `from` (none: unknown) to the cell, empty when already
    // there.
    std::string move(const std::optional<Position>& from, int row, int column) const;

    // Whether two cells look the same on this terminal.
    bool same_look(const Cell& a, const Cell& b) const;

    // Whether wanted is shown moved up one line: its rows but the last look as shown's rows
    // from the second on, and not all as they are.
    bool scrolled_up_one_line(const Picture& shown, const Picture& wanted) const;

    struct Draft;

  private:
    struct Frame;

    Pen pen_of(uint8_t attribute) const { return pens_[attribute]; }
    bool blank(uint8_t character) const { return blanks_[character]; }
    bool blank_of(const Cell& cell, int background) const;
    bool erasable(int background) const;
    bool may_be_wide(const Cell& cell) const;
    int commonest_blank_background(const Picture& p, int first_row) const;

    Frame prepared(Frame f, int first_row = 1) const;
    bool differs(const Frame& f, int row, int column) const;
    bool must_write(const Draft& d, const Frame& f, int row, int column) const;
    std::optional<Position> next_change(const Draft& d, const Frame& f, int row, int column) const;
    std::optional<Position> next_write(const Draft& d, const Frame& f, int row, int column) const;

    void set_pen(Draft& d, const Pen& target) const;
    void set_blank_pen(Draft& d, int background) const;
    void write_cell(Draft& d, const Picture& wanted, int row, int column) const;
    void reach(Draft& d, const Picture& wanted, int row, int column) const;
    int write_run(Draft& d, const Frame& f, int row, int column, int end_column) const;
    void write_span(Draft& d, const Frame& f, int row, int from_column, int end_column) const;
    void write_row(Draft& d, const Frame& f, int row) const;
    void write_frame(Draft& d, const Frame& f) const;

    std::array<uint64_t, screen_rows + 1> row_looks(const Picture& p) const;
    int best_shift(const Picture& shown, const Picture& wanted, int terminal_rows) const;
    bool shift_lines(Draft& d, int shift, int top, int terminal_rows) const;
    bool advance_line(Draft& d, const Picture& shown, const Picture& wanted,
                      int terminal_rows) const;
    bool blank_lines_come_in(int terminal_rows) const;
    Picture moved(const Picture& shown, int top, int shift, int terminal_rows,
                  std::array<bool, screen_rows + 1>& unknown_rows) const;
    void finish(std::string& out, TerminalState& state, Draft& d, const Picture& wanted) const;

    const TerminfoEntry& entry_;
    bool utf8_;
    std::array<Pen, 256> pens_{};     // by attribute
    std::array<bool, 256> blanks_{};  // by character: it shows as a blank
};

}  // namespace veldrano::platform
