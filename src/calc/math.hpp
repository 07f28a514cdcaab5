// SPDX-License-Identifier: MIT
#pragma once
// Simple math computations, each stored as a double. Angles are in degrees.

namespace veldrano {

double addition(double a, double b);
double subtraction(double a, double b);
double multiplication(double a, double b);
double division(double a, double b);  // a, asked first as "the divisor", is the numerator
double square_root_of(double x);
double percentage(double part, double total);  // the plain quotient
double sine_of_degrees(double m, float PI);
double cosine_of_degrees(double m, float PI);
double tangent_of_degrees(double m, float PI);

}  // namespace veldrano
