// Whole calculation screens of the real program under a pseudo-terminal, from the main menu to
// the result line and back, and the run-time error stop with its report and exit status.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/number_text.hpp"
#include "calc/math.hpp"
#include "flow/screen_texts.hpp"
#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/screen_rows.hpp"

namespace veldrano {
namespace {

using test::dump;
using test::place;
using test::PtySession;
using test::ScreenRows;

// Drives the program with scripted prompt and answer pairs and compares what its terminal shows
// with screens built in the test. A session starts the program, go() answers the prompts in order,
// and a last wait_for() holds the test until the awaited text has arrived, before the screen is
// read. Full expected screens start from the shared header, get their own lines placed on it and
// are compared as one dump, so stray text fails too. Placements and cursor positions count from 1,
// while the rows of a captured screen are indexed from 0: shown[15] is row 16.
constexpr std::string_view notice = screen_texts::notice;

// Starts the program and types the answers, each after its prompt has appeared.
struct Step {
    // A part of the prompt is enough, so the question mark and the blank after it can be left out.
    std::string_view prompt;
    std::string_view typed;
};

// Returns void because ASSERT_TRUE needs it. A prompt that never shows ends go() with the screen
// dumped, but not the calling test, which goes on to its own wait. After the last answer go() does
// not wait, so the caller must wait for the next text before it reads the screen.
void go(PtySession& session, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        ASSERT_TRUE(session.wait_for(step.prompt)) << step.prompt << "\n" << dump(session.screen());
        // The carriage return stands for the enter key; an empty answer is therefore the enter key
        // alone.
        session.type(std::string(step.typed) + "\r");
    }
}

// Leaves the opening screen. The main menu itself is awaited by the next path, whose first step
// asks for "Enter your choice now".
const std::vector<Step> to_main_menu = {{"Press the enter key to continue...", ""}};

// Row and column are the place of the first character, both counted from 1.
struct Placement {
    int row;
    int column;
    std::string_view text;
};

// The last entry of lines must be the question with its closing blank, because the test takes the
// expected cursor position from it.
struct MenuScreen {
    std::vector<Step> path;  // from the main menu
    // The text to wait for once the path is typed. It need not be the question: the Sine menu
    // waits for its heading, since its question reads the same as that of the menu before it.
    std::string_view prompt;
    std::vector<Placement> lines;
};

// The texts are compared character for character, so their spelling must stay as the program draws
// it. Choices with two digits start one column further left to line up the periods: "6." at column
// 47 and "10." at column 46 both have the period in column 48.
const std::vector<MenuScreen> menu_screens = {
    {{{"Enter your choice now", "1"}},
     "Which one do you choose",
     {{13, 10, "Please choose one of the choices below..."},
      {15, 10, "1. Calculate the area of a figure."},
      {16, 10, "2. Calculate the volume of a figure."},
      {19, 10, "Which one do you choose? "}}},
    {{{"Enter your choice now", "1"}, {"Which one do you choose", "2"}},
     "What shape",
     {{13, 10, "Choose one shape..."},
      {15, 13, "1. Cube"},
      {16, 13, "2. Rectangular Solid"},
      {17, 13, "3. Cylinder"},
      {18, 13, "4. Pyramid"},
      {19, 13, "5. Cone"},
      {20, 13, "6. Sphere"},
      {22, 10, "What shape? "}}},
    {{{"Enter your choice now", "1"}, {"Which one do you choose", "1"}},
     "What shape",
     {{13, 10, "Choose one shape..."},
      {15, 13, "1. Circle"},
      {16, 13, "2. Cube Solid (surface area)"},
      {17, 13, "3. Cylinder (surface area)"},
      {18, 13, "4. Paralellogram"},
      {19, 13, "5. Rectangle"},
      {15, 47, "6. Rhombus"},
      {16, 47, "7. Square"},
      {17, 47, "8. Trapezoid"},
      {18, 47, "9. Triangle"},
      {19, 46, "10. Sphere (surface area)"},
      {21, 10, "What shape? "}}},
    {{{"Enter your choice now", "2"}},
     "Which option do you choose",
     {{13, 10, "You have chosen to make miscellaneous computations."},
      {14, 10, "Please choose one of the options below..."},
      {16, 10, "1. Find the measure of a missing angle."},
      {17, 10, "2. Find the length of the hypotensue of a right triangle."},
      {18, 10, "3. Determine if three numbers make up a Pythagorean triple."},
      {19, 10, "4. Find the length of a diagonal of a square."},
      {20, 10, "5. Find the altitiude of an equilateral triangle."},
      {21, 10, "6. Find the circumference of a circle."},
      {23, 10, "Which option do you choose? "}}},
    {{{"Enter your choice now", "3"}},
     "Which one do you choose",
     {{13, 10, "What kind of computation would you like to do?"},
      {15, 10, "1. Addition"},
      {16, 10, "2. Subtraction"},
      {17, 10, "3. Multiplication"},
      {18, 10, "4. Division"},
      {19, 10, "5. Square Root Computations"},
      {20, 10, "6. Percentage"},
      {21, 10, "7. Sine, Cosine, and Tangent"},
      {23, 10, "Which one do you choose? "}}},
    {{{"Enter your choice now", "3"}, {"Which one do you choose", "7"}},
     "What do you want to solve?",
     {{13, 10, "What do you want to solve?"},
      {15, 10, "1. Sine"},
      {16, 10, "2. Cosine"},
      {17, 10, "3. Tangent"},
      {19, 10, "Which one do you choose? "}}},
    {{{"Enter your choice now", "4"}},
     "Enter your choice?",
     {{13, 10, "You have chosen to do miscellaneous conversions."},
      {14, 10, "Please choose from one of the options below..."},
      {16, 10, "1. Fahrenheit to Celsius"},
      {17, 10, "2. Inches to Centimeters"},
      {18, 10, "3. Inches to Feet"},
      {19, 10, "4. Feet to Meters"},
      {20, 10, "5. Feet to Miles"},
      {21, 10, "6. Yards to Miles"},
      {22, 10, "7. Meters to Miles"},
      {16, 40, "8. Celsius to Fahrenheit"},
      {17, 40, "9. Centimeters to Inches"},
      {18, 39, "10. Feet to Inches"},
      {19, 39, "11. Meters to Feet"},
      {20, 39, "12. Miles to Feet"},
      {21, 39, "13. Miles to Yards"},
      {22, 39, "14. Miles to Meters"},
      {24, 39, "Enter your choice? "}}},
};

// Each menu as the terminal shows it while its prompt waits, the cursor after the prompt.
TEST(CalculationMenus, StandWhereTheyBelongOnTheTerminal) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (const MenuScreen& menu : menu_screens) {
        SCOPED_TRACE(menu.prompt);
        // A fresh program for each menu, so that the path starts at the main menu and nothing is
        // left over from the menu before.
        PtySession session(test::veldrano_program());
        go(session, to_main_menu);
        go(session, menu.path);
        ASSERT_TRUE(session.wait_for(menu.prompt));
        ScreenRows expected = test::header_screen(notice);
        for (const Placement& line : menu.lines)
            place(expected, line.row, line.column, line.text);
        EXPECT_EQ(dump(session.screen()), dump(expected));
        // The cursor belongs right behind the question: "What shape? " has 12 characters from
        // column 10, which gives column 22.
        const Placement& prompt = menu.lines.back();
        EXPECT_EQ(session.terminal().cursor_row(), prompt.row);
        EXPECT_EQ(session.terminal().cursor_column(),
                  prompt.column + static_cast<int>(prompt.text.size()));
    }
}

