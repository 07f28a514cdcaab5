// SPDX-License-Identifier: MIT
#pragma once
// The console's control events, which the system hands to a thread of its own
// (SetConsoleCtrlHandler), and the break flag that they set:
//
//   Ctrl+C, Ctrl+Break   the break: the flag is set and the wake-up event signalled, so that a
//                        wait for input ends at once. A program thread that has not taken the
//                        break within a second is blocked where nothing can wake it (a read of a
//                        pipe, a write that the reader does not take): then the console is given
//                        back and the system ends the process, as it ends a program without a
//                        handler (exit status 0xC000013A).
//   the console closed, log-off, shut-down
//                        the console is given back; then the system ends the process.
//
// What "given back" means is registered by the holders of the console (ConsoleOutput, the
// console keyboard); they draw and restore under console_lock(), so that a restore on the
// handler's thread never comes in the middle of a frame.

#include <functional>
#include <mutex>

#include "platform/windows/win32.hpp"

namespace veldrano::platform {

// Installs the handler. Idempotent.
void install_control_handler();

// Signalled (auto-reset) whenever the break is requested.
HANDLE wake_event();

// Registers a restore; the handle removes it again.
int add_console_restore(std::function<void()> restore);
void remove_console_restore(int handle);

// Held while the console is drawn on or restored.
std::timed_mutex& console_lock();

}  // namespace veldrano::platform
