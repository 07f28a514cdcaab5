// SPDX-License-Identifier: MIT
#pragma once
// Comparing a terminal's settings as a program leaves them: the four mode words, the control
// characters and the line speeds.

#include <termios.h>

#include <cstring>

namespace veldrano::test {

inline bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace veldrano::test
