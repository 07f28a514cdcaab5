// SPDX-License-Identifier: MIT
#pragma once
// The cell screen and its rules: the current position with the deferred wrap at column 80, the
// current colours, the line advance that scrolls rows 1 to 24 (row 25 never scrolls), the fit rule
// of shown texts, clearing with the function-key legend, and the teletype writing of the stop
// reports. This is the only place where those rules live; the console's operations, the line
// editor and the reports all write through it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/picture.hpp"

namespace veldrano {

class TextScreen {
  public:
    static constexpr int text_rows = 24;            // rows 1-24 scroll; row 25 lies below them
    static constexpr int pending_wrap_column = 81;  // column 80 was just written, wrap pending

    const Picture& picture() const { return picture_; }

    int row() const { return row_; }
    int column() const { return column_; }  // 1-81
    // Row 1-25, column 1-81; the caller has checked the range.
    void set_position(int row, int column);

    // foreground 0-31 and background 0-15, already checked: foreground mod 16, blink for 16 and
    // above, background mod 8.
    void set_colors(int foreground, int background);
    uint8_t attribute() const { return attribute_; }

    // All 2,000 cells blank in the current attribute (row 25 holds the legend while it is on);
    // position row 1, column 1.
    void clear();

    // Column 1 of the next row; from row 24 the text area scrolls and the row stays 24; from row
    // 25 the row becomes 24 and the text area scrolls.
    void line_advance();

    // One character at the position in the current attribute, with the deferred wrap: at column
    // 81 a line advance comes first. Leaves the column after the character (81 after column 80).
    void put(uint8_t character);
    void write(std::string_view cp437);

    // The fit rule of shown texts: from column 2 on, a text that does not fit in what is left of
    // the row (length > 81 - column) gets a line advance first; at column 1 it never does.
    void write_fitted(std::string_view cp437);

    // One cell left: from column 1 to column 80 of the row above (nothing at row 1, column 1);
    // from the pending wrap to column 80.
    void step_left();
    // One cell right over cells already written: column 80 goes to the pending wrap, the pending
    // wrap to column 2 of the next row (a line advance).
    void step_right();

    // The function-key legend on row 25: ten fields of 8 columns holding "1" to "10". Switching
    // it on writes the legend, switching it off blanks the row, both in the current attribute;
    // the position does not change.
    bool legend() const { return legend_; }
    void set_legend(bool on);

    // Teletype output of the stop reports: "\r" returns to column 1, "\n" goes one row down and
    // on row 25 scrolls all 25 rows; every other byte is written as its glyph into the cell,
    // keeping the cell's attribute, and a character in column 80 sends the position to column 1
    // of the next row at once.
    void teletype(std::string_view cp437);

    void set_cursor(bool visible, CursorShape shape);

  private:
    void scroll_text_area();
    void teletype_line_feed();
    void fill_row(int row, uint8_t attribute);
    void write_legend_row();
    void sync_cursor();

    Picture picture_;
    int row_ = 1;
    int column_ = 1;
    uint8_t attribute_ = 0x07;
    bool legend_ = false;
};

}  // namespace veldrano
