// SPDX-License-Identifier: MIT
#include "arithmetic/scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "support/bits.hpp"

namespace veldrano {
namespace {

using test::bits_of;
using test::double_from_bits;

// Feeds literal lines to scan_number and scan_text and compares acceptance, cause of rejection and
// result with what is written beside them. The four expect helpers run a scan and do the
// comparing, so most tests are plain tables of lines. Numeric results are compared by bit pattern,
// which makes a wrong sign of zero or a last-bit difference a failure. After the tables come two
// randomized tests with fixed seeds: one prints doubles and reads them back, the other repeats the
// scanner's arithmetic in long double and demands identical bits.
constexpr NumberKind kDouble = NumberKind::double_;
constexpr NumberKind kSingle = NumberKind::single;

// Accepted, with exactly this value (the sign of zero included).
void expect_number(std::string_view line, NumberKind kind, double expected) {
    const ScannedNumber scanned = scan_number(line, kind);
    EXPECT_TRUE(scanned.accepted) << '"' << line << "\" rejected";
    EXPECT_EQ(Rejection::none, scanned.rejection) << '"' << line << '"';
    // Comparing the doubles themselves would let -0.0 pass for 0.0. The scanner tells them apart:
    // "-0" gives plus zero, "-1E-400" gives minus zero.
    EXPECT_EQ(bits_of(expected), bits_of(scanned.value))
        << '"' << line << "\" gave " << scanned.value << ", not " << expected;
}

// Rejection::none is a valid expectation here: it stands for a line refused without a message. The
// accepted flag must therefore be checked as well, since the cause alone does not tell such a line
// from an accepted one.
void expect_rejected(std::string_view line, NumberKind kind, Rejection why) {
    const ScannedNumber scanned = scan_number(line, kind);
    EXPECT_FALSE(scanned.accepted) << '"' << line << "\" accepted as " << scanned.value;
    EXPECT_EQ(why, scanned.rejection) << '"' << line << '"';
}

void expect_text(std::string_view line, std::string_view expected) {
    const ScannedText scanned = scan_text(line);
    EXPECT_TRUE(scanned.accepted) << '"' << line << "\" rejected";
    EXPECT_EQ(expected, scanned.text) << '"' << line << '"';
}

void expect_text_rejected(std::string_view line) {
    EXPECT_FALSE(scan_text(line).accepted) << '"' << line << '"';
}

TEST(RejectionMessage, NamesTheTwoCauses) {
    EXPECT_EQ("", rejection_message(Rejection::none));
    EXPECT_EQ("Overflow", rejection_message(Rejection::overflow));
    EXPECT_EQ("Type mismatch", rejection_message(Rejection::type_mismatch));
}

TEST(ScanText, UnquotedTextLosesTheBlanksAround) {
    expect_text("1", "1");
    expect_text("  4  ", "4");
    expect_text("", "");
    expect_text("   ", "");
    expect_text("a b ", "a b");
    // A quotation mark opens quoted text only as the first character after the leading blanks;
    // later in unquoted text it is an ordinary character.
    expect_text("ab\"c", "ab\"c");
}

TEST(ScanText, QuotedTextIsKeptAsTyped) {
    expect_text("\"4\"", "4");
    expect_text("\" 4 \"", " 4 ");
    expect_text("\"1,2\"", "1,2");
    expect_text("\"4  ", "4  ");  // no closing mark: up to the end of the line
    expect_text("  \"4\"   ", "4");
    expect_text("\"\"", "");
}

TEST(ScanText, ACommaOrAnythingAfterTheClosingMarkRejects) {
    // The same comma is accepted inside quotation marks, as in "1,2" above; only outside them does
    // it reject the line.
    expect_text_rejected("1,2");
    expect_text_rejected(",");
    expect_text_rejected("\"4\"x");
    expect_text_rejected("\"4\" x");
    expect_text_rejected("\"4\",");
}

TEST(ScanText, TheTextIsAViewIntoTheLine) {
    // The line needs a name because the result points into it; a temporary string would be gone
    // before the pointer is compared.
    const std::string line = "  \"abc\" ";
    const ScannedText scanned = scan_text(line);
    ASSERT_TRUE(scanned.accepted);
    // Two blanks and the opening mark are skipped, hence offset 3.
    EXPECT_EQ(line.data() + 3, scanned.text.data());
}

TEST(ScanNumberDecimal, TypedLines) {
    expect_number("", kDouble, 0);
    expect_number("12", kDouble, 12);
    expect_number("  -2.5  ", kDouble, -2.5);
    expect_number("1 000 000", kDouble, 1000000);
    expect_number("1 E 5", kDouble, 100000);
    // Blanks are skipped between all parts of a decimal number, so this reads as -1.5e-1.
    expect_number("- 1 . 5 e - 1", kDouble, -0.15);
    expect_number("3.5E2", kDouble, 350);
    expect_number("3.5e2", kDouble, 350);
    expect_number("3.5D2", kDouble, 350);
    expect_number("3.5d+2", kDouble, 350);
    expect_number("350#", kDouble, 350);
    expect_number(".5", kDouble, 0.5);
    expect_number("5.", kDouble, 5);
    expect_number("+7", kDouble, 7);
    // An exponent letter without digits, even with a sign after it, counts as exponent 0.
    expect_number("1E", kDouble, 1);
    expect_number("1E+", kDouble, 1);
    expect_number("1E-", kDouble, 1);
    expect_number("2.5!", kDouble, 2.5);  // not rounded to single
    expect_number("100%", kDouble, 100);
    // The sign takes part in the range check: 32768% without the minus is a type mismatch.
    expect_number("-32768%", kDouble, -32768);
    expect_number("32767 %", kDouble, 32767);
    expect_number("2147483647&", kDouble, 2147483647);
    expect_number("-2147483648&", kDouble, -2147483648.0);
    expect_number("0.1", kDouble, 0.1);
    expect_number("123456789012345678", kDouble, 123456789012345678.0);
}

TEST(ScanNumberDecimal, NoDigitOtherThanZeroIsPlusZero) {
    // With no nonzero digit the sign is dropped and the exponent has no effect, so "-0E999" is
    // plus zero and not an overflow.
    for (const char* line :
         {"-", ".", "..", "E", "E5", "-0", "-0.000", "-.E-7", "  ..  ", "+", "#", "-0E999"}) {
        expect_number(line, kDouble, 0.0);
    }
}

TEST(ScanNumberDecimal, DigitsAfterTheEighteenthAreDroppedButKeepTheirPlace) {
    // 1234567890123456789 keeps 123456789012345678 and a tenfold place.
    expect_number("1234567890123456789", kDouble, 1234567890123456780.0);
    // The expected value comes from the scanner itself because scaling may differ from a C++
    // literal in the last bit. The 23 digits of the next line keep 18 and leave five places, the
    // same as E5.
    const double kept = scan_number("123456789012345678E5", kDouble).value;
    expect_number("12345678901234567899999", kDouble, kept);
    expect_number("1234567890123456789.9999", kDouble, 1234567890123456780.0);
    expect_number("1.23456789012345678999", kDouble,
                  scan_number("1.23456789012345678", kDouble).value);
    // Leading zeros do not use up the eighteen digits, before or after the point.
    expect_number("0.000000000000000000000000000001", kDouble, 1e-30);
    expect_number("00000000000000000000000012", kDouble, 12);
}

TEST(ScanNumberDecimal, ExponentLimits) {
    expect_number("1E-400", kDouble, 0);
    // Underflow of a nonzero number keeps the sign, unlike a line whose digits are all zero.
    expect_number("-1E-400", kDouble, -0.0);
    expect_number("1E-99999", kDouble, 0);  // counts as 1E-32767
    expect_number("1E308", kDouble, 1e308);
    // The range applies to the whole number, not to the typed exponent: 10^-5 times 10^313 is
    // 10^308.
    expect_number("0.00001E313", kDouble, 1e308);
    expect_number("1E-320", kDouble, 1e-320);  // subnormal, no message
    expect_number("4.9406564584124654E-324", kDouble, std::numeric_limits<double>::denorm_min());
    expect_number("100000000000000000000000000000E-338", kDouble, 1e-309);
    expect_rejected("1E99999", kDouble, Rejection::overflow);
    expect_rejected("1E999", kDouble, Rejection::overflow);
}

TEST(ScanNumberDecimal, TheDoubleRangeEndsHalfwayToTwoToThe1024) {
    // Both this number and the one ending in 59 exceed the largest double, 2^1024 − 2^971. The
    // limit is the halfway point 2^1024 − 2^970, about 1.79769313486231581E308, which falls
    // between them.
    expect_number("1.7976931348623158E308", kDouble, std::numeric_limits<double>::max());
    expect_number("-1.7976931348623158E308", kDouble, -std::numeric_limits<double>::max());
    expect_rejected("1.7976931348623159E308", kDouble, Rejection::overflow);
    expect_rejected("-1.7976931348623159E308", kDouble, Rejection::overflow);
    expect_rejected("1E309", kDouble, Rejection::overflow);
}

// Scaling in extended precision does not always give the nearest double.
TEST(ScanNumberDecimal, ScalingCanMissTheNearestDoubleByOne) {
    const ScannedNumber scanned = scan_number("5.7153999477E-20", kDouble);
    ASSERT_TRUE(scanned.accepted);
    // The two patterns differ by one unit in the last place. A scanner that rounded correctly
    // would fail here, so the test fixes the scaling method as well as its accuracy.
    EXPECT_EQ(0x3BF0DE6F216E7684u, bits_of(scanned.value));
    EXPECT_EQ(0x3BF0DE6F216E7685u, bits_of(5.7153999477E-20));
}

TEST(ScanNumberDecimal, SecondDecimalPoint) {
    expect_number("..", kDouble, 0);
    expect_rejected("...", kDouble, Rejection::none);
    expect_rejected("1.2.3", kDouble, Rejection::none);
    expect_rejected("..5", kDouble, Rejection::none);
    // Even a zero counts as a digit here: ".." is accepted as 0, but a second point after any
    // digit rejects the line.
    expect_rejected("0..", kDouble, Rejection::none);
    // A second point after digits ends the number, which is still checked against the range.
    expect_rejected("1" + std::string(310, '0') + "..", kDouble, Rejection::overflow);
}

TEST(ScanNumberDecimal, RejectedWithoutMessage) {
    // In these lines a character is left over where the number ends. In "1E2.5" it is the point,
    // because an exponent takes digits only.
    for (const char* line : {"12abc", "abc", "1,5", "1.2.3", "...", "$5", "0x10", "1/2", "5%x",
                             "1E5E", "--5", "5-", "1 2 3 x", "1E2.5"}) {
        expect_rejected(line, kDouble, Rejection::none);
    }
}

TEST(ScanNumberSuffix, IntegerSuffixesNeedAnIntegerOfTheirRange) {
    // The notation counts, not just the value: "1.0%" and "1E2%" are whole numbers but have a
    // point or an exponent. A digit is required too, so "%" fails where "#" alone reads as 0.
    for (const char* line :
         {"1.5%", "40000%", "32768%", "1E2%", "&H10000%", "1.0%", "-32769%", "%", "-%", "1E%", ".%",
          "2147483648&", "-2147483649&", "1.5&", "1D0&", "&H%", "&&"}) {
        expect_rejected(line, kDouble, Rejection::type_mismatch);
    }
}

TEST(ScanNumberSuffix, SuffixCheckComesBeforeTheRangeAndTheLineEnd) {
    // Lines with two faults show the order of the checks: suffix, then range, then leftover
    // characters. This one is out of range too, but the suffix is judged first.
    expect_rejected("1E999%", kDouble, Rejection::type_mismatch);
    expect_rejected("1E999x", kDouble, Rejection::overflow);
    expect_rejected("1.5%x", kDouble, Rejection::type_mismatch);
    expect_rejected("1E39x", kSingle, Rejection::overflow);
    expect_rejected("1" + std::string(400, '9') + "%", kDouble, Rejection::type_mismatch);
}

TEST(ScanNumberSuffix, OnlyOneSuffixIsTaken) {
    expect_rejected("5##", kDouble, Rejection::none);
    expect_rejected("5%!", kDouble, Rejection::none);
    expect_number("5 # ", kDouble, 5);
    // After the second point that ends a number of no digits, blanks before the suffix too.
    expect_number(".. #", kDouble, 0);
    // The type mismatch proves that the suffix was reached across the blanks; a leftover character
    // would have given Rejection::none.
    expect_rejected(". . %", kDouble, Rejection::type_mismatch);
}

TEST(ScanNumberRadix, TypedLines) {
    expect_number("&H1F", kDouble, 31);
    expect_number("&h1f", kDouble, 31);
    expect_number("&Ha", kDouble, 10);
    expect_number("&hA", kDouble, 10);
    expect_number("&HfedcbA", kDouble, 0xFEDCBA);
    expect_number("  &HfF  ", kDouble, 255);
    expect_number("&O17", kDouble, 15);
    expect_number("&o17", kDouble, 15);
    expect_number("&17", kDouble, 15);
    // Without a suffix, a pattern that fits 16 bits is read as a signed 16-bit integer, so FFFF is
    // 65535 − 65536 = -1. One more bit, as in &H10000, or the suffix & selects the 32-bit reading.
    expect_number("&HFFFF", kDouble, -1);
    expect_number("&H8000", kDouble, -32768);
    expect_number("&H7FFF", kDouble, 32767);
    expect_number("&H10000", kDouble, 65536);
    expect_number("&HFFFF&", kDouble, 65535);
    expect_number("&HFFFFFFFF", kDouble, -1);
    expect_number("&H80000000", kDouble, -2147483648.0);
    expect_number("&H-10", kDouble, -16);
    expect_number("&H+10", kDouble, 16);
    expect_number("&-17", kDouble, -15);
    expect_number("&O-1&", kDouble, -1);
    expect_number("&HFFFF%", kDouble, -1);
    expect_number("&H1F#", kDouble, 31);
    expect_number("&H1F!", kDouble, 31);
}

TEST(ScanNumberRadix, BlanksEndTheNumber) {
    // Decimal numbers allow inner blanks and radix numbers do not: "32767 %" is accepted, "&H1F %"
    // is not. Blanks around the whole number are still fine.
    expect_rejected("& 17", kDouble, Rejection::none);
    expect_rejected("&H 1F", kDouble, Rejection::none);
    expect_rejected("&H1 F", kDouble, Rejection::none);
    expect_rejected("&H1F %", kDouble, Rejection::none);
    expect_rejected("&H- 1", kDouble, Rejection::none);
}

TEST(ScanNumberRadix, DigitsOfTheOtherRadixEndTheNumber) {
    expect_rejected("&O8", kDouble, Rejection::none);
    expect_rejected("&18", kDouble, Rejection::none);
    expect_rejected("&H1G", kDouble, Rejection::none);
    // E is a hexadecimal digit here, not an exponent letter, so the plus sign is left over.
    expect_rejected("&HE+5", kDouble, Rejection::none);
}

// Without digits the value is 0; digits beyond 32 bits keep the last 32 bits.
TEST(ScanNumberRadix, ValuesTheLineLeavesOpen) {
    expect_number("&", kDouble, 0);
    expect_number("&H", kDouble, 0);
    expect_number("&O  ", kDouble, 0);
    expect_number("&H#", kDouble, 0);
    expect_number("&H-", kDouble, 0);
    expect_number("&H123456789", kDouble, 0x23456789);
    expect_number("&H1000000001", kDouble, 1);
    expect_number("&O77777777777", kDouble, -1);  // 33 bits of ones
}

TEST(ScanNumberSingle, TypedLines) {
    expect_number("", kSingle, 0);
    expect_number("7", kSingle, 7);
    expect_number("e", kSingle, 0);
    expect_number("0.1", kSingle, static_cast<double>(0.1f));
    expect_number("3.4E38", kSingle, static_cast<double>(3.4E38f));
    expect_number("3.4028235E38", kSingle, static_cast<double>(std::numeric_limits<float>::max()));
    // The smallest single is about 1.4E-45. 1E-46 is below half of it and rounds to 0, while 1E-45
    // is above half and rounds up to it.
    expect_number("1E-46", kSingle, 0);  // below the subnormal range, no message
    expect_number("1E-45", kSingle, static_cast<double>(std::numeric_limits<float>::denorm_min()));
    // 2147483647 needs 31 significant bits and a single holds 24, so it rounds up to 2^31.
    expect_number("&H7FFFFFFF", kSingle, 2147483648.0);
    for (const char* line : {"x", "yes", "no"})
        expect_rejected(line, kSingle, Rejection::none);
}

TEST(ScanNumberSingle, TheSingleRangeEndsHalfwayToTwoToThe128) {
    expect_rejected("3.41E38", kSingle, Rejection::overflow);
    expect_rejected("1E39", kSingle, Rejection::overflow);
    expect_rejected("-1E39", kSingle, Rejection::overflow);
    // 2^128 − 2^103 and the double below it: the first rejected, the second the largest single.
    expect_rejected("340282356779733661637539395458142568448", kSingle, Rejection::overflow);
    expect_number("340282356779733623858607532500980858880", kSingle,
                  static_cast<double>(std::numeric_limits<float>::max()));
    // Dropping digits after the eighteenth lowers this number by about 6.4E20, but doubles here
    // are 2^75, about 3.8E22, apart, so it still becomes 2^128 − 2^103. As a single it is rejected
    // although the kept digits lie below that limit, so the single range is judged after rounding
    // to double.
    expect_number("340282356779733661637539395458142568448", kDouble,
                  340282356779733661637539395458142568448.0);
}

TEST(ScanNumberSingle, TheNumberIsRoundedTwice) {
    // 1.00000005960464477539062501 lies just above the halfway point 1 + 2^-24 between the singles
    // 1 and 1 + 2^-23, but it is read as the double 1 + 2^-24, which then ties to even.
    expect_number("1.00000005960464477539062501", kSingle, 1.0);
}

// Reading the shortest round-trip text of random doubles gives the double back, within one unit.
TEST(ScanNumberProperties, RandomDoublesReadBackWithinOneUnit) {
    std::mt19937_64 bits(11);
    char text[64];
    for (int i = 0; i < 100000; ++i) {
        const uint64_t pattern = bits();
        const double value = double_from_bits(pattern);
        // Random patterns include infinities and NaNs, which print as words and not as numbers.
        if (!std::isfinite(value)) continue;
        // One digit before the point and 17 after make 18, exactly as many as the scanner keeps.
        std::snprintf(text, sizeof text, "%.17E", value);
        const ScannedNumber scanned = scan_number(text, kDouble);
        ASSERT_TRUE(scanned.accepted) << text;
        // With the sign cleared, the bit patterns of doubles are ordered like their values and
        // neighbours differ by 1, even across a power of two. The difference below is therefore a
        // distance in units of the last place.
        const uint64_t a = bits_of(std::fabs(value));
        const uint64_t b = bits_of(std::fabs(scanned.value));
        ASSERT_LE(a > b ? a - b : b - a, 1u) << text;
        ASSERT_EQ(std::signbit(value), std::signbit(scanned.value)) << text;
    }
}

// The same reading done with the hardware's 80-bit products: digits padded to 18, the power table's
// factors from the C library's correctly rounded strtold, the double limit, the rounding to double.
TEST(ScanNumberAgainstHardware, RandomDigitsAndExponents) {
    if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the x87 80-bit format here";
    // Indexed directly by the power; entry 0 stays unset and is never read, because a zero digit
    // is skipped below.
    long double up[321];
    long double down[321];
    for (int p = 1; p <= 320; ++p) {
        up[p] = std::strtold(("1e" + std::to_string(p)).c_str(), nullptr);
        down[p] = std::strtold(("1e-" + std::to_string(p)).c_str(), nullptr);
    }
    // (2^54 − 1)·2^970 is 2^1024 − 2^970, halfway between the largest double and 2^1024. Its 54
    // bits fit the 64-bit significand, so it is exact.
    const long double limit = std::ldexp(static_cast<long double>((1ull << 54) - 1), 970);
    std::mt19937_64 bits(12);
    for (int i = 0; i < 200000; ++i) {
        const int count = 1 + static_cast<int>(bits() % 18);
        // The first digit is never 0, so the count equals the number of significant digits and the
        // value is not zero.
        std::string digits(1, static_cast<char>('1' + bits() % 9));
        while (static_cast<int>(digits.size()) < count)
            digits += static_cast<char>('0' + bits() % 10);
        const int exponent = static_cast<int>(bits() % 700) - 360;
        const bool negative = bits() & 1;
        const std::string line = (negative ? "-" : "") + digits + "E" + std::to_string(exponent);

        // Padding to 18 digits keeps m below 10^18, which both uint64_t and the 64-bit significand
        // hold exactly.
        uint64_t m = std::stoull(digits);
        for (int j = count; j < 18; ++j)
            m *= 10;
        // Padding multiplied the digits by 10^(18 − count), which the exponent takes back: "25E3"
        // gives m = 25·10^16 and e = 2 − 18 + 3 = -13. Clamping changes no outcome: at 314 the
        // product is at least 10^331, and at -346 it is below 10^-328, which rounds to zero. It
        // also keeps the table index at most 5·64 = 320.
        const int e = std::clamp(count - 18 + exponent, -346, 314);
        long double x = static_cast<long double>(m);
        // The exponent is split into base-eight digits: 13 is 5 + 1·8, so x is multiplied by 1e-5
        // and then by 1e-8. Products round to 64 bits, so another order of the factors could
        // change the last bit.
        for (int step : {1, 8, 64}) {
            const int digit = (e < 0 ? -e : e) / step % 8;
            if (digit != 0) x *= e < 0 ? down[digit * step] : up[digit * step];
        }
        const ScannedNumber scanned = scan_number(line, kDouble);
        // The test comes before narrowing, on the magnitude alone, and a product equal to the
        // limit already overflows.
        if (x >= limit) {
            ASSERT_FALSE(scanned.accepted) << line;
            ASSERT_EQ(Rejection::overflow, scanned.rejection) << line;
        } else {
            ASSERT_TRUE(scanned.accepted) << line;
            // This is the second rounding, after those of the products. Negating first gives -0.0
            // when a negative number underflows, and the bit comparison requires that of the
            // scanner too.
            const double expected = static_cast<double>(negative ? -x : x);
            ASSERT_EQ(bits_of(expected), bits_of(scanned.value)) << line;
        }
    }
}

}  // namespace
}  // namespace veldrano
