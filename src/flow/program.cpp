#include "flow/program.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "flow/screen_lines.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano {

namespace {

// The system's pi: the single nearest to π (bit pattern 0x40490FDB).
constexpr float system_pi = 3.1415927f;

// The colours of the whole run: cyan on black (background 8 is black as 0 is).
constexpr int run_foreground = 3;
constexpr int run_background = 8;

// The main menu's choices, compared with the entry byte for byte; the family of choices[i] is
// families[i].
constexpr std::array<std::string_view, 4> choices{"1", "2", "3", "4"};

const Family* family_for(const Families& families, std::string_view choice) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == choice) return &families[i];
    }
    return nullptr;
}

}  // namespace

void title_screen(Console& console, Variables& variables) {
    console.clear_screen();
    console.set_colors(run_foreground, run_background);
    draw_header(console);
    ask_enter(console, screen_texts::title_prompt, variables.enter_value);
    console.reset_text_mode();
    console.clear_screen();
}

bool main_menu_pass(Console& console, Variables& variables, const Families& families) {
    console.clear_screen();
    variables.PI = system_pi;
    console.clear_screen();
    draw_header(console);
    show_lines(console, screen_texts::main_menu);

    std::string choice;
    console.move_cursor(screen_texts::main_menu_prompt.row, screen_texts::main_menu_prompt.column);
    console.ask(screen_texts::main_menu_prompt.text, PromptStyle::question, choice);

    const Family* family = family_for(families, choice);
    if (family == nullptr) return false;
    if (*family) (*family)(console, variables);  // a family not given comes straight back
    return true;
}

void closing_screen(Console& console, Variables& variables) {
    console.clear_screen();
    show_lines(console, screen_texts::closing);
    ask_enter(console, screen_texts::exit_prompt, variables.enter_value);
    console.end_program();
}

void run_calculator(Console& console, const Families& families) {
    Variables variables;
    title_screen(console, variables);
    while (main_menu_pass(console, variables, families)) {
    }
    closing_screen(console, variables);
}

}  // namespace veldrano
