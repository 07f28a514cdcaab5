// SPDX-License-Identifier: MIT
// The wait in poll() on the input and the signals' wake-up pipe, the short pause, and the break
// flag, shared by the terminal's and the stream's keyboards.
#include "platform/posix/polled_keyboard.hpp"

#include <poll.h>
#include <time.h>

#include <cerrno>

#include "platform/posix/signals.hpp"

namespace veldrano::platform {

Readiness wait_for_input(int fd, int timeout_ms) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    Readiness ready;
    const int result = poll(fds, 2, timeout_ms);
    if (result < 0 && errno != EINTR) {
        ready.input = true;  // let the read find out what is wrong, rather than poll again
        return ready;
    }
    if (result <= 0) return ready;  // timed out, or interrupted by a signal
    ready.input = (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    ready.woken = (fds[1].revents & POLLIN) != 0;
    if (ready.woken) drain_signal_wake_fd();
    return ready;
}

bool input_readable_now(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void short_pause() {
    timespec left{0, 20'000'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool PolledKeyboard::wait_readable(int fd, int timeout_ms) {
    if (hooks_.on_idle) hooks_.on_idle();
    const Readiness ready = wait_for_input(fd, timeout_ms);
    if (ready.woken && hooks_.on_wake) hooks_.on_wake();
    return ready.input;
}

bool take_break_request() {
    return signal_flags().break_requested.exchange(false);
}

}  // namespace veldrano::platform
