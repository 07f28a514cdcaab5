// SPDX-License-Identifier: MIT
// The main menu's choices: the four calculation families.

#include "calc/menus.hpp"
#include "flow/program.hpp"

namespace veldrano {

namespace {

constexpr Choice family_choices[] = {
    {"1", menus::figure},
    {"2", menus::geometry},
    {"3", menus::math},
    {"4", menus::conversions},
};

}  // namespace

constexpr Menu menus::main = main_menu(family_choices);

}  // namespace veldrano
