// SPDX-License-Identifier: MIT
#include "platform/terminal/screen/terminal_display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/size_notice.hpp"
#include "platform/text/cp437.hpp"
#include "support/emulated_terminal.hpp"
#include "support/main_menu_picture.hpp"
#include "support/picture_text.hpp"
#include "support/tour_pictures.hpp"

namespace veldrano::platform {
namespace {

using test::EmulatedTerminal;
using test::EmulatorOutput;

TerminfoEntry load(const std::string& term, const Surroundings& around = {}) {
    std::string why;
    auto entry = load_terminfo(term, -1, why, around);
    if (!entry) ADD_FAILURE() << term << ": " << why;
    return entry ? *entry : TerminfoEntry{};
}

// The terminal colour that shows each colour of the PC palette (blue is bit 0 there).
constexpr std::array<int, 8> terminal_colour_of = {0, 4, 2, 6, 1, 5, 3, 7};

void put(Picture& p, int row, int column, std::string_view cp437, uint8_t attribute) {
    for (char c : cp437) {
        p.at(row, column) = Cell{static_cast<uint8_t>(c), attribute};
        ++column;
    }
}

Picture blank(uint8_t attribute) {
    Picture p;
    for (Cell& c : p.cells)
        c = Cell{' ', attribute};
    return p;
}

using test::main_menu_picture;

enum class Colours {
    sixteen,  // bright foregrounds as colours 8-15
    eight,    // bright foregrounds as bold
    none,     // default colours throughout, bright foregrounds as bold
};
struct TerminalType {
    const char* term;
    Colours colours;
    bool back_colour_erase;  // bce: an erase paints the current background
    bool erase_characters;   // ech
    Surroundings around{};   // where the entry is loaded (the capability rules)
    const char* label = "";  // the name's end, to tell rows of one TERM apart
};
void PrintTo(const TerminalType& type, std::ostream* os) {
    *os << type.term;
}

class TerminalDisplayTest : public ::testing::TestWithParam<TerminalType> {
  protected:
    void SetUp() override {
        entry_ = load(GetParam().term, GetParam().around);
        // The table says what the entries hold, so that the emulator erases as the terminal does.
        EXPECT_EQ(entry_.back_colour_erase, GetParam().back_colour_erase);
        EXPECT_EQ(entry_.ech.present(), GetParam().erase_characters);
    }

    // An emulator that erases as this terminal type does.
    struct Emulator {
        Emulator(const TerminalType& type, int rows, int columns)
            : terminal(rows, columns), output(terminal, rows, columns) {
            terminal.set_back_colour_erase(type.back_colour_erase);
        }
        EmulatedTerminal terminal;
        EmulatorOutput output;
    };

