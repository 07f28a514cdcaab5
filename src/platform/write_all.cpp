/*
 * Hands bytes to write(2) until none are left, and offers the same loop in a second form that
 * turns the errno of a failure into a WriteError.
 */
#include "platform/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace veldrano::platform {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
        } else {
            // A return of 0 sets no errno, so EIO is supplied: write_or_throw reads errno straight
            // after the false return and builds the message from it.
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

WriteError::WriteError(int error_number)
    : std::runtime_error(std::string("write error: ") + std::strerror(error_number)),
      error_number_(error_number) {}

bool WriteError::reader_gone() const {
    return error_number_ == EPIPE;
}

void write_or_throw(int fd, std::string_view bytes) {
    if (!write_all(fd, bytes)) throw WriteError(errno);
}

}  // namespace veldrano::platform
