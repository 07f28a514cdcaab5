// SPDX-License-Identifier: MIT
#pragma once
// The signals that the program reacts to. Handlers only set these flags and write one byte to a
// wake-up pipe, so that a thread blocked in poll() wakes; all the work happens on the program
// thread.

#include <atomic>

namespace veldrano::platform {

struct SignalFlags {
    std::atomic<bool> break_requested{false};  // SIGINT: the break key
    std::atomic<bool> resized{false};          // SIGWINCH
    std::atomic<bool> continued{false};        // SIGCONT after a stop: redraw everything
    std::atomic<int> terminate{0};             // SIGTERM, SIGHUP, SIGQUIT: the signal number
};

// The process's one set of flags (signal handlers cannot be given a context).
SignalFlags& signal_flags();

// The read end of the wake-up pipe: readable whenever a signal has arrived since the last drain.
int signal_wake_fd();
void drain_signal_wake_fd();
// Makes the wake-up pipe readable again (after a writer drained it for signals that the
// keyboard's wait still has to act on).
void rearm_signal_wake_fd();

// For the handlers (signal_handlers.cpp): opens the pipe and the flags before the first handler
// is installed, so that a handler never creates them; then writes one byte to the pipe
// (async-signal-safe; nothing before the pipe was opened).
void open_signal_wake_up();
void wake_signal_reader();

}  // namespace veldrano::platform
