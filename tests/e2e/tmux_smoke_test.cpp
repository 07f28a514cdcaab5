// SPDX-License-Identifier: MIT
// One walk through the program in a real tmux of 80 × 25: title, main menu, closing screen, and
// the picture and exit status it leaves. Skipped where tmux is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "flow/screen_texts.hpp"
#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/tmux.hpp"

namespace veldrano {
namespace {

using test::PlainRun;
using test::RunOptions;
using test::Tmux;

TEST(TmuxSmoke, TitleMainMenuClosingScreen) {
    if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
    VELDRANO_SKIP_WITHOUT_PTY();
    Tmux tmux("smoke");
    // The shell keeps the pane open after the program so that its last picture can be read, and
    // puts the exit status into a file.
    char status_file[] = "/tmp/veldrano-smoke-status-XXXXXX";
    const int fd = mkstemp(status_file);
    ASSERT_GE(fd, 0);
    close(fd);
    unlink(status_file);
    const std::string command = std::string("'") + VELDRANO_BINARY + "'; echo $? > " + status_file +
                                ".tmp && mv " + status_file + ".tmp " + status_file +
                                "; exec sleep 60";
    const PlainRun started = tmux.start(80, 25, command);
    ASSERT_EQ(started.status, 0) << started.errors;

    ASSERT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."))
        << tmux.capture();
    const std::string title = tmux.capture(true);
    EXPECT_NE(title.find("Veldrano Program"), std::string::npos) << title;
    EXPECT_NE(title.find(std::string(screen_texts::notice)), std::string::npos) << title;
    EXPECT_NE(title.find("╔══"), std::string::npos) << title;
    EXPECT_NE(title.find("\x1b[36m"), std::string::npos) << "cyan text expected:\n" << title;

    tmux.run({"send-keys", "-t", "t", "Enter"});
    ASSERT_TRUE(tmux.wait_for_text_anywhere("Enter your choice now?")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("4. Do miscellaneous conversions."), std::string::npos);

    tmux.run({"send-keys", "-t", "t", "5", "Enter"});
    ASSERT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to exit...")) << tmux.capture();

    tmux.run({"send-keys", "-t", "t", "Enter"});
    std::string status;
    for (int i = 0; i < 200 && status.empty(); ++i) {
        std::ifstream file(status_file);
        std::getline(file, status);
        if (status.empty()) usleep(50'000);
    }
    unlink(status_file);
    EXPECT_EQ(status, "0") << tmux.capture();
    // The closing screen scrolled by one line stays: the title on row 1, the prompt on row 23.
    const PlainRun plain = tmux.run({"capture-pane", "-p", "-t", "t", "-S", "0", "-E", "0"});
    EXPECT_NE(plain.output.find("Veldrano Program"), std::string::npos) << plain.output;
    const PlainRun row23 = tmux.run({"capture-pane", "-p", "-t", "t", "-S", "22", "-E", "22"});
    EXPECT_NE(row23.output.find("Press the enter key to exit..."), std::string::npos)
        << tmux.capture();
}

}  // namespace
}  // namespace veldrano
