// SPDX-License-Identifier: MIT
// The terminal renderer beside ncurses, the library a program would otherwise draw its screen
// with: the main menu drawn in full, one character typed at its prompt, and every picture of a
// tour through the program (support/tour_pictures.hpp) on xterm-256color, screen-256color,
// linux and vt100. Both write into memory or a file, never into a terminal; the bytes are
// reported as counters, and the tour's bytes picture by picture as a table on standard error:
//
//   build/release/bench/renderer_bench --benchmark_filter=Tour
//   build/release/bench/renderer_bench --benchmark_filter=Startup
//
// The KeyCost benchmarks draw the frames of a typed character and a Backspace at the main menu's
// prompt, one per call, by each renderer (bytes_per_key: the bytes of one such frame on average);
// bench/key-instructions counts their instructions under callgrind, which does not
// depend on the machine's load.

#define NCURSES_WIDECHAR 1
#include <benchmark/benchmark.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/screen/terminal_display.hpp"
#include "platform/text/cp437.hpp"
#include "support/main_menu_picture.hpp"
#include "support/tour_pictures.hpp"

namespace {

using veldrano::Cell;
using veldrano::Picture;
using namespace veldrano::platform;

using veldrano::screen_texts::Line;
using veldrano::test::main_menu_lines;
using veldrano::test::main_menu_picture;

// Counts the bytes and keeps none of them.
class CountingOutput : public TerminalOutput {
  public:
    void write(std::string_view bytes) override { count += bytes.size(); }
    std::optional<TerminalSize> size() override { return TerminalSize{25, 80}; }
    size_t count = 0;
};

TerminfoEntry load(const char* term) {
    std::string why;
    auto entry = load_terminfo(term, -1, why);
    if (!entry) std::abort();
    return *entry;
}

TerminfoEntry xterm() {
    return load("xterm-256color");
}

// What a start on a terminal spends on the renderer: the terminal type's entry read and the
// title screen (the tour's first picture) drawn.
void BM_Startup_LoadTerminfoAndFirstFrame(benchmark::State& state) {
    const Picture title = veldrano::test::tour_pictures().front();
    for (auto _ : state) {
        CountingOutput out;
        TerminalDisplay display(xterm(), out, true);
        display.show(title);
        benchmark::DoNotOptimize(out.count);
    }
}
BENCHMARK(BM_Startup_LoadTerminfoAndFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_Renderer_FullRedraw(benchmark::State& state) {
    CountingOutput out;
    TerminalDisplay display(xterm(), out, true);
    display.show(main_menu_picture());
    size_t frames = 0;
    out.count = 0;
    for (auto _ : state) {
        display.redraw();
        ++frames;
    }
    state.counters["bytes_per_frame"] = double(out.count) / double(frames);
}
BENCHMARK(BM_Renderer_FullRedraw);

// ncurses on an 80 × 25 xterm-256color whose output goes to a temporary file.
class Curses {
  public:
    Curses() {
        std::setlocale(LC_ALL, "C.UTF-8");
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        screen_ = newterm("xterm-256color", out_, in_);
        set_term(screen_);
        start_color();
        init_pair(1, COLOR_CYAN, COLOR_BLACK);
        bkgd(COLOR_PAIR(1));
        for (const Line& line : main_menu_lines()) {
            int column = line.column;
            for (char c : line.text)
                put(line.row, column++, static_cast<uint8_t>(c));
        }
        move(22, 32);
        refresh();
    }
    ~Curses() {
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    void put(int row, int column, uint8_t cp437) {
        wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode[cp437]), 0};
        cchar_t cell;
        setcchar(&cell, glyph, A_NORMAL, 1, nullptr);
        mvadd_wch(row - 1, column - 1, &cell);
    }
    long written() {
        std::fflush(out_);
        return lseek(fileno(out_), 0, SEEK_CUR);
    }

  private:
    FILE* out_;
    FILE* in_;
    SCREEN* screen_;
};

void BM_Ncurses_FullRedraw(benchmark::State& state) {
    Curses curses;
    long start = curses.written();
    size_t frames = 0;
    for (auto _ : state) {
        clearok(stdscr, TRUE);
        refresh();
        ++frames;
    }
    state.counters["bytes_per_frame"] = double(curses.written() - start) / double(frames);
}
BENCHMARK(BM_Ncurses_FullRedraw);

// One key's frame at the main menu's prompt, as the line editor makes it: a typed digit (its cell
// and the cursor one column on), then a Backspace (the cell blank again, the cursor back). Each
// is its own function, never inlined, so that callgrind can count it alone.
[[gnu::noinline]] void veldrano_typed_character(TerminalDisplay& display, Picture& p) {
    p.at(p.cursor_row, p.cursor_column) = Cell{'4', 0x03};
    ++p.cursor_column;
    display.show(p);
}
[[gnu::noinline]] void veldrano_backspace(TerminalDisplay& display, Picture& p) {
    --p.cursor_column;
    p.at(p.cursor_row, p.cursor_column) = Cell{' ', 0x03};
    display.show(p);
}
[[gnu::noinline]] void ncurses_typed_character(Curses& curses, int& column) {
    curses.put(23, column, '4');
    ++column;
    move(22, column - 1);
    refresh();
}
[[gnu::noinline]] void ncurses_backspace(Curses& curses, int& column) {
    --column;
    curses.put(23, column, ' ');
    move(22, column - 1);
    refresh();
}

// A fixed number of keys, so that an instruction count divides by a known number of frames.
constexpr int key_pairs = 500;

void BM_KeyCost_Veldrano(benchmark::State& state) {
    CountingOutput out;
    TerminalDisplay display(xterm(), out, true);
    Picture p = main_menu_picture();
    display.show(p);
    out.count = 0;
    for (auto _ : state) {
        veldrano_typed_character(display, p);
        veldrano_backspace(display, p);
    }
    state.counters["keys"] = 2.0 * static_cast<double>(state.iterations());
    state.counters["bytes_per_key"] = double(out.count) / (2.0 * double(state.iterations()));
}
BENCHMARK(BM_KeyCost_Veldrano)->Iterations(key_pairs);

void BM_KeyCost_Ncurses(benchmark::State& state) {
    Curses curses;
    long start = curses.written();
    int column = 33;
    for (auto _ : state) {
        ncurses_typed_character(curses, column);
        ncurses_backspace(curses, column);
    }
    state.counters["keys"] = 2.0 * static_cast<double>(state.iterations());
    state.counters["bytes_per_key"] =
        double(curses.written() - start) / (2.0 * double(state.iterations()));
}
BENCHMARK(BM_KeyCost_Ncurses)->Iterations(key_pairs);

// ncurses drawing whole pictures of cells on a terminal type, its output going to a temporary
// file: colours as pairs made when first needed, bright foregrounds as colours 8-15 where the
// terminal has 16 colours and as bold otherwise, blink as blink.
class CursesPictures {
  public:
    explicit CursesPictures(const char* term) {
        std::setlocale(LC_ALL, "C.UTF-8");
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        screen_ = newterm(term, out_, in_);
        set_term(screen_);
        if (has_colors()) start_color();
        colours_ = has_colors() ? COLORS : 0;
    }
    ~CursesPictures() {
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    CursesPictures(const CursesPictures&) = delete;
    CursesPictures& operator=(const CursesPictures&) = delete;

    // Draws the picture; the bytes that took.
    long draw(const Picture& picture) {
        long before = written();
        for (int row = 1; row <= veldrano::screen_rows; ++row)
            for (int column = 1; column <= veldrano::screen_columns; ++column)
                put(row, column, picture.at(row, column));
        curs_set(picture.cursor_visible ? 1 : 0);
        move(picture.cursor_row - 1, picture.cursor_column - 1);
        refresh();
        return written() - before;
    }

  private:
    static constexpr int terminal_colour(int pc) {
        return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
    }
    void put(int row, int column, const Cell& cell) {
        int fg = veldrano::foreground_of(cell.attribute);
        int bg = veldrano::background_of(cell.attribute);
        attr_t attributes = veldrano::blinks(cell.attribute) ? A_BLINK : A_NORMAL;
        short pair = 0;
        if (colours_ >= 8) {
            int foreground = terminal_colour(fg & 7);
            if (colours_ >= 16) {
                foreground += fg & 8;
            } else if (fg & 8) {
                attributes |= A_BOLD;
            }
            auto key = std::make_pair(foreground, terminal_colour(bg));
            auto found = pairs_.find(key);
            if (found == pairs_.end()) {
                short number = static_cast<short>(pairs_.size() + 1);
                init_pair(number, static_cast<short>(key.first), static_cast<short>(key.second));
                found = pairs_.emplace(key, number).first;
            }
            pair = found->second;
        } else if (fg & 8) {
            attributes |= A_BOLD;
        }
        wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode[cell.character]), 0};
        cchar_t c;
        setcchar(&c, glyph, attributes, pair, nullptr);
        mvadd_wch(row - 1, column - 1, &c);
    }
    long written() {
        std::fflush(out_);
        return lseek(fileno(out_), 0, SEEK_CUR);
    }

