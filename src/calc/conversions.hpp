// SPDX-License-Identifier: MIT
#pragma once
// Unit conversions, each stored as a double. 2.54, 0.3048 and 1609.344 are singles.

namespace veldrano {

double fahrenheit_to_celsius(double q);
double inches_to_centimeters(double q);
double inches_to_feet(double q);
double feet_to_meters(double q);
double feet_to_miles(double q);
double yards_to_miles(double q);
double meters_to_miles(double q);
double celsius_to_fahrenheit(double q);
double centimeters_to_inches(double q);
double feet_to_inches(double q);
double meters_to_feet(double q);
double miles_to_feet(double q);
double miles_to_yards(double q);
double miles_to_meters(double q);

}  // namespace veldrano
