// SPDX-License-Identifier: MIT
#pragma once
// src/calc: the calculation families as data: their menus, screens and formulas (one .cpp per
// family), and the main menu's choices. The engine in flow runs them.
//
// The menus of the calculation families. Each lists its choices in the order it tests them.

#include "flow/screen.hpp"

namespace veldrano::menus {

extern const Menu main;          // "1" to "4": the four menus below
extern const Menu figure;        // "2" volumes, "1" areas
extern const Menu volume_shape;  // "1" to "6"
extern const Menu area_shape;    // "1" to "10"
extern const Menu geometry;      // "1" to "6"
extern const Menu math;          // "7" down to "1"
extern const Menu trigonometry;  // "3", "2", "1"
extern const Menu conversions;   // "1" to "14"

}  // namespace veldrano::menus
