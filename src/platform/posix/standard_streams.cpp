// SPDX-License-Identifier: MIT
// Keeps descriptors 0, 1 and 2 taken: a closed one is opened on /dev/null.
#include "platform/posix/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace veldrano::platform {

void reserve_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor: this one, as the lower ones are open by now.
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

}  // namespace veldrano::platform
