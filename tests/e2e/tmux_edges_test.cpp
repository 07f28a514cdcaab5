// SPDX-License-Identifier: MIT
// The program at the edges of a real terminal, in tmux: what it leaves behind for the shell,
// terminals too small for the screen, and terminal types that cannot address the cursor.
// Skipped where tmux is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runs.hpp"
#include "support/tmux.hpp"

namespace veldrano {
namespace {

using test::Tmux;

const std::string program = std::string("'") + VELDRANO_BINARY + "'";

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string temporary_path(const char* name) {
    return std::string("/tmp/veldrano-") + name + "-" + std::to_string(getpid());
}

// The pane's lines, as capture-pane gives them.
std::vector<std::string> lines_of(const std::string& pane) {
    std::vector<std::string> lines;
    std::istringstream in(pane);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// After the program the shell's prompt stands at the start of a line of its own, and the cursor
// has the terminal's default shape again (the last shape sequence written is Ss with 0, never
// Se's steady block), whether the keys came from the terminal or from a pipe.
TEST(TmuxEdges, CursorShapeAndPositionAfterTheProgram) {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* name;
        const char* keys_in;             // the shell's way of feeding keys, before the program
        std::vector<std::string> typed;  // keys typed into the pane once the title shows
        const char* last_screen_text;    // what the program's last screen shows
    };
    const Case cases[] = {
        {"keys from a pipe", "printf '\\n' | ", {}, "Enter your choice now?"},
        {"keys typed", "", {"Enter", "5", "Enter", "Enter"}, "Press the enter key to exit..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tmux tmux(std::string("edges-cursor-") + std::to_string(&c - cases));
        const std::string bytes_file = temporary_path("cursor-bytes");
        // The program waits until the pane's output is being recorded.
        const std::string command = "tmux -L " + tmux.socket() + " wait-for go; " + c.keys_in +
                                    program + "; printf PROMPT; exec sleep 60";
        const test::PlainRun started = tmux.start(80, 25, command);
        ASSERT_EQ(started.status, 0) << started.errors;
        tmux.run({"pipe-pane", "-t", "t", "cat > " + bytes_file});
        tmux.run({"wait-for", "-S", "go"});
        if (!c.typed.empty()) {
            ASSERT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."))
                << tmux.capture();
            for (const std::string& key : c.typed) {
                tmux.keys({key});
                usleep(100'000);
            }
        }
        ASSERT_TRUE(tmux.wait_for_text_anywhere("PROMPT")) << tmux.capture();
        const std::string pane = tmux.capture();
        EXPECT_NE(pane.find(c.last_screen_text), std::string::npos) << pane;
        bool prompt_at_line_start = false;
        for (const std::string& line : lines_of(pane))
            if (line.rfind("PROMPT", 0) == 0) prompt_at_line_start = true;
        EXPECT_TRUE(prompt_at_line_start) << pane;
        EXPECT_EQ(tmux.display("#{cursor_x}"), "6");

        tmux.run({"pipe-pane", "-t", "t"});
        const std::string bytes = read_file(bytes_file);
        unlink(bytes_file.c_str());
        const size_t last_shape = bytes.rfind(" q");
        ASSERT_NE(last_shape, std::string::npos);
        ASSERT_GE(last_shape, 3u);
        EXPECT_EQ(bytes.substr(last_shape - 3, 5), "\x1b[0 q");
    }
}

// Below 80 × 24 in tmux (a pane cannot grow on request): the notice names the ways out, tmux's
// own among them, in lines that fit; at 80 × 24 the window of 24 rows shows the screen, and at
// 80 × 25 the whole screen.
TEST(TmuxEdges, Below80x24TheNoticeNamesTheWaysOut) {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux("edges-24");
    const test::PlainRun started = tmux.start(80, 23, program + "; echo STATUS=$?; exec sleep 60");
    ASSERT_EQ(started.status, 0) << started.errors;
    ASSERT_TRUE(tmux.wait_for_text_anywhere("tmux set status off")) << tmux.capture();
    const std::string pane = tmux.capture();
    EXPECT_NE(pane.find("Please make the terminal at least 80 × 25 characters: enlarge its window"),
              std::string::npos)
        << pane;
    tmux.run({"resize-window", "-t", "t", "-x", "80", "-y", "24"});
    EXPECT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."))
        << tmux.capture();
    tmux.run({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    EXPECT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."))
        << tmux.capture();
}

// Keys typed while the terminal is too small wait behind the notice; once it is large enough the
// screens come back and the keys go on from where the program stood (the title screen).
TEST(TmuxEdges, KeysTypedWhileTooSmallWaitForTheResize) {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux("edges-small");
    const test::PlainRun started = tmux.start(60, 20, program + "; echo STATUS=$?; exec sleep 60");
    ASSERT_EQ(started.status, 0) << started.errors;
    ASSERT_TRUE(tmux.wait_for_text_anywhere("at least 80")) << tmux.capture();
    // Enough Enters to go from the title through the main menu and the closing screen.
    tmux.keys({"Enter", "Enter", "Enter"});
    usleep(500'000);
    std::string pane = tmux.capture();
    EXPECT_EQ(pane.find("STATUS="), std::string::npos) << pane;
    EXPECT_NE(pane.find("at least 80"), std::string::npos) << pane;
    tmux.run({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    EXPECT_TRUE(tmux.wait_for_text_anywhere("STATUS=0")) << tmux.capture();
    pane = tmux.capture();
    EXPECT_NE(pane.find("Press the enter key to exit..."), std::string::npos) << pane;
}

// A terminal type that cannot address the cursor gets the plain stream; with the keys typed on
// that terminal, what is typed shows as it is typed, and the closing wait says what it waits for.
TEST(TmuxEdges, DumbTerminalShowsTypingAndTheClosingWait) {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux("edges-dumb");
    const test::PlainRun started =
        tmux.start(80, 25, "TERM=dumb " + program + " 2>/dev/null; echo STATUS=$?; exec sleep 60");
    ASSERT_EQ(started.status, 0) << started.errors;
    ASSERT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."))
        << tmux.capture();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text_anywhere("Enter your choice now?")) << tmux.capture();
    tmux.keys({"3", "4", "BSpace"});
    EXPECT_TRUE(tmux.wait_for_text_anywhere("Enter your choice now? 3\n")) << tmux.capture();
    tmux.keys({"C-c"});
    ASSERT_TRUE(tmux.wait_for_text_anywhere("Hit any key to return to system")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("STATUS="), std::string::npos) << "the wait did not wait";
    tmux.keys({"x"});
    EXPECT_TRUE(tmux.wait_for_text_anywhere("STATUS=0")) << tmux.capture();
}

}  // namespace
}  // namespace veldrano
