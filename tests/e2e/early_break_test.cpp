// SPDX-License-Identifier: MIT
// A SIGINT while the process starts, before main and before the C++ runtime's own start (sent by
// a preloaded library's initialiser), is a break like any other: "*Break*", the closing wait, a
// key, exit status 0. Until the signal handlers are installed, SIGINT's default action would end
// the process instead.

#include <gtest/gtest.h>

#include <string>

#include "support/program_runs.hpp"
#include "support/pty.hpp"

namespace veldrano {
namespace {

using test::PtySession;

TEST(EarlyBreak, ASigintBeforeMainIsTheBreak) {
    VELDRANO_SKIP_WITHOUT_PTY();
    test::RunOptions options = test::veldrano_program();
    // The sanitizer's runtime wants to be the first library; here the preloaded one is.
    options.environment = {std::string("LD_PRELOAD=") + VELDRANO_INTERRUPT_AT_LOAD,
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    PtySession program(options);
    ASSERT_TRUE(program.wait_for_text_anywhere("Hit any key to return to system"))
        << (program.wait_exit() ? "ended with status " + std::to_string(*program.wait_exit())
                                : std::string("still running"));
    EXPECT_TRUE(program.wait_for_text_anywhere("*Break*"));
    program.type("x");
    ASSERT_TRUE(program.wait_exit());
    EXPECT_FALSE(program.ended_by_signal());
    EXPECT_EQ(program.exit_code_or_signal(), 0);
}

}  // namespace
}  // namespace veldrano
