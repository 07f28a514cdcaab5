// SPDX-License-Identifier: MIT
// The frame writer's single decisions, one row each: what a terminal shows, what it is to show,
// and the bytes the cheapest way takes (written with the terminal's own capabilities). Each frame
// is also played into an emulator, which must then show the wanted picture.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/screen/frame_writer.hpp"
#include "support/emulated_terminal.hpp"
#include "support/picture_text.hpp"

namespace veldrano::platform {
namespace {

using test::EmulatedTerminal;

constexpr uint8_t cyan_on_black = 0x03;
constexpr int terminal_cyan = 6;
constexpr int terminal_black = 0;

struct Text {
    int row;
    int column;
    std::string text;
};

// Cyan on black, as the program draws, the texts at their places, the cursor hidden.
Picture picture(const std::vector<Text>& texts) {
    Picture p;
    for (Cell& cell : p.cells)
        cell = Cell{' ', cyan_on_black};
    for (const Text& t : texts)
        for (size_t i = 0; i < t.text.size(); ++i)
            p.at(t.row, t.column + static_cast<int>(i)) =
                Cell{static_cast<uint8_t>(t.text[i]), cyan_on_black};
    p.cursor_visible = false;
    return p;
}

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

// Rows first..last holding lines numbered from `number` on, each different all along, long
// enough that redrawing them costs more than moving them.
std::vector<Text> numbered(int first, int last, int number) {
    std::vector<Text> texts;
    for (int row = first; row <= last; ++row, ++number) {
        std::string text = std::to_string(number) + " ";
        for (int i = 0; i < 50; ++i)
            text += alphabet[static_cast<size_t>((number * 7 + i) % 26)];
        texts.push_back({row, 1, text});
    }
    return texts;
}

std::vector<Text> operator+(std::vector<Text> a, const std::vector<Text>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Decision {
    const char* what;
    const char* term;
    Picture shown;
    Picture wanted;
    // The bytes of the frame that turns shown into wanted (from an unknown cursor position).
    std::function<std::string(const TerminfoEntry&)> bytes;
    int terminal_rows = screen_rows;
};

std::vector<Decision> decisions() {
    return {
        {"ten blanks inside a row: one erase of characters (ech) rather than ten spaces",
         "xterm-256color", picture({{10, 1, alphabet}}),
         picture({{10, 1, "abcd"}, {10, 15, alphabet.substr(14)}}),
         [](const TerminfoEntry& e) { return e.cup(9, 4) + e.ech(10); }},
        {"three blanks: spaces, shorter than the erase", "xterm-256color",
         picture({{10, 1, alphabet}}), picture({{10, 1, "abcd"}, {10, 8, alphabet.substr(7)}}),
         [](const TerminfoEntry& e) { return e.cup(9, 4) + "   "; }},
        {"without bce an erase paints the default background: spaces", "screen-256color",
         picture({{10, 1, alphabet}}), picture({{10, 1, "abcd"}, {10, 15, alphabet.substr(14)}}),
         [](const TerminfoEntry& e) { return e.cup(9, 4) + std::string(10, ' '); }},
        {"the end of a row blanked: one erase to the end of the line (el)", "xterm-256color",
         picture({{10, 1, alphabet}}), picture({{10, 1, "abcdefghij"}}),
         [](const TerminfoEntry& e) { return e.cup(9, 10) + e.el; }},
        {"the lower rows blanked: one erase to the end of the screen (ed)", "xterm-256color",
         picture(numbered(1, 20, 1)), picture(numbered(1, 9, 1)),
         [](const TerminfoEntry& e) { return e.cup(9, 0) + e.ed; }},
        {"the rows below the first moved up three: lines deleted (dl), the bottom erased",
         "xterm-256color", picture(std::vector<Text>{{1, 1, "a title"}} + numbered(2, 24, 1)),
         picture(std::vector<Text>{{1, 1, "a title"}} + numbered(2, 21, 4)),
         [](const TerminfoEntry& e) { return e.cup(1, 0) + e.dl(3) + e.cud(21) + e.ed; }},
        {"the whole screen up a line: a line feed at the bottom row, the new line erased",
         "xterm-256color", picture(numbered(1, 25, 1)), picture(numbered(1, 24, 2)),
         [](const TerminfoEntry& e) { return e.cup(24, 0) + e.ind + e.el; }},
        {"a gap of one unchanged cell: written again rather than moved over", "xterm-256color",
         picture({{5, 1, alphabet}}), picture({{5, 1, "XbX"}, {5, 4, alphabet.substr(3)}}),
         [](const TerminfoEntry& e) { return e.cup(4, 0) + "XbX"; }},
        {"a gap of twenty cells: moved over", "xterm-256color", picture({{5, 1, alphabet}}),
         picture({{5, 1, "X"},
                  {5, 2, alphabet.substr(1, 20)},
                  {5, 22, "X"},
                  {5, 23, alphabet.substr(22)}}),
         [](const TerminfoEntry& e) { return e.cup(4, 0) + "X" + e.hpa(21) + "X"; }},
        {"a run of one glyph: written out, never repeated (rep), though the entry has it",
         "xterm-256color", picture({{1, 1, "a title"}}),
         picture({{1, 1, "a title"}, {12, 1, std::string(30, '=')}}),
         [](const TerminfoEntry& e) { return e.cup(11, 0) + std::string(30, '='); }},
    };
}

// The bytes with ESC shown as \e, for readable failures.
std::string readable(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        text += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return text;
}

TEST(FrameDecisions, EachStretchTakesTheCheapestWay) {
    for (const Decision& c : decisions()) {
        SCOPED_TRACE(std::string(c.term) + ": " + c.what);
        std::string why;
        const auto entry = load_terminfo(c.term, -1, why);
        ASSERT_TRUE(entry.has_value()) << why;
        const FrameWriter writer(*entry, true);
        EmulatedTerminal terminal(c.terminal_rows, screen_columns);
        terminal.set_back_colour_erase(entry->back_colour_erase);
        TerminalState state;
        std::string first;
        writer.write_cells(first, state, nullptr, c.shown, false, c.terminal_rows);
        terminal.write(first);
        // The frame starts from an address, so that its bytes are the decision's alone.
        state.position.reset();
        std::string frame;
        writer.write_cells(frame, state, &c.shown, c.wanted, false, c.terminal_rows);
        terminal.write(frame);
        EXPECT_EQ(readable(frame), readable(c.bytes(*entry)));
        for (int row = 1; row <= screen_rows; ++row) {
            EXPECT_EQ(terminal.row_text(row), test::row_text(c.wanted, row)) << "row " << row;
            for (int column = 1; column <= screen_columns; ++column) {
                const auto cell = terminal.cell(row, column);
                ASSERT_EQ(cell.background, terminal_black) << row << "," << column;
                if (cell.character != U' ') {
                    ASSERT_EQ(cell.foreground, terminal_cyan);
                }
            }
        }
    }
}

}  // namespace
}  // namespace veldrano::platform
