/*
 * Hands the caller's console and variables to run_menu unchanged, so the four entries differ only
 * in which menu table from menus.hpp they pass along.
 */
#include "calc/families.hpp"

#include "calc/menus.hpp"

namespace veldrano {

void figure_menu(Console& console, Variables& variables) {
    run_menu(console, variables, menus::figure);
}

void geometry_menu(Console& console, Variables& variables) {
    run_menu(console, variables, menus::geometry);
}

void math_menu(Console& console, Variables& variables) {
    run_menu(console, variables, menus::math);
}

void conversions_menu(Console& console, Variables& variables) {
    run_menu(console, variables, menus::conversions);
}

}  // namespace veldrano
