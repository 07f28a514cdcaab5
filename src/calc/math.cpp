// SPDX-License-Identifier: MIT
// The math menu, the trigonometry menu and their nine screens.

#include "calc/math.hpp"

#include "calc/menus.hpp"

namespace veldrano {

double addition(double a, double b) {
    return store_double(load(a) + load(b));
}

// The order of entry sets the sign: 5 and 8 give -3.
double subtraction(double a, double b) {
    return store_double(load(a) - load(b));
}

double multiplication(double a, double b) {
    return store_double(load(a) * load(b));
}

double division(double a, double b) {
    return store_double(load(a) / load(b));
}

// The root is stored as a double, unlike the single that hypotenuse returns: 2 gives about
// 1.414213562.
double square_root_of(double x) {
    return store_double(square_root(load(x)));
}

double percentage(double part, double total) {
    return store_double(load(part) / load(total));
}

// Degrees to radians with the single PI; the radians go to the function unstored.
double sine_of_degrees(double m, float PI) {
    // 90 degrees become 90 * PI / 180, about 1.5708, with a sine of about 1. A single cannot hold
    // pi exactly, so 180 degrees give a value close to zero but not zero.
    return store_double(sine((load(m) * load(PI)) / load(180.0)));
}

// Uses the same conversion as sine_of_degrees; keep the two alike so that both functions see the
// same radians for one angle. 60 degrees give about 0.5.
double cosine_of_degrees(double m, float PI) {
    return store_double(cosine((load(m) * load(PI)) / load(180.0)));
}

// 45 degrees give about 1. At 90 degrees the converted angle only comes near the pole, since PI is
// not exactly pi, so the tangent there is a very large number set by that rounding.
double tangent_of_degrees(double m, float PI) {
    return store_double(tangent((load(m) * load(PI)) / load(180.0)));
}

namespace {

// Segment of the locations for both menus' screens. The trigonometry screens use offsets 0x71 to
// 0x73, which join choice 7 of the math menu to choice 1, 2 or 3 of its submenu; a failing tangent
// is reported at 0004:0073.
constexpr uint16_t math = 4;
constexpr Piece A = Piece::entry(0);
constexpr Piece B = Piece::entry(1);
// X and M name the same first entry as A; the separate names only make the result lines of the
// square root and the angle screens easier to read.
constexpr Piece X = Piece::entry(0);
constexpr Piece M = Piece::entry(0);
constexpr Piece R = Piece::stored_result();

// The four operations' lines start one column further left, with an empty text, so that the
// sign position of A falls on column 9.
constexpr Screen addition_screen{
    .location = {math, 1},
    .prompts = {{{13, 10, "What is the first addend"}, {14, 10, "What is the second addend"}}},
    .formula = evaluate<addition>,
    .result = {16, 9, {"", A, "+", B, "=", R}},
};

// The result line repeats the entries in the order typed, the order in which the formula subtracts
// them: 5 and 8 read as 5 - 8 = -3.
constexpr Screen subtraction_screen{
    .location = {math, 2},
    .prompts = {{{13, 10, "What is the first number"}, {14, 10, "What is the second number"}}},
    .formula = evaluate<subtraction>,
    .result = {16, 9, {"", A, "-", B, "=", R}},
};

constexpr Screen multiplication_screen{
    .location = {math, 3},
    .prompts = {{{13, 10, "What is the first factor"}, {14, 10, "What is the second factor"}}},
    .formula = evaluate<multiplication>,
    .result = {16, 9, {"", A, "*", B, "=", R}},
};

constexpr Screen division_screen{
    .location = {math, 4},
    .prompts = {{{13, 10, "What is the divisor"}, {14, 10, "What is the dividend"}}},
    .formula = evaluate<division>,
    .result = {16, 9, {"", A, "/", B, "=", R}},
};

// Starts at column 10 without the empty text of the four operations, because words and not a
// number come first on the line.
constexpr Screen square_root_screen{
    .location = {math, 5},
    .prompts = {{{13, 10, "What number's square root do you want to find"}}},
    .formula = evaluate<square_root_of>,
    .result = {15, 10, {"The square root of", X, "is", R}},
};

constexpr Screen percentage_screen{
    .location = {math, 6},
    .prompts = {{{13, 10, "What is the 'part' quantity"},
                 {14, 10, "What is the total quantity possible"}}},
    .formula = evaluate<percentage>,
    .result = {16, 10, {"The percentage is", R}},
};

// "\xF8" is the degree sign.
constexpr Screen sine_screen{
    .location = {math, 0x71},
    .prompts = {{{13, 10, "What is the measure of the angle"}}},
    .formula = evaluate<sine_of_degrees>,
    .result = {15, 10, {"The sine of a", M, "\xF8 angle is", R}},
};

// M is shown in degrees as typed; the radians exist only inside the formula.
constexpr Screen cosine_screen{
    .location = {math, 0x72},
    .prompts = {{{13, 10, "What is the measure of the angle"}}},
    .formula = evaluate<cosine_of_degrees>,
    .result = {15, 10, {"The cosine of a", M, "\xF8 angle is", R}},
};

constexpr Screen tangent_screen{
    .location = {math, 0x73},
    .prompts = {{{13, 10, "What is the measure of the angle"}}},
    .formula = evaluate<tangent_of_degrees>,
    .result = {15, 10, {"The tangent of a", M, "\xF8 angle is", R}},
};

constexpr screen_texts::Line trigonometry_lines[] = {
    {13, 10, "What do you want to solve?"},
    {15, 10, "1. Sine"},
    {16, 10, "2. Cosine"},
    {17, 10, "3. Tangent"},
};

// Listed from 3 down to 1 while the lines above run from 1 to 3. What has to agree is each key
// with its displayed number: "3" is Tangent on row 17 and must lead to tangent_screen.
constexpr Choice trigonometry_choices[] = {
    {"3", tangent_screen},
    {"2", cosine_screen},
    {"1", sine_screen},
};

constexpr screen_texts::Line math_lines[] = {
    {13, 10, "What kind of computation would you like to do?"},
    {15, 10, "1. Addition"},
    {16, 10, "2. Subtraction"},
    {17, 10, "3. Multiplication"},
    {18, 10, "4. Division"},
    {19, 10, "5. Square Root Computations"},
    {20, 10, "6. Percentage"},
    {21, 10, "7. Sine, Cosine, and Tangent"},
};

// Choice 7 leads to a menu, the others to screens. menus::trigonometry is only declared at this
// point, which works in a constant expression as long as the choice refers to the menu; reading
// its contents here would not compile.
constexpr Choice math_choices[] = {
    {"7", menus::trigonometry}, {"6", percentage_screen},     {"5", square_root_screen},
    {"4", division_screen},     {"3", multiplication_screen}, {"2", subtraction_screen},
    {"1", addition_screen},
};

}  // namespace

// The prompt on row 19 leaves row 18 free below the last option; a fourth option would take that
// row.
constexpr Menu menus::trigonometry{
    trigonometry_lines, {19, 10, "Which one do you choose"}, trigonometry_choices};
constexpr Menu menus::math{math_lines, {23, 10, "Which one do you choose"}, math_choices};

}  // namespace veldrano
