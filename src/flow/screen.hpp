// SPDX-License-Identifier: MIT
#pragma once
// Menus and calculation screens as data, and the two routines that run them.
//
// A menu: its positioned lines, a prompt into a text, and its choices in the order they are
// tested; an entry equal to none of them ends the menu at once (a family's menu returns to the
// main menu, the main menu leads to the closing screen).
// A screen: clear_screen, draw_header, its first lines, its prompts into doubles, its formula
// (announced with begin_formula), its result line and return_prompt.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.hpp"
#include "flow/formula.hpp"
#include "flow/screen_template.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano {

// move_cursor(row, column), then ask(text, question) into the next entry.
struct Prompt {
    int row = 0;  // 0: no prompt
    int column = 10;
    std::string_view text;
};

// One piece of a result line: a text, an entered number, the stored result, or one of two texts
// chosen by a stored test. Every piece but the last ends with stay.
struct Piece {
    enum class Kind : uint8_t { none, text, entered, result, verdict };
    Kind kind = Kind::none;
    std::string_view text;       // text; verdict: shown when the test holds
    std::string_view otherwise;  // verdict: shown when it does not
    int index = 0;               // entered: which entry

    constexpr Piece() = default;
    // Implicit, so that a result line lists its texts as they read: {"There are", R, "feet in", Q}.
    constexpr Piece(const char* shown) : kind(Kind::text), text(shown) {}
    static constexpr Piece entry(int which) {
        Piece piece;
        piece.kind = Kind::entered;
        piece.index = which;
        return piece;
    }
    static constexpr Piece stored_result() {
        Piece piece;
        piece.kind = Kind::result;
        return piece;
    }
    static constexpr Piece verdict(std::string_view holds, std::string_view fails) {
        Piece piece;
        piece.kind = Kind::verdict;
        piece.text = holds;
        piece.otherwise = fails;
        return piece;
    }
};

struct ResultLine {
    int row = 0;
    int column = 10;
    std::array<Piece, 6> pieces{};  // up to the first Kind::none
};

// Where a run-time error report places a formula: segment = family, offset = screen.
struct Location {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

struct Screen {
    Location location{};
    screen_texts::Line first_line{};  // row 0: none
    std::array<Prompt, 3> prompts{};
    Formula formula = nullptr;
    ResultLine result{};
};

struct Menu;

// A choice text and where it leads: a sub-menu or a calculation screen. A choice may carry its
// own line of the menu, so that one row of a menu's table adds a screen with its line.
struct Choice {
    std::string_view text;
    screen_texts::Line line{};  // drawn after the menu's lines, in the choices' order; row 0: none
    const Menu* menu = nullptr;
    Screen screen{};  // no formula: none

    constexpr Choice(std::string_view choice, const Menu& sub_menu)
        : text(choice), menu(&sub_menu) {}
    constexpr Choice(std::string_view choice, const Screen& calculation)
        : text(choice), screen(calculation) {}
    constexpr Choice(std::string_view choice, screen_texts::Line shown, const Screen& calculation)
        : text(choice), line(shown), screen(calculation) {}

    // The calculation screen it leads to, or nullptr.
    constexpr const Screen* calculation() const {
        return screen.formula != nullptr ? &screen : nullptr;
    }
};

struct Menu {
    std::span<const screen_texts::Line> lines{};
    Prompt prompt{};
    std::span<const Choice> choices{};  // in the order they are tested
};

// The choice whose text equals the entry byte for byte, or nullptr.
const Choice* find_choice(const Menu& menu, std::string_view entry);

// Clears, draws the template and the menu, asks, and runs where the entry leads. Returns whether
// the entry matched one of the choices.
bool run_menu(Console& console, Variables& variables, const Menu& menu);
void run_screen(Console& console, Variables& variables, const Screen& screen);

// The result line from its position: every piece with stay, the last with newline.
void show_result_line(Console& console, const ResultLine& line, const Entries& entered,
                      const Stored& stored);

}  // namespace veldrano
