// SPDX-License-Identifier: MIT
// write_all: whole writes that wait in poll() on a full descriptor and act on the signals that
// come meanwhile (a terminating one ends the program, and so does a break while the output
// takes nothing for a second).
#include "platform/posix/write_all.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signals.hpp"

namespace veldrano::platform {

namespace {

// How long the output may take nothing after a break before the break ends the program.
constexpr int break_patience_ms = 1000;

// What the signals that woke a write ask for: a terminating signal ends the program; the others
// wait for the keyboard (the wake-up pipe is drained here and made ready again after the write).
void act_on_signals_during_write() {
    if (int signal_number = signal_flags().terminate.load(); signal_number != 0) {
        end_by_signal(signal_number);
    }
    drain_signal_wake_fd();
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
    const int wake_fd = signal_wake_fd();
    bool drained = false;
    bool ok = true;
    while (!bytes.empty()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
        const bool break_pending = signal_flags().break_requested.load();
        const int ready = poll(fds, wake_fd >= 0 ? 2 : 1, break_pending ? break_patience_ms : -1);
        if (ready == 0) end_by_signal(SIGINT);  // a break, and the output still takes nothing
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            act_on_signals_during_write();
            drained = true;
            if (fds[0].revents == 0) continue;
        }
        // Writable, failed or hung up; or poll itself failed: the write tells which.
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        } else {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
    }
    if (drained) {
        const int saved_errno = errno;
        rearm_signal_wake_fd();
        errno = saved_errno;
    }
    return ok;
}

void write_or_throw(int fd, std::string_view bytes) {
    if (!write_all(fd, bytes)) throw WriteError(errno);
}

}  // namespace veldrano::platform
