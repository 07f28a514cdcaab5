#include "platform/terminal_display.hpp"

#include <sys/ioctl.h>

#include <utility>

#include "platform/write_all.hpp"

namespace veldrano::platform {

// A terminal that is gone takes nothing more: what could not be shown is dropped.
void FdTerminalOutput::write(std::string_view bytes) {
    write_all(fd_, bytes);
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
    shape_by_visibility_ = entry_.ss_underline.empty() && starts_with(entry_.name, "linux");
    if (entry_.ss_underline.empty() && !shape_by_visibility_) {
        // The standard cursor-style sequence (DECSCUSR) where the entry does not name it.
        entry_.ss_underline = "\x1b[4 q";
        entry_.ss_block = "\x1b[2 q";
        entry_.se = "\x1b[0 q";
    }
    size_ = output_.size();
}

TerminalDisplay::TerminalDisplay(TerminfoEntry entry, std::unique_ptr<TerminalOutput> output,
                                 bool utf8)
    : TerminalDisplay(std::move(entry), *output, utf8) {
    owned_output_ = std::move(output);
}

TerminalDisplay::~TerminalDisplay() {
    flush();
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
    if (!shape_by_visibility_) out += entry_.se;
    out += entry_.cnorm;
    return out;
}

void TerminalDisplay::draw_notice() {
    std::string text = "Please make the terminal at least 80 ";
    text += utf8_ ? "\xC3\x97" : "x";
    text += " 25 characters.";
    std::string out = entry_.sgr0 + entry_.clear;
    // Cut to the terminal's width, counting the multiplication sign as one column.
    size_t width = size_ ? static_cast<size_t>(size_->columns) : text.size();
    size_t columns = 0;
    size_t bytes = 0;
    while (bytes < text.size() && columns < width) {
        unsigned char b = static_cast<unsigned char>(text[bytes]);
        bytes += b < 0x80 ? 1 : 2;
        ++columns;
    }
    out.append(text, 0, bytes);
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
