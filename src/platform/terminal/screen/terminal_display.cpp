// SPDX-License-Identifier: MIT
#include "platform/terminal/screen/terminal_display.hpp"

#include <sys/ioctl.h>

#include <exception>
#include <utility>

#include "platform/posix/write_all.hpp"
#include "platform/terminal/size_notice.hpp"

namespace veldrano::platform {

// A terminal that takes no more (it has gone) ends the program: WriteError.
void FdTerminalOutput::write(std::string_view bytes) {
    write_or_throw(fd_, bytes);
}

std::optional<TerminalSize> FdTerminalOutput::size() {
    winsize w{};
    if (ioctl(fd_, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return std::nullopt;
    return TerminalSize{w.ws_row, w.ws_col};
}

namespace {

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminfoEntry entry, TerminalOutput& output, bool utf8)
    : entry_(std::move(entry)), output_(output), utf8_(utf8), writer_(entry_, utf8) {
    // Only what the description has: without Ss (and outside the Linux console, whose cnorm and
    // cvvis choose the shape) the cursor keeps the terminal's shape.
    shape_by_visibility_ = entry_.ss_underline.empty() && starts_with(entry_.name, "linux");
    size_ = output_.size();
}

TerminalDisplay::TerminalDisplay(TerminfoEntry entry, std::unique_ptr<TerminalOutput> output,
                                 bool utf8)
    : TerminalDisplay(std::move(entry), *output, utf8) {
    owned_output_ = std::move(output);
}

// The shell's prompt comes next: the cursor goes to the start of a line below everything the
// program has written from the cursor's row on. A write that fails now ends nothing more.
TerminalDisplay::~TerminalDisplay() {
    try {
        flush();
        send(fresh_line_sequence());
        flush();
    } catch (const std::exception&) {
    }
}

std::string TerminalDisplay::fresh_line_sequence() {
    if (notice_shown_) return "\r\n";
    if (!shown_valid_) return {};
    const int from = wanted_.cursor_visible ? wanted_.cursor_row : 1;
    int last_written = 0;
    for (int row = from; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            if (shown_.at(row, column).character != ' ' && shown_.at(row, column).character != 0)
                last_written = row;
    if (last_written == 0) {
        // Nothing on the cursor's row or below: the start of the cursor's row is fresh.
        if (wanted_.cursor_visible && wanted_.cursor_column == 1) return {};
        std::string out;
        append_move(out, from, 1);
        return out;
    }
    std::string out;
    append_move(out, last_written, 1);
    out += "\n";
    return out;
}

bool TerminalDisplay::fits() const {
    return !size_ || (size_->rows >= screen_rows && size_->columns >= screen_columns);
}

void TerminalDisplay::show(const Picture& picture) {
    wanted_ = picture;
    have_wanted_ = true;
    frame_pending_ = true;
    if (!held_) draw_pending();
}

void TerminalDisplay::draw_pending() {
    if (!frame_pending_) return;
    frame_pending_ = false;
    if (!fits()) {
        last_frame_bytes_ = 0;
        if (!notice_shown_) draw_notice();
        return;
    }
    draw(!shown_valid_);
}

// Held, the bell goes out ahead of the frame that waits (the same write): drawing each frame
// that came before a bell would cost a frame per bell in a paste.
void TerminalDisplay::bell() {
    send(entry_.bel);
}

void TerminalDisplay::flush() {
    draw_pending();
    if (waiting_.empty()) return;
    output_.write(waiting_);
    waiting_.clear();
}

void TerminalDisplay::redraw() {
    size_ = output_.size();
    shown_valid_ = false;
    notice_shown_ = false;
    pen_ = Pen{};
    position_.reset();
    cursor_visible_.reset();
    cursor_shape_.reset();
    if (have_wanted_) show(wanted_);
}

std::string TerminalDisplay::reset_sequence() const {
    std::string out = entry_.sgr0;
    // Where the shape was set with Ss: the terminal's default shape (Ss with 0), as Se is often
    // a fixed shape (a steady block) rather than the user's own.
    if (!entry_.ss_underline.empty()) out += entry_.ss_default;
    out += entry_.cnorm;
    return out;
}

void TerminalDisplay::draw_notice() {
    const int columns = size_ ? size_->columns : screen_columns;
    const int rows = size_ ? size_->rows : 1;
    std::string out = entry_.sgr0 + entry_.clear;
    bool first = true;
    for (const std::string& line : size_notice_lines(columns, rows, utf8_)) {
        if (!first) out += "\r\n";
        out += line;
        first = false;
    }
    pen_ = Pen{true};
    position_.reset();
    notice_shown_ = true;
    shown_valid_ = false;
    send(out);
}

void TerminalDisplay::append_move(std::string& out, int row, int column) {
    out += writer_.move(position_, row, column);
    position_ = Position{row, column};
}

void TerminalDisplay::draw(bool everything) {
    // A terminal that wraps as soon as its last column is written scrolls when the bottom-right
    // cell of a screen of exactly its size is written: that one cell is left alone.
    bool skip_last_cell =
        entry_.wraps_at_once &&
        (!size_ || (size_->rows == screen_rows && size_->columns == screen_columns));
    std::string out;
    TerminalState state{pen_, position_};
    writer_.write_cells(out, state, everything ? nullptr : &shown_, wanted_, skip_last_cell,
                        size_ ? size_->rows : 0);
    pen_ = state.pen;
    position_ = state.position;
    append_cursor(out);
    shown_ = wanted_;
    shown_valid_ = true;
    last_frame_bytes_ = out.size();
    send(out);
}

void TerminalDisplay::append_cursor(std::string& out) {
    if (!wanted_.cursor_visible) {
        if (cursor_visible_ != false) out += entry_.civis;
        cursor_visible_ = false;
        return;
    }
    append_move(out, wanted_.cursor_row, wanted_.cursor_column);
    CursorShape shape = wanted_.cursor_shape;
    if (shape_by_visibility_) {
        if (cursor_visible_ != true || cursor_shape_ != shape)
            out += shape == CursorShape::underline ? entry_.cnorm : entry_.cvvis;
    } else {
        if (cursor_visible_ != true) out += entry_.cnorm;
        if (cursor_shape_ != shape)
            out += shape == CursorShape::underline ? entry_.ss_underline : entry_.ss_block;
    }
    cursor_visible_ = true;
    cursor_shape_ = shape;
}

void TerminalDisplay::send(const std::string& bytes) {
    if (bytes.empty()) return;
    if (held_) {
        waiting_ += bytes;
    } else {
        output_.write(bytes);
    }
}

}  // namespace veldrano::platform
