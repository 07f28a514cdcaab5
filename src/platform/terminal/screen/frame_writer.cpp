// SPDX-License-Identifier: MIT
#include "platform/terminal/screen/frame_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/text/cp437.hpp"

namespace veldrano::platform {

namespace {

// The PC palette numbers its colours blue-green-red from bit 0; terminals red-green-blue.
constexpr int terminal_colour(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Writes with more bytes than this are tried again from a cleared screen.
constexpr size_t worth_trying_clear = 256;

// Lines are moved from this row at the lowest: a menu's frame and title fill the rows above.
constexpr int highest_shift_top = 8;

// A background no cell has: the screen's content is not known.
constexpr int unknown_background = -100;

}  // namespace

// The bytes of a frame so far and the terminal's state after them. Candidates for a stretch are
// drafted side by side from one draft (each with only its own bytes) and the shortest kept.
struct FrameWriter::Draft {
    std::string out;
    TerminalState state;
    // The cell after a glyph of unsure width, which it may have covered: it is written again.
    Position covered{};
};

namespace {

// A candidate for what follows a draft: its own bytes, from the draft's state.
FrameWriter::Draft branch(const FrameWriter::Draft& d) {
    return FrameWriter::Draft{{}, d.state, d.covered};
}

// The candidate taken: its bytes after the draft's, its state the draft's.
void adopt(FrameWriter::Draft& d, FrameWriter::Draft&& chosen) {
    d.out += chosen.out;
    d.state = chosen.state;
    d.covered = chosen.covered;
}

}  // namespace

// What the terminal shows before the frame, and what it is to show.
struct FrameWriter::Frame {
    const Picture& wanted;
    const Picture* shown;    // null: blanks of cleared_background everywhere
    int cleared_background;  // unknown_background when nothing is known
    bool skip_last_cell;
    // Rows (by number) whose content is not known: lines a scroll brought in.
    const std::array<bool, screen_rows + 1>* unknown_rows = nullptr;

    const Cell& at(int row, int column) const { return wanted.at(row, column); }
};

FrameWriter::FrameWriter(const TerminfoEntry& entry, bool utf8) : entry_(entry), utf8_(utf8) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<uint8_t>(value);
        int pc = foreground_of(byte);
        Pen pen{true};
        pen.blink = blinks(byte);
        if (entry_.colors >= 16) {
            pen.foreground = (pc & 8) + terminal_colour(pc & 7);
        } else {
            pen.bold = (pc & 8) != 0;
            if (entry_.colors >= 8) pen.foreground = terminal_colour(pc & 7);
        }
        if (entry_.colors >= 8) pen.background = terminal_colour(background_of(byte));
        pens_[byte] = pen;
        blanks_[byte] = utf8_ ? cp437_to_unicode[byte] == U' ' : ascii_fallback(byte) == ' ';
    }
}

bool FrameWriter::blank_of(const Cell& cell, int background) const {
    return blank(cell.character) && pen_of(cell.attribute).background == background;
}

bool FrameWriter::same_look(const Cell& a, const Cell& b) const {
    if (a == b) return true;
    const bool blank_a = blank(a.character);
    if (blank_a != blank(b.character)) return false;
    if (blank_a) return pen_of(a.attribute).background == pen_of(b.attribute).background;
    const bool same_glyph = utf8_ ? cp437_to_unicode[a.character] == cp437_to_unicode[b.character]
                                  : ascii_fallback(a.character) == ascii_fallback(b.character);
    return same_glyph && pen_of(a.attribute) == pen_of(b.attribute);
}

// An erase leaves the current background where the terminal has bce, the default one otherwise;
// without colours every cell has the default one.
bool FrameWriter::erasable(int background) const {
    if (entry_.colors < 8) return background == -1;
    return entry_.back_colour_erase && background >= 0;
}

