// SPDX-License-Identifier: MIT
#pragma once
// The rules that decide which of a terminfo entry's claims the renderer may rely on, given the
// emulators that may really stand behind the TERM: one table (capabilities.cpp), each row with
// the emulator and the measured fact behind it.

#include "platform/terminal/screen/terminfo.hpp"

namespace veldrano::platform {

// Takes back what the entry claims and the terminal behind it may not do.
void apply_capability_rules(TerminfoEntry& entry, const Surroundings& around);

}  // namespace veldrano::platform
