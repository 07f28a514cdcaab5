// SPDX-License-Identifier: MIT
#pragma once
// The signal handlers in place before anything else of the process runs. Until they are, a
// SIGINT (a Ctrl+C typed while the program starts, or sent by a script that has just started
// it) ends the process by its default action instead of being the break.
//
// The open_*.cpp of a build that acts on signals puts install_handlers_at_start into the
// executable's pre-initialisation table (.preinit_array on ELF): the dynamic loader calls it
// once the libraries are loaded, before their initialisers and the C++ runtime's start. The
// window that is left is the exec and the dynamic loader's work, most of it on the shared C++
// runtime: on a busy x86-64 machine a SIGINT 1 ms after the exec still ended 64 % of the runs
// (80 % with the handlers installed in main), 2 ms after it 29 %, and with the C++ runtime linked
// statically 1.6 % at 1 ms (bench/early_break_bench.cpp measures it).

namespace veldrano::platform {

// With no arguments (the calculator; --help and --version keep the default actions): reserves
// the standard descriptors (standard_streams.hpp) and installs the signal handlers
// (signal_handlers.hpp). open_platform installs them again, which does nothing the second time.
void install_handlers_at_start(int argc, char** argv, char** envp);

}  // namespace veldrano::platform