    FILE* out_;
    FILE* in_;
    SCREEN* screen_;
    int colours_ = 0;
    std::map<std::pair<int, int>, short> pairs_;
};

// The text of the picture's cursor row, to name the picture in the table.
std::string cursor_row_text(const Picture& p) {
    std::string text;
    for (int column = 1; column <= veldrano::screen_columns; ++column)
        text.push_back(static_cast<char>(p.at(p.cursor_row, column).character));
    size_t end = text.find_last_not_of(' ');
    size_t start = text.find_first_not_of(' ');
    text = end == std::string::npos ? "" : text.substr(start, end - start + 1);
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = '#';
    return text.size() > 46 ? text.substr(0, 46) : text;
}

void tour(benchmark::State& state, const char* term) {
    const std::vector<Picture> pictures = veldrano::test::tour_pictures();
    std::vector<size_t> ours;
    {
        CountingOutput out;
        TerminalDisplay display(load(term), out, true);
        for (const Picture& p : pictures) {
            display.show(p);
            ours.push_back(display.last_frame_bytes());
        }
    }
    std::vector<long> theirs;
    {
        CursesPictures curses(term);
        for (const Picture& p : pictures)
            theirs.push_back(curses.draw(p));
    }
    size_t our_total = 0;
    long their_total = 0;
    int over = 0;
    std::fprintf(stderr,
                 "\n%s: bytes per picture of the tour\n  #  veldrano  ncurses  cursor row\n", term);
    for (size_t i = 0; i < pictures.size(); ++i) {
        our_total += ours[i];
        their_total += theirs[i];
        if (static_cast<long>(ours[i]) > theirs[i]) ++over;
        std::fprintf(stderr, "%3zu  %8zu  %7ld  %s%s\n", i + 1, ours[i], theirs[i],
                     cursor_row_text(pictures[i]).c_str(),
                     static_cast<long>(ours[i]) > theirs[i] ? "   <- more than ncurses" : "");
    }
    std::fprintf(stderr, "all  %8zu  %7ld\n", our_total, their_total);

    // The time: the whole tour drawn again and again.
    CountingOutput out;
    TerminalDisplay display(load(term), out, true);
    for (auto _ : state) {
        for (const Picture& p : pictures)
            display.show(p);
        display.redraw();
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
    state.counters["veldrano_bytes"] = static_cast<double>(our_total);
    state.counters["ncurses_bytes"] = static_cast<double>(their_total);
    state.counters["pictures_over_ncurses"] = over;
}

void BM_Tour_xterm_256color(benchmark::State& state) {
    tour(state, "xterm-256color");
}
void BM_Tour_screen_256color(benchmark::State& state) {
    tour(state, "screen-256color");
}
void BM_Tour_linux(benchmark::State& state) {
    tour(state, "linux");
}
void BM_Tour_vt100(benchmark::State& state) {
    tour(state, "vt100");
}
BENCHMARK(BM_Tour_xterm_256color)->Iterations(20);
BENCHMARK(BM_Tour_screen_256color)->Iterations(20);
BENCHMARK(BM_Tour_linux)->Iterations(20);
BENCHMARK(BM_Tour_vt100)->Iterations(20);

}  // namespace