    // Every cell of the emulator's top-left 25 × 80 looks as the picture's does (a blank shows
    // only its background); the cursor too. The terminal has not scrolled (pushed lines off its
    // top) since the last forget_scrolled_lines(), but for at most `scrolls` lines.
    void expect_shows(const EmulatedTerminal& t, const Picture& p, bool utf8 = true,
                      bool with_cursor = true, int scrolls = 0, int rows = screen_rows) {
        int mismatches = 0;
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= screen_columns; ++column) {
                const Cell& want = p.at(row, column);
                auto got = t.cell(row, column);
                char32_t glyph = utf8 ? cp437_to_unicode[want.character]
                                      : static_cast<char32_t>(ascii_fallback(want.character));
                int fg = foreground_of(want.attribute);
                int expected_fg = terminal_colour_of[fg & 7];
                int expected_bg = terminal_colour_of[background_of(want.attribute)];
                bool expected_bold = false;
                switch (GetParam().colours) {
                    case Colours::sixteen:
                        expected_fg += fg & 8;
                        break;
                    case Colours::eight:
                        expected_bold = (fg & 8) != 0;
                        break;
                    case Colours::none:
                        expected_bold = (fg & 8) != 0;
                        expected_fg = -1;
                        expected_bg = -1;
                        break;
                }
                bool ok = got.character == glyph && got.background == expected_bg;
                if (glyph != U' ') {
                    ok = ok && got.foreground == expected_fg && got.bold == expected_bold &&
                         got.blink == blinks(want.attribute);
                }
                if (!ok && ++mismatches <= 5) {
                    ADD_FAILURE() << "cell " << row << "," << column << ": want U+" << std::hex
                                  << uint32_t(glyph) << " fg " << std::dec << expected_fg
                                  << " bold " << expected_bold << " bg " << expected_bg << " blink "
                                  << blinks(want.attribute) << "; got U+" << std::hex
                                  << uint32_t(got.character) << " fg " << std::dec << got.foreground
                                  << " bold " << got.bold << " bg " << got.background << " blink "
                                  << got.blink;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        if (!with_cursor) return;
        // A terminal without civis cannot hide its cursor.
        if (!entry_.civis.empty()) {
            EXPECT_EQ(t.cursor_visible(), p.cursor_visible);
        }
        if (p.cursor_visible) {
            EXPECT_EQ(t.cursor_row(), p.cursor_row);
            EXPECT_EQ(t.cursor_column(), p.cursor_column);
        }
        EXPECT_LE(t.scrolled_lines(), scrolls) << "the terminal scrolled";
    }

    // After `before`, the picture p is drawn: the terminal may have scrolled its whole screen up
    // one line only where p is `before` moved up a line (its rows but the last look as before's
    // from the second on, and they changed); that line is then forgotten.
    void expect_shows_after(EmulatedTerminal& t, const Picture& before, const Picture& p) {
        const FrameWriter looks(entry_, true);
        bool moved_up = false;
        bool changed = false;
        for (int row = 1; row < screen_rows; ++row)
            for (int column = 1; column <= screen_columns; ++column) {
                const Cell& cell = p.at(row, column);
                moved_up = moved_up || !looks.same_look(cell, before.at(row + 1, column));
                changed = changed || !looks.same_look(cell, before.at(row, column));
            }
        moved_up = !moved_up && changed;
        expect_shows(t, p, true, true, moved_up ? 1 : 0);
        t.forget_scrolled_lines();
    }

    // The 24 rows of a terminal of 24 rows show the picture's rows from `top` on, and its cursor
    // there (hidden where it stands above them).
    void expect_window(const EmulatedTerminal& t, const Picture& p, int top) {
        Picture view = p;
        std::copy(&p.at(top, 1), &p.at(top, 1) + (screen_rows - 1) * screen_columns,
                  &view.at(1, 1));
        view.cursor_row = p.cursor_row - (top - 1);
        view.cursor_visible = p.cursor_visible && view.cursor_row >= 1;
        expect_shows(t, view, true, true, 0, screen_rows - 1);
    }

    TerminfoEntry entry_;
};

TEST_P(TerminalDisplayTest, DrawsTheMainMenuInFull) {
    Emulator e(GetParam(), 25, 80);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture menu = main_menu_picture();
    display.show(menu);
    expect_shows(t, menu);
    EXPECT_EQ(out.writes(), 1) << "one write per frame";
    std::printf("[ measure ] %s: full redraw of the main menu: %zu bytes\n", GetParam().term,
                display.last_frame_bytes());
    EXPECT_LE(display.last_frame_bytes(), 4096u);

    // The same picture again writes nothing; a forced redraw writes it all again, the same.
    out.take();
    display.show(menu);
    EXPECT_EQ(out.take(), "");
    display.redraw();
    expect_shows(t, menu);
    EXPECT_LE(display.last_frame_bytes(), 4096u);
}

TEST_P(TerminalDisplayTest, TypingOneCharacterAtAPromptWritesAFewBytes) {
    Emulator e(GetParam(), 25, 80);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture p = main_menu_picture();
    display.show(p);
    size_t largest = 0;
    for (char c : std::string("12.5e3")) {
        p.at(p.cursor_row, p.cursor_column) = Cell{static_cast<uint8_t>(c), 0x03};
        ++p.cursor_column;
        display.show(p);
        largest = std::max(largest, display.last_frame_bytes());
        expect_shows(t, p);
    }
    // Backspace: the cell before the cursor becomes a blank, the cursor goes back.
    --p.cursor_column;
    p.at(p.cursor_row, p.cursor_column) = Cell{' ', 0x03};
    display.show(p);
    expect_shows(t, p);
    std::printf("[ measure ] %s: one typed character: at most %zu bytes; a backspace: %zu bytes\n",
                GetParam().term, largest, display.last_frame_bytes());
    EXPECT_LE(largest, 16u);
    EXPECT_LE(display.last_frame_bytes(), 16u);
}

TEST_P(TerminalDisplayTest, EveryColourBlinkAndGlyph) {
    Emulator e(GetParam(), 25, 80);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture p = blank(0x07);
    // All 256 attributes, each on a cell whose glyph is the attribute's byte.
    for (int i = 0; i < 256; ++i) {
        p.cells[i * 7 % (screen_rows * screen_columns)] =
            Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    }
    display.show(p);
    expect_shows(t, p);
    // The same glyphs with the attributes shifted: every cell changes its colours only.
    for (int i = 0; i < 256; ++i) {
        p.cells[i * 7 % (screen_rows * screen_columns)].attribute = static_cast<uint8_t>(255 - i);
    }
    display.show(p);
    expect_shows(t, p);
}

// Random sequences of the changes the console makes (runs of text, clears in a new colour,
// scrolls, single cells, cursor moves and shapes), each frame compared in full.
TEST_P(TerminalDisplayTest, SequencesOfChangesKeepTheTerminalEqualToThePicture) {
    // And on 24 rows, through the window: rows 2-25 while row 25 holds a glyph or the cursor.
    for (const int rows : {25, 24}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        Emulator e(GetParam(), rows, 80);
        EmulatedTerminal& t = e.terminal;
        EmulatorOutput& out = e.output;
        TerminalDisplay display(entry_, out, true);
        std::mt19937 random(20240601);
        auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        Picture p = blank(0x07);
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const Picture before = p;
            switch (pick(0, 7)) {
                case 0: {  // a run of text in one attribute
                    int row = pick(1, 25);
                    int column = pick(1, 80);
                    uint8_t attribute = static_cast<uint8_t>(pick(0, 255));
                    for (int n = pick(1, 90); n > 0 && column <= 80; --n, ++column)
                        p.at(row, column) = Cell{static_cast<uint8_t>(pick(32, 255)), attribute};
                    break;
                }
                case 1:  // clear in a new attribute
                    p = Picture{blank(static_cast<uint8_t>(pick(0, 255)))};
                    break;
                case 2: {  // scroll rows 1-24 up one line, row 24 blanked
                    uint8_t attribute = p.at(24, 80).attribute;
                    for (int row = 1; row < 24; ++row)
                        for (int column = 1; column <= 80; ++column)
                            p.at(row, column) = p.at(row + 1, column);
                    for (int column = 1; column <= 80; ++column)
                        p.at(24, column) = Cell{' ', attribute};
                    break;
                }
                case 3:  // scattered single cells, control-range glyphs included
                    for (int n = pick(1, 12); n > 0; --n)
                        p.at(pick(1, 25), pick(1, 80)) = Cell{static_cast<uint8_t>(pick(0, 255)),
                                                              static_cast<uint8_t>(pick(0, 255))};
                    break;
                case 4:  // the cursor
                    p.cursor_row = pick(1, 25);
                    p.cursor_column = pick(1, 80);
                    p.cursor_visible = pick(0, 3) != 0;
                    p.cursor_shape = pick(0, 1) ? CursorShape::underline : CursorShape::lower_half;
                    break;
                case 5:  // every other cell of a row changes colour
                {
                    int row = pick(1, 25);
                    uint8_t attribute = static_cast<uint8_t>(pick(0, 255));
                    for (int column = pick(1, 2); column <= 80; column += 2)
                        p.at(row, column).attribute = attribute;
                    break;
                }
                case 6: {  // blanks in one attribute from a cell on, to a later cell or the end
                    uint8_t attribute = static_cast<uint8_t>(pick(0, 255));
                    int from = pick(0, 25 * 80 - 1);
                    int to =
                        pick(0, 2) == 0 ? 25 * 80 : pick(from + 1, std::min(from + 200, 25 * 80));
                    for (int i = from; i < to; ++i)
                        p.cells[i] = Cell{' ', attribute};
                    break;
                }
                case 7: {  // a run of one glyph, sometimes up to the last column
                    int row = pick(1, 25);
                    int column = pick(1, 80);
                    Cell cell{static_cast<uint8_t>(pick(32, 255)),
                              static_cast<uint8_t>(pick(0, 255))};
                    int end = pick(0, 1) ? 80 : std::min(80, column + pick(1, 30));
                    for (; column <= end; ++column)
                        p.at(row, column) = cell;
                    break;
                }
            }
            display.show(p);
            if (rows == screen_rows) {
                expect_shows_after(t, before, p);
            } else {
                bool row_25_holds_a_glyph = false;
                for (int column = 1; column <= screen_columns; ++column) {
                    const uint8_t c = p.at(screen_rows, column).character;
                    row_25_holds_a_glyph = row_25_holds_a_glyph || (c != ' ' && c != 0);
                }
                const bool cursor_on_25 = p.cursor_visible && p.cursor_row == screen_rows;
                expect_window(t, p, row_25_holds_a_glyph || cursor_on_25 ? 2 : 1);
                EXPECT_EQ(t.scrolled_lines(), 0);
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Every picture of a tour through the program, each compared in full once drawn.
TEST_P(TerminalDisplayTest, TheWholeTourFrameByFrame) {
    Emulator e(GetParam(), 25, 80);
    TerminalDisplay display(entry_, e.output, true);
    std::vector<Picture> tour = test::tour_pictures();
    ASSERT_GT(tour.size(), 20u);
    size_t total = 0;
    for (size_t i = 0; i < tour.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        display.show(tour[i]);
        total += display.last_frame_bytes();
        if (i == 0) {
            expect_shows(e.terminal, tour[i]);
        } else {
            expect_shows_after(e.terminal, tour[i - 1], tour[i]);
        }
        if (::testing::Test::HasFailure()) break;
    }
    std::printf("[ measure ] %s: the tour's %zu pictures: %zu bytes\n", GetParam().term,
                tour.size(), total);
}

// A line advance at the bottom row moves the whole screen up a line: a terminal of the screen's
// height scrolls too (its first line goes off the top, as the text did), and only the new bottom
// line is drawn; a taller terminal does not scroll, as its lines below the screen would come up.
TEST_P(TerminalDisplayTest, ALineAdvanceScrollsTheWholeScreenOnlyWhereItIsTheTerminalsHeight) {
    for (int rows : {25, 40}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        Emulator e(GetParam(), rows, 80);
        TerminalDisplay display(entry_, e.output, true);
        Picture p = main_menu_picture();
        put(p, 25, 1, "the last line, written at the bottom row", 0x1E);
        display.show(p);
        expect_shows(e.terminal, p);
        Picture advanced = p;
        std::copy(&p.at(2, 1), &p.at(2, 1) + 24 * 80, &advanced.at(1, 1));
        for (int column = 1; column <= 80; ++column)
            advanced.at(25, column) = Cell{' ', p.at(25, 80).attribute};
        advanced.cursor_row = 24;
        advanced.cursor_column = 1;
        display.show(advanced);
        expect_shows(e.terminal, advanced, true, true, rows == 25 ? 1 : 0);
        if (rows == 25) {
            EXPECT_EQ(e.terminal.scrolled_lines(), 1);
            EXPECT_LE(display.last_frame_bytes(), 100u);
        }
    }
}

// A blank shows only its background: a new foreground on blanks alone changes nothing.
TEST_P(TerminalDisplayTest, BlanksInANewForegroundWriteNothing) {
    Emulator e(GetParam(), 25, 80);
    TerminalDisplay display(entry_, e.output, true);
    Picture p = main_menu_picture();
    display.show(p);
    e.output.take();
    for (Cell& cell : p.cells)
        if (cell.character == ' ') cell.attribute = 0x8E;  // blinking yellow on black
    display.show(p);
    EXPECT_EQ(e.output.take(), "");
    expect_shows(e.terminal, p);
}

// Held output: frames and bells wait for flush(), which writes them at once, only the last of
// the frames drawn.
TEST_P(TerminalDisplayTest, HeldOutputGoesOutInOneWriteAtTheFlush) {
    Emulator e(GetParam(), 25, 80);
    TerminalDisplay display(entry_, e.output, true);
    display.hold_output();
    Picture p = main_menu_picture();
    display.show(p);
    display.flush();
    EXPECT_EQ(e.output.writes(), 1);
    for (char c : std::string("123")) {
        p.at(p.cursor_row, p.cursor_column) = Cell{static_cast<uint8_t>(c), 0x03};
        ++p.cursor_column;
        display.show(p);
        display.bell();
    }
    p.at(1, 1) = Cell{'#', 0x1E};
    display.show(p);
    EXPECT_EQ(e.output.writes(), 1);
    EXPECT_EQ(e.terminal.bells(), 0);
    display.flush();
    EXPECT_EQ(e.output.writes(), 2);
    EXPECT_EQ(e.terminal.bells(), 3);
    expect_shows(e.terminal, p);
    display.flush();
    EXPECT_EQ(e.output.writes(), 2) << "nothing more to write";
    // What waits at the end is written too (and then the cursor goes to a fresh line).
    p.at(1, 2) = Cell{'!', 0x1E};
    {
        TerminalDisplay last(entry_, e.output, true);
        last.hold_output();
        last.show(p);
    }
    expect_shows(e.terminal, p, true, false);
}

TEST_P(TerminalDisplayTest, CursorShapesAndVisibility) {
    Emulator e(GetParam(), 25, 80);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture p = main_menu_picture();
    p.cursor_visible = false;
    display.show(p);
    expect_shows(t, p);
    p.cursor_visible = true;
    p.cursor_shape = CursorShape::underline;
    display.show(p);
    expect_shows(t, p);
    // libvterm follows the standard cursor-style sequence (where the description has it); the
    // Linux console's own sizes it does not know.
    const bool shapes = !entry_.ss_underline.empty();
    if (shapes) {
        EXPECT_EQ(t.cursor_shape(), EmulatedTerminal::Shape::underline);
    }
    p.cursor_shape = CursorShape::lower_half;
    display.show(p);
    if (shapes) {
        EXPECT_EQ(t.cursor_shape(), EmulatedTerminal::Shape::block);
    }
    expect_shows(t, p);
    p.cursor_visible = false;
    display.show(p);
    expect_shows(t, p);
}

TEST_P(TerminalDisplayTest, LargerTerminalShowsTheScreenAtItsTopLeft) {
    Emulator e(GetParam(), 40, 120);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    t.write("old shell output, all over the place\r\n\x1b[35;100Hstill here");
    TerminalDisplay display(entry_, out, true);
    Picture p = main_menu_picture();
    display.show(p);
    expect_shows(t, p);
    // Nothing of what the terminal showed before stays.
    for (int row = 1; row <= 40; ++row)
        for (int column = row <= 25 ? 81 : 1; column <= 120; ++column)
            ASSERT_EQ(t.cell(row, column).character, U' ') << row << "," << column;
}

TEST_P(TerminalDisplayTest, SmallTerminalShowsANoticeUntilAResizeMakesItFit) {
    Emulator e(GetParam(), 20, 70);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture p = main_menu_picture();
    display.show(p);
    std::string first = t.row_text(1);
    EXPECT_NE(first.find("at least 80 \xC3\x97 25"), std::string::npos) << first;
    // The notice's lines, then nothing.
    const std::vector<std::string> lines = size_notice_lines(70, 20, true, GetParam().around.tmux);
    for (int row = 1; row <= 20; ++row) {
        std::string text = t.row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(text, row <= int(lines.size()) ? lines[size_t(row - 1)] : "") << row;
    }
    // Changes meanwhile are kept, not drawn.
    out.take();
    p.at(23, 33) = Cell{'7', 0x03};
    p.cursor_column = 34;
    display.show(p);
    EXPECT_EQ(out.take(), "");
    // Still too narrow: the notice again.
    t.resize(30, 79);
    out.set_size(30, 79);
    display.redraw();
    EXPECT_NE(t.row_text(1).find("at least 80"), std::string::npos);
    // Large enough: everything drawn.
    t.resize(25, 80);
    out.set_size(25, 80);
    display.redraw();
    expect_shows(t, p);
}

// After a stop, a terminal too small for the picture shows the stop's lines in the notice's place,
// each broken to its width; at a size that fits, the picture, which holds them too.
TEST_P(TerminalDisplayTest, AStopInASmallTerminalShowsItsLinesInTheNoticesPlace) {
    const std::string closing = "Hit any key to return to system";
    const std::string report =
        "Division by zero in line No line number in module VELDRANO at address 0003:0012";
    struct Case {
        int rows, columns;
        std::vector<std::string> lines;
        std::vector<std::string> shown;  // the terminal's rows, from the first
    };
    const Case cases[] = {
        {20, 60, {"*Break*", closing}, {"*Break*", closing, ""}},
        {25, 79, {"*Break*", closing}, {"*Break*", closing, ""}},
        {5, 10, {"*Break*", closing}, {"*Break*", "Hit any", "key to", "return to", "system"}},
        {2, 10, {"*Break*", closing}, {"*Break*", "Hit any"}},
        {20,
         60,
         {report, closing},
         {"Division by zero in line No line number in module VELDRANO", "at address 0003:0012",
          closing, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " " + c.lines[0]);
        Emulator e(GetParam(), c.rows, c.columns);
        EmulatedTerminal& t = e.terminal;
        TerminalDisplay display(entry_, e.output, true);
        Picture p = main_menu_picture();
        display.show(p);
        EXPECT_FALSE(display.shows_what_counts());
        display.show_stop(c.lines);
        EXPECT_TRUE(display.shows_what_counts());
        for (size_t row = 1; row <= c.shown.size(); ++row) {
            std::string text = t.row_text(static_cast<int>(row));
            text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, c.shown[row - 1]) << "row " << row;
        }
        // A resize that still leaves it too small: the stop's lines again, not the notice.
        t.resize(c.rows, c.columns - 1);
        e.output.set_size(c.rows, c.columns - 1);
        display.redraw();
        EXPECT_EQ(t.row_text(1).substr(0, 7), c.shown[0].substr(0, 7));
        // Large enough: the picture.
        t.resize(25, 80);
        e.output.set_size(25, 80);
        display.redraw();
        expect_shows(t, p);
    }
}

// A stop while the picture fits changes nothing on the terminal: the picture shows the lines.
TEST_P(TerminalDisplayTest, AStopWhereThePictureFitsDrawsNothingOfItsOwn) {
    Emulator e(GetParam(), 25, 80);
    TerminalDisplay display(entry_, e.output, true);
    const Picture p = main_menu_picture();
    display.show(p);
    e.output.take();
    display.show_stop({"*Break*", "Hit any key to return to system"});
    EXPECT_EQ(e.output.take(), "");
    EXPECT_TRUE(display.shows_what_counts());
}

// A terminal of exactly 24 rows shows a window onto the picture: its rows 1-24 while row 25 is
// blank and the cursor is elsewhere, rows 2-25 while row 25 holds something or the cursor is
// there; the whole picture once the terminal has 25 rows.
TEST_P(TerminalDisplayTest, TwentyFourRowsShowAWindowThatFollowsTheLastRow) {
    Emulator e(GetParam(), 24, 80);
    EmulatedTerminal& t = e.terminal;
    TerminalDisplay display(entry_, e.output, true);
    EXPECT_TRUE(display.fits());
    EXPECT_FALSE(display.fits_whole());
    const std::vector<Picture> tour = test::tour_pictures();
    size_t total = 0;
    for (size_t i = 0; i < tour.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        display.show(tour[i]);
        total += display.last_frame_bytes();
        // The tour keeps row 25 blank and the cursor above it.
        expect_window(t, tour[i], 1);
        EXPECT_EQ(t.scrolled_lines(), 0);
        if (::testing::Test::HasFailure()) return;
    }
    std::printf("[ measure ] %s: the tour's %zu pictures in the window of 24 rows: %zu bytes\n",
                GetParam().term, tour.size(), total);
    struct Step {
        const char* what;
        int legend_row;  // 0: row 25 blank
        int cursor_row;
        int top;
    };
    const Step steps[] = {
        {"the legend on row 25", 25, 23, 2},
        {"the legend gone", 0, 23, 1},
        {"the cursor on row 25", 0, 25, 2},
        {"the cursor back on row 23", 0, 23, 1},
        {"a report on row 25, the cursor on row 1", 25, 1, 2},
    };
    Picture p = main_menu_picture();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int column = 1; column <= screen_columns; ++column)
            p.at(25, column) = Cell{' ', 0x03};
        if (step.legend_row != 0) put(p, 25, 1, "1       2       3       4", 0x03);
        p.cursor_row = step.cursor_row;
        p.cursor_visible = true;
        display.show(p);
        expect_window(t, p, step.top);
        EXPECT_EQ(t.scrolled_lines(), 0);
    }
    // A redraw in the window (the process was stopped) draws it all again.
    t.write("\x1b[0m\x1b[5;5Hjunk");
    display.redraw();
    expect_window(t, p, 2);
    // Grown to 25 rows: the whole picture.
    t.resize(25, 80);
    e.output.set_size(25, 80);
    display.redraw();
    EXPECT_TRUE(display.fits_whole());
    expect_shows(t, p);
    // And back to 24 rows (the emulator pushes its top line off as it shrinks).
    t.resize(24, 80);
    t.forget_scrolled_lines();
    e.output.set_size(24, 80);
    display.redraw();
    expect_window(t, p, 2);
    p.cursor_row = 23;
    display.show(p);
    expect_window(t, p, 2);
    // Smaller than that: the notice.
    t.resize(23, 80);
    e.output.set_size(23, 80);
    display.redraw();
    EXPECT_FALSE(display.fits());
    EXPECT_NE(t.row_text(1).find("at least 80"), std::string::npos) << t.row_text(1);
}

TEST_P(TerminalDisplayTest, RedrawRepairsWhatOthersWroteOnTheTerminal) {
    Emulator e(GetParam(), 25, 80);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture p = main_menu_picture();
    display.show(p);
    // A shell writes while the program is stopped.
    t.write("\x1b[0m\x1b[24;1H\r\n[1]+  Stopped                 veldrano\r\n$ fg\r\n");
    t.forget_scrolled_lines();
    display.redraw();
    expect_shows(t, p);
}

TEST_P(TerminalDisplayTest, BellAndReset) {
    Emulator e(GetParam(), 25, 80);
    EmulatedTerminal& t = e.terminal;
    EmulatorOutput& out = e.output;
    TerminalDisplay display(entry_, out, true);
    Picture p = main_menu_picture();
    p.cursor_visible = false;
    display.show(p);
    display.bell();
    EXPECT_EQ(t.bells(), 1);
    t.write(display.reset_sequence());
    EXPECT_TRUE(t.cursor_visible());
    // The shell's own colours are back: what it writes next has the default colours.
    t.write("x");
    auto cell = t.cell(t.cursor_row(), t.cursor_column() - 1);
    EXPECT_EQ(cell.character, U'x');
    EXPECT_EQ(cell.foreground, -1);
    EXPECT_EQ(cell.background, -1);
    EXPECT_FALSE(cell.bold);
    EXPECT_FALSE(cell.blink);
}

// At the end the cursor stands at the start of the line below the last one the program wrote on
// from the cursor's row, so that the shell's prompt does not land on the program's text.
TEST_P(TerminalDisplayTest, TheEndLeavesTheCursorOnAFreshLine) {
    struct Case {
        const char* name;
        int cursor_row, cursor_column;
        int expected_row;  // column 1
    };
    Picture menu = main_menu_picture();
    int last_written = 0;
    for (int row = 1; row <= screen_rows; ++row)
        if (!test::row_trimmed(menu, row).empty()) last_written = row;
    ASSERT_LT(last_written, screen_rows);
    const Case cases[] = {
        {"after a prompt", menu.cursor_row, menu.cursor_column, last_written + 1},
        {"above written rows", 2, 5, last_written + 1},
        {"on a blank row below everything", last_written + 1, 7, last_written + 1},
        {"at the start of a blank row", screen_rows, 1, screen_rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedTerminal t(30, 80);
        EmulatorOutput out(t, 30, 80);
        Picture p = menu;
        p.cursor_visible = true;
        p.cursor_row = c.cursor_row;
        p.cursor_column = c.cursor_column;
        {
            TerminalDisplay display(entry_, out, true);
            display.show(p);
        }
        EXPECT_EQ(t.cursor_row(), c.expected_row);
        EXPECT_EQ(t.cursor_column(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalDisplayTest,
    ::testing::Values(TerminalType{"xterm-256color", Colours::sixteen, true, true},
                      TerminalType{"linux", Colours::eight, true, true},
                      TerminalType{"screen-256color", Colours::sixteen, false, false},
                      TerminalType{"tmux", Colours::eight, false, false},
                      TerminalType{"rxvt-unicode-256color", Colours::sixteen, true, true},
                      TerminalType{"xterm", Colours::eight, true, true},
                      TerminalType{"vt100", Colours::none, false, false},
                      // Bright colours as bold: setaf 8-15 are RGB values there.
                      TerminalType{"xterm-direct", Colours::eight, true, true},
                      // Erases in the default background inside GNU screen.
                      TerminalType{"xterm-256color", Colours::sixteen, false, true,
                                   Surroundings{false, true}, "_in_gnu_screen"},
                      TerminalType{"xterm-256color", Colours::sixteen, true, true,
                                   Surroundings{true, false}, "_in_tmux"}),
    [](const auto& info) {
        std::string name = std::string(info.param.term) + info.param.label;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(TerminalDisplayAscii, NonUtf8LocaleDrawsTheFrameInAscii) {
    EmulatedTerminal t(25, 80);
    EmulatorOutput out(t, 25, 80);
    TerminalDisplay display(load("xterm-256color"), out, false);
    Picture p = main_menu_picture();
    display.show(p);
    std::string bytes = out.take();
    for (char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte above ASCII";
    std::string top_of_frame(80, '=');
    top_of_frame.front() = top_of_frame.back() = '+';
    EXPECT_EQ(t.row_text(4), top_of_frame);
    EXPECT_EQ(t.row_text(5).substr(0, 1), "|");
    EXPECT_EQ(t.row_text(5).substr(79, 1), "|");
}

// A terminal may draw a glyph of the control range two cells wide, over its neighbour: the
// neighbour is written again after it, from an addressed position.
TEST(TerminalDisplayWideGlyphs, TheCellAfterAControlGlyphIsWrittenAgain) {
    EmulatedTerminal t(25, 80);
    EmulatorOutput out(t, 25, 80);
    TerminfoEntry entry = load("xterm-256color");
    std::string cup_row_3_column_11 = entry.cup(2, 10);
    TerminalDisplay display(entry, out, true);
    Picture p = blank(0x07);
    put(p, 3, 10, "ab", 0x07);
    display.show(p);
    out.take();
    p.at(3, 10).character = 0x01;
    display.show(p);
    std::string written = out.take();
    std::string after = "\u263A" + cup_row_3_column_11 + "b";
    ASSERT_GE(written.size(), after.size());
    EXPECT_EQ(written.substr(written.size() - after.size()), after);
    EXPECT_EQ(t.row_text(3).substr(0, 13), "         \u263Ab");
}

TEST(Terminfo, TerminalsThatCannotBeDrawnOnSayWhy) {
    struct Case {
        const char* term;
        const char* why;
    };
    const Case cases[] = {
        {"", "TERM is not set"},
        {"no-such-terminal-type", "the terminal type \"no-such-terminal-type\" is not known"},
        {"dumb", "the terminal type \"dumb\" cannot position the cursor"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(load_terminfo(c.term, -1, why).has_value()) << c.term;
        EXPECT_EQ(why, c.why);
    }
}

// A terminal type too long for any entry is not known (ncurses answers one of more than 512 bytes
// as if the database were missing); the message shows the first 40 characters of it.
TEST(Terminfo, AVeryLongTerminalTypeIsNotKnownAndShownShortened) {
    const std::string forty(40, 'x');
    struct Case {
        std::string term;
        std::string shown;
    };
    const Case cases[] = {
        {std::string(5000, 'x'), forty + "..."},
        {std::string(513, 'x'), forty + "..."},
        {std::string(300, 'x'), forty + "..."},
        {forty + "y", forty + "..."},
        {forty, forty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term.size());
        std::string why;
        EXPECT_FALSE(load_terminfo(c.term, -1, why).has_value());
        EXPECT_EQ(why, "the terminal type \"" + c.shown + "\" is not known");
    }
}

// Cursor shapes only with the description's own Ss, or where the emulator behind an entry
// without it was measured to draw them (the capability rules); at the end, back to the
// terminal's default shape (Ss with 0), not Se's fixed steady block.
TEST(TerminalDisplayCursorShape, OnlyWhereTheTerminalDrawsThemAndTheDefaultShapeAtTheEnd) {
    struct Case {
        const char* term;
        bool has_ss;
    };
    for (const Case& c :
         {Case{"xterm-256color", true}, Case{"tmux-256color", true}, Case{"xterm-kitty", true},
          Case{"rxvt-unicode-256color", true}, Case{"rxvt-unicode", true}, Case{"vt100", false},
          Case{"screen-256color", false}, Case{"dvtm-256color", false}}) {
        SCOPED_TRACE(c.term);
        EmulatedTerminal t(25, 80);
        EmulatorOutput out(t, 25, 80);
        TerminalDisplay display(load(c.term), out, false);
        Picture p = main_menu_picture();
        for (CursorShape shape : {CursorShape::underline, CursorShape::lower_half}) {
            p.cursor_visible = true;
            p.cursor_shape = shape;
            display.show(p);
        }
        const std::string drawn = out.take();
        const std::string reset = display.reset_sequence();
        if (c.has_ss) {
            EXPECT_NE(drawn.find("\x1b[4 q"), std::string::npos);
            EXPECT_NE(drawn.find("\x1b[2 q"), std::string::npos);
            EXPECT_NE(reset.find("\x1b[0 q"), std::string::npos) << reset;
            EXPECT_EQ(reset.find("\x1b[2 q"), std::string::npos) << reset;
        } else {
            EXPECT_EQ(drawn.find(" q"), std::string::npos);
            EXPECT_EQ(reset.find(" q"), std::string::npos) << reset;
        }
    }
}

}  // namespace
}  // namespace veldrano::platform
