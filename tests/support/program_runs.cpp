// SPDX-License-Identifier: MIT
#include "support/program_runs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/pty.hpp"

namespace veldrano::test {

namespace {

using Clock = std::chrono::steady_clock;

// How long the output must be still after a wait's condition holds: one frame of the display is
// one write, but a pseudo-terminal hands it over in pieces.
constexpr Duration settle{30};

int milliseconds_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

int status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

// In the child: the environment entries, then exec; never returns.
[[noreturn]] void exec_program(const RunOptions& options,
                               const std::vector<std::string>& fixed_environment) {
    for (const std::vector<std::string>* list : {&fixed_environment, &options.environment}) {
        for (const std::string& entry : *list) {
            const std::size_t equals = entry.find('=');
            if (equals == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
}

// Waits for the child until the deadline, polling its status; kills it when time is up.
std::optional<int> reap(pid_t pid, Clock::time_point deadline) {
    for (Duration step{1};; step = std::min(step * 2, Duration{20})) {
        int wait_status = 0;
        const pid_t done = waitpid(pid, &wait_status, WNOHANG);
        if (done == pid) return status_of(wait_status);
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            return std::nullopt;
        }
        poll(nullptr, 0, static_cast<int>(step.count()));
    }
}

}  // namespace

PtySession::PtySession(const RunOptions& options, int rows, int columns)
    : terminal_(rows, columns) {
    if (!pty_available()) return;  // an idle session: the test skips before it is used
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0)
        exec_program(options, {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "COLUMNS", "LINES"});
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int wait_status = 0;
        waitpid(pid_, &wait_status, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtySession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the program's terminal does not take keys");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    terminal_.resize(rows, columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

bool PtySession::read_some(Duration timeout) {
    if (closed_) return false;
    pollfd entry{master_, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return true;  // nothing yet (or interrupted): still open
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) {
        const std::string_view bytes(buffer, static_cast<std::size_t>(count));
        output_ += bytes;
        terminal_.write(bytes);
        return true;
    }
    if (count < 0 && errno == EINTR) return true;
    closed_ = true;  // EIO: every descriptor of the terminal's other side is closed
    return false;
}

bool PtySession::wait_until(const std::function<bool(const testing::EmulatedTerminal&)>& condition,
                            Duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition(terminal_)) {
        if (Clock::now() >= deadline) return false;
        if (!read_some(Duration{milliseconds_left(deadline)}) && !condition(terminal_))
            return false;
    }
    wait_quiet(settle, Duration{milliseconds_left(deadline) + settle.count()});
    return true;
}

bool PtySession::wait_for(std::string_view utf8, Duration limit) {
    return wait_until(
        [utf8](const testing::EmulatedTerminal& terminal) {
            int rows = screen_rows;
            for (int row = 1; row <= rows; ++row) {
                if (terminal.row_text(row).find(utf8) != std::string::npos) return true;
            }
            return false;
        },
        limit);
}

void PtySession::wait_quiet(Duration quiet, Duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!closed_ && Clock::now() < deadline) {
        const std::size_t before = output_.size();
        const Duration wait{std::min<long>(quiet.count(), milliseconds_left(deadline))};
        if (!read_some(wait)) return;
        if (output_.size() == before) return;  // nothing came for the whole `quiet`
    }
}

std::optional<int> PtySession::wait_exit(Duration limit) {
    if (status_) return status_;
    const auto deadline = Clock::now() + limit;
    // The last picture first: the program has ended once its side of the terminal is closed.
    while (read_some(Duration{milliseconds_left(deadline)})) {
        if (Clock::now() >= deadline) break;
    }
    status_ = reap(pid_, deadline);
    if (!status_) pid_ = -1;  // killed and reaped by reap()
    return status_;
}

ScreenRows PtySession::screen() const {
    ScreenRows rows;
    for (int row = 1; row <= screen_rows; ++row)
        rows[static_cast<std::size_t>(row - 1)] = terminal_.row_text(row);
    return rows;
}

namespace {

// The bytes written into a pipe that its reader has not read yet.
int unread_bytes(int pipe_fd) {
    int count = 0;
    return ioctl(pipe_fd, FIONREAD, &count) == 0 ? count : 0;
}

PlainRun run_piped(std::string_view input, const RunOptions& options, Duration limit,
                   bool byte_by_byte) {
    int in[2];
    int out[2];
    int err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        exec_program(options, {});
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a program that has ended must not kill the test.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    PlainRun run;
    const auto deadline = Clock::now() + limit;
    int to_child = in[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    } else {
        fcntl(to_child, F_SETFL, O_NONBLOCK);
    }
    int from[2] = {out[0], err[0]};
    std::string* into[2] = {&run.output, &run.errors};
    while ((from[0] >= 0 || from[1] >= 0) && Clock::now() < deadline) {
        // One byte at a time: the next only once the program has read the last.
        const bool draining = byte_by_byte && to_child >= 0 && unread_bytes(to_child) > 0;
        pollfd entries[3] = {
            {from[0], POLLIN, 0}, {from[1], POLLIN, 0}, {draining ? -1 : to_child, POLLOUT, 0}};
        const int timeout = draining ? 1 : milliseconds_left(deadline);
        if (poll(entries, 3, timeout) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (entries[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t count = read(from[i], buffer, sizeof buffer);
            if (count > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                close(from[i]);
                from[i] = -1;
            }
        }
        if (to_child >= 0 && entries[2].revents != 0) {
            const ssize_t written = write(to_child, input.data(), byte_by_byte ? 1 : input.size());
            if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
            if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    for (int fd : {from[0], from[1], to_child}) {
        if (fd >= 0) close(fd);
    }
    run.status = reap(pid, deadline);
    sigaction(SIGPIPE, &previous, nullptr);
    return run;
}

}  // namespace

PlainRun run_plain(std::string_view input, const RunOptions& options, Duration limit) {
    return run_piped(input, options, limit, false);
}

PlainRun run_plain_byte_by_byte(std::string_view input, const RunOptions& options, Duration limit) {
    return run_piped(input, options, limit, true);
}

::testing::AssertionResult same_transcript(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    std::size_t line = 1;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) {
        if (got[i] == '\n') {
            ++line;
            start = i + 1;
        }
        ++i;
    }
    auto line_at = [start](const std::string& text) {
        const std::size_t end = text.find("\r\n", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start) +
               (end == std::string::npos ? "  (no line end)" : "");
    };
    return ::testing::AssertionFailure()
           << "the transcripts differ at line " << line << ":\n     got: " << line_at(got)
           << "\nexpected: " << line_at(expected) << "\n(" << got.size() << " bytes, expected "
           << expected.size() << ")";
}

}  // namespace veldrano::test
