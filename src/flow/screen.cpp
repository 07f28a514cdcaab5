// SPDX-License-Identifier: MIT
// run_menu and run_screen: a menu's lines, prompt and choices, and a calculation screen's pieces,
// entries and stored results, as their data says.
#include "flow/screen.hpp"

#include <string>

#include "flow/screen_lines.hpp"

namespace veldrano {

namespace {

// A stored bool matches neither branch: nothing is shown and the ending is not applied either. A
// test's answer reaches the screen through a verdict piece instead.
void show_stored(Console& console, const Stored& stored, Ending ending) {
    if (const double* value = std::get_if<double>(&stored)) {
        console.show_number(*value, ending);
    } else if (const float* single = std::get_if<float>(&stored)) {
        console.show_number(*single, ending);
    }
}

void show_piece(Console& console, const Piece& piece, const Entries& entered, const Stored& stored,
                Ending ending) {
    switch (piece.kind) {
        case Piece::Kind::none:
            break;
        case Piece::Kind::text:
            console.show_text(piece.text, ending);
            break;
        case Piece::Kind::entered:
            // The index is not checked here, so it must be 0 to 2, the bounds of Entries.
            console.show_number(entered[static_cast<std::size_t>(piece.index)], ending);
            break;
        case Piece::Kind::result:
            show_stored(console, stored, ending);
            break;
        case Piece::Kind::verdict: {
            // A stored double or single gives a null pointer here and so shows the otherwise text,
            // as a failed test does.
            const bool* holds = std::get_if<bool>(&stored);
            console.show_text(holds != nullptr && *holds ? piece.text : piece.otherwise, ending);
            break;
        }
    }
}

}  // namespace

// The first match wins when two choices share a text. The pointer leads into the menu's own table,
// so it is valid only as long as that table is.
const Choice* find_choice(const Menu& menu, std::string_view entry) {
    for (const Choice& choice : menu.choices) {
        if (choice.text == entry) return &choice;
    }
    return nullptr;
}

bool run_menu(Console& console, Variables& variables, const Menu& menu) {
    console.clear_screen();
    draw_header(console);
    show_lines(console, menu.lines);
    for (const Choice& choice : menu.choices) {
        if (choice.line.row != 0) show_lines(console, {&choice.line, 1});
    }
    std::string entry;
    console.move_cursor(menu.prompt.row, menu.prompt.column);
    console.ask(menu.prompt.text, PromptStyle::question, entry);
    const Choice* choice = find_choice(menu, entry);
    if (choice == nullptr) return false;
    if (choice->menu != nullptr) {
        // A sub-menu's unmatched entry, like its screen's end, comes back here and ends this menu.
        run_menu(console, variables, *choice->menu);
    } else if (const Screen* screen = choice->calculation()) {
        run_screen(console, variables, *screen);
    }
    // True even when the sub-menu returned false, so run_calculator's loop makes another main-menu
    // pass.
    return true;
}

void show_result_line(Console& console, const ResultLine& line, const Entries& entered,
                      const Stored& stored) {
    // Counted ahead so that the loop below knows which piece is last: with text, entered, text,
    // result the count is 4 and i = 3 gets the newline. With no pieces, only the cursor moves.
    std::size_t count = 0;
    while (count < line.pieces.size() && line.pieces[count].kind != Piece::Kind::none)
        ++count;
    console.move_cursor(line.row, line.column);
    for (std::size_t i = 0; i < count; ++i) {
        show_piece(console, line.pieces[i], entered, stored,
                   i + 1 == count ? Ending::newline : Ending::stay);
    }
}

void run_screen(Console& console, Variables& variables, const Screen& screen) {
    console.clear_screen();
    draw_header(console);
    if (screen.first_line.row != 0) show_lines(console, {&screen.first_line, 1});
    // Entries without a prompt stay 0: two prompts fill entered[0] and entered[1], and entered[2]
    // remains 0.
    Entries entered{};
    std::size_t next = 0;
    for (const Prompt& prompt : screen.prompts) {
        // The first empty prompt ends the asking, so prompts must be listed without gaps.
        if (prompt.row == 0) break;
        console.move_cursor(prompt.row, prompt.column);
        console.ask(prompt.text, PromptStyle::question, entered[next++]);
    }
    // Must precede the formula call, so that an error report raised while it computes can name
    // this screen's location.
    console.begin_formula(screen.location.segment, screen.location.offset);
    // The formula must not be null; run_menu ensures this through calculation(). PI is 0 until
    // main_menu_pass has set it.
    const Stored stored = screen.formula(entered, variables.PI);
    show_result_line(console, screen.result, entered, stored);
    return_prompt(console, variables);
}

}  // namespace veldrano