// A glyph of the control range (☺, ♪, ...) may be drawn two cells wide by some terminals.
bool FrameWriter::may_be_wide(const Cell& cell) const {
    return utf8_ && (cell.character < 0x20 || cell.character == 0x7F) &&
           cp437_to_unicode[cell.character] != U' ';
}

void FrameWriter::set_pen(Draft& d, const Pen& target) const {
    Pen& pen = d.state.pen;
    if (!pen.known || (pen.bold && !target.bold) || (pen.blink && !target.blink) ||
        (pen.foreground >= 0 && target.foreground < 0) ||
        (pen.background >= 0 && target.background < 0)) {
        d.out += entry_.sgr0;
        pen = Pen{true};
    }
    if (target.bold && !pen.bold) d.out += entry_.bold;
    if (target.blink && !pen.blink) d.out += entry_.blink;
    if (target.foreground >= 0 && target.foreground != pen.foreground)
        d.out += entry_.setaf[target.foreground];
    if (target.background >= 0 && target.background != pen.background)
        d.out += entry_.setab[target.background];
    pen = target;
}

// A blank (or an erase) needs only its background: the rest of the pen stays as it is.
void FrameWriter::set_blank_pen(Draft& d, int background) const {
    Pen target = d.state.pen.known ? d.state.pen : Pen{true};
    target.background = background;
    set_pen(d, target);
}

// Whether the cell must be written: it looks different from what the terminal shows, or a glyph
// before it may have covered it.
bool FrameWriter::must_write(const Draft& d, const Frame& f, int row, int column) const {
    if (f.skip_last_cell && row == screen_rows && column == screen_columns) return false;
    if (d.covered == Position{row, column}) return true;
    if (f.unknown_rows && (*f.unknown_rows)[row]) return true;
    const Cell& w = f.at(row, column);
    if (f.shown) return !same_look(w, f.shown->at(row, column));
    return !blank_of(w, f.cleared_background);
}

// Writes one cell at the current position and moves the known position past it.
void FrameWriter::write_cell(Draft& d, const Frame& f, int row, int column) const {
    const Cell& cell = f.at(row, column);
    if (blank(cell.character)) {
        set_blank_pen(d, pen_of(cell.attribute).background);
        d.out.push_back(' ');
    } else {
        set_pen(d, pen_of(cell.attribute));
        if (utf8_) {
            append_utf8(d.out, cell.character);
        } else {
            d.out.push_back(ascii_fallback(cell.character));
        }
    }
    const bool risky = may_be_wide(cell);
    if (risky) d.covered = Position{row, column + 1};
    // Column 80 leaves a pending wrap that terminals handle differently.
    if (column == screen_columns || risky) {
        d.state.position.reset();
    } else {
        d.state.position = Position{row, column + 1};
    }
}

std::string FrameWriter::move(const std::optional<Position>& from, int row, int column) const {
    if (from && from->row == row && from->column == column) return {};
    std::string best = entry_.cup(row - 1, column - 1);
    auto consider = [&](const std::string& candidate) {
        if (!candidate.empty() && (best.empty() || candidate.size() < best.size()))
            best = candidate;
    };
    if (from && from->row == row) {
        consider(entry_.hpa(column - 1));
        if (column > from->column) consider(entry_.cuf(column - from->column));
        if (column < from->column) consider(entry_.cub(from->column - column));
        if (column == from->column - 1) consider(entry_.cub1);
        if (column == 1) consider(entry_.cr);
    }
    if (row == 1 && column == 1) consider(entry_.home);
    if (from && from->row != row) {
        const int rows = row > from->row ? row - from->row : from->row - row;
        const std::string& vertical = row > from->row ? entry_.cud(rows) : entry_.cuu(rows);
        if (column == from->column) {
            consider(vertical);
            consider(entry_.vpa(row - 1));
        } else if (column == 1 && !entry_.cr.empty() && !vertical.empty()) {
            consider(entry_.cr + vertical);
        }
    }
    // To the next row: a carriage return and a line down (a line feed; with the output's newline
    // translation on it carries a second carriage return, which changes nothing).
    if (from && from->row + 1 == row && !entry_.cr.empty() && !entry_.cud1.empty()) {
        std::string down = entry_.cr + entry_.cud1;
        if (column == 1) {
            consider(down);
        } else if (entry_.cuf.present()) {
            consider(down + entry_.cuf(column - 1));
        }
    }
    return best;
}

