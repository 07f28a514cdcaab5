// SPDX-License-Identifier: MIT
#pragma once
// A tmux server of its own for end-to-end tests, on a socket named after the test process and a
// name, without any configuration. Every wait polls and gives up after 10 s.
//
//   Tmux tmux("edges");
//   if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
//   tmux.start(80, 25, "exec veldrano");
//   ASSERT_TRUE(tmux.wait_for_text_anywhere("Press the enter key to continue..."));
//   tmux.keys({"Enter"});

#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_runs.hpp"

namespace veldrano::test {

class Tmux {
  public:
    explicit Tmux(const std::string& name)
        : socket_("veldrano-" + name + "-" + std::to_string(getpid())) {}
    ~Tmux() { run({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    static constexpr const char* path = "/usr/bin/tmux";
    static bool installed() { return access(path, X_OK) == 0; }

    // The socket's name, for commands in the pane that talk to the server (tmux -L <name>).
    const std::string& socket() const { return socket_; }

    PlainRun run(std::vector<std::string> arguments) const {
        std::vector<std::string> all{"-L", socket_, "-f", "/dev/null"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run_plain("", RunOptions{path, all, {"LC_ALL=C.UTF-8"}});
    }

    // A detached session "t" of the given size running the shell command.
    PlainRun start(int columns, int rows, const std::string& command) const {
        return run({"new-session", "-d", "-s", "t", "-x", std::to_string(columns), "-y",
                    std::to_string(rows), command});
    }
    void keys(std::vector<std::string> keys) const {
        keys.insert(keys.begin(), {"send-keys", "-t", "t"});
        run(keys);
    }

    // The pane as text (colours as escape sequences with `escapes`).
    std::string capture(bool escapes = false) const {
        std::vector<std::string> arguments{"capture-pane", "-p", "-t", "t"};
        if (escapes) arguments.push_back("-e");
        return run(arguments).output;
    }
    // A format of the pane, such as "#{cursor_x},#{cursor_y}".
    std::string display(const std::string& format) const {
        std::string text = run({"display-message", "-p", "-t", "t", format}).output;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    // Polls the pane every 50 ms until it shows the text.
    bool wait_for_text_anywhere(const std::string& text) const {
        for (int i = 0; i < 200; ++i) {
            if (capture().find(text) != std::string::npos) return true;
            usleep(50'000);
        }
        return false;
    }

  private:
    std::string socket_;
};

}  // namespace veldrano::test