// Unmatched entries at every menu show the main menu again, with nothing between.
TEST(CalculationMenus, UnmatchedEntriesBringBackTheMainMenu) {
    VELDRANO_SKIP_WITHOUT_PTY();
    // The last answer of each path is the unmatched one. Besides numbers past the end of a menu
    // and empty entries, there are spellings such as "06", "01" and "010", which would match if
    // the entry were compared by value instead of as text.
    const std::vector<std::vector<Step>> paths = {
        {{"Enter your choice now", "1"}, {"Which one do you choose", "3"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", ""}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "2"}, {"What shape", "06"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "2"}, {"What shape", "7"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "1"}, {"What shape", "11"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "1"}, {"What shape", "1 0"}},
        {{"Enter your choice now", "1"}, {"Which one do you choose", "1"}, {"What shape", "010"}},
        {{"Enter your choice now", "2"}, {"Which option do you choose", "01"}},
        {{"Enter your choice now", "3"}, {"Which one do you choose", "8"}},
        {{"Enter your choice now", "3"}, {"Which one do you choose", "7"}, {"solve?", "4"}},
        {{"Enter your choice now", "4"}, {"Enter your choice?", "15"}},
        {{"Enter your choice now", "4"}, {"Enter your choice?", ""}},
    };
    // One session serves all paths. This works because each path has to end at the main menu,
    // where the next one begins; a path that stopped elsewhere would upset those after it.
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    for (const std::vector<Step>& path : paths) {
        SCOPED_TRACE(path.back().typed);
        go(session, path);
        ASSERT_TRUE(session.wait_for("Enter your choice now"));
        EXPECT_EQ(dump(session.screen()), dump(test::main_menu_screen(notice)));
    }
}

// The conversions menu removes the blanks around its entry: " 1" and "1 " are "1".
TEST(CalculationMenus, BlanksAroundAConversionChoiceAreRemoved) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (std::string_view entry : {" 1", "1 "}) {
        SCOPED_TRACE(entry);
        PtySession session(test::veldrano_program());
        go(session, to_main_menu);
        go(session, {{"Enter your choice now", "4"}, {"Enter your choice?", entry}});
        ASSERT_TRUE(session.wait_for("into degrees Celsius? "));
        const ScreenRows shown = session.screen();
        // Row 13, columns 10 to 60: the 51 characters of the question that come before the part
        // awaited above.
        EXPECT_EQ(shown[12].substr(9, 51), "How many degrees Fahrenheit do you wish to convert ")
            << dump(shown);
    }
}

// Radius 2 and height 3 give 12 times pi. The expected digits are those of pi rounded to single
// precision, 3.1415927410125732; with pi in double precision the line would read
// 37.69911184307752.
TEST(CalculationScreens, CylinderFromTheMainMenuToTheResultAndBack) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "1"},
                 {"Which one do you choose", "2"},
                 {"What shape", "3"},
                 {"What is the radius of the base of the cylinder", "2"},
                 {"What is the height of the cylinder", "3"}});
    ASSERT_TRUE(session.wait_for("Press the enter key to return to the main menu..."));
    ScreenRows expected = test::header_screen(notice);
    place(expected, 13, 10, "What is the radius of the base of the cylinder? 2");
    place(expected, 14, 10, "What is the height of the cylinder? 3");
    place(expected, 16, 10, "The volume of the cylinder is 37.69911289215088");
    place(expected, 24, 10, "Press the enter key to return to the main menu...");
    EXPECT_EQ(dump(session.screen()), dump(expected));
    EXPECT_EQ(session.terminal().cursor_row(), 24);
    // The prompt has 49 characters and starts at column 10, so the cursor waits in column 59.
    EXPECT_EQ(session.terminal().cursor_column(), 59);

    session.type("\r");
    ASSERT_TRUE(session.wait_for("Enter your choice now"));
    ScreenRows menu = test::main_menu_screen(notice);
    EXPECT_EQ(dump(session.screen()), dump(menu));
    // Choice 9 leaves the program after one more enter key, and this normal end gives status 0.
    go(session, {{"Enter your choice now", "9"}, {"Press the enter key to exit...", ""}});
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(CalculationScreens, TheWideDivisionLineAndTheTemperatureLines) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "3"},
                 {"Which one do you choose", "4"},
                 {"What is the divisor", "1.234567890123457e150"},
                 {"What is the dividend", "9.876543210987654e-150"}});
    ASSERT_TRUE(session.wait_for("Press the enter key to return to the main menu..."));
    // Three numbers of 24 characters: the quotient does not fit after the "=" in column 58.
    const double a = 1.234567890123457e150;
    const double b = 9.876543210987654e-150;
    // The expected texts come from number_text(), so the check is about where they stand and how
    // the line breaks, not about digits written out by hand.
    const std::string quotient(number_text(division(a, b)).view());
    const ScreenRows shown = session.screen();
    // Eight blanks, 24 characters, "/", 24 characters and "=" make 58. Each number text brings its
    // own sign position and closing blank, so the first digit stands in column 10.
    EXPECT_EQ(shown[15].substr(0, 58), std::string(8, ' ') + std::string(number_text(a).view()) +
                                           "/" + std::string(number_text(b).view()) + "=")
        << dump(shown);
    // The quotient is moved whole to column 1 of row 17 instead of being split at the edge.
    EXPECT_EQ(shown[16].substr(0, 24), quotient) << dump(shown);

    // The same session goes on: the first step answers the prompt still waiting under the
    // division. At -40 both scales agree, so the same number stands on both sides of the line.
    go(session, {{"Press the enter key to return", ""},
                 {"Enter your choice now", "4"},
                 {"Enter your choice", "1"},
                 {"into degrees Celsius", "-40"}});
    ASSERT_TRUE(session.wait_for("Press the enter key to return to the main menu..."));
    // The minus sign takes the sign position, which is why no blank separates "to" from "-40".
    EXPECT_EQ(session.screen()[15].substr(0, 64),
              std::string(8, ' ') + "-40 degrees Celsius is equal to-40 degrees Fahrenheit.  ");
}

