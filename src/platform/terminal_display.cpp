#include "platform/terminal_display.hpp"

#include <sys/ioctl.h>

#include <exception>
#include <utility>

#include "platform/cp437.hpp"
#include "platform/size_notice.hpp"
#include "platform/write_all.hpp"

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

// The PC palette numbers its colours blue-green-red from bit 0; terminals red-green-blue.
constexpr int terminal_colour(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminfoEntry entry, TerminalOutput& output, bool utf8)
    : entry_(std::move(entry)), output_(output), utf8_(utf8) {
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
        send(fresh_line_sequence());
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
    if (!fits()) {
        last_frame_bytes_ = 0;
        if (!notice_shown_) draw_notice();
        return;
    }
    draw(!shown_valid_);
}

void TerminalDisplay::bell() {
    send(entry_.bel);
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

std::string TerminalDisplay::move_sequence(int row, int column) const {
    if (position_ && position_->row == row && position_->column == column) return {};
    const std::string* best = &entry_.cup[(row - 1) * screen_columns + (column - 1)];
    auto consider = [&](const std::string& candidate) {
        if (!candidate.empty() && candidate.size() < best->size()) best = &candidate;
    };
    if (position_ && position_->row == row) {
        consider(entry_.hpa[column]);
        if (column > position_->column) consider(entry_.cuf[column - position_->column]);
        if (column < position_->column) consider(entry_.cub[position_->column - column]);
        if (column == position_->column - 1) consider(entry_.cub1);
        if (column == 1) consider(entry_.cr);
    }
    return *best;
}

void TerminalDisplay::append_move(std::string& out, int row, int column) {
    out += move_sequence(row, column);
    position_ = Position{row, column};
}

void TerminalDisplay::append_pen(std::string& out, Pen& pen, uint8_t attribute) const {
    int pc = foreground_of(attribute);
    Pen target{true};
    target.blink = blinks(attribute);
    if (entry_.colors >= 16) {
        target.foreground = (pc & 8) + terminal_colour(pc & 7);
    } else {
        target.bold = (pc & 8) != 0;
        if (entry_.colors >= 8) target.foreground = terminal_colour(pc & 7);
    }
    if (entry_.colors >= 8) target.background = terminal_colour(background_of(attribute));

    if (!pen.known || (pen.bold && !target.bold) || (pen.blink && !target.blink)) {
        out += entry_.sgr0;
        pen = Pen{true};
    }
    if (target.bold && !pen.bold) out += entry_.bold;
    if (target.blink && !pen.blink) out += entry_.blink;
    if (target.foreground >= 0 && target.foreground != pen.foreground)
        out += entry_.setaf[target.foreground];
    if (target.background >= 0 && target.background != pen.background)
        out += entry_.setab[target.background];
    pen = target;
}

void TerminalDisplay::append_glyph(std::string& out, uint8_t character) const {
    if (utf8_) {
        append_utf8(out, character);
    } else {
        out.push_back(ascii_fallback(character));
    }
}

void TerminalDisplay::append_cell(std::string& out, Pen& pen, const Cell& cell) const {
    append_pen(out, pen, cell.attribute);
    append_glyph(out, cell.character);
}

void TerminalDisplay::draw(bool everything) {
    std::string out;
    if (everything) {
        out += entry_.sgr0;
        out += entry_.clear;
        pen_ = Pen{true};
        position_ = entry_.clear.empty() ? std::optional<Position>{} : Position{1, 1};
    }
    // A terminal that wraps as soon as its last column is written scrolls when the bottom-right
    // cell of a screen of exactly its size is written: that one cell is left alone.
    bool skip_last_cell =
        entry_.wraps_at_once &&
        (!size_ || (size_->rows == screen_rows && size_->columns == screen_columns));
    // A glyph of the control range (☺, ♪, ...) may be drawn two cells wide by some terminals;
    // the cell after one that has just been written is written again, from a fresh position.
    auto may_be_wide = [&](const Cell& cell) {
        return utf8_ && (cell.character < 0x20 || cell.character == 0x7F);
    };
    int wide_written_row = 0;
    int wide_written_column = 0;
    auto dirty = [&](int row, int column) {
        if (skip_last_cell && row == screen_rows && column == screen_columns) return false;
        if (row == wide_written_row && column == wide_written_column + 1) return true;
        return everything || wanted_.at(row, column) != shown_.at(row, column);
    };
    // Writes one cell at the current position and moves the known position past it.
    auto write_cell = [&](std::string& into, Pen& pen, int row, int column) {
        const Cell& cell = wanted_.at(row, column);
        append_cell(into, pen, cell);
        bool risky = may_be_wide(cell);
        if (risky && &into == &out) {  // written for real, not only tried as a gap
            wide_written_row = row;
            wide_written_column = column;
        }
        // Column 80 leaves a pending wrap that terminals handle differently.
        if (column == screen_columns || risky) {
            position_.reset();
        } else {
            position_ = Position{row, column + 1};
        }
    };

    for (int row = 1; row <= screen_rows; ++row) {
        int column = 1;
        while (column <= screen_columns) {
            if (!dirty(row, column)) {
                ++column;
                continue;
            }
            append_move(out, row, column);
            write_cell(out, pen_, row, column);
            ++column;
            // Extend the run over unchanged cells where rewriting them is shorter than moving.
            while (column <= screen_columns && position_) {
                if (dirty(row, column)) {
                    write_cell(out, pen_, row, column);
                    ++column;
                    continue;
                }
                int next = column;
                while (next <= screen_columns && !dirty(row, next))
                    ++next;
                if (next > screen_columns) break;
                std::string gap;
                Pen pen = pen_;
                auto saved = position_;
                for (int c = column; c < next && position_; ++c)
                    write_cell(gap, pen, row, c);
                bool gap_known = position_.has_value();
                position_ = saved;
                if (!gap_known || gap.size() > move_sequence(row, next).size()) break;
                out += gap;
                pen_ = pen;
                position_ = Position{row, next};
                column = next;
            }
        }
    }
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
    if (!bytes.empty()) output_.write(bytes);
}

}  // namespace veldrano::platform
