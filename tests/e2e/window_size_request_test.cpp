// SPDX-License-Identifier: MIT
// A terminal of 80 × 24 (the usual default) is asked for the 25th row where it answers the
// size report, and gets its size back at the end; one that does not answer is asked nothing and
// shows a window of 24 rows onto the screen. The test plays the terminal: it answers, and resizes
// the pseudo-terminal as a terminal emulator would.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "platform/terminal/window_size_request.hpp"
#include "support/emulated_terminal.hpp"
#include "support/program_runs.hpp"
#include "support/screen_rows.hpp"

namespace veldrano {
namespace {

using test::PtySession;

const std::string size_report = "\x1b[18t";

// Reads the program's output until it holds the bytes (at most 5 s).
bool wait_output(PtySession& session, const std::string& bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (session.output().find(bytes) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        session.wait_quiet(test::Duration{20}, test::Duration{50});
    }
    return true;
}

// A terminal of 24 rows that answers the size report: it sees the request for 25 rows (and,
// where it grows, takes it), then the keys go from the title to the closing screen's wait.
void run_to_the_closing_wait(PtySession& session, bool grows) {
    ASSERT_TRUE(wait_output(session, size_report)) << session.output();
    session.type("\x1b[8;24;80t");
    ASSERT_TRUE(wait_output(session, "\x1b[8;25;80t")) << session.output();
    if (grows) session.resize(25, 80);
    ASSERT_TRUE(session.wait_for_text_anywhere("Press the enter key to continue..."))
        << session.output();
    session.type("\r");
    ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now?"));
    session.type("9\r");
    ASSERT_TRUE(session.wait_for_text_anywhere("Press the enter key to exit..."));
}

TEST(WindowSizeRequest, AnAnsweringTerminalGrowsToTheScreenAndShrinksBackAtTheEnd) {
    PtySession session(test::veldrano_program(), 24, 80);
    ASSERT_NO_FATAL_FAILURE(run_to_the_closing_wait(session, true));
    session.type("\r");
    EXPECT_EQ(session.wait_exit(), 0);
    const std::string& out = session.output();
    EXPECT_GT(out.rfind("\x1b[8;24;80t"), out.rfind("\x1b[8;25;80t"))
        << "the size was not given back";
}

// A terminal that takes the request at the end too: once it has its 24 rows again, the program
// draws its last picture anew for them (an emulator that shrinks keeps its cells only in part):
// the bytes after the request alone, on a terminal of 24 rows, show the closing screen's window
// with every cell's glyph and background, and the shell's fresh line below it.
TEST(WindowSizeRequest, TheEndPictureIsDrawnAgainForTheSizeGivenBack) {
    PtySession session(test::veldrano_program(), 24, 80);
    ASSERT_NO_FATAL_FAILURE(run_to_the_closing_wait(session, true));
    // The closing screen as it stands at 25 rows, every cell's glyph and background.
    const test::ScreenRows at_25 = session.screen();
    std::vector<int> backgrounds;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            backgrounds.push_back(session.terminal().cell(row, column).background);
    session.type("\r");
    ASSERT_TRUE(wait_output(session, "\x1b[8;24;80t")) << session.output();
    const size_t request_end = session.output().rfind("\x1b[8;24;80t") + 10;
    session.resize(24, 80);
    EXPECT_EQ(session.wait_exit(), 0);

    test::EmulatedTerminal after(24, 80);
    after.write(session.output().substr(request_end));
    // The window shows the closing screen's rows 1-24; its line on row 24 is the last one
    // written, so the fresh line below it scrolls them up by one.
    for (int row = 1; row <= 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(after.row_text(row), at_25[static_cast<size_t>(row)]);
        for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(after.cell(row, column).background,
                      backgrounds[static_cast<size_t>(row * 80 + column - 1)])
                << "column " << column;
    }
    EXPECT_EQ(after.cursor_row(), 24);
    EXPECT_EQ(after.cursor_column(), 1);
}

// A terminal that answers the size report but keeps its size (it ignores the request) is not
// asked again at the end, nor does the end wait for a size that never comes.
TEST(WindowSizeRequest, ATerminalThatKeptItsSizeIsNotAskedAtTheEnd) {
    PtySession session(test::veldrano_program(), 24, 80);
    ASSERT_NO_FATAL_FAILURE(run_to_the_closing_wait(session, false));
    session.type("\r");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.output().find("\x1b[8;24;80t"), std::string::npos) << session.output();
}

TEST(WindowSizeRequest, ASilentTerminalIsAskedNothingAndShowsTheWindow) {
    PtySession session(test::veldrano_program(), 24, 80);
    ASSERT_TRUE(wait_output(session, size_report)) << session.output();
    // A key typed while the answer is awaited is not lost: the window of 24 rows takes it.
    session.type("\r");
    ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now?")) << session.output();
    EXPECT_EQ(session.output().find("\x1b[8;25;80t"), std::string::npos);
    EXPECT_EQ(session.output().find("at least 80"), std::string::npos);
    session.resize(25, 80);
    ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now?")) << session.output();
}

// Whether the output holds a window-size request (CSI 8 ; rows ; columns t); CSI 8 ; column H
// moves the cursor.
bool asks_for_a_size(const std::string& output) {
    const std::string start = "\x1b[8;";
    for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
        size_t i = at + start.size();
        while (i < output.size() && std::isdigit(static_cast<unsigned char>(output[i])))
            ++i;
        if (i >= output.size() || output[i] != ';') continue;
        ++i;
        while (i < output.size() && std::isdigit(static_cast<unsigned char>(output[i])))
            ++i;
        if (i < output.size() && output[i] == 't') return true;
    }
    return false;
}

