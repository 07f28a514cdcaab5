// SPDX-License-Identifier: MIT
#pragma once
// The signal handlers in place before anything else of the process runs. Until they are, a
// SIGINT (a Ctrl+C typed while the program starts, or sent by a script that has just started
// it) ends the process by its default action instead of being the break.
//
// The open_*.cpp of a build that acts on signals puts install_handlers_at_start into the
// executable's pre-initialisation table (.preinit_array on ELF): the dynamic loader calls it
// once the libraries are loaded, before their initialisers and the C++ runtime's start. The
// window that is left is the exec and the dynamic loader's work: 0.75 to 1.5 ms after the exec
// on an idle x86-64 machine (bench/early_break_bench.cpp measures it).

namespace veldrano::platform {

// With no arguments (the calculator; --help and --version keep the default actions): reserves
// the standard descriptors (standard_streams.hpp) and installs the signal handlers
// (signal_handlers.hpp). open_platform installs them again, which does nothing the second time.
void install_handlers_at_start(int argc, char** argv, char** envp);

}  // namespace veldrano::platform