// Gets to the cell: by a cursor motion, or by writing again the cells up to it where that is
// shorter (they are written as wanted, so the screen stays right).
void FrameWriter::reach(Draft& d, const Frame& f, int row, int column) const {
    const std::optional<Position>& at = d.state.position;
    if (at && at->row == row && at->column == column) return;
    std::string motion = move(at, row, column);
    if (at && at->row == row && at->column < column && column - at->column <= 8) {
        Draft gap = branch(d);
        for (int c = at->column; c < column && gap.state.position; ++c)
            write_cell(gap, f, row, c);
        if (gap.state.position && gap.out.size() <= motion.size()) {
            adopt(d, std::move(gap));
            return;
        }
    }
    d.out += motion;
    d.state.position = Position{row, column};
}

// At a cell that must be written: writes it, or the run it begins, and returns the column after
// what it took care of.
int FrameWriter::write_run(Draft& d, const Frame& f, int row, int column, int end_column) const {
    auto dirty = [&](const Draft& draft, int c) { return must_write(draft, f, row, c); };
    const Cell& cell = f.at(row, column);
    if (blank(cell.character)) {
        const int background = pen_of(cell.attribute).background;
        if (erasable(background) && entry_.ech.present()) {
            int last_dirty = column;
            for (int c = column + 1; c <= end_column && blank_of(f.at(row, c), background); ++c)
                if (dirty(d, c)) last_dirty = c;
            int next = 0;
            for (int c = last_dirty + 1; c <= end_column && next == 0; ++c)
                if (dirty(d, c)) next = c;
            if (last_dirty > column) {
                Draft erased = branch(d);
                set_blank_pen(erased, background);
                erased.out += entry_.ech(last_dirty - column + 1);
                if (next != 0) reach(erased, f, row, next);
                Draft spaces = branch(d);
                for (int c = column; c <= last_dirty; ++c)
                    write_cell(spaces, f, row, c);
                if (next != 0) reach(spaces, f, row, next);
                adopt(d, erased.out.size() < spaces.out.size() ? std::move(erased)
                                                               : std::move(spaces));
                return next != 0 ? next : end_column + 1;
            }
        }
    }
    if (entry_.rep_tail.present() && !may_be_wide(cell)) {
        int last_dirty = column;
        for (int c = column + 1; c <= end_column && f.at(row, c) == cell; ++c)
            if (dirty(d, c)) last_dirty = c;
        if (last_dirty > column) {
            Draft repeated = branch(d);
            write_cell(repeated, f, row, column);
            repeated.out += entry_.rep_tail(last_dirty - column + 1);
            // Some emulators leave a pending wrap after a repeat that ends one column short of
            // the margin, as if it had reached it: the position is not trusted there either.
            if (last_dirty >= screen_columns - 1) {
                repeated.state.position.reset();
            } else {
                repeated.state.position = Position{row, last_dirty + 1};
            }
            Draft written = branch(d);
            for (int c = column; c <= last_dirty; ++c)
                write_cell(written, f, row, c);
            adopt(d, repeated.out.size() < written.out.size() ? std::move(repeated)
                                                              : std::move(written));
            return last_dirty + 1;
        }
    }
    write_cell(d, f, row, column);
    return column + 1;
}

void FrameWriter::write_span(Draft& d, const Frame& f, int row, int from_column,
                             int end_column) const {
    int column = from_column;
    while (column <= end_column) {
        if (!must_write(d, f, row, column)) {
            ++column;
            continue;
        }
        reach(d, f, row, column);
        column = write_run(d, f, row, column, end_column);
    }
}