// Through the title and the menu's last choice to the end, with the terminal made large enough;
// false at the first screen that does not come.
bool run_to_the_end(PtySession& session) {
    session.resize(25, 80);
    if (!session.wait_for_text_anywhere("Press the enter key to continue...")) return false;
    session.type("\r");
    if (!session.wait_for_text_anywhere("Enter your choice now?")) return false;
    session.type("9\r");
    if (!session.wait_for_text_anywhere("Press the enter key to exit...")) return false;
    session.type("\r");
    return session.wait_exit() == 0;
}

// An answer that is not the size the kernel has for the terminal (23 x 80 here, where the notice
// stands) is nobody's size: the terminal is asked for nothing, at the start or at the end.
TEST(WindowSizeRequest, AnAnswerThatIsNotTheKernelsSizeIsNotBelieved) {
    for (const std::string answer :
         {"\x1b[8;0;0t", "\x1b[8;9999;9999t", "\x1b[8;30;100t", "\x1b[8;23;0t", "\x1b[8;80;24t"}) {
        SCOPED_TRACE(answer.substr(1));
        PtySession session(test::veldrano_program(), 23, 80);
        ASSERT_TRUE(wait_output(session, size_report)) << session.output();
        session.type(answer);
        ASSERT_TRUE(session.wait_for_text_anywhere("at least 80")) << session.output();
        ASSERT_TRUE(run_to_the_end(session)) << session.output();
        EXPECT_FALSE(asks_for_a_size(session.output())) << session.output();
    }
}

// The beginning of an answer whose end never comes is dropped, not typed: the title's Enter goes
// on to the menu without "Redo from start".
TEST(WindowSizeRequest, ACutOffAnswerIsNotTyped) {
    for (const std::string cut_off : {"\x1b[8;24;", "\x1b[8;24;8", "\x1b[8", "\x1b["}) {
        SCOPED_TRACE(cut_off.substr(1));
        PtySession session(test::veldrano_program(), 23, 80);
        ASSERT_TRUE(wait_output(session, size_report)) << session.output();
        session.type(cut_off);
        ASSERT_TRUE(session.wait_for_text_anywhere("at least 80")) << session.output();
        const std::string::size_type notice_end = session.output().size();
        ASSERT_TRUE(run_to_the_end(session)) << session.output();
        EXPECT_EQ(session.output().find("Redo", notice_end), std::string::npos) << session.output();
        EXPECT_FALSE(asks_for_a_size(session.output())) << session.output();
    }
}

TEST(WindowSizeRequest, FindsTheAnswerAmongTypedBytes) {
    struct Case {
        std::string bytes;
        bool found;
        int rows, columns;
        std::string rest;
    };
    const Case cases[] = {
        {"\x1b[8;24;80t", true, 24, 80, ""},
        {"a\x1b[8;50;132tb", true, 50, 132, "ab"},
        {"\x1b[8;24;80", false, 0, 0, ""},     // not complete yet
        {"\x1b[8;;80t", false, 0, 0, ""},      // no rows
        {"\x1b[4;600;800t", false, 0, 0, ""},  // the size in pixels: not the answer
        {"\x1b[8;2x\x1b[8;3;4t", true, 3, 4, "\x1b[8;2x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string rest;
        const auto size = platform::find_size_answer(c.bytes, rest);
        ASSERT_EQ(size.has_value(), c.found);
        if (!size) continue;
        EXPECT_EQ(size->rows, c.rows);
        EXPECT_EQ(size->columns, c.columns);
        EXPECT_EQ(rest, c.rest);
    }
}

}  // namespace
}  // namespace veldrano
