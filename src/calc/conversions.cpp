// SPDX-License-Identifier: MIT
// The conversions menu in two columns and its fourteen screens.

#include "calc/conversions.hpp"

#include "calc/menus.hpp"

namespace veldrano {

// Removes the offset of 32 before scaling, and multiplies by 5 before dividing by 9 because 5/9
// has no exact binary value: 212 becomes 180, then 900, then exactly 100.
double fahrenheit_to_celsius(double q) {
    return store_double(((load(q) - load(32.0)) * load(5.0)) / load(9.0));
}

// The f suffix matters: 2.54f is about 2.53999996, so 10 inches give about 25.3999996 rather than
// 25.4. A double 2.54 would change the stored result.
double inches_to_centimeters(double q) {
    return store_double(load(q) * load(2.54f));
}

// Twelve is exact in binary, so 30 inches give exactly 2.5.
double inches_to_feet(double q) {
    return store_double(load(q) / load(12.0));
}

// The single 0.3048f is about 0.304800004, so 1000 feet give about 304.800004. meters_to_feet
// divides by the same constant; change both together or they stop being inverses.
double feet_to_meters(double q) {
    return store_double(load(q) * load(0.3048f));
}

// Divides by the same 5280 that miles_to_feet multiplies by; 1320 feet give exactly 0.25.
double feet_to_miles(double q) {
    return store_double(load(q) / load(5280.0));
}

double yards_to_miles(double q) {
    return store_double(load(q) / load(1760.0));
}

// The single nearest to 1609.344 is 1609.343994140625, so an entry of 1609.344 meters comes out a
// few billionths above 1 mile.
double meters_to_miles(double q) {
    return store_double(load(q) / load(1609.344f));
}

// Undoes fahrenheit_to_celsius in reverse order, scaling first and adding the offset last: 100
// becomes 900, then 180, then 212. Adding 32 before scaling would give 237.6.
double celsius_to_fahrenheit(double q) {
    return store_double(((load(q) * load(9.0)) / load(5.0)) + load(32.0));
}

// Must divide by the single that inches_to_centimeters multiplies by; a double 2.54 here would
// shift a round trip by about 1.5 parts in 100 million.
double centimeters_to_inches(double q) {
    return store_double(load(q) / load(2.54f));
}

double feet_to_inches(double q) {
    return store_double(load(q) * load(12.0));
}

// 0.3048f lies slightly above 0.3048, so 3.048 meters give just under 10 feet.
double meters_to_feet(double q) {
    return store_double(load(q) / load(0.3048f));
}

double miles_to_feet(double q) {
    return store_double(load(q) * load(5280.0));
}

double miles_to_yards(double q) {
    return store_double(load(q) * load(1760.0));
}

double miles_to_meters(double q) {
    return store_double(load(q) * load(1609.344f));
}

namespace {

// Segment of the locations on these screens, with the screen number as offset. The error report
// prints both in hexadecimal, so a failure in formula 10 appears as 0005:000A.
constexpr uint16_t conversions = 5;
// Entries count from zero: this piece stands for the number typed at the first prompt, which is
// the only one on each of these screens.
constexpr Piece Q = Piece::entry(0);
constexpr Piece R = Piece::stored_result();

// A screen with one prompt at (13, 10) and its result line at (15, 10).
constexpr Screen length(uint16_t number, std::string_view prompt, Formula formula,
                        const char* result_unit, const char* quantity_unit) {
    // The unit texts must read on from the pieces. For choice 3 with 30 typed, the parts are
    // "There are", 2.5, "feet in", 30 and "inches.", so result_unit carries the "in" and
    // quantity_unit the full stop.
    return {
        .location = {conversions, number},
        .prompts = {{{13, 10, prompt}}},
        .formula = formula,
        .result = {15, 10, {"There are", R, result_unit, Q, quantity_unit}},
    };
}

// The temperature screens start with a line of their own and ask on row 14; their result lines
// start with an empty text at column 9.
constexpr Screen fahrenheit_to_celsius_screen{
    .location = {conversions, 1},
    .first_line = {13, 10, "How many degrees Fahrenheit do you wish to convert "},
    .prompts = {{{14, 10, "into degrees Celsius"}}},
    .formula = evaluate<fahrenheit_to_celsius>,
    .result = {16, 9, {"", R, "degrees Celsius is equal to", Q, "degrees Fahrenheit."}},
};

// Written out because length() has no first line and fixes the prompt on row 13. The question here
// spans rows 13 and 14, and the result follows on row 15.
constexpr Screen celsius_to_fahrenheit_screen{
    .location = {conversions, 8},
    .first_line = {13, 10, "How many degrees Celsius do you want to convert "},
    .prompts = {{{14, 10, "into degrees Fahrenheit"}}},
    .formula = evaluate<celsius_to_fahrenheit>,
    .result = {15, 9, {"", R, "degrees Fahrenheit is equal to", Q, "degrees Celsius."}},
};

// Two columns; the points of the right-hand column stand in column 41. Each row: the choice, its
// line of the menu, its screen.
// clang-format off
constexpr Choice conversions_choices[] = {
    {"1", {16, 10, "1. Fahrenheit to Celsius"}, fahrenheit_to_celsius_screen},
    {"2", {17, 10, "2. Inches to Centimeters"}, length(2, "How many inches do you want to convert into centimeters", evaluate<inches_to_centimeters>, "centimeters in", "inches.")},
    {"3", {18, 10, "3. Inches to Feet"}, length(3, "How many inches do you want to convert into feet", evaluate<inches_to_feet>, "feet in", "inches.")},
    {"4", {19, 10, "4. Feet to Meters"}, length(4, "How many feet do you want to convert into meters", evaluate<feet_to_meters>, "meters in", "feet.")},
    {"5", {20, 10, "5. Feet to Miles"}, length(5, "How many feet do you want to convert into miles", evaluate<feet_to_miles>, "miles in", "feet.")},
    {"6", {21, 10, "6. Yards to Miles"}, length(6, "How many yards do you want to convert into miles", evaluate<yards_to_miles>, "miles in", "yards.")},
    {"7", {22, 10, "7. Meters to Miles"}, length(7, "How many meters do you want to convert into miles", evaluate<meters_to_miles>, "miles in", "meters.")},
    {"8", {16, 40, "8. Celsius to Fahrenheit"}, celsius_to_fahrenheit_screen},
    {"9", {17, 40, "9. Centimeters to Inches"}, length(9, "How many centimeters do you want to convert into inches", evaluate<centimeters_to_inches>, "inches in", "centimeters.")},
    {"10", {18, 39, "10. Feet to Inches"}, length(10, "How many feet do you want to convert into inches", evaluate<feet_to_inches>, "inches in", "feet.")},
    {"11", {19, 39, "11. Meters to Feet"}, length(11, "How many meters do you want to convert into feet", evaluate<meters_to_feet>, "feet in", "meters.")},
    {"12", {20, 39, "12. Miles to Feet"}, length(12, "How many miles do you want to convert into feet", evaluate<miles_to_feet>, "feet in", "miles.")},
    {"13", {21, 39, "13. Miles to Yards"}, length(13, "How many miles do you want to convert into yards", evaluate<miles_to_yards>, "yards in", "miles.")},
    {"14", {22, 39, "14. Miles to Meters"}, length(14, "How many miles do you want to convert into meters", evaluate<miles_to_meters>, "meters in", "miles.")},
};
// clang-format on

constexpr screen_texts::Line conversions_lines[] = {
    {13, 10, "You have chosen to do miscellaneous conversions."},
    {14, 10, "Please choose from one of the options below..."},
};

}  // namespace

// The prompt stands on row 24: the line advance after the entry scrolls the text area.
constexpr Menu menus::conversions{
    conversions_lines, {24, 39, "Enter your choice"}, conversions_choices};

}  // namespace veldrano
