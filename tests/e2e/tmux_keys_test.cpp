// SPDX-License-Identifier: MIT
// The line editor in a real tmux, typed with tmux's own key names (send-keys), so that the bytes
// are the ones tmux sends for each key in the mode the program puts the terminal in. Skipped
// where tmux is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/tmux.hpp"

namespace veldrano {
namespace {

using test::PlainRun;
using test::Tmux;

// The row's text after the prompt's "? ", without the blanks at its end.
std::string entry_of(const std::string& screen, int row) {
    std::istringstream lines(screen);
    std::string line;
    for (int i = 0; i < row && std::getline(lines, line); ++i) {
    }
    // The pane's capture leaves out the blanks at the end of a row: "?" ends an empty entry.
    line += ' ';
    const size_t prompt = line.find("? ");
    if (prompt == std::string::npos) return "(no prompt: " + line + ")";
    std::string entry = line.substr(prompt + 2);
    while (!entry.empty() && entry.back() == ' ')
        entry.pop_back();
    return entry;
}

TEST(TmuxKeys, TmuxsKeysEditTheLine) {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
    VELDRANO_SKIP_WITHOUT_PTY();
    struct Edit {
        std::vector<std::string> keys;  // tmux key names; a text is typed as it stands
        std::string shown;
    };
    const Edit edits[] = {
        {{"123", "Home", "S-Right", "9"}, "193"},
        {{"45", "C-Left", "C-Left", "DC"}, "5"},
        {{"abc", "Home", "IC", "x"}, "xabc"},
        {{"12 34", "Home", "C-Right", "C-End", "9"}, "12 9"},
        {{"78", "BSpace"}, "7"},
        {{"1", "Tab", "2"}, "1       2"},
        {{"55", "Escape", "6"}, "6"},
        {{"123", "Home", "End", "4"}, "1234"},
        {{"13", "Left", "IC", "2"}, "123"},
        {{"5", "Home", "DC", "9"}, "9"},
    };
    int run = 0;
    for (const Edit& edit : edits) {
        std::string name;
        for (const std::string& key : edit.keys)
            name += key + " ";
        SCOPED_TRACE(name);
        Tmux tmux("keys-" + std::to_string(++run));  // a server of its own for each run
        const PlainRun started =
            tmux.start(80, 25, std::string("'") + VELDRANO_BINARY + "'; exec sleep 60");
        ASSERT_EQ(started.status, 0) << started.errors;
        ASSERT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."));
        tmux.keys({"Enter"});
        ASSERT_TRUE(tmux.wait_for_text_anywhere("Enter your choice now?")) << tmux.capture();
        tmux.keys({"3", "Enter"});
        ASSERT_TRUE(tmux.wait_for_text_anywhere("Which one do you choose")) << tmux.capture();
        tmux.keys({"5", "Enter"});
        for (int i = 0; i < 200 && entry_of(tmux.capture(), 13) != ""; ++i)
            usleep(20'000);
        ASSERT_EQ(entry_of(tmux.capture(), 13), "") << tmux.capture();
        for (const std::string& key : edit.keys) {
            tmux.keys({key});
            // Esc alone is the Esc key only once the escape wait has passed without more bytes.
            if (key == "Escape") usleep(200'000);
        }
        std::string shown;
        for (int i = 0; i < 100 && shown != edit.shown; ++i) {
            usleep(20'000);
            shown = entry_of(tmux.capture(), 13);
        }
        EXPECT_EQ(shown, edit.shown) << tmux.capture();
    }
}

}  // namespace
}  // namespace veldrano
