// SPDX-License-Identifier: MIT
// The figure menu, the volume-shape menu and the six volume screens.

#include "calc/volumes.hpp"

#include "calc/menus.hpp"

namespace veldrano {

// An edge of 2 gives 2 to the power 3, which is 8.
double cube_volume(double edge) {
    return store_double(power(load(edge), load(3.0)));
}

double rectangular_solid_volume(double length, double width, double height) {
    return store_double((load(length) * load(width)) * load(height));
}

// Multiplies the base area, radius squared times PI, by the height: radius 2 and height 5 give 20
// * PI.
double cylinder_volume(double radius, double height, float PI) {
    return store_double((power(load(radius), load(2.0)) * load(PI)) * load(height));
}

// Expects the area of the base, not the length of a side: a square base with sides of 3 is entered
// as 9, and with height 4 gives 36 / 3 = 12.
double pyramid_volume(double base_area, double height) {
    return store_double((load(base_area) * load(height)) / load(3.0));
}

// Forms the same product as cylinder_volume and takes a third of it last: radius 3 and height 4
// give 36 * PI, then 12 * PI.
double cone_volume(double radius, double height, float PI) {
    return store_double(((power(load(radius), load(2.0)) * load(PI)) * load(height)) / load(3.0));
}

// The factor 4/3 is applied as a multiplication and then a division, since 4/3 itself has no exact
// binary value. Radius 3 gives 27 * PI, then 108 * PI, then 36 * PI.
double sphere_volume(double radius, float PI) {
    return store_double(((power(load(radius), load(3.0)) * load(PI)) * load(4.0)) / load(3.0));
}

namespace {

// Segment of the six volume locations: a run-time error in the cone formula is reported at
// 0001:0005.
constexpr uint16_t volumes = 1;
constexpr Piece volume = Piece::stored_result();

constexpr Screen cube{
    .location = {volumes, 1},
    .prompts = {{{13, 10, "What is the length of one of the edges of the cube"}}},
    .formula = evaluate<cube_volume>,
    .result = {15, 10, {"The volume of the cube is", volume}},
};

// The result stands two rows below the last prompt, as on the other volume screens: three prompts
// end on row 15, so the result goes to row 17.
constexpr Screen rectangular_solid{
    .location = {volumes, 2},
    .prompts = {{{13, 10, "What is the length of the rectangular solid"},
                 {14, 10, "What is the width of the rectangular solid"},
                 {15, 10, "What is the height of the rectangular solid"}}},
    .formula = evaluate<rectangular_solid_volume>,
    .result = {17, 10, {"The volume of the rectangular solid is", volume}},
};

// Asks for the radius first and the height second, matching the parameter order of
// cylinder_volume. Swapping the prompts would square the height. PI has no prompt.
constexpr Screen cylinder{
    .location = {volumes, 3},
    .prompts = {{{13, 10, "What is the radius of the base of the cylinder"},
                 {14, 10, "What is the height of the cylinder"}}},
    .formula = evaluate<cylinder_volume>,
    .result = {16, 10, {"The volume of the cylinder is", volume}},
};

constexpr Screen pyramid{
    .location = {volumes, 4},
    .prompts = {{{13, 10, "What is the area of the base of the pyramid"},
                 {14, 10, "What is the height of the pyramid"}}},
    .formula = evaluate<pyramid_volume>,
    .result = {16, 10, {"The volume of the pyramid is", volume}},
};

constexpr Screen cone{
    .location = {volumes, 5},
    .prompts = {{{13, 10, "What is the radius of the base of the cone"},
                 {14, 10, "What is the height of the cone"}}},
    .formula = evaluate<cone_volume>,
    .result = {16, 10, {"The volume of the cone is", volume}},
};

constexpr Screen sphere{
    .location = {volumes, 6},
    .prompts = {{{13, 10, "What is the radius of the sphere"}}},
    .formula = evaluate<sphere_volume>,
    .result = {15, 10, {"The volume of the sphere is", volume}},
};

// The shapes start three columns to the right of the heading. Their numbers must agree with the
// keys in volume_shape_choices.
constexpr screen_texts::Line volume_shape_lines[] = {
    {13, 10, "Choose one shape..."}, {15, 13, "1. Cube"},    {16, 13, "2. Rectangular Solid"},
    {17, 13, "3. Cylinder"},         {18, 13, "4. Pyramid"}, {19, 13, "5. Cone"},
    {20, 13, "6. Sphere"},
};

constexpr Choice volume_shape_choices[] = {
    {"1", cube},   {"2", rectangular_solid}, {"3", cylinder}, {"4", pyramid}, {"5", cone},
    {"6", sphere},
};

constexpr screen_texts::Line figure_lines[] = {
    {13, 10, "Please choose one of the choices below..."},
    {15, 10, "1. Calculate the area of a figure."},
    {16, 10, "2. Calculate the volume of a figure."},
};

// Both choices open a further menu, not a screen. The extern declarations in menus.hpp are enough
// to refer to them here, before menus::volume_shape is defined below.
constexpr Choice figure_choices[] = {
    {"2", menus::volume_shape},
    {"1", menus::area_shape},
};

}  // namespace

constexpr Menu menus::volume_shape{
    volume_shape_lines, {22, 10, "What shape"}, volume_shape_choices};
// Typing 2 here leads to the shape menu above, and a choice there to one volume screen.
constexpr Menu menus::figure{figure_lines, {19, 10, "Which one do you choose"}, figure_choices};

}  // namespace veldrano
