// SPDX-License-Identifier: MIT
// The calculation menus and screens run in-process on the console: keys in, cells out.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/number_text.hpp"
#include "calc/math.hpp"
#include "calc/menus.hpp"
#include "console/console.hpp"
#include "console/devices.hpp"
#include "flow/screen_texts.hpp"
#include "support/menu_screens.hpp"
#include "support/picture_text.hpp"
#include "support/recording_display.hpp"
#include "support/screen_rows.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano {
namespace {

// What the program does around a family's menu: PI as the main menu sets it, then the menu,
// then a mark on row 1 that shows that the family came back.
template <const Menu& family>
void run_family(Console& console) {
    // Fresh variables for each run, so no test sees values left by another. PI is set before the
    // menu because its screens hand it to their formulas.
    Variables variables;
    variables.PI = 3.1415927f;
    run_menu(console, variables, family);
    // Reached when run_menu returns. A run that ends at a waiting prompt or on a run-time error
    // leaves row 1 without the mark, which is what came_back tells apart.
    console.move_cursor(1, 1);
    console.show_text("BACK", Ending::newline);
}

// What is left once the console has stopped: the cells with the cursor, and the status that
// console.run returned, which is the error code after a fault.
struct Outcome {
    Picture picture;
    int status = 0;
};

// Each line typed and ended with Enter; then the input ends.
Outcome run(const Program& program, const std::vector<std::string>& lines) {
    test::RecordingDisplay display;
    test::ScriptedKeyboard keyboard;
    for (const std::string& line : lines)
        keyboard.line(line);
    Console console(display, &display, keyboard, false);
    Outcome result;
    // The program ends here either by returning, by running out of typed lines or by a fault. The
    // picture is read afterwards, so it holds the last state in each case.
    result.status = console.run(program);
    result.picture = console.picture();
    return result;
}

// The blanks at the end of the row are dropped but those at its start stay, so an index into the
// text plus 1 is still the screen column; at() depends on that.
std::string row_text(const Picture& picture, int row) {
    return test::row_trimmed(picture, row);
}

// The row's text from the column on.
std::string at(const Picture& picture, int row, int column) {
    std::string text = row_text(picture, row);
    // Columns count from 1, so column 10 is index 9. A row that ends before the column gives ""
    // instead of letting substr throw, and the cast keeps the comparison signed.
    return column - 1 < static_cast<int>(text.size()) ? text.substr(column - 1) : "";
}

bool came_back(const Picture& picture) {
    return row_text(picture, 1) == "BACK";
}

// Row and column count from 1, as on the console. The text is a view, so it must outlive the
// check; the literals used here do.
struct Placement {
    int row;
    int column;
    std::string_view text;
};

// Each text at its place, with nothing but blanks before it on its row.
void expect_lines(const Picture& picture, const std::vector<Placement>& lines) {
    for (const Placement& line : lines) {
        // For column 10 this compares columns 1 to 9 with nine blanks; for column 1 it compares
        // nothing.
        EXPECT_EQ(test::text_at(picture, line.row, 1, line.column - 1),
                  std::string(line.column - 1, ' '))
            << "row " << line.row;
        // Compares as many cells as the text has. Whatever follows on the row is not looked at, so
        // a test that needs the rest blank must check it separately.
        EXPECT_EQ(test::text_at(picture, line.row, line.column, static_cast<int>(line.text.size())),
                  line.text)
            << "row " << line.row << " column " << line.column;
    }
}

// What the program does around its main menu: PI as the main menu's top sets it, then the menu.
void run_main_menu(Console& console) {
    // Like run_family but without a mark, since the tests that use this read the screen while a
    // prompt still waits.
    Variables variables;
    variables.PI = 3.1415927f;
    run_menu(console, variables, menus::main);
}

// Each menu, reached from the main menu, as the cells hold it while its prompt waits: nothing on
// the screen but the template and the menu, the cursor after the prompt.
TEST(CalculationMenus, StandWhereTheyBelong) {
    for (const test::MenuScreen& menu : test::menu_screens) {
        SCOPED_TRACE(menu.prompt);
        // The typed entries lead to the menu and then run out, so the picture is the one that
        // stands at its prompt.
        const Outcome r = run(run_main_menu, test::typed_entries(menu));
        EXPECT_EQ(test::dump(test::rows_of(r.picture)),
                  test::dump(test::menu_screen(menu, screen_texts::notice)));
        // Relies on the prompt being the last line of the menu's table. A prompt of 20 characters
        // at column 10 would leave the cursor in column 30.
        const test::Placement& prompt = menu.lines.back();
        EXPECT_EQ(r.picture.cursor_row, prompt.row);
        EXPECT_EQ(r.picture.cursor_column, prompt.column + static_cast<int>(prompt.text.size()));
    }
}

TEST(FigureMenu, TwoLeadsToVolumesAndOneToAreas) {
    const Outcome volumes = run(run_family<menus::figure>, {"2"});
    EXPECT_EQ(at(volumes.picture, 13, 10), "Choose one shape...");
    EXPECT_EQ(at(volumes.picture, 15, 13), "1. Cube");
    const Outcome areas = run(run_family<menus::figure>, {"1"});
    EXPECT_EQ(at(areas.picture, 13, 10), "Choose one shape...");
    // The right-hand column of the menu shares this row, so the text is cut to the nine characters
    // of the first point.
    EXPECT_EQ(at(areas.picture, 15, 13).substr(0, 9), "1. Circle");
}

TEST(FigureMenu, AnyOtherEntryComesBackAtOnce) {
    // "12" begins with a valid choice and must still fail: the whole entry counts, not its first
    // character. "" is Enter alone.
    for (const char* entry : {"3", "0", "12", ""}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(came_back(run(run_family<menus::figure>, {entry}).picture));
    }
}

TEST(VolumeShapeMenu, UnmatchedEntriesComeBackAtOnce) {
    // "06" has the value of choice 6 but not its text; choices are matched as text, not as
    // numbers.
    for (const char* entry : {"7", "0", "06", ""}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(came_back(run(run_family<menus::figure>, {"2", entry}).picture));
    }
}

// The points are the fixed part of the layout: a two-digit number has to start one column further
// left than a one-digit number for its point to line up.
TEST(AreaShapeMenu, ThePointsOfBothColumnsStandInColumns14And48) {
    const Outcome r = run(run_family<menus::figure>, {"1"});
    for (int row = 15; row <= 19; ++row) {
        EXPECT_EQ(r.picture.at(row, 14).character, '.') << row;
        EXPECT_EQ(r.picture.at(row, 48).character, '.') << row;
    }
}

TEST(AreaShapeMenu, TenIsTheSphereAndNearMissesComeBack) {
    const Outcome sphere = run(run_family<menus::figure>, {"1", "10"});
    // Read with text_at because the 34 characters include the blank after the question mark, which
    // at() would drop.
    EXPECT_EQ(test::text_at(sphere.picture, 13, 10, 34), "What is the radius of the sphere? ");
    // "1 0" shows that a blank inside an entry is kept, so it does not turn into "10".
    for (const char* entry : {"11", "0", "010", "1 0", ""}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(came_back(run(run_family<menus::figure>, {"1", entry}).picture));
    }
}

TEST(VolumeScreens, ShowTheResultAfterTheLabelAndWaitOnRow24) {
    // Cylinder with radius 1 and height 1. No line is left for the return prompt, so the result is
    // still on the screen when the run ends.
    const Outcome r = run(run_family<menus::figure>, {"2", "3", "1", "1"});
    expect_lines(r.picture, {
                                {13, 10, "What is the radius of the base of the cylinder? 1"},
                                {14, 10, "What is the height of the cylinder? 1"},
                                {16, 10, "The volume of the cylinder is 3.141592741012573"},
                                {24, 10, "Press the enter key to return to the main menu..."},
                            });
    EXPECT_EQ(row_text(r.picture, 15), "");
}

TEST(VolumeScreens, ComeBackAfterTheReturnPrompt) {
    // The last "" is the Enter that answers the return prompt.
    const Outcome r = run(run_family<menus::figure>, {"2", "1", "3", ""});
    EXPECT_TRUE(came_back(r.picture));
}

TEST(VolumeScreens, OverflowStopsBeforeTheResultLine) {
    // The cube of 1e103 is 1e309, beyond the largest double of about 1.8e308. The formula throws
    // before anything of the result line is written.
    const Outcome r = run(run_family<menus::figure>, {"2", "1", "1e103"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(at(r.picture, 13, 10), "What is the length of one of the edges of the cube? 1e103");
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(row_text(r.picture, row).find("The volume"), std::string::npos) << row;
        EXPECT_EQ(row_text(r.picture, row).find("Press the enter"), std::string::npos) << row;
    }
    // After one question on row 13 the message lands on row 15, the row where the result would
    // have stood.
    EXPECT_EQ(row_text(r.picture, 15).substr(0, 22), "Overflow in line No li");
}

TEST(AreaScreens, OverflowStopsBeforeTheResultLine) {
    // 2e154 squared is 4e308, just too large for a double, although the entry itself is well
    // within range.
    const Outcome r = run(run_family<menus::figure>, {"1", "7", "2e154"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(row_text(r.picture, 15).substr(0, 8), "Overflow");
}

TEST(GeometryMenu, UnmatchedEntriesComeBackAtOnce) {
    for (const char* entry : {"7", "0", "01", ""}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(came_back(run(run_family<menus::geometry>, {entry}).picture));
    }
}

TEST(GeometryScreens, HypotenuseShowsSevenDigits) {
    const Outcome r = run(run_family<menus::geometry>, {"2", "1", "1"});
    EXPECT_EQ(at(r.picture, 16, 10), "The hypotenuse of the right triangle is 1.414214");
}

// The instruction on row 13 and the blank row under it push the three questions to rows 15 to 17
// and the result to row 19.
TEST(GeometryScreens, PythagoreanTripleAsksBelowItsFirstLine) {
    const Outcome yes = run(run_family<menus::geometry>, {"3", "3", "4", "5"});
    expect_lines(yes.picture,
                 {
                     {13, 10, "Please give the numbers in order of least to greatest."},
                     {15, 10, "What is the first number? 3"},
                     {16, 10, "What is the second number? 4"},
                     {17, 10, "What is the third number? 5"},
                     {19, 10, "They make up a Pythagorean triple."},
                 });
    // The same numbers in falling order fail: the root of 25 + 16 is about 6.4, not 3. The screen
    // does not sort the entries.
    const Outcome no = run(run_family<menus::geometry>, {"3", "5", "4", "3"});
    EXPECT_EQ(at(no.picture, 19, 10), "They do not make up a Pythagorean triple.");
}

TEST(GeometryScreens, HypotenuseTooLargeForASingleStops) {
    // The squares add up to 1.8e77, which a double holds, but the root is about 4.2e38 and a
    // single ends near 3.4e38.
    const Outcome r = run(run_family<menus::geometry>, {"2", "3e38", "3e38"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(row_text(r.picture, 16).substr(0, 8), "Overflow");
}

TEST(MathMenu, UnmatchedEntriesComeBackAtOnce) {
    // 7 opens the trigonometry menu, so the last two cases fail there and must come back through
    // both menus. The trace shows the last entry of each list.
    for (const std::vector<std::string>& entries :
         std::vector<std::vector<std::string>>{{"8"}, {"0"}, {"07"}, {""}, {"7", "4"}, {"7", ""}}) {
        SCOPED_TRACE(entries.back());
        EXPECT_TRUE(came_back(run(run_family<menus::math>, entries).picture));
    }
}

// A number is written with a blank or a minus sign in front. Starting the line in column 9 puts
// the first digit in column 10, under the questions.
TEST(MathScreens, OperationsStartAtColumn9) {
    const Outcome r = run(run_family<menus::math>, {"4", "6", "3"});
    expect_lines(r.picture, {
                                {13, 10, "What is the divisor? 6"},
                                {14, 10, "What is the dividend? 3"},
                                {16, 9, " 6 / 3 = 2"},
                            });
    const Outcome sine = run(run_family<menus::math>, {"7", "1", "30"});
    EXPECT_EQ(at(sine.picture, 15, 10), "The sine of a 30 \xF8 angle is .5000000126183913");
}

// Three numbers of 24 characters each: the result no longer fits after the "=" in column 58.
TEST(MathScreens, AWideDivisionLineMovesItsResultToRow17) {
    const double a = 1.234567890123457e150;
    const double b = 9.876543210987654e-150;
    const std::string quotient(number_text(division(a, b)).view());
    // The widths are asserted because the columns below depend on them: 58 columns used plus 24
    // for the quotient make 82, more than the 80 of a row.
    ASSERT_EQ(quotient.size(), 24u);
    const Outcome r =
        run(run_family<menus::math>, {"4", "1.234567890123457e150", "9.876543210987654e-150"});
    // No blanks are added around the signs, since each number's text brings its own.
    const std::string operands =
        std::string(number_text(a).view()) + "/" + std::string(number_text(b).view()) + "=";
    ASSERT_EQ(operands.size(), 50u);  // columns 9 to 58
    // 8 blanks, 50 characters and 22 blanks fill the 80 columns, which proves that no part of the
    // quotient was left on row 16.
    EXPECT_EQ(test::text_at(r.picture, 16, 1, 80),
              std::string(8, ' ') + operands + std::string(22, ' '));
    EXPECT_EQ(test::text_at(r.picture, 17, 1, 24), quotient);
}

TEST(MathScreens, DivisionByZeroAndBadRootsStopWithTheirCodes) {
    // The row depends on the number of questions: the message comes on row 16 after two and on row
    // 15 after one.
    struct Stop {
        std::vector<std::string> entries;
        int status;
        int row;
        std::string_view message;
    };
    const std::vector<Stop> stops = {
        {{"4", "1", "0"}, 11, 16, "Division by zero"},
        {{"4", "0", "0"}, 6, 16, "Overflow"},
        {{"5", "-1"}, 5, 15, "Illegal function call"},
        {{"7", "1", "2e11"}, 5, 15, "Illegal function call"},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.message);
        const Outcome r = run(run_family<menus::math>, stop.entries);
        EXPECT_EQ(r.status, stop.status);
        EXPECT_EQ(row_text(r.picture, stop.row).substr(0, stop.message.size()), stop.message);
    }
}

TEST(ConversionsMenu, ThePointsOfTheRightColumnStandInColumn41) {
    // Nothing is typed, because an entry at this menu's prompt would scroll the points up a row
    // before they are read.
    const Outcome r = run(run_family<menus::conversions>, {});
    for (int row = 16; row <= 22; ++row)
        EXPECT_EQ(r.picture.at(row, 41).character, '.') << row;
}

TEST(ConversionsMenu, TheEntryOnRow24ScrollsTheTextAreaUp) {
    // Enter on row 24 moves the text up by one: the heading goes from row 13 to 12 and the prompt
    // from 24 to 23, leaving row 24 blank.
    const Outcome r = run(run_family<menus::conversions>, {"0"});
    EXPECT_TRUE(came_back(r.picture));
    EXPECT_EQ(at(r.picture, 12, 10), "You have chosen to do miscellaneous conversions.");
    EXPECT_EQ(at(r.picture, 23, 39), "Enter your choice? 0");
    EXPECT_EQ(row_text(r.picture, 24), "");
}

TEST(ConversionsMenu, BlanksAroundTheChoiceAreRemoved) {
    for (const char* entry : {" 1", "1 "}) {
        SCOPED_TRACE(entry);
        const Outcome r = run(run_family<menus::conversions>, {entry});
        EXPECT_EQ(at(r.picture, 13, 10), "How many degrees Fahrenheit do you wish to convert");
        // This question runs over two rows. text_at keeps the blank after the question mark in the
        // comparison.
        EXPECT_EQ(test::text_at(r.picture, 14, 10, 22), "into degrees Celsius? ");
    }
    // Removing blanks does not make the match numeric: "01" is still not choice 1.
    for (const char* entry : {"0", "15", "01", ""}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(came_back(run(run_family<menus::conversions>, {entry}).picture));
    }
}

TEST(ConversionScreens, TemperatureLinesStartAtColumn9) {
    // The Fahrenheit question takes rows 13 and 14, so its result is on row 16; the one-row
    // Celsius question below has its result on row 15.
    const Outcome c = run(run_family<menus::conversions>, {"1", "-40"});
    EXPECT_EQ(at(c.picture, 16, 9), "-40 degrees Celsius is equal to-40 degrees Fahrenheit.");
    const Outcome f = run(run_family<menus::conversions>, {"8", "100"});
    EXPECT_EQ(at(f.picture, 15, 9), " 212 degrees Fahrenheit is equal to 100 degrees Celsius.");
}

TEST(ConversionScreens, TheResultLineIsWrittenOverARedo) {
    // "abc" is refused and the question is asked again on row 16, but the result still goes to row
    // 15, column 10. The first nine characters of the message there, "Redo from", stay in front of
    // it.
    const Outcome r = run(run_family<menus::conversions>, {"4", "abc", "10"});
    EXPECT_EQ(row_text(r.picture, 15), "Redo fromThere are 3.048000037670135 meters in 10 feet.");
    EXPECT_EQ(at(r.picture, 16, 1), "How many feet do you want to convert into meters? 10");
}

TEST(ConversionScreens, OverflowStopsBeforeTheResultLine) {
    // 1E306 miles times 5280 is 5.28e309 feet, too large for a double.
    const Outcome r = run(run_family<menus::conversions>, {"12", "1E306"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(row_text(r.picture, 15).substr(0, 8), "Overflow");
}

}  // namespace
}  // namespace veldrano
