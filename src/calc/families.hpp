#pragma once
// The entries of the four calculation families, called by the main menu's dispatch. Each shows its
// menu, runs at most one screen and returns to the main-menu loop.

#include "console/console.hpp"
#include "flow/screen_template.hpp"

namespace veldrano {

void figure_menu(Console& console, Variables& variables);       // main-menu choice "1"
void geometry_menu(Console& console, Variables& variables);     // "2"
void math_menu(Console& console, Variables& variables);         // "3"
void conversions_menu(Console& console, Variables& variables);  // "4"

}  // namespace veldrano
