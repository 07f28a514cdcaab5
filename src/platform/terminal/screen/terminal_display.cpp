// SPDX-License-Identifier: MIT
#include "platform/terminal/screen/terminal_display.hpp"

#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "platform/posix/write_all.hpp"
#include "platform/terminal/size_notice.hpp"
#include "platform/text/wrapped_lines.hpp"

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

// The window's entry: no line deletes and inserts, whose lines would come in below the window
// where the writer does not expect them, and no erase to the end of the screen, which would
// leave the row below the window in a background of its own choosing.
TerminfoEntry for_the_window(TerminfoEntry entry) {
    entry.dl = ParameterizedSequence{};
    entry.il = ParameterizedSequence{};
    entry.dl1.clear();
    entry.il1.clear();
    entry.ed.clear();
    return entry;
}

constexpr int window_rows = screen_rows - 1;

bool row_holds_something(const Picture& p, int row) {
    for (int column = 1; column <= screen_columns; ++column) {
        const uint8_t c = p.at(row, column).character;
        if (c != ' ' && c != 0) return true;
    }
    return false;
}

// The picture's row that the window's first row shows.
int window_top(const Picture& p) {
    const bool cursor_below = p.cursor_visible && p.cursor_row == screen_rows;
    return cursor_below || row_holds_something(p, screen_rows) ? 2 : 1;
}

// The window as the writer draws it: the picture's rows from top on the terminal's 24, and below
// them a row of blanks in the background most blanks of the window have. The terminal has no
// such row, and the writer has no cause to write it: it is always told that the row shows what
// is wanted there, its writer moves no lines and erases no more than a row, and it is always
// given what the terminal shows (after a redraw, a cleared terminal whose window cells all
// differ). Of the candidates it weighs, only a fresh clear would touch that row: with bce it
// clears in the background most blanks have, which is the row's, and without bce it rewrites
// all 2,000 cells where the window has 1,920 at most, and so is never the shortest. The tests
// at 24 rows (random changes among them) check the window cell by cell, with and without bce.
Picture window_view(const Picture& p, int top) {
    Picture view;
    std::copy(&p.at(top, 1), &p.at(top, 1) + window_rows * screen_columns, &view.at(1, 1));
    std::array<int, 8> blanks{};
    for (int row = 1; row <= window_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = view.at(row, column);
            if (cell.character == ' ' || cell.character == 0)
                ++blanks[background_of(cell.attribute)];
        }
    const int most =
        static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    for (int column = 1; column <= screen_columns; ++column)
        view.at(screen_rows, column) = Cell{' ', static_cast<uint8_t>(most << 4)};
    view.cursor_row = p.cursor_row - (top - 1);
    view.cursor_column = p.cursor_column;
    view.cursor_shape = p.cursor_shape;
    view.cursor_visible = p.cursor_visible && view.cursor_row >= 1;
    if (view.cursor_row < 1) view.cursor_row = 1;
    return view;
}

// A picture none of whose window cells looks like the view's (a glyph for a blank, a blank for a
// glyph), its last row the view's own: every cell of the window is written.
Picture unlike(const Picture& view) {
    Picture p = view;
    for (int row = 1; row <= window_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            Cell& cell = p.at(row, column);
            const bool blank = cell.character == ' ' || cell.character == 0;
            cell.character = blank ? '#' : ' ';
        }
    return p;
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminfoEntry entry, TerminalOutput& output, bool utf8)
    : entry_(std::move(entry)),
      output_(output),
      utf8_(utf8),
      writer_(entry_, utf8),
      window_entry_(for_the_window(entry_)),
      window_writer_(window_entry_, utf8) {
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
        give_size_back();
        send(fresh_line_sequence());
        flush();
    } catch (const std::exception&) {
    }
}

void TerminalDisplay::give_size_back_at_end(TerminalSize size, std::string request,
                                            std::function<void()> settled) {
    size_back_ = SizeBack{size, std::move(request), std::move(settled)};
}

namespace {

// Waits until the output's size is `wanted`, polling every 5 ms, for at most timeout_ms.
void wait_for_size(TerminalOutput& output, TerminalSize wanted, int timeout_ms) {
    constexpr int step_ms = 5;
    for (int waited = 0; waited < timeout_ms && output.size() != wanted; waited += step_ms) {
        timespec step{0, step_ms * 1'000'000L};
        nanosleep(&step, nullptr);
    }
}

}  // namespace

