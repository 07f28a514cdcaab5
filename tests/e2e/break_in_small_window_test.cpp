// SPDX-License-Identifier: MIT
// A break in a window too small for the screen is taken at once: the keys wait behind the size
// notice, but Ctrl+C (or SIGINT) ends the run through the break, "*Break*" and the closing wait's
// line stand in the notice's place, the keys typed before the break are dropped (they do not end
// the closing wait), and the next key ends the run with exit status 0 and the terminal as it was.
// Where the window is made large enough after the break, the picture shows the same lines.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano {
namespace {

using test::Duration;
using test::EmulatedTerminal;
using test::PtyOptions;
using test::PtySession;

struct Case {
    const char* term;
    int rows;
    int columns;
    std::string typed_before;        // while the notice stands, before the break
    bool by_signal;                  // SIGINT; otherwise Ctrl+C typed
    bool grown_after;                // made 25 × 80 once the break's lines show
    std::vector<std::string> shown;  // the small window's rows after the break, from the first
};

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// How long a run must stay at the closing wait before its key: the keys typed before the break,
// were they handed to the wait, would end it within a few milliseconds.
constexpr Duration still_waiting{300};

TEST(BreakInSmallWindow, IsTakenAtOnceAndWaitsForTheNextKey) {
    VELDRANO_SKIP_WITHOUT_PTY();
    const std::string closing = "Hit any key to return to system";
    const Case cases[] = {
        {"xterm-256color", 20, 60, "5", false, false, {"*Break*", closing, ""}},
        {"xterm-256color", 20, 60, "5", true, false, {"*Break*", closing, ""}},
        {"xterm-256color", 25, 79, "12 x", false, false, {"*Break*", closing, ""}},
        {"xterm-mono", 25, 79, "a", true, false, {"*Break*", closing, ""}},
        {"vt100",
         5,
         10,
         "9\r",
         false,
         false,
         {"*Break*", "Hit any", "key to", "return to", "system"}},
        {"linux", 20, 60, "\r\r", true, true, {"*Break*", closing, ""}},
        {"screen", 20, 60, "1\r", false, true, {"*Break*", closing, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.rows) + "x" +
                     std::to_string(c.columns) + (c.by_signal ? " SIGINT" : " Ctrl+C") +
                     (c.grown_after ? ", grown after" : ""));
        test::RunOptions options = test::veldrano_program();
        options.environment.push_back(std::string("TERM=") + c.term);
        PtySession program(options,
                           PtyOptions{.rows = c.rows, .columns = c.columns, .job_control = true});
        ASSERT_TRUE(program.wait_until([](const EmulatedTerminal& t) {
            return t.row_text(1).find("Please") != std::string::npos;
        })) << "no size notice";
        program.type(c.typed_before);
        program.read_for(Duration{50});
        if (c.by_signal) {
            kill(program.pid(), SIGINT);
        } else {
            program.type("\x03");
        }
        ASSERT_TRUE(program.wait_until([&](const EmulatedTerminal& t) {
            return trimmed(t.row_text(1)) == c.shown[0];
        })) << "no *Break* in the notice's place; first row: "
            << program.terminal().row_text(1);
        for (size_t row = 1; row <= c.shown.size(); ++row)
            EXPECT_EQ(trimmed(program.terminal().row_text(static_cast<int>(row))), c.shown[row - 1])
                << "row " << row;
        if (c.grown_after) {
            program.resize(25, 80);
            ASSERT_TRUE(program.wait_for_text_anywhere(closing)) << "no closing wait at 25x80";
            ASSERT_TRUE(program.wait_for_text_anywhere("*Break*"));
        }
        program.read_for(still_waiting);
        ASSERT_FALSE(program.has_ended()) << "the closing wait ended without a key";
        program.type("x");
        const std::optional<int> status = program.wait_exit();
        ASSERT_TRUE(status.has_value()) << "did not end after the key";
        EXPECT_FALSE(program.ended_by_signal());
        EXPECT_EQ(program.exit_code_or_signal(), 0);
        EXPECT_TRUE(test::same_settings(program.settings(), program.settings_before()));
        EXPECT_TRUE(program.terminal().cursor_visible());
    }
}

}  // namespace
}  // namespace veldrano
