#pragma once
// The program: start-up and the title screen, the main-menu loop with its dispatch to the four
// calculation families, and the closing screen that ends the run.

#include <array>
#include <functional>

#include "console/console.hpp"
#include "flow/screen_template.hpp"

namespace veldrano {

// A calculation family's entry: shows its menu, runs at most one screen and returns to the main
// menu.
using Family = std::function<void(Console&, Variables&)>;
// The entries for the main-menu choices "1", "2", "3" and "4", in that order.
using Families = std::array<Family, 4>;

// The whole run: the title screen, the main menu until a choice other than "1" to "4", the
// closing screen. It ends only by the exceptions that end a run, so it serves as the Program of
// Console::run: run_calculator(console, families) inside a lambda.
[[noreturn]] void run_calculator(Console& console, const Families& families);

// The parts of the run, each as the program uses it.
void title_screen(Console& console, Variables& variables);
// One pass from the main menu's top: clears, sets PI, draws the menu, asks, and runs the chosen
// family. Returns false when the choice leads to the closing screen (which it does not show).
bool main_menu_pass(Console& console, Variables& variables, const Families& families);
[[noreturn]] void closing_screen(Console& console, Variables& variables);

}  // namespace veldrano