// One row, its trailing blanks of one background erased to the end of the line where that is
// shorter.
void FrameWriter::write_row(Draft& d, const Frame& f, int row) const {
    // Most rows of most frames hold what the terminal shows, cell for cell.
    if (f.shown && d.covered.row != row && !(f.unknown_rows && (*f.unknown_rows)[row]) &&
        std::equal(&f.at(row, 1), &f.at(row, 1) + screen_columns, &f.shown->at(row, 1)))
        return;
    const Cell& last = f.at(row, screen_columns);
    const int background = pen_of(last.attribute).background;
    if (blank(last.character) && erasable(background) && !entry_.el.empty()) {
        int tail = screen_columns;
        while (tail > 1 && blank_of(f.at(row, tail - 1), background))
            --tail;
        int from = 0;
        for (int c = tail; c <= screen_columns && from == 0; ++c)
            if (must_write(d, f, row, c)) from = c;
        if (from != 0) {
            Draft erased = branch(d);
            write_span(erased, f, row, 1, from - 1);
            reach(erased, f, row, from);
            set_blank_pen(erased, background);
            erased.out += entry_.el;
            Draft written = branch(d);
            write_span(written, f, row, 1, screen_columns);
            adopt(d,
                  erased.out.size() < written.out.size() ? std::move(erased) : std::move(written));
            return;
        }
    }
    write_span(d, f, row, 1, screen_columns);
}

// The bytes of a draft with the cursor then brought to its place: candidates that leave the
// cursor elsewhere are weighed with the motion they still need.
size_t FrameWriter::cost(const Draft& d, const Picture& wanted) const {
    if (!wanted.cursor_visible) return d.out.size();
    return d.out.size() + move(d.state.position, wanted.cursor_row, wanted.cursor_column).size();
}

// Every row, or the rows down to where the rest of the screen is blanks of one background,
// which one erase to the end of the screen makes.
void FrameWriter::write_frame(Draft& d, const Frame& f) const {
    Draft rows = branch(d);
    for (int row = 1; row <= screen_rows; ++row)
        write_row(rows, f, row);

    const Cell& last = f.at(screen_rows, screen_columns);
    const int background = pen_of(last.attribute).background;
    if (blank(last.character) && erasable(background) && !entry_.ed.empty()) {
        // The start of the blank end of the screen, in reading order (index from 0).
        int start = screen_rows * screen_columns - 1;
        while (start > 0 && blank_of(f.wanted.cells[start - 1], background))
            --start;
        int first = -1;
        for (int i = start; i < screen_rows * screen_columns && first < 0; ++i) {
            if (must_write(d, f, i / screen_columns + 1, i % screen_columns + 1)) first = i;
        }
        if (first >= 0) {
            int first_row = first / screen_columns + 1;
            int first_column = first % screen_columns + 1;
            Draft erased = branch(d);
            for (int row = 1; row < first_row; ++row)
                write_row(erased, f, row);
            write_span(erased, f, first_row, 1, first_column - 1);
            reach(erased, f, first_row, first_column);
            set_blank_pen(erased, background);
            erased.out += entry_.ed;
            if (cost(erased, f.wanted) < cost(rows, f.wanted)) rows = std::move(erased);
        }
    }
    // Erased from a row down to the end of the screen first, then drawn on the blanks: for a new
    // screen whose lower part is mostly blank.
    int first_row = 0;
    for (int row = 1; row <= screen_rows && first_row == 0; ++row)
        for (int column = 1; column <= screen_columns && first_row == 0; ++column)
            if (must_write(d, f, row, column)) first_row = row;
    if (first_row != 0 && !entry_.ed.empty() && !f.unknown_rows) {
        std::array<int, 8> blanks{};
        for (int row = first_row; row <= screen_rows; ++row)
            for (int column = 1; column <= screen_columns; ++column) {
                const Cell& cell = f.at(row, column);
                int b = pen_of(cell.attribute).background;
                if (blank(cell.character) && b >= 0) ++blanks[b];
            }
        int most = 0;
        for (int b = 1; b < 8; ++b)
            if (blanks[b] > blanks[most]) most = b;
        const int background = entry_.colors >= 8 ? most : -1;
        if (erasable(background)) {
            Picture base = f.shown ? *f.shown : Picture{};
            if (!f.shown) {
                for (Cell& cell : base.cells)
                    cell = Cell{' ', 0};
            }
            // A blank of that background (the PC numbers colours blue-green-red, the terminal
            // red-green-blue; the swap is its own inverse).
            const Cell erased{
                ' ', static_cast<uint8_t>(background >= 0 ? terminal_colour(background) << 4 : 0)};
            for (int row = first_row; row <= screen_rows; ++row)
                for (int column = 1; column <= screen_columns; ++column)
                    base.at(row, column) = erased;
            Draft cleared = branch(d);
            for (int row = 1; row < first_row; ++row)
                write_row(cleared, f, row);
            reach(cleared, f, first_row, 1);
            set_blank_pen(cleared, background);
            cleared.out += entry_.ed;
            Frame rest{f.wanted, &base, f.cleared_background, f.skip_last_cell};
            for (int row = first_row; row <= screen_rows; ++row)
                write_row(cleared, rest, row);
            if (cost(cleared, f.wanted) < cost(rows, f.wanted)) rows = std::move(cleared);
        }
    }
    adopt(d, std::move(rows));
}

