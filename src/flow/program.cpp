// SPDX-License-Identifier: MIT
// The run of the whole program: the title screen, main-menu passes until the menu is left, and
// the closing screen.
#include "flow/program.hpp"

#include "flow/screen_lines.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano {

namespace {

// The system's pi: the single nearest to π (bit pattern 0x40490FDB).
constexpr float system_pi = 3.1415927f;

// The colours of the whole run: cyan on black (background 8 is black as 0 is).
constexpr int run_foreground = 3;
constexpr int run_background = 8;

}  // namespace

void title_screen(Console& console, Variables& variables) {
    console.clear_screen();
    console.set_colors(run_foreground, run_background);
    draw_header(console);
    ask_enter(console, screen_texts::title_prompt, variables.enter_value);
    console.reset_text_mode();
    console.clear_screen();
}

bool main_menu_pass(Console& console, Variables& variables, const Menu& main) {
    console.clear_screen();
    variables.PI = system_pi;
    return run_menu(console, variables, main);
}

void closing_screen(Console& console, Variables& variables) {
    console.clear_screen();
    show_lines(console, screen_texts::closing);
    ask_enter(console, screen_texts::exit_prompt, variables.enter_value);
    console.end_program();
}

void run_calculator(Console& console, const Menu& main) {
    Variables variables;
    title_screen(console, variables);
    while (main_menu_pass(console, variables, main)) {
    }
    closing_screen(console, variables);
}

}  // namespace veldrano
