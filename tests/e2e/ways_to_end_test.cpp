// SPDX-License-Identifier: MIT
// The real program ended every way its surroundings can end it: a closed standard stream, a
// reader that has gone, a full disk, a terminating signal while its output is blocked, a terminal
// that no longer lets it read. Each way must end within 5 s, with its exit status (or signal) and
// its word on standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "support/pty.hpp"

namespace veldrano {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto limit = std::chrono::seconds(5);

enum class Input {
    closed,
    keys,       // the case's keys, then the end of input
    endless,    // "3" and Enter over and over: screens without end
    directory,  // a directory: every read fails (EISDIR)
};
enum class Output {
    closed,
    read,         // a pipe the test reads after the end
    reader_gone,  // a pipe whose reading end is closed before the start
    full,         // /dev/full
    unread,       // a pipe nobody reads: the program's writes block once it is full
};

struct Way {
    const char* name;
    Input input;
    std::string keys;
    Output output;
    bool errors_closed;
    int signal;  // sent once the output is blocked; 0 for none
    // How it must end: the exit status, or (signalled) the signal.
    bool signalled;
    int code;
    std::string errors;  // standard error, exactly
};

const std::string write_error = "veldrano: write error: No space left on device\n";

// The endless keys as a file: more lines than the program can answer before its output blocks.
// Made once for the test program, removed at its end.
class EndlessKeys {
  public:
    EndlessKeys() {
        char name[] = "/tmp/veldrano-endless-XXXXXX";
        const int fd = mkstemp(name);
        std::string lines;
        for (int i = 0; i < 200'000; ++i)
            lines += "3\n";
        EXPECT_EQ(write(fd, lines.data(), lines.size()), ssize_t(lines.size()));
        close(fd);
        path_ = name;
    }
    ~EndlessKeys() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& endless_keys_file() {
    static const EndlessKeys keys;
    return keys.path();
}

struct Ended {
    std::optional<int> wait_status;  // none: still running at the limit (then killed)
    Clock::duration took{};
    std::string output;
    std::string errors;
};

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Waits (up to the limit) until the pipe is nearly full (a pipe fills by pages, not to the last
// byte) and has taken nothing more for 200 ms: the writer is blocked.
bool wait_until_full(int read_end) {
    const int capacity = fcntl(read_end, F_GETPIPE_SZ);
    const auto deadline = Clock::now() + limit;
    int last = -1;
    int still = 0;
    while (Clock::now() < deadline) {
        int held = 0;
        if (ioctl(read_end, FIONREAD, &held) != 0) return false;
        still = held == last ? still + 1 : 0;
        last = held;
        if (held >= capacity / 2 && still >= 20) return true;
        poll(nullptr, 0, 10);
    }
    return false;
}

Ended run(const Way& way) {
    std::string keys_path;
    if (way.input == Input::keys) {
        char name[] = "/tmp/veldrano-keys-XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_EQ(write(fd, way.keys.data(), way.keys.size()), ssize_t(way.keys.size()));
        close(fd);
        keys_path = name;
    } else if (way.input == Input::endless) {
        keys_path = endless_keys_file();
    }
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    const bool out_pipe = way.output == Output::read || way.output == Output::reader_gone ||
                          way.output == Output::unread;
    if (out_pipe) {
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    }
    if (!way.errors_closed) {
        EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    }
    if (way.output == Output::reader_gone) {
        close(out[0]);
        out[0] = -1;
    }

    const pid_t pid = fork();
    if (pid == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(SIGPIPE, SIG_DFL);
        if (way.input == Input::directory) {
            const int fd = open("/tmp", O_RDONLY | O_DIRECTORY);
            dup2(fd, 0);
            close(fd);
        } else if (keys_path.empty()) {
            close(0);
        } else {
            const int fd = open(keys_path.c_str(), O_RDONLY);
            dup2(fd, 0);
            close(fd);
        }
        if (way.output == Output::closed) {
            close(1);
        } else if (way.output == Output::full) {
            const int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            close(fd);
        } else {
            dup2(out[1], 1);
        }
        if (way.errors_closed) {
            close(2);
        } else {
            dup2(err[1], 2);
        }
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(VELDRANO_BINARY, VELDRANO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (out[1] >= 0) close(out[1]);
    if (err[1] >= 0) close(err[1]);

    Ended ended;
    Clock::time_point start = Clock::now();
    if (way.signal != 0) {
        EXPECT_TRUE(wait_until_full(out[0])) << "the output never blocked";
        start = Clock::now();
        kill(pid, way.signal);
    }
    // Standard output is read only after the end (or not at all), so that it can block.
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended.wait_status = status;
            break;
        }
        if (Clock::now() - start > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        poll(nullptr, 0, 10);
    }
    ended.took = Clock::now() - start;
    if (way.output == Output::read) ended.output = read_all(out[0]);
    if (err[0] >= 0) ended.errors = read_all(err[0]);
    for (int fd : {out[0], err[0]})
        if (fd >= 0) close(fd);
    if (way.input == Input::keys) unlink(keys_path.c_str());
    return ended;
}

TEST(WaysToEnd, EachEndsInTimeWithItsStatusAndWord) {
    const Way ways[] = {
        // Standard input closed: the end of input at the title screen.
        {"closed input", Input::closed, "", Output::read, false, 0, false, 0, ""},
        {"input, output and errors closed", Input::closed, "", Output::closed, true, 0, false, 0,
         ""},
        // A reader that has gone ends the program quietly, as a failed write.
        {"reader gone", Input::endless, "", Output::reader_gone, false, 0, false, 1, ""},
        {"full disk", Input::endless, "", Output::full, false, 0, false, 1, write_error},
        // A short run to its normal end: still a failure, not a silent success.
        {"full disk, run to the end", Input::keys, "\n3\n1\n1\n1\n\n", Output::full, false, 0,
         false, 1, write_error},
        {"SIGTERM while blocked", Input::endless, "", Output::unread, false, SIGTERM, true, SIGTERM,
         ""},
        {"SIGHUP while blocked", Input::endless, "", Output::unread, false, SIGHUP, true, SIGHUP,
         ""},
        {"SIGQUIT while blocked", Input::endless, "", Output::unread, false, SIGQUIT, true, SIGQUIT,
         ""},
        // The break cannot be shown on an output that takes nothing: it ends the program.
        {"SIGINT while blocked", Input::endless, "", Output::unread, false, SIGINT, true, SIGINT,
         ""},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Ended ended = run(way);
        if (!ended.wait_status) {
            ADD_FAILURE() << "still running after 5 s";
            continue;
        }
        const int status = *ended.wait_status;
        if (way.signalled) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.code)
                << "exit status " << WEXITSTATUS(status) << ", signal " << WTERMSIG(status);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == way.code)
                << "exit status " << WEXITSTATUS(status) << ", signal " << WTERMSIG(status);
        }
        EXPECT_EQ(ended.errors, way.errors);
        EXPECT_LT(ended.took, limit);
        if (way.output == Output::read) {
            EXPECT_NE(ended.output.find("Press the enter key to continue..."), std::string::npos)
                << ended.output;
        }
    }
}

// A standard input that cannot be read is not the end of input: the program ends at once with
// the reason, exit status 1, whatever the output is.
TEST(WaysToEnd, AnInputThatCannotBeReadSaysSo) {
    const std::string read_error = "veldrano: read error: Is a directory\n";
    const Way ways[] = {
        {"a directory as input", Input::directory, "", Output::read, false, 0, false, 1,
         read_error},
        {"a directory as input, errors closed", Input::directory, "", Output::read, true, 0, false,
         1, ""},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Ended ended = run(way);
        ASSERT_TRUE(ended.wait_status) << "still running after 5 s";
        EXPECT_TRUE(WIFEXITED(*ended.wait_status) && WEXITSTATUS(*ended.wait_status) == way.code)
            << "exit status " << WEXITSTATUS(*ended.wait_status) << ", signal "
            << WTERMSIG(*ended.wait_status);
        EXPECT_EQ(ended.errors, way.errors);
        // The title came first: the error is found at the first wait for a key.
        EXPECT_NE(ended.output.find("Press the enter key to continue..."), std::string::npos);
    }
}

// Reads the terminal's output until it holds the text or the limit passes.
bool output_shows(int master, std::string& output, const std::string& text) {
    const auto deadline = Clock::now() + limit;
    char buffer[4096];
    while (output.find(text) == std::string::npos) {
        if (Clock::now() > deadline) return false;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) != 1) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// The program on a terminal of its own session, as its leader, waiting at the title; then
// another process group of the session takes the terminal, as a shell does when it takes its
// terminal back. The program's group is then in the background and orphaned (its leader's
// parent is outside the session): nothing can bring it back, and the terminal refuses its reads
// with EIO. A key then is not the end of input: the program ends with its word and status 1.
TEST(WaysToEnd, AKeyThatTheTerminalRefusesToAnOrphanedGroupIsAReadError) {
    VELDRANO_SKIP_WITHOUT_PTY();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, &size), 0);
    int err[2];
    int take[2];  // a byte: the other group takes the terminal; closed: it ends
    int taken[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    ASSERT_EQ(pipe(take), 0);
    ASSERT_EQ(pipe(taken), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        setsid();
        ioctl(terminal, TIOCSCTTY, 0);
        if (fork() == 0) {
            for (int fd : {take[1], taken[0], err[0], err[1]})
                close(fd);
            setpgid(0, 0);
            char byte;
            if (read(take[0], &byte, 1) == 1) {
                signal(SIGTTOU, SIG_IGN);
                const char answer = tcsetpgrp(terminal, getpgrp()) == 0 ? '+' : '-';
                [[maybe_unused]] ssize_t n = write(taken[1], &answer, 1);
                n = read(take[0], &byte, 1);  // until the test closes it
            }
            _exit(0);
        }
        close(take[0]);
        close(take[1]);
        close(taken[0]);
        close(taken[1]);
        for (int fd : {0, 1})
            dup2(terminal, fd);
        dup2(err[1], 2);
        close(terminal);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(VELDRANO_BINARY, VELDRANO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(terminal);
    close(err[1]);
    close(take[0]);
    close(taken[1]);
    std::string output;
    EXPECT_TRUE(output_shows(master, output, "Press the enter key to continue...")) << output;
    EXPECT_EQ(write(take[1], "t", 1), 1);
    char answer = 0;
    EXPECT_EQ(read(taken[0], &answer, 1), 1);
    EXPECT_EQ(answer, '+') << "the other group did not take the terminal";
    EXPECT_EQ(write(master, "\r", 1), 1);

    int status = 0;
    const auto start = Clock::now();
    pid_t done = 0;
    char buffer[4096];
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - start < limit) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) == 1 && read(master, buffer, sizeof buffer) <= 0) poll(nullptr, 0, 10);
    }
    if (done != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "still running after 5 s";
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
            << "exit status " << WEXITSTATUS(status) << ", signal " << WTERMSIG(status);
    }
    close(take[1]);
    EXPECT_EQ(read_all(err[0]), "veldrano: read error: Input/output error\n");
    for (int fd : {master, err[0], taken[0]})
        close(fd);
}

}  // namespace
}  // namespace veldrano
