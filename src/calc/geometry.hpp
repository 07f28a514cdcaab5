// SPDX-License-Identifier: MIT
#pragma once
// Miscellaneous geometric calculations.

namespace veldrano {

double third_angle(double a, double b);
float hypotenuse(double a, double b);  // the sum of the squares as a double, its root as a single
bool is_pythagorean_triple(double a, double b, double c);
double square_diagonal(double side);
double equilateral_altitude(double side);
double circumference(double diameter, float PI);

}  // namespace veldrano
