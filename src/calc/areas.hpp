// SPDX-License-Identifier: MIT
#pragma once
// The areas of seven plane figures and the surface areas of three solids, each stored as a double.

namespace veldrano {

double circle_area(double diameter);
double cube_surface_area(double edge);
double cylinder_surface_area(double radius, double height, float PI);
double parallelogram_area(double base, double altitude);
double rectangle_area(double length, double width);
double rhombus_area(double base, double altitude);
double square_area(double side);
double trapezoid_area(double base_1, double base_2, double altitude);
double triangle_area(double base, double height);
double sphere_surface_area(double radius, float PI);

}  // namespace veldrano