// A hash of how each row looks, to find rows that moved.
std::array<uint64_t, screen_rows + 1> FrameWriter::row_looks(const Picture& p) const {
    std::array<uint64_t, screen_rows + 1> hashes{};
    for (int row = 1; row <= screen_rows; ++row) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = p.at(row, column);
            Pen pen = pen_of(cell.attribute);
            if (blank(cell.character)) {
                mix(0x100 + static_cast<uint64_t>(pen.background + 1));
            } else {
                mix(utf8_ ? cp437_to_unicode[cell.character]
                          : static_cast<uint64_t>(ascii_fallback(cell.character)));
                mix(static_cast<uint64_t>((pen.foreground + 1) | (pen.background + 1) << 8 |
                                          pen.bold << 16 | pen.blink << 17));
            }
        }
        hashes[row] = h;
    }
    return hashes;
}

// The number of rows the screen moved up (positive) or down (negative) by, judged by the rows
// that would not need drawing after the move but do now (weighed by what they hold); 0 when no
// move is worth trying.
int FrameWriter::best_shift(const Picture& shown, const Picture& wanted, int terminal_rows) const {
    const bool region = !entry_.csr.present() || terminal_rows < screen_rows;
    const bool up = entry_.dl.present() || !entry_.dl1.empty() || (!region && !entry_.ind.empty());
    const bool down =
        (terminal_rows == screen_rows && (entry_.il.present() || !entry_.il1.empty())) ||
        (!region && !entry_.ri.empty());
    if (!up && !down) return 0;
    const auto before = row_looks(shown);
    const auto after = row_looks(wanted);
    std::array<int, screen_rows + 1> content{};
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            if (!blank(wanted.at(row, column).character)) ++content[row];
    int best = 0;
    int best_weight = 0;
    for (int shift = -(screen_rows - 2); shift <= screen_rows - 2; ++shift) {
        if (shift == 0 || (shift > 0 && !up) || (shift < 0 && !down)) continue;
        int weight = 0;
        for (int row = 2; row <= screen_rows; ++row) {
            int from = row + shift;
            if (from < 2 || from > screen_rows) continue;
            if (after[row] == before[from] && after[row] != before[row]) weight += content[row];
        }
        if (weight > best_weight) {
            best = shift;
            best_weight = weight;
        }
    }
    return best_weight >= 8 ? best : 0;
}

