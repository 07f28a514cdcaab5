// SPDX-License-Identifier: MIT
// A command on a pseudo-terminal of its own, joined to this program's standard streams: the bytes
// read from standard input are what the terminal's keys send, the command's output comes out on
// standard output. Lines "ROWS COLUMNS" read from descriptor 3, where it is open, resize the
// terminal (the command gets SIGWINCH). Ends when the command's terminal closes.
//
//   veldrano_pty_bridge ROWS COLUMNS COMMAND [ARGUMENT...]
//
// What a terminal page in a browser has behind it, for the tests that run xterm.js in Chromium.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool write_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Applies every whole "ROWS COLUMNS" line of `pending`; keeps a line not yet ended.
void apply_sizes(int master, std::string& pending) {
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        int rows = 0;
        int columns = 0;
        if (std::sscanf(pending.substr(0, end).c_str(), "%d %d", &rows, &columns) == 2 &&
            rows > 0 && columns > 0) {
            winsize size{};
            size.ws_row = static_cast<unsigned short>(rows);
            size.ws_col = static_cast<unsigned short>(columns);
            ioctl(master, TIOCSWINSZ, &size);
        }
        pending.erase(0, end + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: veldrano_pty_bridge ROWS COLUMNS COMMAND [ARGUMENT...]\n");
        return 2;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::atoi(argv[1]));
    size.ws_col = static_cast<unsigned short>(std::atoi(argv[2]));
    // Looked at first: the terminal's own descriptor may take number 3 where it was free.
    const bool has_control = fcntl(3, F_GETFD) != -1;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        _exit(127);
    }
    std::string control;
    pollfd fds[3] = {{master, POLLIN, 0}, {0, POLLIN, 0}, {has_control ? 3 : -1, POLLIN, 0}};
    char buffer[65536];
    for (;;) {
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !write_all(1, buffer, static_cast<size_t>(n))) break;
        }
        if (fds[1].revents != 0) {
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n > 0) {
                write_all(master, buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[1].fd = -1;  // no more keys: the command goes on
            }
        }
        if (fds[2].revents != 0) {
            const ssize_t n = read(3, buffer, sizeof buffer);
            if (n > 0) {
                control.append(buffer, static_cast<size_t>(n));
                apply_sizes(master, control);
            } else if (n == 0 || errno != EINTR) {
                fds[2].fd = -1;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
