// SPDX-License-Identifier: MIT
#pragma once
// The seven calculation menus as they stand while their prompt waits: the entries that reach each
// from the main menu (each after its prompt), and every line of the menu with its position, the
// prompt last. One table for the in-process screen tests and the end-to-end terminal tests.

#include <string>
#include <string_view>
#include <vector>

#include "support/screen_rows.hpp"

namespace veldrano::test {

// An entry typed once its prompt has appeared.
struct Step {
    // A part of the prompt is enough: the table leaves out the question mark and the space after
    // it.
    std::string_view prompt;
    // The digits alone, with no Enter among them.
    std::string_view typed;
};

// The table fills this by position, so the order of the fields matters.
struct Placement {
    int row;
    // Where the text's first character stands. Two-digit choices start one column further left so
    // that the dots line up: "9." at 40 and "10." at 39 both have the dot in column 41.
    int column;
    std::string_view text;
};

// One menu may lie on the way to another: the sine menu's path first passes through the
// computations menu.
struct MenuScreen {
    // The first step answers the main menu, and each later one answers the menu that the step
    // before it opened. The volume menu takes "1" at the main menu, then "2" at "Which one do you
    // choose".
    std::vector<Step> path;  // from the main menu
    // Text to look for once the path is typed. It need not come from the last line: the sine menu
    // gives its heading, since its closing "Which one do you choose? " also stands on the
    // computations menu just before it. Nor does it name one menu alone, as both shape menus have
    // "What shape".
    std::string_view prompt;
    // In menus with two columns the left one comes first, so rows can step back, as from 19 to 15
    // in the area menu. The prompt's text keeps its trailing space.
    std::vector<Placement> lines;
};

// clang-format off
inline const std::vector<MenuScreen> menu_screens = {
    {{{"Enter your choice now", "1"}}, "Which one do you choose", {
        {13, 10, "Please choose one of the choices below..."},
        {15, 10, "1. Calculate the area of a figure."},
        {16, 10, "2. Calculate the volume of a figure."},
        {19, 10, "Which one do you choose? "},
    }},
    {{{"Enter your choice now", "1"}, {"Which one do you choose", "2"}}, "What shape", {
        {13, 10, "Choose one shape..."},
        {15, 13, "1. Cube"},
        {16, 13, "2. Rectangular Solid"},
        {17, 13, "3. Cylinder"},
        {18, 13, "4. Pyramid"},
        {19, 13, "5. Cone"},
        {20, 13, "6. Sphere"},
        {22, 10, "What shape? "},
    }},
    {{{"Enter your choice now", "1"}, {"Which one do you choose", "1"}}, "What shape", {
        {13, 10, "Choose one shape..."},
        {15, 13, "1. Circle"},
        {16, 13, "2. Cube Solid (surface area)"},
        {17, 13, "3. Cylinder (surface area)"},
        {18, 13, "4. Paralellogram"},
        {19, 13, "5. Rectangle"},
        {15, 47, "6. Rhombus"},
        {16, 47, "7. Square"},
        {17, 47, "8. Trapezoid"},
        {18, 47, "9. Triangle"},
        {19, 46, "10. Sphere (surface area)"},
        {21, 10, "What shape? "},
    }},
    {{{"Enter your choice now", "2"}}, "Which option do you choose", {
        {13, 10, "You have chosen to make miscellaneous computations."},
        {14, 10, "Please choose one of the options below..."},
        {16, 10, "1. Find the measure of a missing angle."},
        {17, 10, "2. Find the length of the hypotensue of a right triangle."},
        {18, 10, "3. Determine if three numbers make up a Pythagorean triple."},
        {19, 10, "4. Find the length of a diagonal of a square."},
        {20, 10, "5. Find the altitiude of an equilateral triangle."},
        {21, 10, "6. Find the circumference of a circle."},
        {23, 10, "Which option do you choose? "},
    }},
    {{{"Enter your choice now", "3"}}, "Which one do you choose", {
        {13, 10, "What kind of computation would you like to do?"},
        {15, 10, "1. Addition"},
        {16, 10, "2. Subtraction"},
        {17, 10, "3. Multiplication"},
        {18, 10, "4. Division"},
        {19, 10, "5. Square Root Computations"},
        {20, 10, "6. Percentage"},
        {21, 10, "7. Sine, Cosine, and Tangent"},
        {23, 10, "Which one do you choose? "},
    }},
    {{{"Enter your choice now", "3"}, {"Which one do you choose", "7"}}, "What do you want to solve?", {
        {13, 10, "What do you want to solve?"},
        {15, 10, "1. Sine"},
        {16, 10, "2. Cosine"},
        {17, 10, "3. Tangent"},
        {19, 10, "Which one do you choose? "},
    }},
    {{{"Enter your choice now", "4"}}, "Enter your choice?", {
        {13, 10, "You have chosen to do miscellaneous conversions."},
        {14, 10, "Please choose from one of the options below..."},
        {16, 10, "1. Fahrenheit to Celsius"},
        {17, 10, "2. Inches to Centimeters"},
        {18, 10, "3. Inches to Feet"},
        {19, 10, "4. Feet to Meters"},
        {20, 10, "5. Feet to Miles"},
        {21, 10, "6. Yards to Miles"},
        {22, 10, "7. Meters to Miles"},
        {16, 40, "8. Celsius to Fahrenheit"},
        {17, 40, "9. Centimeters to Inches"},
        {18, 39, "10. Feet to Inches"},
        {19, 39, "11. Meters to Feet"},
        {20, 39, "12. Miles to Feet"},
        {21, 39, "13. Miles to Yards"},
        {22, 39, "14. Miles to Meters"},
        {24, 39, "Enter your choice? "},
    }},
};
// clang-format on

// The menu's screen: the template and its lines.
inline ScreenRows menu_screen(const MenuScreen& menu, std::string_view notice) {
    // Starting from the template rather than from blank rows makes a comparison cover the header
    // and the notice as well as the menu.
    ScreenRows expected = header_screen(notice);
    for (const Placement& line : menu.lines)
        place(expected, line.row, line.column, line.text);
    return expected;
}

// The typed entries of the path alone.
inline std::vector<std::string> typed_entries(const MenuScreen& menu) {
    // Drops the prompts and copies the entries into strings of their own, in path order; the sine
    // menu gives "3", then "7".
    std::vector<std::string> typed;
    for (const Step& step : menu.path)
        typed.emplace_back(step.typed);
    return typed;
}

}  // namespace veldrano::test