// Moves the terminal's lines from the row top (2 or below: the rows above keep their place) to
// the last of the screen: up by deleting lines at row top (the lines below the screen come up
// into its bottom rows, which are then drawn), down by inserting lines there (only where the
// lines pushed off the bottom are gone, not shown below the screen); otherwise by scrolling a
// region of those rows. Lines deleted or scrolled at the very top would go into the scroll-back
// of many terminals; from the second row on they go nowhere.
bool FrameWriter::shift_lines(Draft& d, int shift, int top, int terminal_rows) const {
    const int count = shift > 0 ? shift : -shift;
    auto repeated = [count](const std::string& one) {
        std::string all;
        for (int i = 0; i < count; ++i)
            all += one;
        return all;
    };
    std::string lines;
    if (shift > 0) {
        lines = entry_.dl.present() ? entry_.dl(count) : repeated(entry_.dl1);
    } else if (terminal_rows == screen_rows) {
        lines = entry_.il.present() ? entry_.il(count) : repeated(entry_.il1);
    }
    if (!lines.empty()) {
        d.out += move(d.state.position, top, 1);
        d.out += lines;
        d.state.position = Position{top, 1};
        return true;
    }
    const std::string& step = shift > 0 ? entry_.ind : entry_.ri;
    if (!entry_.csr.present() || terminal_rows < screen_rows || step.empty()) return false;
    // Setting the region homes the cursor on some terminals and not on others.
    d.out += entry_.csr.once(top - 1, screen_rows - 1);
    d.out += entry_.cup(shift > 0 ? screen_rows - 1 : top - 1, 0);
    d.out += repeated(step);
    d.out += entry_.csr.once(0, terminal_rows - 1);
    d.state.position.reset();
    return true;
}

// Whether the lines a scroll or a deletion brings in are known: on a terminal of the screen's
// height they are new blank lines, and without colours a blank line is the same whatever the
// pen (with colours it takes the current or the default background, as the terminal does).
bool FrameWriter::blank_lines_come_in(int terminal_rows) const {
    return entry_.colors < 8 && terminal_rows == screen_rows;
}

bool FrameWriter::scrolled_up_one_line(const Picture& shown, const Picture& wanted) const {
    bool moved = false;
    for (int row = 1; row < screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& w = wanted.at(row, column);
            if (!same_look(w, shown.at(row + 1, column))) return false;
            if (!same_look(w, shown.at(row, column))) moved = true;
        }
    return moved;
}

// A line feed at the bottom row of a terminal exactly the screen's height (no scroll region is
// left set): the cursor goes to the start of that row first, as the line feed may carry a
// carriage return. The line that comes in at the bottom is not known (an erase's background).
bool FrameWriter::advance_line(Draft& d, const Picture& shown, const Picture& wanted,
                               int terminal_rows) const {
    if (terminal_rows != screen_rows || entry_.ind.empty() || !scrolled_up_one_line(shown, wanted))
        return false;
    d.out += move(d.state.position, screen_rows, 1);
    d.out += entry_.ind;
    d.state.position = Position{screen_rows, 1};
    return true;
}

