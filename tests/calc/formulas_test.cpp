// SPDX-License-Identifier: MIT
// Every screen's formula through its menu's table: the stored value bit for bit, and the text of
// the result line that shows it.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "arithmetic/run_time_error.hpp"
#include "calc/areas.hpp"
#include "calc/conversions.hpp"
#include "calc/geometry.hpp"
#include "calc/math.hpp"
#include "calc/menus.hpp"
#include "calc/volumes.hpp"
#include "result_text.hpp"

namespace veldrano {
namespace {

using testing::describe;
using testing::result_text;
using testing::same_bits;
using testing::screen_of;
using testing::single_pi;

struct Case {
    const Menu* menu;
    std::string_view choice;
    Entries entered;
    Stored stored;
    std::string_view line;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "choice \"" << c.choice << "\", entries " << c.entered[0] << ", "
                     << c.entered[1] << ", " << c.entered[2]);
        const Screen* screen = screen_of(*c.menu, c.choice);
        ASSERT_NE(screen, nullptr);
        const Stored stored = screen->formula(c.entered, single_pi);
        EXPECT_TRUE(same_bits(stored, c.stored))
            << "stored " << describe(stored) << ", expected " << describe(c.stored);
        EXPECT_EQ(result_text(screen->result, c.entered, stored), c.line);
    }
}

TEST(VolumeFormulas, StoreTheirResultsAndShowThemAfterTheLabel) {
    const Menu* m = &menus::volume_shape;
    // clang-format off
    check({
        {m, "1", {3}, 27.0, "The volume of the cube is 27 "},
        {m, "1", {-2}, -8.0, "The volume of the cube is-8 "},
        {m, "1", {0}, 0.0, "The volume of the cube is 0 "},
        {m, "1", {12.5}, 1953.125, "The volume of the cube is 1953.125 "},
        {m, "1", {0.5}, 0.125, "The volume of the cube is .125 "},
        {m, "2", {2, 3, 4}, 24.0, "The volume of the rectangular solid is 24 "},
        {m, "3", {1, 1}, 3.1415927410125732, "The volume of the cylinder is 3.141592741012573 "},
        {m, "3", {2, 3}, 37.699112892150879, "The volume of the cylinder is 37.69911289215088 "},
        {m, "3", {-2, 3}, 37.699112892150879, "The volume of the cylinder is 37.69911289215088 "},
        {m, "4", {10, 1}, 3.3333333333333335, "The volume of the pyramid is 3.333333333333333 "},
        {m, "5", {3, 4}, 37.699112892150879, "The volume of the cone is 37.69911289215088 "},
        {m, "5", {1, 1}, 1.0471975803375244, "The volume of the cone is 1.047197580337524 "},
        {m, "6", {1}, 4.1887903213500977, "The volume of the sphere is 4.188790321350098 "},
        {m, "6", {2}, 33.510322570800781, "The volume of the sphere is 33.51032257080078 "},
        // Each row below stores another double under the nearest other order of the same steps.
        {m, "2", {0.21, 0.36, 0.59}, 0.044603999999999998, "The volume of the rectangular solid is .044604 "},  // not L x (W x H)
        {m, "3", {7.60, 4.45}, 807.48986540794374, "The volume of the cylinder is 807.4898654079437 "},  // not R^2 x (PI x H)
        {m, "4", {6.53, 3.50}, 7.6183333333333341, "The volume of the pyramid is 7.618333333333334 "},  // not B x (H / 3)
        {m, "5", {0.37, 0.43}, 0.061645379961729051, "The volume of the cone is 6.164537996172905D-02 "},  // not R^2 x PI x (H / 3)
        {m, "6", {16.73}, 19614.463978044038, "The volume of the sphere is 19614.46397804404 "},  // not R^3 x PI x (4 / 3)
    });
    // clang-format on
}

