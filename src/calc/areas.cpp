// SPDX-License-Identifier: MIT
// The area-shape menu in two columns and its ten screens.

#include "calc/areas.hpp"

#include "calc/menus.hpp"

namespace veldrano {

// The circle has a single constant of its own, 0.785398, not PI / 4.
double circle_area(double diameter) {
    // The diameter is squared directly, with no halving to a radius, because the constant already
    // carries the quarter: a diameter of 2 gives 4 · 0.785398 = 3.141592.
    return store_double(power(load(diameter), load(2.0)) * load(0.785398f));
}

// Six faces of edge²: an edge of 3 gives 9 · 6 = 54.
double cube_surface_area(double edge) {
    return store_double(power(load(edge), load(2.0)) * load(6.0));
}

// One formula: both products and their sum stay extended; the 2s are singles.
double cylinder_surface_area(double radius, double height, float PI) {
    // Lateral surface and both end discs: 2·PI·r² + 2·PI·r·h. With radius 1 and height 2 that is
    // 2·PI + 4·PI, about 18.85. The grouping fixes the order of the roundings, so factoring out
    // 2·PI·r could change the last digits of the result.
    return store_double(((load(2.0f) * load(PI)) * power(load(radius), load(2.0))) +
                        (((load(2.0f) * load(PI)) * load(radius)) * load(height)));
}

double parallelogram_area(double base, double altitude) {
    return store_double(load(base) * load(altitude));
}

double rectangle_area(double length, double width) {
    return store_double(load(length) * load(width));
}

double rhombus_area(double base, double altitude) {
    return store_double(load(base) * load(altitude));
}

double square_area(double side) {
    return store_double(power(load(side), load(2.0)));
}

double trapezoid_area(double base_1, double base_2, double altitude) {
    // The bases are added before the multiplication and the halving comes last: bases 3 and 5 with
    // altitude 4 give 8 · 4 / 2 = 16.
    return store_double(((load(base_1) + load(base_2)) * load(altitude)) / load(2.0));
}

double triangle_area(double base, double height) {
    // The product is formed first and then halved: base 3 and height 5 give 15 / 2 = 7.5.
    return store_double((load(base) * load(height)) / load(2.0));
}

double sphere_surface_area(double radius, float PI) {
    // PI arrives as a single, as in the cylinder's formula, while the 4 is a double; radius 2
    // gives 4 · PI · 4, about 50.27.
    return store_double((power(load(radius), load(2.0)) * load(PI)) * load(4.0));
}

namespace {

// First part of the location of all ten screens; the second part is the number of the shape in the
// menu.
constexpr uint16_t areas = 2;
// Shared by the result lines of all ten screens, where it follows the label and stands for the
// value the formula stored.
constexpr Piece area = Piece::stored_result();

// The result row is two below the last prompt, leaving one row blank: one prompt on row 13 puts it
// on row 15, two prompts put it on 16 and three on 17. Adding a prompt to a screen means moving
// its result too.
constexpr Screen circle{
    .location = {areas, 1},
    .prompts = {{{13, 10, "What is the diameter of the circle"}}},
    .formula = evaluate<circle_area>,
    .result = {15, 10, {"The area of the circle is", area}},
};

constexpr Screen cube_surface{
    .location = {areas, 2},
    .prompts = {{{13, 10, "What is the length of one of the bases of the cube"}}},
    .formula = evaluate<cube_surface_area>,
    .result = {15, 10, {"The surface area of the cube is", area}},
};

// Two prompts serve a formula of three parameters: radius and height are asked for in parameter
// order, and PI is not asked for. The order matters here, since the formula is not symmetric in
// the two.
constexpr Screen cylinder_surface{
    .location = {areas, 3},
    .prompts = {{{13, 10, "What is the radius of the base"},
                 {14, 10, "What is the height of the cylinder"}}},
    .formula = evaluate<cylinder_surface_area>,
    .result = {16, 10, {"The surface area of the cylinder is", area}},
};

constexpr Screen parallelogram{
    .location = {areas, 4},
    .prompts = {{{13, 10, "What is the base of the parallelogram"},
                 {14, 10, "What is the altitude of the parallelogram"}}},
    .formula = evaluate<parallelogram_area>,
    .result = {16, 10, {"The area of the parallelogram is", area}},
};

constexpr Screen rectangle{
    .location = {areas, 5},
    .prompts = {{{13, 10, "What is the length of the rectangle"},
                 {14, 10, "What is the width of the rectangle"}}},
    .formula = evaluate<rectangle_area>,
    .result = {16, 10, {"The area of the rectangle is", area}},
};

constexpr Screen rhombus{
    .location = {areas, 6},
    .prompts = {{{13, 10, "What is the base of the rhombus"},
                 {14, 10, "What is the altitude of the rhombus"}}},
    .formula = evaluate<rhombus_area>,
    .result = {16, 10, {"The area of the rhombus is", area}},
};

constexpr Screen square{
    .location = {areas, 7},
    .prompts = {{{13, 10, "What is the length of one of the sides of the square"}}},
    .formula = evaluate<square_area>,
    .result = {15, 10, {"The area of the square is", area}},
};

// The two bases may be entered in either order, since the formula only uses their sum; the
// altitude has to stay third.
constexpr Screen trapezoid{
    .location = {areas, 8},
    .prompts = {{{13, 10, "What is the length of one of the bases of the trapezoid"},
                 {14, 10, "What is the length of the other base of the trapezoid"},
                 {15, 10, "What is the altitude of the trapezoid"}}},
    .formula = evaluate<trapezoid_area>,
    .result = {17, 10, {"The area of the trapezoid is", area}},
};

constexpr Screen triangle{
    .location = {areas, 9},
    .prompts = {{{13, 10, "What is the base of the triangle"},
                 {14, 10, "What is the height of the triangle"}}},
    .formula = evaluate<triangle_area>,
    .result = {16, 10, {"The area of the triangle is", area}},
};

constexpr Screen sphere_surface{
    .location = {areas, 10},
    .prompts = {{{13, 10, "What is the radius of the sphere"}}},
    .formula = evaluate<sphere_surface_area>,
    .result = {15, 10, {"The surface area of the sphere is", area}},
};

// Two columns; the points of the right-hand column stand in column 48.
constexpr screen_texts::Line area_shape_lines[] = {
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
};

// Each key has to agree with the number printed in area_shape_lines and with the second part of
// the screen's location, as "8" does with "8. Trapezoid" and {areas, 8}. The three are written
// separately, so renumbering a shape means changing all of them.
constexpr Choice area_shape_choices[] = {
    {"1", circle},    {"2", cube_surface},    {"3", cylinder_surface}, {"4", parallelogram},
    {"5", rectangle}, {"6", rhombus},         {"7", square},           {"8", trapezoid},
    {"9", triangle},  {"10", sphere_surface},
};

}  // namespace

// Defined outside the unnamed namespace, which keeps the screens and tables local to this source
// file. The qualified name needs its earlier declaration from a header. The question stands on row
// 21, two below the last shapes on row 19.
constexpr Menu menus::area_shape{area_shape_lines, {21, 10, "What shape"}, area_shape_choices};

}  // namespace veldrano
