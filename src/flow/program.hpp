// SPDX-License-Identifier: MIT
#pragma once
// src/flow: the program's flow and the engine that runs it: the title, main-menu and closing
// screens, and the routines that run any menu or calculation screen given as data (screen.hpp,
// formula.hpp). It uses only the console and the arithmetic, never the families in calc.
//
// The program: start-up and the title screen, the main menu run as a Menu until an entry that
// matches none of its choices, and the closing screen that ends the run.

#include <span>

#include "console/console.hpp"
#include "flow/screen.hpp"
#include "flow/screen_template.hpp"
#include "flow/screen_texts.hpp"

namespace veldrano {

// The main menu with its texts and prompt, leading to the given choices (the calculation
// families: "1" to "4").
constexpr Menu main_menu(std::span<const Choice> choices) {
    return {screen_texts::main_menu,
            {screen_texts::main_menu_prompt.row, screen_texts::main_menu_prompt.column,
             screen_texts::main_menu_prompt.text},
            choices};
}

// The whole run: the title screen, the main menu until an entry that matches none of its choices,
// the closing screen. It ends only by the exceptions that end a run, so it serves as the Program
// of Console::run: run_calculator(console, menu) inside a lambda.
[[noreturn]] void run_calculator(Console& console, const Menu& main);

// The parts of the run, each as the program uses it.
void title_screen(Console& console, Variables& variables);
// One pass from the main menu's top: clears, sets PI and runs the main menu. Returns false when
// the entry leads to the closing screen (which it does not show).
bool main_menu_pass(Console& console, Variables& variables, const Menu& main);
[[noreturn]] void closing_screen(Console& console, Variables& variables);

}  // namespace veldrano
