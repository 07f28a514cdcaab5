// SPDX-License-Identifier: MIT
// The geometry menu and its six screens.

#include "calc/geometry.hpp"

#include "calc/menus.hpp"

namespace veldrano {

// Subtracts from the left: 90 and 35 give 90, then 55. Angles adding up to more than 180 give a
// negative result: 100 and 100 return -20.
double third_angle(double a, double b) {
    return store_double((load(180.0) - load(a)) - load(b));
}

namespace {

// Shared by hypotenuse and is_pythagorean_triple, so both take the root of the same sum, already
// stored as a double: 3 and 4 give 9 + 16 = 25.
double sum_of_squares(double a, double b) {
    return store_double(power(load(a), load(2.0)) + power(load(b), load(2.0)));
}

}  // namespace

// Only the root is narrowed to a single, which keeps about seven significant digits; the sum
// before it stays a double.
float hypotenuse(double a, double b) {
    const double sum = sum_of_squares(a, b);
    return store_single(square_root(load(sum)));
}

// Only the third number is tested against the root of the sum of the other two's squares, and
// only for exact equality.
bool is_pythagorean_triple(double a, double b, double c) {
    const double sum = sum_of_squares(a, b);
    // Storing the root as a double gives both sides of the equality the same precision. A single,
    // as hypotenuse returns, would drop digits that c keeps.
    const double root = store_double(square_root(load(sum)));
    // 5, 12, 13 gives 169 and the root 13, which is equal. 13, 5, 12 gives 194, whose root is not
    // 12, so the order of entry decides the answer and the screen asks for the greatest number
    // last.
    return compare(load(c), load(root)) == Ordering::equal;
}

double square_diagonal(double side) {
    return store_double(square_root(load(2.0)) * load(side));
}

// Half the base and the altitude form a right triangle with the side, which makes the altitude
// side * sqrt(3) / 2: a side of 2 gives about 1.732.
double equilateral_altitude(double side) {
    return store_double((square_root(load(3.0)) / load(2.0)) * load(side));
}

// Works from the diameter, so no factor of 2 appears. PI arrives as a single, which limits the
// accuracy of the double result.
double circumference(double diameter, float PI) {
    return store_double(load(PI) * load(diameter));
}

namespace {

// Segment of this family's locations: a run-time error in the right-triangle formula is reported
// at 0003:0002.
constexpr uint16_t geometry = 3;
constexpr Piece result = Piece::stored_result();

constexpr Screen missing_angle{
    .location = {geometry, 1},
    .prompts = {{{13, 10, "What is the measure of one of the angles of the triangle"},
                 {14, 10, "What is the measure of the second angle of the triangle"}}},
    .formula = evaluate<third_angle>,
    .result = {16, 10, {"The measure of the third angle is", result}},
};

constexpr Screen right_triangle{
    .location = {geometry, 2},
    .prompts = {{{13, 10, "What is the measure of one of the legs of the right triangle"},
                 {14, 10, "What is the measure of the second leg of the right triangle"}}},
    .formula = evaluate<hypotenuse>,
    .result = {16, 10, {"The hypotenuse of the right triangle is", result}},
};

// The instruction on row 13 pushes the prompts down to rows 15 to 17. The formula yields a bool,
// so the result line holds a verdict with the text for true first, not a stored number.
constexpr Screen pythagorean_triple{
    .location = {geometry, 3},
    .first_line = {13, 10, "Please give the numbers in order of least to greatest."},
    .prompts = {{{15, 10, "What is the first number"},
                 {16, 10, "What is the second number"},
                 {17, 10, "What is the third number"}}},
    .formula = evaluate<is_pythagorean_triple>,
    .result = {19,
               10,
               {Piece::verdict("They make up a Pythagorean triple.",
                               "They do not make up a Pythagorean triple.")}},
};

constexpr Screen diagonal{
    .location = {geometry, 4},
    .prompts = {{{13, 10, "What is the length of one side of the square"}}},
    .formula = evaluate<square_diagonal>,
    .result = {15, 10, {"The length of the diagonals of the square is", result}},
};

constexpr Screen altitude{
    .location = {geometry, 5},
    .prompts = {{{13, 10, "What is the length of one side of the equilateral triangle"}}},
    .formula = evaluate<equilateral_altitude>,
    .result = {15, 10, {"The altitude of the equilateral triangle is", result}},
};

// The formula has two parameters but the screen one prompt: only the diameter is typed.
constexpr Screen circle{
    .location = {geometry, 6},
    .prompts = {{{13, 10, "What is the diameter of the circle"}}},
    .formula = evaluate<circumference>,
    .result = {15, 10, {"The circumference of the circle is", result}},
};

// Display text only. The typed choice is matched through geometry_choices, so renumbering a line
// here needs the same change there.
constexpr screen_texts::Line geometry_lines[] = {
    {13, 10, "You have chosen to make miscellaneous computations."},
    {14, 10, "Please choose one of the options below..."},
    {16, 10, "1. Find the measure of a missing angle."},
    {17, 10, "2. Find the length of the hypotensue of a right triangle."},
    {18, 10, "3. Determine if three numbers make up a Pythagorean triple."},
    {19, 10, "4. Find the length of a diagonal of a square."},
    {20, 10, "5. Find the altitiude of an equilateral triangle."},
    {21, 10, "6. Find the circumference of a circle."},
};

constexpr Choice geometry_choices[] = {
    {"1", missing_angle}, {"2", right_triangle}, {"3", pythagorean_triple},
    {"4", diagonal},      {"5", altitude},       {"6", circle},
};

}  // namespace

// The extern declaration in menus.hpp gives this object external linkage; a constexpr object
// without one would be local to its source file.
constexpr Menu menus::geometry{
    geometry_lines, {23, 10, "Which option do you choose"}, geometry_choices};

}  // namespace veldrano
