// SPDX-License-Identifier: MIT
// The frame writer's search for the fewest bytes that turn what the terminal shows into the
// wanted picture. It drafts candidates for each stretch of the screen and keeps the cheapest, at
// five levels, each calling the one below:
//
//   frame  write_cells: the screen in place, against what the terminal shows. Only when that takes
//          more than worth_trying_clear bytes: the same after moving the terminal's lines from a
//          row between 2 and highest_shift_top (dl/il or a scroll region: a screen that scrolled),
//          after one line advance at the bottom row (the whole screen moved up a line), and from
//          a cleared screen.
//   screen write_frame: every row; or the rows down to where the screen's blank end begins and
//          ed there; or ed from the first row that changed and the rest drawn on the blanks.
//   row    write_row: the row's changed cells; or those before its blank tail and el there.
//   run    write_run: at a changed cell, the run it begins: changed blanks of one background as
//          spaces or by ech, else the one cell (a run of one glyph is written out: see
//          capabilities.cpp on rep).
//   gap    reach: to the next changed cell of a row by a cursor motion, or by writing the few
//          unchanged cells before it again (as wanted, so the screen stays right).
//
// One cost rule decides everywhere (Cheapest): a candidate costs the bytes it writes plus the
// bytes of the cursor motion from where it leaves the cursor to where the next write begins (the
// next cell to be written after its stretch; after the last one, the cursor's place). The
// candidates for a stretch leave the same cells on the screen and differ only in their bytes and
// in where they leave the cursor: a byte saved by an erase that leaves the cursor behind is no
// saving when it costs three to move on. The pen a candidate leaves is not weighed: the
// candidates of a run end in the same pen, and after the frame only the cursor moves. A tie
// keeps the candidate drafted first.
//
// The work follows what changed, not the size of the screen: a frame first marks the span of
// columns each row must have written (an unchanged row costs one comparison of its bytes), the
// loops below walk only those spans, and a candidate is drafted only when the least it can cost
// is below the best so far (an erase never costs less than its own sequence).
#include "platform/terminal/screen/frame_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/text/cp437.hpp"

namespace veldrano::platform {

namespace {

// The PC palette numbers its colours blue-green-red from bit 0; terminals red-green-blue.
constexpr int terminal_colour(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Frames written in place with more bytes than this are tried again with lines moved and from a
// cleared screen: below it those rarely win, and drafting them costs work across the screen.
constexpr size_t worth_trying_clear = 256;

// Lines are moved from this row at the lowest: a menu's frame and title fill the rows above.
constexpr int highest_shift_top = 8;

// A background no cell has: the screen's content is not known.
constexpr int unknown_background = -100;

// The columns of a row that must be written lie from first to last (0: none).
struct Span {
    int first = 0;
    int last = 0;
};

}  // namespace

// The bytes of a frame so far and the terminal's state after them.
struct FrameWriter::Draft {
    std::string out;
    TerminalState state;
    // The cell after a glyph of unsure width, which it may have covered: it is written again.
    Position covered{};
};

// What the terminal shows before the frame, and what it is to show.
struct FrameWriter::Frame {
    const Picture& wanted;
    const Picture* shown = nullptr;  // null: blanks of cleared_background everywhere
    int cleared_background = unknown_background;
    bool skip_last_cell = false;
    // Rows (by number) whose content is not known: lines a scroll brought in.
    std::array<bool, screen_rows + 1> unknown_rows{};
    // By row, the columns that differ (marked by prepared()).
    std::array<Span, screen_rows + 1> changes{};

    const Cell& at(int row, int column) const { return wanted.at(row, column); }
};

namespace {

using Draft = FrameWriter::Draft;

// A candidate for what follows a draft: its own bytes, from the draft's state.
Draft branch(const Draft& d) {
    return Draft{.out = {}, .state = d.state, .covered = d.covered};
}

// The candidate taken: its bytes after the draft's, its state the draft's.
void adopt(Draft& d, Draft&& chosen) {
    d.out += chosen.out;
    d.state = chosen.state;
    d.covered = chosen.covered;
}

std::optional<Position> cursor_place(const Picture& wanted) {
    if (!wanted.cursor_visible) return std::nullopt;
    return Position{wanted.cursor_row, wanted.cursor_column};
}

// Keep the cheapest: the candidates for one stretch, each drafted from the same start with only
// its own bytes, and the one of least cost under the cost rule (bytes, plus the motion from where
// it leaves the cursor to `next`, where the next write begins; none: nothing follows). A
// candidate is drafted only when `least`, the fewest bytes it can take, is below the best cost so
// far; one that finds it cannot do the stretch returns false and is dropped.
class Cheapest {
  public:
    Cheapest(const FrameWriter& writer, const Draft& start, std::optional<Position> next)
        : writer_(writer), start_(start), next_(next) {}

