// SPDX-License-Identifier: MIT
#include "support/program_runs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/pty.hpp"

namespace veldrano::test {

namespace {

using Clock = std::chrono::steady_clock;

// How long the output must be still after a wait's condition holds: one frame of the display is
// one write, but a pseudo-terminal hands it over in pieces.
constexpr Duration settle{30};

// Rounds down to whole milliseconds and stops at 0, because poll() takes a negative timeout as
// "wait forever". A deadline 0.9 ms away already gives 0.
int milliseconds_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// The shell's convention: exit(3) gives 3, death by SIGKILL (9) gives 137. A program that itself
// exits with 137 looks the same here; only the raw status tells the two apart.
int status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

// In the child: the environment entries, then exec; never returns.
[[noreturn]] void exec_program(const RunOptions& options,
                               const std::vector<std::string>& fixed_environment) {
    // The caller's entries come second, so they override the fixed ones.
    for (const std::vector<std::string>* list : {&fixed_environment, &options.environment}) {
        for (const std::string& entry : *list) {
            const std::size_t equals = entry.find('=');
            // An entry without '=' removes the variable. Otherwise the split is at the first '=',
            // so "A=b=c" sets A to "b=c".
            if (equals == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
        }
    }
    // The pointers refer to strings owned by `options`, which must stay alive until execv() has
    // replaced the process image.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    // Reached only when execv() failed. _exit() rather than exit(), since this is a forked copy of
    // the test process, whose exit handlers and buffered output must not run a second time here.
    _exit(127);
}

// Waits for the child until the deadline, polling its status; kills it when time is up. Its exit
// status as status_of() gives it; wait_status, the raw one.
std::optional<int> reap(pid_t pid, Clock::time_point deadline, int* raw_status = nullptr) {
    // The pause doubles from 1 ms (1, 2, 4, 8, 16) and then stays at 20, so a quick end is noticed
    // quickly and a slow one costs little processor time.
    for (Duration step{1};; step = std::min(step * 2, Duration{20})) {
        int wait_status = 0;
        const pid_t done = waitpid(pid, &wait_status, WNOHANG);
        if (done == pid) {
            if (raw_status != nullptr) *raw_status = wait_status;
            return status_of(wait_status);
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        // Tested only after waitpid(), so a child that has already ended still yields its status
        // when the deadline has passed on entry.
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie is left. Its status is dropped and
            // *raw_status stays untouched; the caller must not use the pid again.
            waitpid(pid, &wait_status, 0);
            return std::nullopt;
        }
        poll(nullptr, 0, static_cast<int>(step.count()));
    }
}

// COLUMNS and LINES are removed so that a size inherited from the test's own environment cannot
// compete with the size of the pseudo-terminal.
const std::vector<std::string> pty_environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8",
                                                  "COLUMNS", "LINES"};

// In the job-control parent: makes the terminal the controlling one of a new session, starts
// the program in a process group of its own in the foreground, reports its pid and then its
// wait status through the report pipe; never returns.
[[noreturn]] void run_job_control_parent(const RunOptions& options, int master, int terminal,
                                         const int keys[2], const int report[2]) {
    close(report[0]);
    close(master);
    // Only a session leader without a controlling terminal can acquire one, so setsid() must come
    // before TIOCSCTTY.
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const pid_t program = fork();
    if (program == 0) {
        // Child and parent both set the process group and the foreground group. Whichever runs
        // first, the group is in place before the program is executed and before its pid is
        // reported.
        setpgid(0, 0);
        // tcsetpgrp() from a background group raises SIGTTOU, which would stop the caller. The
        // default comes back afterwards because an ignored signal stays ignored across exec.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(terminal, getpid());
        signal(SIGTTOU, SIG_DFL);
        dup2(keys[0] >= 0 ? keys[0] : terminal, 0);
        dup2(terminal, 1);
        dup2(terminal, 2);
        // The write end must go too: a program holding its own copy would never see the end of its
        // input after close_keys().
        if (keys[0] >= 0) {
            close(keys[0]);
            close(keys[1]);
        }
        close(report[1]);
        close(terminal);
        exec_program(options, pty_environment);
    }
    setpgid(program, program);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(terminal, program);
    if (keys[0] >= 0) {
        close(keys[0]);
        close(keys[1]);
    }
    // The session's constructor reads the pid first and take_report() reads the status later, so
    // the two writes must keep this order and these sizes.
    [[maybe_unused]] ssize_t n = write(report[1], &program, sizeof program);
    int status = 0;
    // Without WUNTRACED a stopped program does not end this wait; only its real end does.
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    n = write(report[1], &status, sizeof status);
    _exit(0);
}

}  // namespace

// Without job control the program is a direct child, which this object reaps itself. With it the
// program is a grandchild, so its end can only be learned through the report pipe.
PtySession::PtySession(const RunOptions& options, const PtyOptions& pty)
    : terminal_(pty.rows, pty.columns) {
    if (!pty_available()) return;  // an idle session: the test skips before it is used
    if (pty.job_control) {
        start_under_job_control(options, pty);
        return;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(pty.rows);
    size.ws_col = static_cast<unsigned short>(pty.columns);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) exec_program(options, pty_environment);
    // Keeps the master out of programs started later, which would otherwise hold this terminal
    // open.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

void PtySession::start_under_job_control(const RunOptions& options, const PtyOptions& pty) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(pty.rows);
    size.ws_col = static_cast<unsigned short>(pty.columns);
    if (openpty(&master_, &terminal_fd_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    // A typical interactive setting, as a login shell leaves it.
    termios t{};
    tcgetattr(terminal_fd_, &t);
    t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN | ECHOE | ECHOK;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    tcsetattr(terminal_fd_, TCSANOW, &t);
    // Read back instead of copying `t`, because tcsetattr() reports success even if it applied
    // only some of the changes.
    tcgetattr(terminal_fd_, &before_);
    int keys[2] = {-1, -1};
    int report[2] = {-1, -1};
    if ((pty.keys_from_pipe && pipe(keys) != 0) || pipe(report) != 0)
        throw std::runtime_error("pipe failed");
    parent_ = fork();
    if (parent_ < 0) throw std::runtime_error("fork failed");
    if (parent_ == 0) run_job_control_parent(options, master_, terminal_fd_, keys, report);
    // With this copy closed, the read below sees end of file if the parent dies before reporting,
    // instead of blocking forever.
    close(report[1]);
    report_ = report[0];
    if (keys[0] >= 0) {
        close(keys[0]);
        keys_ = keys[1];
    }
    // Returns once the program's group is in the foreground, but proves nothing about exec: a
    // failed one shows up later as exit status 127.
    if (read(report_, &pid_, sizeof pid_) != static_cast<ssize_t>(sizeof pid_))
        throw std::runtime_error("the program did not start");
    for (int fd : {master_, terminal_fd_, report_, keys_}) {
        if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

PtySession::~PtySession() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        if (parent_ > 0) {
            kill(pid_, SIGCONT);  // a stopped program dies only once continued
        } else {
            int wait_status = 0;
            waitpid(pid_, &wait_status, 0);
        }
    }
    // The parent exits only after it has reaped the program, so the kill above must come first or
    // this wait could last as long as the program runs.
    if (parent_ > 0) waitpid(parent_, nullptr, 0);
    for (int fd : {master_, terminal_fd_, report_, keys_}) {
        if (fd >= 0) close(fd);
    }
}

// May be called repeatedly. Afterwards type() writes to the terminal's master side again.
void PtySession::close_keys() {
    if (keys_ >= 0) close(keys_);
    keys_ = -1;
}

termios PtySession::settings() const {
    termios now{};
    tcgetattr(terminal_fd_, &now);
    return now;
}

void PtySession::type(std::string_view bytes) {
    const int fd = keys_ >= 0 ? keys_ : master_;
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the program's terminal does not take keys");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Output not yet read at this point goes into the emulator at the new size, even if the program
// wrote it for the old one.
void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    terminal_.resize(rows, columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

// True means only that the terminal is still open, not that bytes came; callers compare the size
// of output_ to find out. The same bytes go to output_ and to the emulator.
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

bool PtySession::read_until(const std::function<bool(const EmulatedTerminal&)>& condition,
                            Duration limit) {
    // The condition is tested before the first read, so one that already holds succeeds without
    // consuming output, even with a limit of 0.
    const auto deadline = Clock::now() + limit;
    while (!condition(terminal_)) {
        if (Clock::now() >= deadline) return false;
        // At most 50 ms at a time: a condition may look at more than the screen.
        const Duration wait{std::min(milliseconds_left(deadline), 50)};
        if (!read_some(wait) && !condition(terminal_)) return false;
    }
    return true;
}

bool PtySession::wait_until(const std::function<bool(const EmulatedTerminal&)>& condition,
                            Duration limit) {
    const auto deadline = Clock::now() + limit;
    if (!read_until(condition, limit)) return false;
    // The extra settle time lets a condition met right at the limit still get its quiet period:
    // with 10 ms left, the cap is 40 ms. The result is true even if output keeps coming.
    wait_quiet(settle, Duration{milliseconds_left(deadline) + settle.count()});
    return true;
}

void PtySession::read_for(Duration time) {
    const auto deadline = Clock::now() + time;
    while (Clock::now() < deadline) {
        if (!read_some(Duration{milliseconds_left(deadline)})) return;
    }
}

bool PtySession::has_ended() {
    // A report found here is consumed and kept in status_, so later waits return it at once
    // without reading more output.
    return status_.has_value() || (parent_ > 0 && take_report(Duration{0}));
}

bool is_stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself contain ')' or blanks, hence the last
    // one: in "12 (a) b) T 1" the state is two characters after it. A vanished process gives an
    // empty line and so false.
    const size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

bool PtySession::wait_for_text_anywhere(std::string_view utf8, Duration limit) {
    return wait_until(
        [utf8](const EmulatedTerminal& terminal) {
            int rows = screen_rows;
            for (int row = 1; row <= rows; ++row) {
                if (terminal.row_text(row).find(utf8) != std::string::npos) return true;
            }
            return false;
        },
        limit);
}

bool PtySession::wait_for_text(int row, std::string_view utf8, Duration limit) {
    return wait_until(
        [row, utf8](const EmulatedTerminal& terminal) {
            return terminal.row_text(row).find(utf8) != std::string::npos;
        },
        limit);
}

void PtySession::wait_quiet(Duration quiet, Duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!closed_ && Clock::now() < deadline) {
        const std::size_t before = output_.size();
        // The deadline caps the pause: with `quiet` at 100 ms and 40 ms left, it waits 40.
        const Duration wait{std::min<long>(quiet.count(), milliseconds_left(deadline))};
        if (!read_some(wait)) return;
        if (output_.size() == before) return;  // nothing came for the whole `quiet`
    }
}

bool PtySession::take_report(Duration timeout) {
    pollfd entry{report_, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(timeout.count())) != 1) return false;
    if (read(report_, &wait_status_, sizeof wait_status_) !=
        static_cast<ssize_t>(sizeof wait_status_))
        return false;
    waitpid(parent_, nullptr, 0);
    // Marks the report as taken, so neither has_ended() nor the destructor waits for the parent
    // again.
    parent_ = -1;
    status_ = status_of(wait_status_);
    return true;
}

std::optional<int> PtySession::wait_exit(Duration limit) {
    if (status_) return status_;
    const auto deadline = Clock::now() + limit;
    if (parent_ > 0) {
        // The terminal's side stays open here: the program's end is reported, not seen as EIO.
        while (!take_report(Duration{0})) {
            if (Clock::now() >= deadline) return std::nullopt;
            // Output must be read while waiting, or a program blocked on a full terminal buffer
            // would never end.
            read_some(Duration{std::min(milliseconds_left(deadline), 20)});
        }
        drain();
        return status_;
    }
    // The last picture first: the program has ended once its side of the terminal is closed.
    while (read_some(Duration{milliseconds_left(deadline)})) {
        if (Clock::now() >= deadline) break;
    }
    // Uses what is left of the same deadline. A program still running then is killed, whereas the
    // job-control branch above leaves it running on a timeout.
    status_ = reap(pid_, deadline, &wait_status_);
    if (!status_) pid_ = -1;  // killed and reaped by reap()
    return status_;
}

std::optional<int> PtySession::wait_exit_unread(Duration limit) {
    if (status_) return status_;
    if (parent_ > 0) {
        if (!take_report(limit)) return std::nullopt;
    } else {
        status_ = reap(pid_, Clock::now() + limit, &wait_status_);
        if (!status_) {
            pid_ = -1;  // killed and reaped by reap()
            return std::nullopt;
        }
    }
    // What the program wrote before its end is still buffered in the terminal and can be read now.
    drain();
    return status_;
}

void PtySession::drain() {
    // npos can never equal the size, so at least one read is made; the loop ends at the first pass
    // that adds nothing.
    for (std::size_t before = std::string::npos; !closed_ && before != output_.size();) {
        before = output_.size();
        read_some(Duration{0});
    }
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
    // dup2() clears the close-on-exec flag on 0, 1 and 2, while the original descriptors vanish at
    // exec. The program thus holds no write end of its own input.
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
    // While the test kept a write end of the output pipes, their reads would never report end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a program that has ended must not kill the test.
    struct sigaction ignore {};
    struct sigaction previous {};
    // Set only after the fork, so the program starts with the test's earlier SIGPIPE handling and
    // not with the signal ignored.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    PlainRun run;
    const auto deadline = Clock::now() + limit;
    int to_child = in[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    } else {
        // poll() reports room for some bytes, not for the whole input; a blocking write could hang
        // while the program waits for its own output to be read.
        fcntl(to_child, F_SETFL, O_NONBLOCK);
    }
    int from[2] = {out[0], err[0]};
    std::string* into[2] = {&run.output, &run.errors};
    // Ends when both output streams are closed, not when the process ends.
    while ((from[0] >= 0 || from[1] >= 0) && Clock::now() < deadline) {
        // One byte at a time: the next only once the program has read the last.
        const bool draining = byte_by_byte && to_child >= 0 && unread_bytes(to_child) > 0;
        pollfd entries[3] = {
            {from[0], POLLIN, 0}, {from[1], POLLIN, 0}, {draining ? -1 : to_child, POLLOUT, 0}};
        // No event tells that the reader has emptied the pipe, so it is checked again every
        // millisecond. Meanwhile the -1 above makes poll() skip the input descriptor.
        const int timeout = draining ? 1 : milliseconds_left(deadline);
        if (poll(entries, 3, timeout) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hangup without data arrives here as well; read() then returns 0 and the stream is
            // closed.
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
            // Closing after the last byte gives the program its end of input. An error such as
            // EPIPE means it no longer reads, so the rest is dropped.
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
        // `start` never exceeds either length, so substr() cannot throw. If one text is a prefix
        // of the other, its part may be empty and is marked as having no line end.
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
