// SPDX-License-Identifier: MIT
#include "arithmetic/number_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "arithmetic/number_text_oracle.hpp"
#include "arithmetic/scan.hpp"
#include "support/bits.hpp"

namespace veldrano {
namespace {

// Compares the decimal text that number_text makes of doubles and singles with fixed expected
// strings, then checks it on random values. The text_of overloads give that text as a string, and
// the argument's type decides between at most 16 digits with the letter D and at most 7 with E.
// Random texts are judged by their shape, by their distance from the value measured through
// strtold, and by reading them back with scan_number. The last tests demand the same characters as
// the fixture's oracle_. Every random test seeds its own generator, so a failing value turns up
// again on the next run.
std::string text_of(double value) {
    return std::string(number_text(value).view());
}
std::string text_of(float value) {
    return std::string(number_text(value).view());
}

using test::bits_of;
using test::double_from_bits;

// The cast settles the overload: a plain 27 would be ambiguous between double and float, and a
// float argument is widened first, so its text shows the digits of the widened value. #value
// prints the source expression when the check fails.
#define EXPECT_DOUBLE_TEXT(text, value) \
    EXPECT_EQ(text, text_of(static_cast<double>(value))) << #value
// Here the cast also rounds a double argument to single before any text is made.
#define EXPECT_SINGLE_TEXT(text, value) \
    EXPECT_EQ(text, text_of(static_cast<float>(value))) << #value

// The first character is the sign position, a blank or a minus, and a blank closes the text.
// Negative zero prints like plain zero, and a fraction has no 0 before its point.
TEST(NumberTextDouble, ZeroAndSign) {
    EXPECT_DOUBLE_TEXT(" 0 ", 0.0);
    EXPECT_DOUBLE_TEXT(" 0 ", -0.0);
    EXPECT_DOUBLE_TEXT(" 27 ", 27);
    EXPECT_DOUBLE_TEXT("-27 ", -27);
    EXPECT_DOUBLE_TEXT(" .5 ", 0.5);
    EXPECT_DOUBLE_TEXT("-.5 ", -0.5);
}

// A number stays in fixed form while 16 digits, or 16 places after the point, are enough to write
// it.
TEST(NumberTextDouble, FixedForm) {
    EXPECT_DOUBLE_TEXT(" .05 ", 0.05);
    EXPECT_DOUBLE_TEXT(" 2.5 ", 2.5);
    EXPECT_DOUBLE_TEXT(" 100 ", 100);
    EXPECT_DOUBLE_TEXT(" .3333333333333333 ", 1.0 / 3.0);
    EXPECT_DOUBLE_TEXT(" .6666666666666666 ", 2.0 / 3.0);
    EXPECT_DOUBLE_TEXT(" 1.414213562373095 ", std::sqrt(2.0));
    EXPECT_DOUBLE_TEXT(" 3.141592741012573 ", 3.1415927f);
    // The nearest double lies about 5.02e-17 below 0.99999999, so its digits run 9999999899999999
    // and then 4975; the 17th digit, a 4, rounds down and the text differs from the literal.
    EXPECT_DOUBLE_TEXT(" .9999999899999999 ", 0.99999999);
    EXPECT_DOUBLE_TEXT(" 1234567890123456 ", 1234567890123456.0);
    // The double nearest to this literal is about 77867678.678764835000038, slightly above the
    // half in the 16th digit, and it still comes out rounded down. A text can therefore lie a
    // little more than half a unit from its value, which the distance test further down allows
    // for.
    EXPECT_DOUBLE_TEXT(" 77867678.67876483 ", 77867678.67876484);
    // Sixteen places are the limit: 1.2e-15 below just fits, while 1.23e-15 and 1.5e-16 would need
    // 17 and take the exponent form in the next tests.
    EXPECT_DOUBLE_TEXT(" .0000000000000001 ", 0.0000000000000001);
    EXPECT_DOUBLE_TEXT(" .0000000000000012 ", 0.0000000000000012);
}

// A double holds both halves exactly. The second line rules out rounding to even, which would give
// 1000000000000002.
TEST(NumberTextDouble, ExactHalfInTheSeventeenthPlaceRoundsDown) {
    EXPECT_DOUBLE_TEXT(" 1000000000000000 ", 1000000000000000.5);
    EXPECT_DOUBLE_TEXT(" 1000000000000001 ", 1000000000000001.5);
}

// These numbers need more than 16 digits or places in fixed form. The exponent has a sign and at
// least two digits, so 0.01234567890123456 ends in D-02.
TEST(NumberTextDouble, ExponentForm) {
    EXPECT_DOUBLE_TEXT(" 1D+16 ", 1e16);
    // Above 2^53 only even whole numbers are doubles here, so the literal becomes
    // 12345678901234568; the 17th digit, 8, rounds the 16th up from 6 to 7.
    EXPECT_DOUBLE_TEXT(" 1.234567890123457D+16 ", 12345678901234567.0);
    EXPECT_DOUBLE_TEXT(" 1.23D-15 ", 0.00000000000000123);
    EXPECT_DOUBLE_TEXT(" 1.5D-16 ", 0.00000000000000015);
    EXPECT_DOUBLE_TEXT(" 1.234567890123456D-02 ", 0.01234567890123456);
    EXPECT_DOUBLE_TEXT(" 1D+300 ", 1e300);
    EXPECT_DOUBLE_TEXT(" 1D-300 ", 1e-300);
    EXPECT_DOUBLE_TEXT(" 1.797693134862316D+308 ", std::numeric_limits<double>::max());
    EXPECT_DOUBLE_TEXT("-1.797693134862316D+308 ", -std::numeric_limits<double>::max());
    EXPECT_DOUBLE_TEXT(" 4.940656458412465D-324 ", std::numeric_limits<double>::denorm_min());
}

// The same rules with 7 in place of 16: 9999999 fills the digits and .0000001 fills the places.
TEST(NumberTextSingle, FixedForm) {
    EXPECT_SINGLE_TEXT(" 27 ", 27);
    EXPECT_SINGLE_TEXT(" .5 ", 0.5);
    EXPECT_SINGLE_TEXT(" .1 ", 0.1f);
    EXPECT_SINGLE_TEXT(" .6666667 ", 2.0f / 3.0f);
    EXPECT_SINGLE_TEXT(" 1.414214 ", std::sqrt(2.0f));
    EXPECT_SINGLE_TEXT(" 3.141593 ", 3.1415927f);
    EXPECT_SINGLE_TEXT(" 12345.68 ", 12345.678f);
    EXPECT_SINGLE_TEXT(" 9999999 ", 9999999);
    EXPECT_SINGLE_TEXT(" .0000001 ", 0.0000001f);
    // Seven places hold this one, but 0.01234567 would need eight and turns up in exponent form
    // below.
    EXPECT_SINGLE_TEXT(" .0123456 ", 0.0123456f);
    EXPECT_SINGLE_TEXT("-1.5 ", -1.5);
}

TEST(NumberTextSingle, SecondRoundingCarries) {
    // The single is 1.99999988..., whose 8th digit, 8, rounds seven nines' worth of carry through
    // to 2.000000; the zeros left at the end are dropped together with the point.
    EXPECT_SINGLE_TEXT(" 2 ", 1.9999999f);
    EXPECT_SINGLE_TEXT(" .00001 ", 0.00001f);     // every kept digit is a 9
    EXPECT_SINGLE_TEXT(" 1234568 ", 1234567.5f);  // an exact half in the 8th place rounds up
}

// 10000000 has eight digits and 0.00000012 needs eight places, one more than the fixed form of a
// single takes.
TEST(NumberTextSingle, ExponentForm) {
    EXPECT_SINGLE_TEXT(" 1E+07 ", 10000000);
    EXPECT_SINGLE_TEXT(" 1.234568E+07 ", 12345678);
    EXPECT_SINGLE_TEXT(" 1.2E-07 ", 0.00000012f);
    EXPECT_SINGLE_TEXT(" 1.234567E-02 ", 0.01234567f);
    EXPECT_SINGLE_TEXT(" 3.402823E+38 ", std::numeric_limits<float>::max());
    EXPECT_SINGLE_TEXT(" 1.401298E-45 ", std::numeric_limits<float>::denorm_min());
}

// 0.30000001192092896 as a single: the 8th of the 16 digits (3000000119209290) is 1 and decides.
TEST(NumberTextSingle, RoundsOnTheEighthDigit) {
    EXPECT_SINGLE_TEXT(" .3 ", 0.3f);
    EXPECT_SINGLE_TEXT(" 1.000001 ", 1.00000095367431640625f);  // 1.000000953674316: 9 decides
}

// An empty part counts as all digits, so callers test for emptiness wherever a digit is required.
bool all_digits(std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The shapes of a number text, with N = 16 (letter "D") or N = 7 (letter "E"): the sign position,
// then "0"; or up to N digits without a point, the first not 0; or a point with up to N places, the
// last not 0, after at most N − 1 digits of which the first is not 0; or the exponent form
// "d.dddD+dd" with up to N digits, the last not 0, and a two- or three-digit exponent; then a
// space.
bool has_number_text_shape(const std::string& text, int n, char letter) {
    // The size test comes first because the indexing and the size − 2 below need at least a sign,
    // one character and the closing blank.
    if (text.size() < 3 || (text[0] != ' ' && text[0] != '-') || text.back() != ' ') return false;
    const std::string_view body = std::string_view(text).substr(1, text.size() - 2);
    // Zero is allowed only with a blank in the sign position, so "-0 " fails here.
    if (body == "0") return text[0] == ' ';
    const size_t letter_at = body.find(letter);
    if (letter_at != std::string_view::npos) {
        const std::string_view mantissa = body.substr(0, letter_at);
        const std::string_view power = body.substr(letter_at + 1);
        // power includes its sign: "+16" has 3 characters and "+308" has 4, the longer one being
        // open to doubles only.
        if (power.size() < 3 || power.size() > (n == 16 ? 4u : 3u)) return false;
        if ((power[0] != '+' && power[0] != '-') || !all_digits(power.substr(1))) return false;
        // A third exponent digit must be needed, so "+016" is refused.
        if (power.size() == 4 && power[1] == '0') return false;
        if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
        if (mantissa.size() == 1) return true;
        const std::string_view rest = mantissa.substr(1);
        // rest starts with the point, so its length equals the mantissa's digit count:
        // ".797693134862316" has 16 characters and belongs to 16 digits. At least 2 characters
        // rule out a bare point, as in "1.D+05".
        return rest.size() >= 2 && static_cast<int>(rest.size()) <= n && rest[0] == '.' &&
               all_digits(rest.substr(1)) && rest.back() != '0';
    }
    const size_t point = body.find('.');
    if (point == std::string_view::npos) {
        return all_digits(body) && body[0] != '0' && static_cast<int>(body.size()) <= n;
    }
    const std::string_view whole = body.substr(0, point);
    const std::string_view places = body.substr(point + 1);
    if (!all_digits(whole) || !all_digits(places) || places.empty() || places.back() == '0') {
        return false;
    }
    if (!whole.empty() && whole[0] == '0') return false;
    // Zeros straight after the point are places but not significant digits: for ".05" the two
    // places minus first = 1 leave one digit. The search finds something whenever whole is empty,
    // because places has been shown to end in a digit other than 0.
    const size_t first = whole.empty() ? places.find_first_not_of('0') : 0;
    const size_t significant = whole.size() + places.size() - first;
    return static_cast<int>(places.size()) <= n && static_cast<int>(significant) <= n;
}

// Tests the checker itself, since the random tests below prove nothing if it accepts too much.
TEST(NumberTextProperties, ShapeCheckRejectsMalformedTexts) {
    for (const char* text :
         {" 0", "-0 ", " 05 ", " .50 ", " 1.D+05 ", " 1D+5 ", " 1D+016 ", " 1E+05 ", " 10.5D+03 ",
          " 12345678901234567 ", " .00000000000000001 ", " 1.2.3 "}) {
        EXPECT_FALSE(has_number_text_shape(text, 16, 'D')) << '"' << text << '"';
    }
    for (const char* text : {" 0 ", "-27 ", " .05 ", " 2.5 ", " 1D+16 ", "-1.797693134862316D+308 ",
                             " .0000000000000001 ", " 1234567890123456 "}) {
        EXPECT_TRUE(has_number_text_shape(text, 16, 'D')) << '"' << text << '"';
    }
    EXPECT_FALSE(has_number_text_shape(" 1E+100 ", 7, 'E'));
    EXPECT_FALSE(has_number_text_shape(" 12345678 ", 7, 'E'));
    EXPECT_TRUE(has_number_text_shape(" 1.234568E+07 ", 7, 'E'));
}

TEST(NumberTextProperties, RandomDoublesHaveTheNumberTextShape) {
    std::mt19937_64 bits(1);
    for (int i = 0; i < 100000; ++i) {
        const double value = testing::random_double(bits);
        const std::string text = text_of(value);
        ASSERT_LE(text.size(), 24u) << value;
        ASSERT_TRUE(has_number_text_shape(text, 16, 'D')) << text << " for " << value;
        // Negative zero has its sign bit set but prints a blank, hence the second condition.
        ASSERT_EQ(text[0] == '-', std::signbit(value) && value != 0) << text;
    }
}

TEST(NumberTextProperties, RandomSinglesHaveTheNumberTextShape) {
    std::mt19937_64 bits(2);
    for (int i = 0; i < 100000; ++i) {
        const float value = testing::random_single(bits);
        const std::string text = text_of(value);
        // This bound is loose for a single: sign, "1.234567E+07" and blank come to 14 characters.
        ASSERT_LE(text.size(), 24u) << value;
        ASSERT_TRUE(has_number_text_shape(text, 7, 'E')) << text << " for " << value;
        ASSERT_EQ(text[0] == '-', std::signbit(value) && value != 0) << text;
    }
}

// Ordered distance between two doubles of the same sign, in units in the last place.
uint64_t ulps_apart(double a, double b) {
    // With the sign removed, the bit patterns of doubles rise with their values and neighbours
    // differ by 1, even where the exponent changes.
    const uint64_t x = bits_of(std::fabs(a));
    const uint64_t y = bits_of(std::fabs(b));
    return x > y ? x - y : y - x;
}

// p, the number of digits before the decimal point, of a number text ("-1.5D-16 " gives -15).
int digits_before_point(const std::string& text) {
    const size_t letter = text.find_first_of("DE");
    // stoi takes the sign and stops at the closing blank. One is added because the mantissa has
    // one digit before its point: "1D+16" is a 17-digit number.
    if (letter != std::string::npos) return std::stoi(text.substr(letter + 1)) + 1;
    const size_t point = text.find('.');
    // Without a point, all but the sign and the closing blank are digits: " 100 " has 5 characters
    // and gives 3.
    if (point == std::string::npos) return static_cast<int>(text.size()) - 2;
    if (point > 1) return static_cast<int>(point) - 1;
    // Zeros after the point count downwards: in " .05 " the point is at 1 and the 5 at 3, which
    // gives -1; " .5 " gives 0.
    return -static_cast<int>(text.find_first_not_of('0', point + 1) - point - 1);
}

// strtod and strtold know E but not D as an exponent letter and would read "1D+16" as 1.
std::string with_e(std::string text) {
    for (char& c : text)
        c = c == 'D' ? 'E' : c;
    return text;
}

// Sixteen digits do not always single out a double (1.837990257228624D-283 stands for doubles two
// units apart), so the text is checked in two steps: it lies within 0.50018 units of its 16th digit
// of the value (plus the scaling's own error: table entries and products, seven roundings of at
// most 2^-64 each, under 0.004 units), and reading it lands within one unit of the double nearest
// to the text. The distance is measured in long double, which must be wider than double at the
// value: a double-double long double (powerpc64le) is no wider than double below its smallest
// normal number, about 2e-292, and reads such a text back as the double itself, a distance of 0
// that would pass whatever the text: those values are left out there.
TEST(NumberTextProperties, ADoubleTextLiesWithinHalfAUnitOfItsSixteenthDigit) {
    if (LDBL_MANT_DIG < 64) {
        GTEST_SKIP() << "long double is no wider than double here: the distance cannot be measured";
    }
    std::mt19937_64 bits(3);
    for (int i = 0; i < 100000; ++i) {
        const double value = testing::random_double(bits);
        if (std::fabs(static_cast<long double>(value)) < LDBL_MIN) continue;
        const std::string text = text_of(value);
        const long double decimal = std::strtold(with_e(text).c_str(), nullptr);
        const long double unit = std::pow(10.0L, digits_before_point(text) - 16);
        ASSERT_LE(std::fabs(decimal - value), 0.5042L * unit) << text << " for " << value;
    }
}

TEST(NumberTextProperties, ADoubleTextReadsBackWithinOneUnitOfTheNearestDouble) {
    // The same seed as in the test before, so both steps judge the same doubles.
    std::mt19937_64 bits(3);
    for (int i = 0; i < 100000; ++i) {
        const double value = testing::random_double(bits);
        const std::string text = text_of(value);
        const ScannedNumber back = scan_number(text, NumberKind::double_);
        ASSERT_TRUE(back.accepted) << text;
        ASSERT_EQ(std::signbit(back.value), std::signbit(value)) << text;
        const double nearest = std::strtod(with_e(text).c_str(), nullptr);
        // The reference is the double nearest to the text, not the original value, which can lie
        // further away, as the next test shows.
        ASSERT_LE(ulps_apart(back.value, nearest), 1u)
            << text << " read back as " << std::hexfloat << back.value << ", nearest " << nearest;
    }
}

TEST(NumberTextProperties, SixteenDigitsCanStandForDoublesTwoUnitsApart) {
    EXPECT_LE(ulps_apart(0.1, scan_number(text_of(0.1), NumberKind::double_).value), 1u);
    EXPECT_EQ(2u,
              ulps_apart(0x1.b54cb387d1657p-940,
                         scan_number(text_of(0x1.b54cb387d1657p-940), NumberKind::double_).value));
}

// Sign, 16 digits, point, letter, exponent sign, three exponent digits and closing blank add up to
// 24. The second value is the smallest subnormal with a minus.
TEST(NumberTextProperties, LongestTextIsTwentyFourCharacters) {
    EXPECT_EQ(24u, text_of(-std::numeric_limits<double>::max()).size());
    EXPECT_EQ(24u, text_of(double_from_bits(0x8000000000000001ull) * 1.0).size());
}

using NumberTextAgainstHardware = testing::NumberTextOracleTest;

// Pins the oracle to texts already expected above before it is used as the reference. Its second
// argument selects the single form.
TEST_F(NumberTextAgainstHardware, OracleReproducesKnownTexts) {
    EXPECT_EQ(" 1.797693134862316D+308 ", oracle_.text(std::numeric_limits<double>::max(), false));
    EXPECT_EQ(" .00001 ", oracle_.text(0.00001f, true));
    EXPECT_EQ(" 1000000000000000 ", oracle_.text(1000000000000000.5, false));
}

TEST_F(NumberTextAgainstHardware, AMillionRandomDoubles) {
    std::mt19937_64 bits(4);
    for (int i = 0; i < 1000000; ++i) {
        const double value = testing::random_double(bits);
        ASSERT_EQ(oracle_.text(value, false), text_of(value))
            << std::hexfloat << value << " (bits " << std::hex << bits_of(value) << ")";
    }
}

TEST_F(NumberTextAgainstHardware, AMillionRandomSingles) {
    std::mt19937_64 bits(5);
    for (int i = 0; i < 1000000; ++i) {
        const float value = testing::random_single(bits);
        ASSERT_EQ(oracle_.text(value, true), text_of(value)) << std::hexfloat << value;
    }
}

// Powers of ten and their neighbours, where the estimated exponent and the correction matter most.
TEST_F(NumberTextAgainstHardware, PowersOfTenAndTheirNeighbours) {
    for (int p = -323; p <= 308; ++p) {
        const double power = std::strtod(("1e" + std::to_string(p)).c_str(), nullptr);
        double value = power;
        // Four steps down and nine values upwards cover the power and four neighbours on each
        // side. For 1e-323, two units above zero, the steps stop at 0 and the walk covers 0 to 8
        // units.
        for (int step = 0; step < 4; ++step)
            value = std::nextafter(value, 0.0);
        for (int step = 0; step < 9; ++step, value = std::nextafter(value, HUGE_VAL)) {
            ASSERT_EQ(oracle_.text(value, false), text_of(value)) << std::hexfloat << value;
            const auto single = static_cast<float>(value);
            // Powers beyond the single range become infinite and are passed over; those too small
            // become zero and are still compared.
            if (std::isfinite(single)) {
                ASSERT_EQ(oracle_.text(single, true), text_of(single)) << std::hexfloat << single;
            }
        }
    }
}

}  // namespace
}  // namespace veldrano