    template <class Write>
    void consider(size_t least, Write&& write) {
        if (best_ && least >= best_cost_) return;
        Draft candidate = branch(start_);
        if (!write(candidate)) return;
        const size_t cost = cost_of(candidate);
        if (!best_ || cost < best_cost_) {
            best_ = std::move(candidate);
            best_cost_ = cost;
        }
    }

    size_t bytes() const { return best_->out.size(); }
    // The cheapest appended to the draft it started from.
    void take_into(Draft& d) { adopt(d, std::move(*best_)); }

  private:
    size_t cost_of(const Draft& d) const {
        if (!next_) return d.out.size();
        return d.out.size() + writer_.move(d.state.position, next_->row, next_->column).size();
    }

    const FrameWriter& writer_;
    const Draft& start_;
    std::optional<Position> next_;
    std::optional<Draft> best_;
    size_t best_cost_ = 0;
};

}  // namespace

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

// The background (a terminal colour 0-7) most blanks of the picture have from the row on; 0 when
// no blank has one.
int FrameWriter::commonest_blank_background(const Picture& p, int first_row) const {
    std::array<int, 8> blanks{};
    for (size_t i = static_cast<size_t>(first_row - 1) * screen_columns; i < p.cells.size(); ++i) {
        const Cell& cell = p.cells[i];
        if (!blank(cell.character)) continue;
        const int background = pen_of(cell.attribute).background;
        if (background >= 0) ++blanks[static_cast<size_t>(background)];
    }
    return static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
}

// The frame with the span of changed columns marked on each row from first_row on. Against what
// the terminal shows, only cells whose bytes differ can look different: a row whose bytes are the
// terminal's is settled by one comparison, and the span of another is found from its two ends.
FrameWriter::Frame FrameWriter::prepared(Frame f, int first_row) const {
    for (int row = first_row; row <= screen_rows; ++row) {
        Span& span = f.changes[row];
        if (f.shown && !f.unknown_rows[row]) {
            const Cell* wanted = &f.wanted.at(row, 1);
            const Cell* shown = &f.shown->at(row, 1);
            if (std::memcmp(wanted, shown, sizeof(Cell) * screen_columns) == 0) continue;
            auto changed = [&](int column) {
                return wanted[column - 1] != shown[column - 1] && differs(f, row, column);
            };
            int first = 1;
            while (first <= screen_columns && !changed(first))
                ++first;
            if (first > screen_columns) continue;
            int last = screen_columns;
            while (!changed(last))
                --last;
            span = Span{first, last};
            continue;
        }
        for (int column = 1; column <= screen_columns; ++column) {
            if (!differs(f, row, column)) continue;
            if (span.first == 0) span.first = column;
            span.last = column;
        }
    }
    return f;
}

// Whether the cell must be written to show as wanted: it looks different from what the terminal
// shows (or its row is not known); never the bottom-right cell when that is left alone.
bool FrameWriter::differs(const Frame& f, int row, int column) const {
    if (f.skip_last_cell && row == screen_rows && column == screen_columns) return false;
    if (f.unknown_rows[row]) return true;
    const Cell& w = f.at(row, column);
    if (f.shown) return !same_look(w, f.shown->at(row, column));
    return !blank_of(w, f.cleared_background);
}

// Whether the draft must still write the cell: it differs, or a glyph before it may have covered
// it.
bool FrameWriter::must_write(const Draft& d, const Frame& f, int row, int column) const {
    if (d.covered == Position{row, column})
        return !(f.skip_last_cell && row == screen_rows && column == screen_columns);
    const Span& span = f.changes[row];
    return span.first != 0 && column >= span.first && column <= span.last &&
           differs(f, row, column);
}

// The first cell from (row, column) on, in reading order, that the draft must write.
std::optional<Position> FrameWriter::next_change(const Draft& d, const Frame& f, int row,
                                                 int column) const {
    for (; row <= screen_rows; ++row, column = 1) {
        // The cells to look at: the row's span, and the covered cell where it is on this row.
        Span look = f.changes[row];
        if (d.covered.row == row && d.covered.column <= screen_columns) {
            const int covered = d.covered.column;
            look.first = look.first == 0 ? covered : std::min(look.first, covered);
            look.last = std::max(look.last, covered);
        }
        if (look.first == 0) continue;
        for (int c = std::max(column, look.first); c <= look.last; ++c)
            if (must_write(d, f, row, c)) return Position{row, c};
    }
    return std::nullopt;
}

// Where the next write after a stretch ending before (row, column) begins: the next cell to
// write, else the cursor's place; none when nothing follows.
std::optional<Position> FrameWriter::next_write(const Draft& d, const Frame& f, int row,
                                                int column) const {
    if (auto cell = next_change(d, f, row, column)) return cell;
    return cursor_place(f.wanted);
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

// Writes one cell at the current position and moves the known position past it.
void FrameWriter::write_cell(Draft& d, const Picture& wanted, int row, int column) const {
    const Cell& cell = wanted.at(row, column);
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

// The gap: gets to the cell by a cursor motion, or by writing again the few cells up to it.
void FrameWriter::reach(Draft& d, const Picture& wanted, int row, int column) const {
    const std::optional<Position> at = d.state.position;
    if (at && at->row == row && at->column == column) return;
    Cheapest cheapest(*this, d, Position{row, column});
    if (at && at->row == row && at->column < column && column - at->column <= 8) {
        cheapest.consider(0, [&](Draft& rewritten) {
            for (int c = at->column; c < column; ++c) {
                write_cell(rewritten, wanted, row, c);
                // A glyph of unsure width: the cell after it would need writing once more.
                if (!rewritten.state.position) return false;
            }
            return true;
        });
    }
    cheapest.consider(0, [&](Draft& moved) {
        moved.out += move(at, row, column);
        moved.state.position = Position{row, column};
        return true;
    });
    cheapest.take_into(d);
}

// The run: at a cell that must be written, writes it or the run it begins, and returns the
// column after what it took care of.
int FrameWriter::write_run(Draft& d, const Frame& f, int row, int column, int end_column) const {
    // No cell after the row's span must be written (the covered cell is this one, if any).
    const int last_changed = std::min(end_column, f.changes[row].last);
    const Cell& cell = f.at(row, column);
    const int background = pen_of(cell.attribute).background;
    if (blank(cell.character) && erasable(background) && entry_.ech.present()) {
        int last_dirty = column;
        for (int c = column + 1; c <= last_changed && blank_of(f.at(row, c), background); ++c)
            if (must_write(d, f, row, c)) last_dirty = c;
        if (last_dirty > column) {
            int next = 0;
            for (int c = last_dirty + 1; c <= last_changed && next == 0; ++c)
                if (must_write(d, f, row, c)) next = c;
            Cheapest cheapest(
                *this, d, next != 0 ? Position{row, next} : next_write(d, f, row, end_column + 1));
            cheapest.consider(0, [&](Draft& spaces) {
                for (int c = column; c <= last_dirty; ++c)
                    write_cell(spaces, f.wanted, row, c);
                if (next != 0) reach(spaces, f.wanted, row, next);
                return true;
            });
            const std::string& ech = entry_.ech(last_dirty - column + 1);
            cheapest.consider(ech.size(), [&](Draft& erased) {
                set_blank_pen(erased, background);
                erased.out += ech;
                if (next != 0) reach(erased, f.wanted, row, next);
                return true;
            });
            cheapest.take_into(d);
            return next != 0 ? next : end_column + 1;
        }
    }
    write_cell(d, f.wanted, row, column);
    return column + 1;
}

// The cells of a row from one column to another that must be written, in runs.
void FrameWriter::write_span(Draft& d, const Frame& f, int row, int from_column,
                             int end_column) const {
    const Span& span = f.changes[row];
    if (span.first == 0) return;
    const int last = std::min(end_column, span.last);
    int column = std::max(from_column, span.first);
    while (column <= last || (column <= end_column && d.covered == Position{row, column})) {
        if (!must_write(d, f, row, column)) {
            ++column;
            continue;
        }
        reach(d, f.wanted, row, column);
        column = write_run(d, f, row, column, end_column);
    }
}

// The row: its changed cells, or those before its blank tail (blanks of one background to the
// end of the line) and then one erase to the end of the line.
void FrameWriter::write_row(Draft& d, const Frame& f, int row) const {
    if (f.changes[row].first == 0) return;
    Cheapest cheapest(*this, d, next_write(d, f, row + 1, 1));
    cheapest.consider(0, [&](Draft& written) {
        write_span(written, f, row, 1, screen_columns);
        return true;
    });
    const Cell& last = f.at(row, screen_columns);
    const int background = pen_of(last.attribute).background;
    if (blank(last.character) && erasable(background) && !entry_.el.empty()) {
        cheapest.consider(entry_.el.size(), [&](Draft& erased) {
            int tail = screen_columns;
            while (tail > 1 && blank_of(f.at(row, tail - 1), background))
                --tail;
            const auto from = next_change(erased, f, row, tail);
            if (!from || from->row != row) return false;
            write_span(erased, f, row, 1, from->column - 1);
            reach(erased, f.wanted, row, from->column);
            set_blank_pen(erased, background);
            erased.out += entry_.el;
            return true;
        });
    }
    cheapest.take_into(d);
}

// The screen: every row; or the rows down to where the screen's blank end (blanks of one
// background to the bottom-right cell) begins, and one erase to the end of the screen there; or
// one erase from the first row that changed and the rest drawn on the blanks (for a new screen
// whose lower part is mostly blank).
void FrameWriter::write_frame(Draft& d, const Frame& f) const {
    Cheapest cheapest(*this, d, cursor_place(f.wanted));
    cheapest.consider(0, [&](Draft& rows) {
        for (int row = 1; row <= screen_rows; ++row)
            write_row(rows, f, row);
        return true;
    });
    if (entry_.ed.empty()) {
        cheapest.take_into(d);
        return;
    }
    const Cell& last = f.at(screen_rows, screen_columns);
    const int background = pen_of(last.attribute).background;
    if (blank(last.character) && erasable(background)) {
        cheapest.consider(entry_.ed.size(), [&](Draft& erased) {
            // The start of the blank end of the screen, in reading order (index from 0).
            int start = screen_rows * screen_columns - 1;
            while (start > 0 &&
                   blank_of(f.wanted.cells[static_cast<size_t>(start - 1)], background))
                --start;
            const auto first =
                next_change(erased, f, start / screen_columns + 1, start % screen_columns + 1);
            if (!first) return false;
            for (int row = 1; row < first->row; ++row)
                write_row(erased, f, row);
            write_span(erased, f, first->row, 1, first->column - 1);
            reach(erased, f.wanted, first->row, first->column);
            set_blank_pen(erased, background);
            erased.out += entry_.ed;
            return true;
        });
    }
    const auto first = next_change(d, f, 1, 1);
    if (first) {
        cheapest.consider(entry_.ed.size(), [&](Draft& cleared) {
            const int first_row = first->row;
            const int background =
                entry_.colors >= 8 ? commonest_blank_background(f.wanted, first_row) : -1;
            if (!erasable(background)) return false;
            // Nothing above the first changed row is written.
            reach(cleared, f.wanted, first_row, 1);
            set_blank_pen(cleared, background);
            cleared.out += entry_.ed;
            const Frame rest = prepared({.wanted = f.wanted,
                                         .cleared_background = background,
                                         .skip_last_cell = f.skip_last_cell},
                                        first_row);
            for (int row = first_row; row <= screen_rows; ++row)
                write_row(cleared, rest, row);
            return true;
        });
    }
    cheapest.take_into(d);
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

// What the terminal shows once its lines from row top down moved up by shift rows (down when
// negative): shown's lines in their new rows, and blank lines in the rows that came in. Their
// background is known only where blank_lines_come_in; otherwise they are marked unknown.
Picture FrameWriter::moved(const Picture& shown, int top, int shift, int terminal_rows,
                           std::array<bool, screen_rows + 1>& unknown_rows) const {
    Picture moved = shown;
    for (int row = top; row <= screen_rows; ++row) {
        const int from = row + shift;
        if (from < top || from > screen_rows) {
            unknown_rows[row] = !blank_lines_come_in(terminal_rows);
            std::fill_n(&moved.at(row, 1), screen_columns, Cell{' ', 0x07});
        } else {
            std::copy_n(&shown.at(from, 1), screen_columns, &moved.at(row, 1));
        }
    }
    return moved;
}

void FrameWriter::write_cells(std::string& out, TerminalState& state, const Picture* shown,
                              const Picture& wanted, bool skip_last_cell, int terminal_rows) const {
    Draft start{.out = {}, .state = state};
    Cheapest cheapest(*this, start, cursor_place(wanted));
    if (shown) {
        const Frame in_place =
            prepared({.wanted = wanted, .shown = shown, .skip_last_cell = skip_last_cell});
        cheapest.consider(0, [&](Draft& d) {
            write_frame(d, in_place);
            return true;
        });
        if (cheapest.bytes() <= worth_trying_clear) {
            cheapest.take_into(start);
            finish(out, state, start, wanted);
            return;
        }
        // The screen's lines moved up or down (a scroll): the lines from a row on (the second or
        // one below, whichever then leaves the least to draw) are moved on the terminal too, and
        // what then differs is drawn.
        const int shift = skip_last_cell ? 0 : best_shift(*shown, wanted, terminal_rows);
        const int count = shift > 0 ? shift : -shift;
        for (int top = 2; shift != 0 && top <= highest_shift_top && top + count < screen_rows;
             ++top) {
            cheapest.consider(0, [&](Draft& d) {
                if (!shift_lines(d, shift, top, terminal_rows)) return false;
                std::array<bool, screen_rows + 1> unknown{};
                const Picture after = moved(*shown, top, shift, terminal_rows, unknown);
                write_frame(d, prepared({.wanted = wanted,
                                         .shown = &after,
                                         .skip_last_cell = skip_last_cell,
                                         .unknown_rows = unknown}));
                return true;
            });
        }
        // The whole screen moved up a line (the line advance at the bottom row): the terminal
        // scrolls too, its first line going where the terminal keeps lines scrolled off.
        if (!skip_last_cell) {
            cheapest.consider(0, [&](Draft& d) {
                if (!advance_line(d, *shown, wanted, terminal_rows)) return false;
                std::array<bool, screen_rows + 1> unknown{};
                const Picture after = moved(*shown, 1, 1, terminal_rows, unknown);
                write_frame(d, prepared({.wanted = wanted,
                                         .shown = &after,
                                         .skip_last_cell = skip_last_cell,
                                         .unknown_rows = unknown}));
                return true;
            });
        }
    }
    // From a cleared screen: cleared in the background most blanks have where an erase leaves
    // it, otherwise in the default one.
    cheapest.consider(entry_.clear.size(), [&](Draft& fresh) {
        int cleared = entry_.colors >= 8 && entry_.back_colour_erase
                          ? commonest_blank_background(wanted, 1)
                          : -1;
        if (cleared >= 0) {
            set_blank_pen(fresh, cleared);
        } else {
            fresh.out += entry_.sgr0;
            fresh.state.pen = Pen{true};
        }
        if (entry_.clear.empty()) cleared = unknown_background;
        fresh.out += entry_.clear;
        fresh.state.position = entry_.clear.empty() ? std::optional<Position>{} : Position{1, 1};
        write_frame(fresh, prepared({.wanted = wanted,
                                     .cleared_background = cleared,
                                     .skip_last_cell = skip_last_cell}));
        return true;
    });
    cheapest.take_into(start);
    finish(out, state, start, wanted);
}

// Takes the frame, with the cursor brought to its place (by rewriting the cells before it where
// that is shorter than moving).
void FrameWriter::finish(std::string& out, TerminalState& state, Draft& d,
                         const Picture& wanted) const {
    if (wanted.cursor_visible) reach(d, wanted, wanted.cursor_row, wanted.cursor_column);
    out += d.out;
    state = d.state;
}

}  // namespace veldrano::platform
