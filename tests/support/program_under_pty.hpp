// SPDX-License-Identifier: MIT
#pragma once
// The real program in the foreground process group of its own terminal session, under a small
// job-control parent (so that SIGTSTP really stops it: a session leader's own group has no
// parent in the session, and the kernel discards stop signals sent to it), with an emulator
// reading the screen. Only for test programs (VELDRANO_BINARY is the program).
//
//   test::ProgramUnderPty program;                 // xterm-256color, 80 x 25, keys typed there
//   ASSERT_TRUE(program.wait_for_text(24, "Press the enter key to continue..."));
//   kill(program.pid(), SIGTSTP);
//   ASSERT_TRUE(program.wait_for([&] { return test::is_stopped(program.pid()); }));
//   kill(program.pid(), SIGCONT);
//   test::Ending ending = program.wait_end();

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "support/emulated_terminal.hpp"

namespace veldrano::test {

// How the program's process ended, as a shell would see it.
struct Ending {
    bool signalled = false;
    int code = 0;  // the exit status, or the signal
};

class ProgramUnderPty {
  public:
    struct Options {
        bool keys_from_pipe = false;  // standard input a pipe the test writes into
        std::string term = "xterm-256color";
        int rows = 25;
        int columns = 80;
    };
    // keys_from_pipe: standard input is a pipe the test writes into; otherwise the terminal.
    explicit ProgramUnderPty(bool keys_from_pipe = false)
        : ProgramUnderPty(Options{keys_from_pipe}) {}
    explicit ProgramUnderPty(const Options& options);
    ~ProgramUnderPty();
    ProgramUnderPty(const ProgramUnderPty&) = delete;
    ProgramUnderPty& operator=(const ProgramUnderPty&) = delete;

    pid_t pid() const { return program_; }
    const termios& before() const { return before_; }
    termios now() const;
    EmulatedTerminal& terminal() { return terminal_; }

    void type(const std::string& keys);
    void close_keys();
    // Gives the terminal a new size (the program gets SIGWINCH), the emulator too.
    void resize(int rows, int columns);

    // Feeds the program's output to the emulator until the condition holds (at most 10 s).
    bool wait_for(const std::function<bool()>& condition);
    bool wait_for_text(int row, const std::string& text);
    // Until the text stands on any row.
    bool wait_for_text_anywhere(const std::string& text);
    // Whether the program has ended (its parent has reported how); reads nothing.
    bool ended_already();

    // Waits for the end of the program; its output up to then goes to the emulator.
    Ending wait_end();
    // Waits up to 5 s for the end without reading the output (so that the program's writes stay
    // blocked); then reads what there is. Whether it ended in time.
    bool wait_end_unread(Ending& ending);

    // Feeds what output there is to the emulator.
    void pump();
    const std::string& output() const { return output_; }

  private:
    [[noreturn]] void run_shell(const Options& options, int keys[2], int report[2]);

    EmulatedTerminal terminal_;
    int rows_;
    int master_ = -1;
    int slave_ = -1;
    int keys_ = -1;
    int report_ = -1;
    pid_t shell_ = -1;
    pid_t program_ = -1;
    termios before_{};
    bool ended_ = false;
    std::string output_;
};

// Whether the process is stopped (state T in /proc/PID/stat).
inline bool is_stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

inline ProgramUnderPty::ProgramUnderPty(const Options& options)
    : terminal_(options.rows, options.columns), rows_(options.rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // A typical interactive setting, as a login shell leaves it.
    termios t{};
    tcgetattr(slave_, &t);
    t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN | ECHOE | ECHOK;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    tcsetattr(slave_, TCSANOW, &t);
    tcgetattr(slave_, &before_);
    int keys[2] = {-1, -1};
    if (options.keys_from_pipe) {
        EXPECT_EQ(pipe(keys), 0);
    }
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    shell_ = fork();
    if (shell_ == 0) run_shell(options, keys, report);
    close(report[1]);
    if (options.keys_from_pipe) {
        close(keys[0]);
        keys_ = keys[1];
    }
    // The program's pid, then, when it has ended, how.
    EXPECT_EQ(read(report[0], &program_, sizeof program_), ssize_t(sizeof program_));
    report_ = report[0];
    fcntl(master_, F_SETFL, O_NONBLOCK);
}

inline ProgramUnderPty::~ProgramUnderPty() {
    if (!ended_) {
        kill(program_, SIGKILL);
        kill(program_, SIGCONT);
    }
    waitpid(shell_, nullptr, 0);
    close(master_);
    close(slave_);
    close(report_);
    if (keys_ >= 0) close(keys_);
}

inline termios ProgramUnderPty::now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

inline void ProgramUnderPty::type(const std::string& keys) {
    int fd = keys_ >= 0 ? keys_ : master_;
    EXPECT_EQ(write(fd, keys.data(), keys.size()), ssize_t(keys.size()));
}

inline void ProgramUnderPty::close_keys() {
    close(keys_);
    keys_ = -1;
}

inline void ProgramUnderPty::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    terminal_.resize(rows, columns);
    rows_ = rows;
    EXPECT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
}

inline bool ProgramUnderPty::wait_for(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{master_, POLLIN, 0};
        poll(&p, 1, 50);
        pump();
    }
    return true;
}

inline bool ProgramUnderPty::wait_for_text(int row, const std::string& text) {
    return wait_for([&] { return terminal_.row_text(row).find(text) != std::string::npos; });
}

inline bool ProgramUnderPty::wait_for_text_anywhere(const std::string& text) {
    return wait_for([&] {
        for (int row = 1; row <= rows_; ++row)
            if (terminal_.row_text(row).find(text) != std::string::npos) return true;
        return false;
    });
}

inline bool ProgramUnderPty::ended_already() {
    pollfd p{report_, POLLIN, 0};
    return ended_ || poll(&p, 1, 0) == 1;
}

inline Ending ProgramUnderPty::wait_end() {
    Ending ending;
    pollfd p{report_, POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (poll(&p, 1, 50) == 0) {
        pump();
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            return ending;
        }
    }
    int status = 0;
    EXPECT_EQ(read(report_, &status, sizeof status), ssize_t(sizeof status));
    pump();
    ended_ = true;
    ending.signalled = WIFSIGNALED(status);
    ending.code = ending.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return ending;
}

inline bool ProgramUnderPty::wait_end_unread(Ending& ending) {
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    ending = wait_end();
    return true;
}

inline void ProgramUnderPty::pump() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) {
        terminal_.write(std::string_view(buffer, static_cast<size_t>(n)));
        output_.append(buffer, static_cast<size_t>(n));
    }
}

[[noreturn]] inline void ProgramUnderPty::run_shell(const Options& options, int keys[2],
                                                    int report[2]) {
    close(report[0]);
    close(master_);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(slave_, getpid());
        signal(SIGTTOU, SIG_DFL);
        dup2(keys[0] >= 0 ? keys[0] : slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        if (keys[0] >= 0) {
            close(keys[0]);
            close(keys[1]);
        }
        close(report[1]);
        close(slave_);
        setenv("TERM", options.term.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(VELDRANO_BINARY, VELDRANO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(program, program);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave_, program);
    if (keys[0] >= 0) {
        close(keys[0]);
        close(keys[1]);
    }
    [[maybe_unused]] ssize_t n = write(report[1], &program, sizeof program);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    n = write(report[1], &status, sizeof status);
    _exit(0);
}

}  // namespace veldrano::test