// A terminal that has its size from the start already (it kept it, or was given it back by
// hand) needs no request. One that takes the request changes its size some time after it (the
// request crosses the line, the emulator resizes its window, the kernel's size follows): the
// picture is drawn anew once it has. One that has not within the wait keeps the picture it has.
void TerminalDisplay::give_size_back() {
    if (!size_back_) return;
    const SizeBack back = std::move(*size_back_);
    size_back_.reset();
    const std::optional<TerminalSize> now = output_.size();
    if (!now) return;
    if (*now != back.size) {
        send(back.request);
        flush();
    }
    if (back.settled) back.settled();
    if (*now == back.size) return;
    wait_for_size(output_, back.size, size_back_wait_ms);
    if (output_.size() != size_) redraw();
    flush();
}

std::string TerminalDisplay::fresh_line_sequence() {
    if (notice_shown_) return "\r\n";
    if (!shown_valid_) return {};
    const int from = shown_.cursor_visible ? shown_.cursor_row : 1;
    int last_written = 0;
    for (int row = from; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            if (shown_.at(row, column).character != ' ' && shown_.at(row, column).character != 0)
                last_written = row;
    if (last_written == 0) {
        // Nothing on the cursor's row or below: the start of the cursor's row is fresh.
        if (shown_.cursor_visible && shown_.cursor_column == 1) return {};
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
    return fits_whole() || shows_window();
}

bool TerminalDisplay::fits_whole() const {
    return !size_ || (size_->rows >= screen_rows && size_->columns >= screen_columns);
}

// Exactly 24 rows. Not where the terminal wraps as soon as its last column is written (am
// without xenl) and is exactly 80 columns wide: the window's last cell would scroll it.
bool TerminalDisplay::shows_window() const {
    return size_ && size_->rows == window_rows && size_->columns >= screen_columns &&
           !(entry_.wraps_at_once && size_->columns == screen_columns);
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
    if (shows_window()) {
        draw_window(!shown_valid_);
    } else {
        draw(!shown_valid_);
    }
}

void TerminalDisplay::show_stop(const std::vector<std::string>& lines) {
    stop_lines_ = lines;
    if (fits()) return;
    // The notice that stands now gives way to the stop's lines.
    notice_shown_ = false;
    frame_pending_ = true;
    if (!held_) draw_pending();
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

// The notice, or after a stop the stop's lines, each broken to the terminal's width.
void TerminalDisplay::draw_notice() {
    const int columns = size_ ? size_->columns : screen_columns;
    const int rows = size_ ? size_->rows : 1;
    std::vector<std::string> lines;
    if (stop_lines_.empty()) {
        lines = size_notice_lines(columns, rows, utf8_, entry_.surroundings.tmux);
    } else {
        for (const std::string& stop_line : stop_lines_) {
            for (std::string& line : wrapped_lines(stop_line, columns, 0)) {
                if (static_cast<int>(lines.size()) < rows) lines.push_back(std::move(line));
            }
        }
    }
    std::string out = entry_.sgr0 + entry_.clear;
    bool first = true;
    for (const std::string& line : lines) {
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
    append_cursor(out, wanted_);
    shown_ = wanted_;
    shown_valid_ = true;
    window_top_ = 0;
    last_frame_bytes_ = out.size();
    send(out);
}

// The window's frame against the window last drawn; after a redraw, on the cleared terminal,
// every cell of the window.
void TerminalDisplay::draw_window(bool everything) {
    const int top = window_top(wanted_);
    const Picture view = window_view(wanted_, top);
    std::string out;
    TerminalState state{pen_, position_};
    Picture before = shown_;
    if (everything || window_top_ == 0) {
        out = entry_.sgr0 + entry_.clear;
        state.pen = Pen{true};
        state.position =
            entry_.clear.empty() ? std::optional<Position>{} : std::optional<Position>{{1, 1}};
        before = unlike(view);
    }
    // The row below the window is taken as shown as wanted, whatever its background last time.
    std::copy(&view.at(screen_rows, 1), &view.at(screen_rows, 1) + screen_columns,
              &before.at(screen_rows, 1));
    window_writer_.write_cells(out, state, &before, view, false, window_rows);
    pen_ = state.pen;
    position_ = state.position;
    append_cursor(out, view);
    shown_ = view;
    shown_valid_ = true;
    window_top_ = top;
    last_frame_bytes_ = out.size();
    send(out);
}

void TerminalDisplay::append_cursor(std::string& out, const Picture& picture) {
    if (!picture.cursor_visible) {
        if (cursor_visible_ != false) out += entry_.civis;
        cursor_visible_ = false;
        return;
    }
    append_move(out, picture.cursor_row, picture.cursor_column);
    CursorShape shape = picture.cursor_shape;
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
