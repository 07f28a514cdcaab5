// SPDX-License-Identifier: MIT
// The cell screen's rules: the position with its deferred wrap, the colours, the line advance,
// the fit rule, clearing with the legend, and the teletype writing of the stop reports.
#include "console/text_screen.hpp"

#include <algorithm>

namespace veldrano {

namespace {

// Where the legend's key numbers stand on row 25: field k (1-10) starts at column 8k - 7.
constexpr int legend_fields = 10;
constexpr int legend_field_width = 8;

}  // namespace

void TextScreen::set_position(int row, int column) {
    row_ = row;
    column_ = column;
    sync_cursor();
}

void TextScreen::set_colors(int foreground, int background) {
    const int colour = foreground % 16;
    const bool blink = foreground >= 16;
    const int paper = background % 8;
    attribute_ = static_cast<uint8_t>(colour | (paper << 4) | (blink ? 0x80 : 0));
}

void TextScreen::clear() {
    for (int row = 1; row <= text_rows; ++row)
        fill_row(row, attribute_);
    if (legend_) {
        write_legend_row();
    } else {
        fill_row(screen_rows, attribute_);
    }
    set_position(1, 1);
}

void TextScreen::line_advance() {
    column_ = 1;
    if (row_ < text_rows) {
        ++row_;
    } else {
        row_ = text_rows;
        scroll_text_area();
    }
    sync_cursor();
}

void TextScreen::put(uint8_t character) {
    if (column_ == pending_wrap_column) line_advance();
    picture_.at(row_, column_) = Cell{character, attribute_};
    ++column_;
    sync_cursor();
}

void TextScreen::write(std::string_view cp437) {
    for (char c : cp437)
        put(static_cast<uint8_t>(c));
}

void TextScreen::write_fitted(std::string_view cp437) {
    const auto room = static_cast<std::size_t>(pending_wrap_column - column_);
    if (column_ > 1 && cp437.size() > room) line_advance();
    write(cp437);
}

void TextScreen::step_left() {
    if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        --row_;
        column_ = screen_columns;
    }
    sync_cursor();
}

void TextScreen::step_right() {
    if (column_ == pending_wrap_column) {
        line_advance();
        column_ = 2;
    } else {
        ++column_;
    }
    sync_cursor();
}

void TextScreen::set_legend(bool on) {
    legend_ = on;
    if (on) {
        write_legend_row();
    } else {
        fill_row(screen_rows, attribute_);
    }
}

void TextScreen::teletype(std::string_view cp437) {
    for (char c : cp437) {
        if (c == '\r') {
            column_ = 1;
        } else if (c == '\n') {
            teletype_line_feed();
        } else {
            if (column_ == pending_wrap_column) {
                column_ = 1;
                teletype_line_feed();
            }
            picture_.at(row_, column_).character = static_cast<uint8_t>(c);
            if (column_ == screen_columns) {
                column_ = 1;
                teletype_line_feed();
            } else {
                ++column_;
            }
        }
    }
    sync_cursor();
}

void TextScreen::set_cursor(bool visible, CursorShape shape) {
    picture_.cursor_visible = visible;
    picture_.cursor_shape = shape;
}

void TextScreen::scroll_text_area() {
    auto& cells = picture_.cells;
    std::copy(cells.begin() + screen_columns, cells.begin() + text_rows * screen_columns,
              cells.begin());
    fill_row(text_rows, attribute_);
}

// A line feed on the last row scrolls the whole screen, row 25 included; the new bottom row is
// blanked in the attribute of the cell the position stands on, as the teletype output of the
// text mode does.
void TextScreen::teletype_line_feed() {
    if (row_ < screen_rows) {
        ++row_;
        return;
    }
    const int column = std::min(column_, screen_columns);
    const uint8_t blank = picture_.at(row_, column).attribute;
    auto& cells = picture_.cells;
    std::copy(cells.begin() + screen_columns, cells.end(), cells.begin());
    fill_row(screen_rows, blank);
}

void TextScreen::fill_row(int row, uint8_t attribute) {
    for (int column = 1; column <= screen_columns; ++column) {
        picture_.at(row, column) = Cell{' ', attribute};
    }
}

void TextScreen::write_legend_row() {
    fill_row(screen_rows, attribute_);
    for (int field = 1; field <= legend_fields; ++field) {
        const int column = (field - 1) * legend_field_width + 1;
        if (field < 10) {
            picture_.at(screen_rows, column).character = static_cast<uint8_t>('0' + field);
        } else {
            picture_.at(screen_rows, column).character = '1';
            picture_.at(screen_rows, column + 1).character = '0';
        }
    }
}

// The picture's cursor stands on a cell: the pending wrap shows it on column 80.
void TextScreen::sync_cursor() {
    picture_.cursor_row = row_;
    picture_.cursor_column = std::min(column_, screen_columns);
}

}  // namespace veldrano
