// SPDX-License-Identifier: MIT
// The handlers installed from the executable's pre-initialisation table. What runs there needs
// nothing of the C++ runtime's start: system calls (fcntl, open, pipe2, sigaction) and the first
// use of the signal flags and the wake-up pipe.
#include "platform/posix/early_handlers.hpp"

#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/standard_streams.hpp"

namespace veldrano::platform {

void install_handlers_at_start(int argc, char**, char**) {
    if (argc > 1) return;
    // First the descriptors 0 to 2, so that the wake-up pipe cannot take one of them.
    reserve_standard_streams();
    install_signal_handlers();
}

}  // namespace veldrano::platform