TEST(AreaFormulas, StoreTheirResultsAndShowThemAfterTheLabel) {
    const Menu* m = &menus::area_shape;
    // clang-format off
    check({
        {m, "1", {2}, 3.1415920257568359, "The area of the circle is 3.141592025756836 "},
        {m, "1", {1}, 0.78539800643920898, "The area of the circle is .785398006439209 "},
        {m, "1", {10}, 78.539800643920898, "The area of the circle is 78.5398006439209 "},
        {m, "2", {2}, 24.0, "The surface area of the cube is 24 "},
        {m, "3", {1, 1}, 12.566370964050293, "The surface area of the cylinder is 12.56637096405029 "},
        {m, "3", {2, 3}, 62.831854820251465, "The surface area of the cylinder is 62.83185482025146 "},
        {m, "3", {-1, 1}, 0.0, "The surface area of the cylinder is 0 "},
        {m, "4", {3, 4}, 12.0, "The area of the parallelogram is 12 "},
        {m, "5", {2.5, 4}, 10.0, "The area of the rectangle is 10 "},
        {m, "6", {3, 4}, 12.0, "The area of the rhombus is 12 "},
        {m, "7", {2.5}, 6.25, "The area of the square is 6.25 "},
        {m, "7", {-3}, 9.0, "The area of the square is 9 "},
        {m, "8", {3, 5, 2}, 8.0, "The area of the trapezoid is 8 "},
        {m, "9", {3, 5}, 7.5, "The area of the triangle is 7.5 "},
        {m, "10", {1}, 12.566370964050293, "The surface area of the sphere is 12.56637096405029 "},
        // Each row below stores another double under the nearest other order of the same steps.
        {m, "3", {0.30, 0.67}, 1.8284069752693177, "The surface area of the cylinder is 1.828406975269318 "},  // not 2 x PI x (R x H) for the side
        {m, "8", {6.36, 8.63, 2.20}, 16.489000000000001, "The area of the trapezoid is 16.489 "},  // not (B1 x H + B2 x H) / 2
    });
    // clang-format on
}

TEST(GeometryFormulas, StoreTheirResultsAndShowThemAfterTheLabel) {
    const Menu* m = &menus::geometry;
    constexpr std::string_view triple = "They make up a Pythagorean triple.";
    constexpr std::string_view no_triple = "They do not make up a Pythagorean triple.";
    // clang-format off
    check({
        {m, "1", {60, 60}, 60.0, "The measure of the third angle is 60 "},
        {m, "1", {100, 100}, -20.0, "The measure of the third angle is-20 "},
        {m, "1", {30.5, 60.25}, 89.25, "The measure of the third angle is 89.25 "},
        // The hypotenuse is a single: 7 digits.
        {m, "2", {3, 4}, 5.0f, "The hypotenuse of the right triangle is 5 "},
        {m, "2", {1, 1}, 1.41421354f, "The hypotenuse of the right triangle is 1.414214 "},
        {m, "2", {1, 2}, 2.23606801f, "The hypotenuse of the right triangle is 2.236068 "},
        {m, "3", {3, 4, 5}, true, triple},
        {m, "3", {4, 3, 5}, true, triple},
        {m, "3", {5, 12, 13}, true, triple},
        {m, "3", {5, 4, 3}, false, no_triple},
        {m, "3", {1, 1, 1.41421356}, false, no_triple},
        {m, "4", {1}, 1.4142135623730951, "The length of the diagonals of the square is 1.414213562373095 "},
        {m, "4", {2}, 2.8284271247461903, "The length of the diagonals of the square is 2.82842712474619 "},
        {m, "4", {0.5}, 0.70710678118654757, "The length of the diagonals of the square is .7071067811865476 "},
        {m, "5", {1}, 0.8660254037844386, "The altitude of the equilateral triangle is .8660254037844386 "},
        {m, "5", {2}, 1.7320508075688772, "The altitude of the equilateral triangle is 1.732050807568877 "},
        {m, "5", {10}, 8.6602540378443873, "The altitude of the equilateral triangle is 8.660254037844387 "},
        {m, "6", {1}, 3.1415927410125732, "The circumference of the circle is 3.141592741012573 "},
        {m, "6", {2}, 6.2831854820251465, "The circumference of the circle is 6.283185482025146 "},
        // Each row below stores another value under the nearest other order of the same steps.
        {m, "1", {173.34615832251998, -0.026953126430514281}, 6.6807948039105307, "The measure of the third angle is 6.680794803910531 "},  // not (180 - B) - A
        // The root of the sum as stored, not of the sum kept extended: a tie, to even.
        {m, "2", {1.0000000596046448, 9.3132257461547852e-10}, 1.0f, "The hypotenuse of the right triangle is 1 "},
        {m, "3", {1, 1, 1.4142135623730951}, true, triple},  // the root as stored, not kept extended
    });
    // clang-format on
}

