// SPDX-License-Identifier: MIT
#pragma once
// Starting a program on a new 80 × 25 pseudo-terminal, as the benchmarks that time it on a
// terminal all do: TERM=xterm-256color, a UTF-8 locale, raw mode first when asked.

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace veldrano::bench {

// The child's pid; master gets the terminal's controlling side.
inline pid_t start_on_pty(const char* program, bool raw, int& master) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        if (raw) {
            termios settings{};
            tcgetattr(0, &settings);
            cfmakeraw(&settings);
            tcsetattr(0, TCSANOW, &settings);
        }
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace veldrano::bench
