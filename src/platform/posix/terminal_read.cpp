// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_read.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace veldrano::platform {

namespace {

// SIGTSTP held off for the lifetime of the object.
class StopHeldOff {
  public:
    StopHeldOff() {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        pthread_sigmask(SIG_BLOCK, &stop, &previous_);
    }
    ~StopHeldOff() {
        const int saved_errno = errno;
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = saved_errno;
    }
    StopHeldOff(const StopHeldOff&) = delete;
    StopHeldOff& operator=(const StopHeldOff&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace

ssize_t read_terminal_now(int fd, char* buffer, size_t size) {
    StopHeldOff held_off;
    int held = 0;
    if (ioctl(fd, FIONREAD, &held) != 0) return read(fd, buffer, size);  // not a terminal
    if (held > 0) return read(fd, buffer, std::min(size, static_cast<size_t>(held)));
    // Nothing held: the terminal has hung up (the read tells how), or there is nothing to read.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return read(fd, buffer, size);
    errno = EAGAIN;
    return -1;
}

}  // namespace veldrano::platform
