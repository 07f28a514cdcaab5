// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole text to a file descriptor: short writes go on where they stopped, an
// interrupted write is retried, and a descriptor that is full is waited on in poll() together
// with the signals' wake-up pipe, so that a signal is acted on while the output takes nothing:
//
//   SIGTERM, SIGHUP, SIGQUIT  end the program at once (terminal restored, then the signal's
//                             default action)
//   SIGINT (the break)        ends it the same way when the output then takes nothing for a
//                             second; a write that goes on leaves the break to the keyboard
//   others (resize, continue) are left for the keyboard's next wait

#include <string_view>

#include "console/device_errors.hpp"

namespace veldrano::platform {

// Returns false, with errno set, when the descriptor no longer takes bytes (a closed pipe, a
// full disk, a terminal that is gone); what was not written then is dropped.
bool write_all(int fd, std::string_view bytes);

// As write_all, throwing WriteError (console/device_errors.hpp) when the descriptor takes no more.
void write_or_throw(int fd, std::string_view bytes);

}  // namespace veldrano::platform
