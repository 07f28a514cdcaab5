// SPDX-License-Identifier: MIT
// A library for LD_PRELOAD that sends its process SIGINT from its initialiser, as the dynamic
// loader starts the process's libraries: a break at the earliest moment user code can see, before
// the C++ runtime's start and before main (tests/e2e/early_break_test.cpp).

#include <signal.h>

namespace {

[[gnu::constructor]] void interrupt_at_load() {
    raise(SIGINT);
}

}  // namespace
