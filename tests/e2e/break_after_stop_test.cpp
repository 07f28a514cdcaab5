// SPDX-License-Identifier: MIT
// The break after a stop and a continue shows "*Break*" and the closing wait, whatever was typed
// while the program was stopped: the terminal is the program's again as soon as it goes on, so
// a Ctrl+S typed at the shell's settings (which stops a terminal's output) does not block the
// break's screen, and kill it by the one-second rule for an output that takes nothing.

#include <gtest/gtest.h>

#include <string>

#include "support/break_sequences.hpp"
#include "support/pty.hpp"

namespace veldrano {
namespace {

using test::BreakSequence;
using test::paste_step;
using test::resize_step;
using test::stop_step;

TEST(BreakAfterStop, ShowsTheBreakWhateverCameBetween) {
    VELDRANO_SKIP_WITHOUT_PTY();
    const BreakSequence sequences[] = {
        // A case seen killed by SIGINT: 1 x 1, resized, a paste, a stop and continue, Ctrl+C.
        {"ansi",
         1,
         1,
         {resize_step(25, 80, 20), paste_step("123 abc", 20), stop_step()},
         false,
         true},
        {"ansi",
         1,
         1,
         {resize_step(25, 80, 20), paste_step("123 abc", 20), stop_step()},
         true,
         true},
        // A Ctrl+S typed while the program is stopped, at the shell's settings (flow control
        // on): it stops the terminal's output, until the program takes the terminal again.
        {"xterm-256color",
         25,
         80,
         {stop_step("ab\x13"
                    "cd")},
         true,
         true},
        {"xterm-256color",
         25,
         80,
         {stop_step("ab\x13"
                    "cd")},
         false,
         true},
        {"linux", 20, 60, {stop_step("\x13"), stop_step()}, true, false},
        {"vt100", 1, 1, {stop_step("\x13"), resize_step(25, 80)}, true, true},
        // Ctrl+C typed just after the continue, before the handler has taken the terminal back:
        // at the shell's settings it is SIGINT, and it flushes the terminal's input, so that the
        // paste that poll() had seen there is gone before the read (which must not then wait).
        {"xterm-256color",
         20,
         60,
         {resize_step(5, 10, 20), paste_step(std::string(200, 'x')), stop_step()},
         false,
         false},
        {"xterm-256color",
         20,
         60,
         {resize_step(5, 10, 20), paste_step(std::string(200, 'x')), stop_step()},
         false,
         true},
    };
    for (const BreakSequence& sequence : sequences)
        EXPECT_TRUE(test::break_shows(sequence));
}

}  // namespace
}  // namespace veldrano