void FrameWriter::write_cells(std::string& out, TerminalState& state, const Picture* shown,
                              const Picture& wanted, bool skip_last_cell, int terminal_rows) const {
    Draft start{{}, state, {}};
    Draft changed = start;
    if (shown) {
        write_frame(changed, Frame{wanted, shown, unknown_background, skip_last_cell});
        if (changed.out.size() <= worth_trying_clear) {
            finish(out, state, changed, wanted, skip_last_cell);
            return;
        }
        // The screen's lines moved up or down (a scroll): the lines from a row on (the second or
        // one below, whichever then leaves the least to draw) are moved on the terminal too, and
        // what then differs is drawn.
        const int shift = skip_last_cell ? 0 : best_shift(*shown, wanted, terminal_rows);
        const int count = shift > 0 ? shift : -shift;
        for (int top = 2; shift != 0 && top <= highest_shift_top && top + count < screen_rows;
             ++top) {
            Draft shifted = start;
            if (!shift_lines(shifted, shift, top, terminal_rows)) break;
            Picture moved = *shown;
            std::array<bool, screen_rows + 1> unknown{};
            for (int row = top; row <= screen_rows; ++row) {
                int from = row + shift;
                if (from < top || from > screen_rows) {
                    unknown[row] = !blank_lines_come_in(terminal_rows);
                    for (int column = 1; column <= screen_columns; ++column)
                        moved.at(row, column) = Cell{' ', 0x07};
                } else {
                    for (int column = 1; column <= screen_columns; ++column)
                        moved.at(row, column) = shown->at(from, column);
                }
            }
            write_frame(shifted,
                        Frame{wanted, &moved, unknown_background, skip_last_cell, &unknown});
            if (cost(shifted, wanted) < cost(changed, wanted)) changed = std::move(shifted);
        }
        // The whole screen moved up a line (the line advance at the bottom row): the terminal
        // scrolls too, its first line going where the terminal keeps lines scrolled off.
        Draft advanced = start;
        if (!skip_last_cell && advance_line(advanced, *shown, wanted, terminal_rows)) {
            Picture moved = *shown;
            std::copy(&shown->at(2, 1), &shown->at(2, 1) + (screen_rows - 1) * screen_columns,
                      &moved.at(1, 1));
            std::array<bool, screen_rows + 1> unknown{};
            unknown[screen_rows] = !blank_lines_come_in(terminal_rows);
            for (int column = 1; column <= screen_columns; ++column)
                moved.at(screen_rows, column) = Cell{' ', 0x07};
            write_frame(advanced,
                        Frame{wanted, &moved, unknown_background, skip_last_cell, &unknown});
            if (cost(advanced, wanted) < cost(changed, wanted)) changed = std::move(advanced);
        }
    }
    // From a cleared screen: cleared in the background most blanks have where an erase leaves
    // it, otherwise in the default one.
    std::array<int, 8> blanks{};
    for (const Cell& cell : wanted.cells) {
        if (!blank(cell.character)) continue;
        int background = pen_of(cell.attribute).background;
        if (background >= 0) ++blanks[background];
    }
    int most = 0;
    for (int b = 1; b < 8; ++b)
        if (blanks[b] > blanks[most]) most = b;
    int cleared = entry_.colors >= 8 && entry_.back_colour_erase ? most : -1;
    Draft fresh = start;
    if (cleared >= 0) {
        set_blank_pen(fresh, cleared);
    } else {
        fresh.out += entry_.sgr0;
        fresh.state.pen = Pen{true};
    }
    if (entry_.clear.empty()) cleared = unknown_background;
    fresh.out += entry_.clear;
    fresh.state.position = entry_.clear.empty() ? std::optional<Position>{} : Position{1, 1};
    write_frame(fresh, Frame{wanted, nullptr, cleared, skip_last_cell});
    Draft& best = shown && cost(changed, wanted) <= cost(fresh, wanted) ? changed : fresh;
    finish(out, state, best, wanted, skip_last_cell);
}

// Takes the frame, with the cursor brought to its place (by rewriting the cells before it where
// that is shorter than moving).
void FrameWriter::finish(std::string& out, TerminalState& state, Draft& d, const Picture& wanted,
                         bool skip_last_cell) const {
    if (wanted.cursor_visible)
        reach(d, Frame{wanted, nullptr, unknown_background, skip_last_cell}, wanted.cursor_row,
              wanted.cursor_column);
    out += d.out;
    state = d.state;
}

}  // namespace veldrano::platform