TEST(MathFormulas, StoreTheirResultsAndRepeatTheEntries) {
    const Menu* m = &menus::math;
    const Menu* t = &menus::trigonometry;
    // clang-format off
    check({
        {m, "1", {2, 3}, 5.0, " 2 + 3 = 5 "},
        {m, "1", {0.1, 0.2}, 0.30000000000000004, " .1 + .2 = .3 "},
        {m, "2", {5, 8}, -3.0, " 5 - 8 =-3 "},
        {m, "3", {1.5, 4}, 6.0, " 1.5 * 4 = 6 "},
        {m, "3", {-2, 0.5}, -1.0, "-2 * .5 =-1 "},
        {m, "3", {-2, 0}, -0.0, "-2 * 0 = 0 "},
        // The number asked first, "the divisor", is the numerator.
        {m, "4", {6, 3}, 2.0, " 6 / 3 = 2 "},
        {m, "4", {1, 3}, 0.33333333333333331, " 1 / 3 = .3333333333333333 "},
        {m, "4", {10, 4}, 2.5, " 10 / 4 = 2.5 "},
        {m, "5", {2}, 1.4142135623730951, "The square root of 2 is 1.414213562373095 "},
        {m, "5", {16}, 4.0, "The square root of 16 is 4 "},
        {m, "5", {10}, 3.1622776601683795, "The square root of 10 is 3.16227766016838 "},
        {m, "5", {0.25}, 0.5, "The square root of .25 is .5 "},
        {m, "5", {0}, 0.0, "The square root of 0 is 0 "},
        {m, "6", {25, 200}, 0.125, "The percentage is .125 "},
        {t, "1", {30}, 0.50000001261839133, "The sine of a 30 \xF8 angle is .5000000126183913 "},
        {t, "2", {60}, 0.499999974763217, "The cosine of a 60 \xF8 angle is .499999974763217 "},
        {t, "3", {45}, 1.000000043711391, "The tangent of a 45 \xF8 angle is 1.000000043711391 "},
        {t, "1", {0}, 0.0, "The sine of a 0 \xF8 angle is 0 "},
        {t, "2", {0}, 1.0, "The cosine of a 0 \xF8 angle is 1 "},
        // Each row below stores another double with the radians as M x (PI / 180).
        {t, "1", {66.67}, 0.91823916113657433, "The sine of a 66.67 \xF8 angle is .9182391611365743 "},
        {t, "2", {90.84}, -0.014660284644282307, "The cosine of a 90.84 \xF8 angle is-1.466028464428231D-02 "},
        {t, "3", {75.95}, 3.9959228967741942, "The tangent of a 75.95 \xF8 angle is 3.995922896774194 "},
    });
    // clang-format on
}

TEST(ConversionFormulas, StoreTheirResultsAndRepeatTheQuantity) {
    const Menu* m = &menus::conversions;
    // clang-format off
    check({
        {m, "1", {212}, 100.0, " 100 degrees Celsius is equal to 212 degrees Fahrenheit."},
        {m, "1", {-40}, -40.0, "-40 degrees Celsius is equal to-40 degrees Fahrenheit."},
        {m, "8", {100}, 212.0, " 212 degrees Fahrenheit is equal to 100 degrees Celsius."},
        {m, "8", {-40}, -40.0, "-40 degrees Fahrenheit is equal to-40 degrees Celsius."},
        {m, "2", {1}, 2.5399999618530273, "There are 2.539999961853027 centimeters in 1 inches."},
        {m, "3", {30}, 2.5, "There are 2.5 feet in 30 inches."},
        {m, "4", {10}, 3.0480000376701355, "There are 3.048000037670135 meters in 10 feet."},
        {m, "5", {5280}, 1.0, "There are 1 miles in 5280 feet."},
        {m, "6", {880}, 0.5, "There are .5 miles in 880 yards."},
        {m, "7", {1000}, 0.62137119449965128, "There are .6213711944996513 miles in 1000 meters."},
        {m, "7", {1}, 0.00062137119449965131, "There are 6.213711944996513D-04 miles in 1 meters."},
        {m, "7", {0}, 0.0, "There are 0 miles in 0 meters."},
        {m, "9", {100}, 39.370079331436749, "There are 39.37007933143675 inches in 100 centimeters."},
        {m, "10", {3}, 36.0, "There are 36 inches in 3 feet."},
        {m, "11", {1}, 3.2808398544653277, "There are 3.280839854465328 feet in 1 meters."},
        {m, "12", {1}, 5280.0, "There are 5280 feet in 1 miles."},
        {m, "13", {1}, 1760.0, "There are 1760 yards in 1 miles."},
        {m, "14", {1}, 1609.343994140625, "There are 1609.343994140625 meters in 1 miles."},
        // Each row below stores another double under the nearest other order of the same steps.
        {m, "1", {1.4549179417115636e-10}, -17.777777777696951, "-17.77777777769695 degrees Celsius is equal to 1.454917941711564D-10 degrees Fahrenheit."},  // not (Q - 32) / 9 x 5
        {m, "8", {-17.80917983133995}, -0.05652369641191015, "-5.652369641191015D-02 degrees Fahrenheit is equal to-17.80917983133995 degrees Celsius."},  // not (Q / 5) x 9 + 32
    });
    // clang-format on
}

