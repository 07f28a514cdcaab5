// The terminal renderer beside ncurses, the library a program would otherwise draw its screen
// with: the main menu drawn in full, and one character typed at its prompt. Both write into
// memory or a file, never into a terminal; the bytes per frame are reported as counters.

#define NCURSES_WIDECHAR 1
#include <benchmark/benchmark.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.hpp"
#include "platform/terminal_display.hpp"
#include "support/main_menu_picture.hpp"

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

TerminfoEntry xterm() {
    std::string why;
    auto entry = load_terminfo("xterm-256color", -1, why);
    if (!entry) std::abort();
    return *entry;
}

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

void BM_Renderer_OneTypedCharacter(benchmark::State& state) {
    CountingOutput out;
    TerminalDisplay display(xterm(), out, true);
    Picture p = main_menu_picture();
    display.show(p);
    size_t frames = 0;
    out.count = 0;
    for (auto _ : state) {
        // Type a digit, then take it back, as the editor's cell and cursor change.
        bool typed = frames % 2 == 0;
        p.at(23, 33) = Cell{static_cast<uint8_t>(typed ? '4' : ' '), 0x03};
        p.cursor_column = typed ? 34 : 33;
        display.show(p);
        ++frames;
    }
    state.counters["bytes_per_frame"] = double(out.count) / double(frames);
}
BENCHMARK(BM_Renderer_OneTypedCharacter);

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

void BM_Ncurses_OneTypedCharacter(benchmark::State& state) {
    Curses curses;
    long start = curses.written();
    size_t frames = 0;
    for (auto _ : state) {
        bool typed = frames % 2 == 0;
        curses.put(23, 33, typed ? '4' : ' ');
        move(22, typed ? 33 : 32);
        refresh();
        ++frames;
    }
    state.counters["bytes_per_frame"] = double(curses.written() - start) / double(frames);
}
BENCHMARK(BM_Ncurses_OneTypedCharacter);

}  // namespace
