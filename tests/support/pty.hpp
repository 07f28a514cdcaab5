// SPDX-License-Identifier: MIT
#pragma once
// For the tests that need a pseudo-terminal: on a machine without one (a container with no
// /dev/ptmx) they are skipped, saying so, instead of failing.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace veldrano::test {

inline bool pty_available() {
    static const bool available = [] {
        int master = -1;
        int terminal = -1;
        if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return false;
        close(master);
        close(terminal);
        return true;
    }();
    return available;
}

}  // namespace veldrano::test

// In a test's body or its fixture's SetUp: skip it when there is no pseudo-terminal.
#define VELDRANO_SKIP_WITHOUT_PTY() \
    if (!::veldrano::test::pty_available()) GTEST_SKIP() << "no pseudo-terminal on this machine"