// The formulas read PI from the flow's variable, not a constant of their own.
TEST(Formulas, UseThePiTheyAreGiven) {
    EXPECT_EQ(cylinder_volume(1, 1, 3.0f), 3.0);
    EXPECT_EQ(circumference(2, 3.0f), 6.0);
    EXPECT_EQ(sphere_surface_area(1, 0.5f), 2.0);
    EXPECT_EQ(cylinder_surface_area(1, 1, 0.25f), 1.0);
}

// The circle's constant is a single of its own, not PI / 4.
TEST(Formulas, CircleUsesItsOwnConstant) {
    EXPECT_EQ(circle_area(2), 3.1415920257568359);
    EXPECT_NE(circle_area(2), cylinder_volume(1, 1, single_pi));
}

struct Fault {
    const Menu* menu;
    std::string_view choice;
    Entries entered;
    ErrorCode code;
};

TEST(Formulas, FaultsThrowTheirCodeBeforeAnythingIsShown) {
    const std::vector<Fault> faults = {
        {&menus::volume_shape, "1", {1e103}, ErrorCode::overflow},
        {&menus::volume_shape, "1", {6e102}, ErrorCode::overflow},
        {&menus::volume_shape, "1", {1e200}, ErrorCode::overflow},
        {&menus::volume_shape, "2", {1e200, 1e200, 1}, ErrorCode::overflow},
        {&menus::area_shape, "7", {2e154}, ErrorCode::overflow},
        {&menus::area_shape, "5", {1e200, 1e200}, ErrorCode::overflow},
        {&menus::conversions, "12", {1e306}, ErrorCode::overflow},
        {&menus::math, "4", {1, 0}, ErrorCode::division_by_zero},
        {&menus::math, "4", {0, 0}, ErrorCode::overflow},
        {&menus::math, "6", {5, 0}, ErrorCode::division_by_zero},
        {&menus::math, "5", {-1}, ErrorCode::illegal_function_call},
        // 3e9 degrees is about 5.2e7 radians: within range. 2e11 degrees is beyond 2^31 radians.
        {&menus::trigonometry, "1", {2e11}, ErrorCode::illegal_function_call},
        {&menus::trigonometry, "2", {-2e11}, ErrorCode::illegal_function_call},
        {&menus::trigonometry, "3", {2e11}, ErrorCode::illegal_function_call},
        // The sum of the squares fits a double; its root does not fit a single.
        {&menus::geometry, "2", {3e38, 3e38}, ErrorCode::overflow},
        {&menus::geometry, "2", {1e200, 1}, ErrorCode::overflow},
        {&menus::geometry, "3", {1e200, 1, 1}, ErrorCode::overflow},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(::testing::Message()
                     << "choice \"" << fault.choice << "\", entry " << fault.entered[0]);
        const Screen* screen = screen_of(*fault.menu, fault.choice);
        ASSERT_NE(screen, nullptr);
        try {
            const Stored stored = screen->formula(fault.entered, single_pi);
            ADD_FAILURE() << "stored " << describe(stored);
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.code(), fault.code);
        }
    }
}

// A number just inside the range still gives a result.
TEST(Formulas, ResultsJustInsideTheRangeAreStored) {
    EXPECT_EQ(miles_to_feet(0x1p1010), 5280 * 0x1p1010);
    EXPECT_GT(hypotenuse(1e38, 1e38), 1.4e38f);
    EXPECT_NO_THROW(sine_of_degrees(1e11, single_pi));  // about 1.7e9 radians
}

}  // namespace
}  // namespace veldrano
