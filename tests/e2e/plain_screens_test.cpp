// SPDX-License-Identifier: MIT
// The program on the plain stream, input piped in: every calculation screen of the geometry, math
// and conversions families visited once, and one screen of each figure family, read from the
// transcript.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/program_runs.hpp"

namespace {

using veldrano::test::PlainRun;
using veldrano::test::veldrano_program;

// Feeds whole sessions to the program through a pipe and looks in the transcript for the lines
// that matter. Most tests describe visits, each a trip from the main menu into one calculation and
// back, which expect_visits joins into a single input for a single run. Since the visits share
// that run, an entry too many or too few in one of them shifts the input of those after it.
// Run-time errors end the program, so they get a run each.
PlainRun run_plain(const std::string& input) {
    return veldrano::test::run_plain(input, veldrano_program());
}

std::vector<std::string> lines_of(const std::string& output) {
    std::vector<std::string> lines;
    // Empty lines inside the output are kept, since the error checks depend on them. Text after
    // the last CR LF becomes a final line, but output that ends in CR LF adds none: "a", CR LF, CR
    // LF, "b" gives "a", "" and "b".
    std::size_t start = 0;
    for (std::size_t end; (end = output.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(output.substr(start, end - start));
    }
    if (start < output.size()) lines.push_back(output.substr(start));
    return lines;
}

// One visit from the main menu: the lines typed, and lines that the transcript must show in
// this order.
struct Visit {
    // The first entry is the main menu choice, so the list must not be empty. The Enter for the
    // return prompt is left out, because expect_visits adds it.
    std::vector<std::string> typed;
    std::vector<std::string> shown;
};

// The space at the end belongs to the prompt: the echoed choice follows it directly, and whole
// lines are compared.
constexpr std::string_view main_prompt = "Enter your choice now? ";
constexpr std::string_view back = "Press the enter key to return to the main menu...";

// Types the title's Enter, every visit with the Enter at its return prompt, then leaves through
// the closing screen; checks that each visit's lines appear, in order, as whole lines.
void expect_visits(const std::vector<Visit>& visits) {
    std::string input = "\n";
    for (const Visit& visit : visits) {
        for (const std::string& line : visit.typed)
            input += line + "\n";
        // Answers the return prompt and so brings the program back to the main menu for the next
        // visit.
        input += "\n";
    }
    // The menu has four options, so 5 leads to the closing screen, and the last Enter answers its
    // exit prompt.
    input += "5\n\n";
    const PlainRun ran = run_plain(input);
    EXPECT_EQ(ran.status, 0);
    const std::vector<std::string> lines = lines_of(ran.output);
    // One position serves all visits and moves only forward, so a line found for one visit cannot
    // count again for a later one. Lines in between that are not listed are passed over.
    std::size_t next = 0;
    for (const Visit& visit : visits) {
        std::vector<std::string> expected = visit.shown;
        // A visit that types 2 first is expected to begin with "Enter your choice now? 2". This
        // ties its lines to the right menu choice, since figure and math screens share some
        // prompts.
        expected.insert(expected.begin(), std::string(main_prompt) + visit.typed.front());
        expected.push_back(std::string(back));
        for (const std::string& line : expected) {
            std::size_t found = next;
            // The match is exact, including blanks at the end, as in "The volume of the cube is 27
            // ".
            while (found < lines.size() && lines[found] != line)
                ++found;
            // Leaves the function at the first missing line; going on from there would report
            // every later line as missing too.
            ASSERT_LT(found, lines.size())
                << "missing after line " << next << ": \"" << line << "\"\n"
                << ran.output;
            next = found + 1;
        }
    }
    ASSERT_LT(next, lines.size());
    // The Enter typed at this prompt ends its line with CR LF, so lines_of adds no empty line
    // after it and the prompt is the last one.
    EXPECT_EQ(lines.back(), "Press the enter key to exit...");
}

// The digits in the results are the program's own precision and must not be tidied. A circle of
// diameter 1 gives 3.141592741012573, the single-precision value of pi written out with more
// digits.
TEST(Transcript, OneScreenOfEachFamily) {
    // clang-format off
    expect_visits({
        {{"1", "2", "1", "3"}, {"Which one do you choose? 2", "What shape? 1", "What is the length of one of the edges of the cube? 3", "The volume of the cube is 27 "}},
        {{"1", "1", "8", "3", "5", "2"}, {"Which one do you choose? 1", "What shape? 8", "What is the length of one of the bases of the trapezoid? 3", "What is the length of the other base of the trapezoid? 5", "What is the altitude of the trapezoid? 2", "The area of the trapezoid is 8 "}},
        {{"2", "6", "1"}, {"Which option do you choose? 6", "What is the diameter of the circle? 1", "The circumference of the circle is 3.141592741012573 "}},
        {{"3", "4", "6", "3"}, {"Which one do you choose? 4", "What is the divisor? 6", "What is the dividend? 3", " 6 / 3 = 2 "}},
        {{"4", "4", "10"}, {"Enter your choice? 4", "How many feet do you want to convert into meters? 10", "There are 3.048000037670135 meters in 10 feet."}},
    });
    // clang-format on
}

// The hypotenuse is expected with seven digits and the other roots with sixteen, so the number of
// digits is part of what is checked. The third angle is 180 - 30.5 - 60.25 = 89.25.
TEST(Transcript, EveryGeometryScreen) {
    // clang-format off
    expect_visits({
        {{"2", "1", "30.5", "60.25"}, {"Which option do you choose? 1", "What is the measure of one of the angles of the triangle? 30.5", "What is the measure of the second angle of the triangle? 60.25", "The measure of the third angle is 89.25 "}},
        {{"2", "2", "1", "2"}, {"What is the measure of one of the legs of the right triangle? 1", "What is the measure of the second leg of the right triangle? 2", "The hypotenuse of the right triangle is 2.236068 "}},
        {{"2", "3", "5", "12", "13"}, {"Please give the numbers in order of least to greatest.", "What is the first number? 5", "What is the second number? 12", "What is the third number? 13", "They make up a Pythagorean triple."}},
        {{"2", "4", ".5"}, {"What is the length of one side of the square? .5", "The length of the diagonals of the square is .7071067811865476 "}},
        {{"2", "5", "10"}, {"What is the length of one side of the equilateral triangle? 10", "The altitude of the equilateral triangle is 8.660254037844387 "}},
        {{"2", "6", "2"}, {"What is the diameter of the circle? 2", "The circumference of the circle is 6.283185482025146 "}},
    });
    // clang-format on
}

// A number is printed with a place for its sign in front and a blank behind, hence "= .3 " but
// "=-3 ". The tangent of 90 degrees is finite because single-precision pi is slightly too large:
// the angle passes the quarter turn by about 4.4E-08, and the result is about -1 divided by that.
TEST(Transcript, EveryMathScreen) {
    // The degree sign is written as UTF-8.
    // clang-format off
    expect_visits({
        {{"3", "1", ".1", ".2"}, {"What is the first addend? .1", "What is the second addend? .2", " .1 + .2 = .3 "}},
        {{"3", "2", "5", "8"}, {"What is the first number? 5", "What is the second number? 8", " 5 - 8 =-3 "}},
        {{"3", "3", "-2", "0"}, {"What is the first factor? -2", "What is the second factor? 0", "-2 * 0 = 0 "}},
        {{"3", "4", "1", "3"}, {"What is the divisor? 1", "What is the dividend? 3", " 1 / 3 = .3333333333333333 "}},
        {{"3", "5", "10"}, {"What number's square root do you want to find? 10", "The square root of 10 is 3.16227766016838 "}},
        {{"3", "6", "25", "200"}, {"What is the 'part' quantity? 25", "What is the total quantity possible? 200", "The percentage is .125 "}},
        {{"3", "7", "1", "30"}, {"Which one do you choose? 7", "Which one do you choose? 1", "What is the measure of the angle? 30", "The sine of a 30 \u00B0 angle is .5000000126183913 "}},
        {{"3", "7", "2", "60"}, {"What is the measure of the angle? 60", "The cosine of a 60 \u00B0 angle is .499999974763217 "}},
        {{"3", "7", "3", "90"}, {"What is the measure of the angle? 90", "The tangent of a 90 \u00B0 angle is-22877332.42886959 "}},
    });
    // clang-format on
}

// The two temperature prompts run over two lines, with the entry echoed on the second, and the
// first line keeps its blank at the end. Factors such as 2.54 show their single-precision value,
// 2.539999961853027. In 6.213711944996513D-04 the D introduces the exponent of a double-precision
// number.
TEST(Transcript, EveryConversionScreen) {
    // clang-format off
    expect_visits({
        {{"4", "1", "212"}, {"Enter your choice? 1", "How many degrees Fahrenheit do you wish to convert ", "into degrees Celsius? 212", " 100 degrees Celsius is equal to 212 degrees Fahrenheit."}},
        {{"4", "2", "1"}, {"How many inches do you want to convert into centimeters? 1", "There are 2.539999961853027 centimeters in 1 inches."}},
        {{"4", "3", "30"}, {"How many inches do you want to convert into feet? 30", "There are 2.5 feet in 30 inches."}},
        {{"4", "4", "10"}, {"How many feet do you want to convert into meters? 10", "There are 3.048000037670135 meters in 10 feet."}},
        {{"4", "5", "5280"}, {"How many feet do you want to convert into miles? 5280", "There are 1 miles in 5280 feet."}},
        {{"4", "6", "880"}, {"How many yards do you want to convert into miles? 880", "There are .5 miles in 880 yards."}},
        {{"4", "7", "1"}, {"How many meters do you want to convert into miles? 1", "There are 6.213711944996513D-04 miles in 1 meters."}},
        {{"4", "8", "100"}, {"How many degrees Celsius do you want to convert ", "into degrees Fahrenheit? 100", " 212 degrees Fahrenheit is equal to 100 degrees Celsius."}},
        {{"4", "9", "100"}, {"How many centimeters do you want to convert into inches? 100", "There are 39.37007933143675 inches in 100 centimeters."}},
        {{"4", "10", "3"}, {"How many feet do you want to convert into inches? 3", "There are 36 inches in 3 feet."}},
        {{"4", "11", "1"}, {"How many meters do you want to convert into feet? 1", "There are 3.280839854465328 feet in 1 meters."}},
        {{"4", "12", "1"}, {"How many miles do you want to convert into feet? 1", "There are 5280 feet in 1 miles."}},
        {{"4", "13", "1"}, {"How many miles do you want to convert into yards? 1", "There are 1760 yards in 1 miles."}},
        {{"4", "14", "1"}, {"How many miles do you want to convert into meters? 1", "There are 1609.343994140625 meters in 1 miles."}},
    });
    // clang-format on
}

TEST(Transcript, ARejectedEntryIsAskedAgainBeforeTheResult) {
    // clang-format off
    expect_visits({
        {{"4", "4", "abc", "10"}, {"How many feet do you want to convert into meters? abc", "", "Redo from start", "How many feet do you want to convert into meters? 10", "There are 3.048000037670135 meters in 10 feet."}},
    });
    // clang-format on
}

// A run-time error writes its report and ends with its code; nothing of the screen follows.
TEST(Transcript, RunTimeErrorsEndTheProgramWithTheirCode) {
    // Each input starts with the title's Enter and ends at the entry that causes the error. The
    // cube of 1e103 would be 1e309, beyond the largest double of about 1.8e308. Dividing 1 by 0
    // reports a division by zero, but 0 by 0 reports an overflow.
    struct Stop {
        std::string input;
        // Only the start of the report is compared; in the longer ones the text stops just before
        // the address, whose value is not checked.
        std::string report_start;
        int status;
    };
    // clang-format off
    const std::vector<Stop> stops = {
        {"\n1\n2\n1\n1e103\n", "Overflow in line No line number in module VELDRANO at address ", 6},
        {"\n1\n1\n7\n2e154\n", "Overflow in line No line number in module VELDRANO at address ", 6},
        {"\n4\n12\n1E306\n", "Overflow in line No line number in module VELDRANO at address ", 6},
        {"\n3\n4\n1\n0\n", "Division by zero in line No line number in module VELDRANO at address ", 11},
        {"\n3\n4\n0\n0\n", "Overflow in line", 6},
        {"\n3\n5\n-1\n", "Illegal function call in line", 5},
        {"\n3\n7\n2\n2e11\n", "Illegal function call in line", 5},
        {"\n2\n2\n3e38\n3e38\n", "Overflow in line", 6},
    };
    // clang-format on
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.input);
        const PlainRun ran = run_plain(stop.input);
        EXPECT_EQ(ran.status, stop.status);
        const std::vector<std::string> lines = lines_of(ran.output);
        // Needed before the indexing below: with fewer than two lines, size() - 2 would wrap round
        // to a huge index.
        ASSERT_GE(lines.size(), 2u);
        // The last prompt's line, an empty line, the report.
        EXPECT_EQ(lines[lines.size() - 1].rfind(stop.report_start, 0), 0u) << ran.output;
        EXPECT_EQ(lines[lines.size() - 2], "");
        // The return prompt must not appear anywhere, which shows that the calculation did not
        // carry on after the error.
        EXPECT_EQ(ran.output.find(std::string(back)), std::string::npos);
    }
}

}  // namespace
