// SPDX-License-Identifier: MIT
#pragma once
// The volumes of six solids, each stored as a double.

namespace veldrano {

double cube_volume(double edge);
double rectangular_solid_volume(double length, double width, double height);
double cylinder_volume(double radius, double height, float PI);
double pyramid_volume(double base_area, double height);
double cone_volume(double radius, double height, float PI);
double sphere_volume(double radius, float PI);

}  // namespace veldrano
