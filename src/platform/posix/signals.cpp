// SPDX-License-Identifier: MIT
// The signal flags and the wake-up pipe: a pipe created once, whose write end the handlers
// (signal_handlers.cpp) write one byte to, so that a thread blocked in poll() on its read end
// wakes.
#include "platform/posix/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace veldrano::platform {

namespace {

// Both ends of the wake-up pipe, non-blocking, created once.
struct WakePipe {
    int read_end = -1;
    int write_end = -1;
    WakePipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
};

WakePipe& wake_pipe() {
    static WakePipe pipe;
    return pipe;
}

// The wake-up pipe's write end as the handlers see it (set before any handler is installed).
std::atomic<int> wake_write_fd{-1};

}  // namespace

SignalFlags& signal_flags() {
    static SignalFlags flags;
    return flags;
}

int signal_wake_fd() {
    return wake_pipe().read_end;
}

void drain_signal_wake_fd() {
    int fd = wake_pipe().read_end;
    if (fd < 0) return;
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

void rearm_signal_wake_fd() {
    wake_signal_reader();
}

void open_signal_wake_up() {
    signal_flags();
    wake_write_fd.store(wake_pipe().write_end);
}

void wake_signal_reader() {
    int saved_errno = errno;
    int fd = wake_write_fd.load();
    if (fd >= 0) {
        char byte = 1;
        // A full pipe already wakes the reader; nothing is lost by a failed write.
        [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace veldrano::platform
