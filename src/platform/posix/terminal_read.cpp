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

bool hung_up(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

// A read, with the EIO of a terminal that has hung up as its end (0). A terminal that has hung up
// reads as 0 once the hang-up is done, and as EIO while it is under way (Linux: the other side of
// a pseudo-terminal closed); either way poll() says POLLHUP. A terminal that has not hung up and
// refuses the read with EIO does so to a process group in the background that is orphaned (or
// that ignores SIGTTIN): its keys can never be read, which is a failure, not the end of input.
ssize_t read_or_hung_up(int fd, char* buffer, size_t size) {
    const ssize_t n = read(fd, buffer, size);
    if (n < 0 && errno == EIO && hung_up(fd)) return 0;
    return n;
}

}  // namespace

ssize_t read_terminal_now(int fd, char* buffer, size_t size) {
    StopHeldOff held_off;
    int held = 0;
    // Not a terminal, or one that has hung up (FIONREAD fails with EIO then): the read says which.
    if (ioctl(fd, FIONREAD, &held) != 0) return read_or_hung_up(fd, buffer, size);
    if (held > 0) return read_or_hung_up(fd, buffer, std::min(size, static_cast<size_t>(held)));
    // Nothing held: the terminal has hung up or failed (the read tells how), or there is nothing
    // to read.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return read_or_hung_up(fd, buffer, size);
    errno = EAGAIN;
    return -1;
}

}  // namespace veldrano::platform