// The re-ask leaves "Redo from start" on row 15; the result line is written over it.
TEST(CalculationScreens, TheResultLineIsWrittenOverARedo) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "4"},
                 {"Enter your choice", "4"},
                 {"How many feet do you want to convert into meters", "abc"},
                 {"Redo from start", "10"}});
    ASSERT_TRUE(session.wait_for("Press the enter key to return to the main menu..."));
    const ScreenRows shown = session.screen();
    // The result starts at column 10, so "Redo from" in columns 1 to 9 survives and " start" is
    // overwritten. The digits are 10 times 0.3048 rounded to single precision.
    EXPECT_EQ(shown[14].substr(0, 56), "Redo fromThere are 3.048000037670135 meters in 10 feet. ")
        << dump(shown);
    // The question was first asked on row 13. Its repetition stands on row 16 and starts at column
    // 1, not at column 10.
    EXPECT_EQ(shown[15].substr(0, 52), "How many feet do you want to convert into meters? 10")
        << dump(shown);
}

// The entry 1e103 is itself a valid number; its cube, 1e309, exceeds the largest double of about
// 1.797e308, so the calculation stops after the last question.
TEST(CalculationScreens, OverflowStopsWithTheReportAndItsExitStatus) {
    VELDRANO_SKIP_WITHOUT_PTY();
    PtySession session(test::veldrano_program());
    go(session, to_main_menu);
    go(session, {{"Enter your choice now", "1"},
                 {"Which one do you choose", "2"},
                 {"What shape", "1"},
                 {"What is the length of one of the edges of the cube", "1e103"}});
    ASSERT_TRUE(session.wait_for("Hit any key to return to system"));
    const ScreenRows shown = session.screen();
    EXPECT_EQ(shown[13].substr(0, 5), "     ") << dump(shown);  // row 14 stays empty
    // Searching backwards from position 0 tests for a prefix. What follows "at address " is left
    // unchecked.
    EXPECT_EQ(shown[14].rfind("Overflow in line No line number in module VELDRANO at address ", 0),
              0u)
        << dump(shown);
    EXPECT_EQ(shown[16].rfind("Hit any key to return to system", 0), 0u) << dump(shown);
    // The stop must come before anything of the result is drawn, so neither the result line nor
    // the return prompt may stand on any row.
    for (const std::string& row : shown) {
        EXPECT_EQ(row.find("The volume"), std::string::npos) << dump(shown);
        EXPECT_EQ(row.find("Press the enter key to return"), std::string::npos) << dump(shown);
    }
    // One key without the enter key ends the wait, and the status 6 tells this stop from the
    // normal end.
    session.type("x");
    EXPECT_EQ(session.wait_exit(), 6);
}

}  // namespace
}  // namespace veldrano
