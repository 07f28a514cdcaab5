// SPDX-License-Identifier: MIT
// The real program under a pseudo-terminal, ended every way it can end; each time the terminal's
// settings must be back exactly as they were before it started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "support/emulated_terminal.hpp"
#include "support/pty.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano {
namespace {

using testing::EmulatedTerminal;

using test::same_settings;

// How the program's process ended, as a shell would see it.
struct Ending {
    bool signalled = false;
    int code = 0;  // the exit status, or the signal
};

// The program in the foreground process group of its own terminal session, under a small
// job-control parent (so that SIGTSTP really stops it), with the emulator reading the screen.
class ProgramUnderPty {
  public:
    // keys_from_pipe: standard input is a pipe the test writes into; otherwise the terminal.
    explicit ProgramUnderPty(bool keys_from_pipe = false) : terminal_(25, 80) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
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
        if (keys_from_pipe) {
            EXPECT_EQ(pipe(keys), 0);
        }
        int report[2];
        EXPECT_EQ(pipe(report), 0);
        shell_ = fork();
        if (shell_ == 0) run_shell(keys, report);
        close(report[1]);
        if (keys_from_pipe) {
            close(keys[0]);
            keys_ = keys[1];
        }
        // The program's pid, then, when it has ended, how.
        EXPECT_EQ(read(report[0], &program_, sizeof program_), ssize_t(sizeof program_));
        report_ = report[0];
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }

    ~ProgramUnderPty() {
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

    pid_t pid() const { return program_; }
    const termios& before() const { return before_; }
    termios now() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    EmulatedTerminal& terminal() { return terminal_; }

    void type(const std::string& keys) {
        int fd = keys_ >= 0 ? keys_ : master_;
        EXPECT_EQ(write(fd, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    void close_keys() {
        close(keys_);
        keys_ = -1;
    }

    // Feeds the program's output to the emulator until the condition holds (at most 10 s).
    bool wait_for(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, 50);
            pump();
        }
        return true;
    }
    bool wait_for_text(int row, const std::string& text) {
        return wait_for([&] { return terminal_.row_text(row).find(text) != std::string::npos; });
    }

    // Waits for the end of the program; its output up to then goes to the emulator.
    Ending wait_end() {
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

    // Waits up to 5 s for the end without reading the output (so that the program's writes stay
    // blocked); then reads what there is. Whether it ended in time.
    bool wait_end_unread(Ending& ending) {
        pollfd p{report_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return false;
        ending = wait_end();
        return true;
    }

    void pump() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0) {
            terminal_.write(std::string_view(buffer, n));
            output_.append(buffer, n);
        }
    }
    const std::string& output() const { return output_; }

  private:
    [[noreturn]] void run_shell(int keys[2], int report[2]) {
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
            setenv("TERM", "xterm-256color", 1);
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

    EmulatedTerminal terminal_;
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

const std::string title_prompt = "Press the enter key to continue...";
const std::string menu_prompt = "Enter your choice now";
const std::string hit_any_key = "Hit any key to return to system";

// Starts the program and waits for its title screen; the terminal is then in raw mode (with the
// keys from elsewhere, only its echo is off).
void start(ProgramUnderPty& program, bool keys_from_pipe = false) {
    ASSERT_TRUE(program.wait_for_text(24, title_prompt)) << program.output();
    termios mode = program.now();
    EXPECT_FALSE(same_settings(mode, program.before()));
    EXPECT_EQ(mode.c_lflag & ECHO, 0u);
    EXPECT_EQ(mode.c_lflag & ICANON, keys_from_pipe ? ICANON : 0u);
}

void expect_restored(ProgramUnderPty& program) {
    EXPECT_TRUE(same_settings(program.now(), program.before()));
    EXPECT_TRUE(program.terminal().cursor_visible());
    // The shell's colours are back: what comes next has the default colours.
    program.terminal().write("x");
    auto& t = program.terminal();
    auto cell = t.cell(t.cursor_row(), t.cursor_column() - 1);
    EXPECT_EQ(cell.foreground, -1);
    EXPECT_EQ(cell.background, -1);
}

TEST(TerminalRestore, NormalEnd) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt)) << program.output();
    program.type("9\r");
    // The closing screen's prompt: Enter ends the program.
    ASSERT_TRUE(program.wait_for([&] { return program.terminal().cursor_row() != 23; }));
    program.type("\r");
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 0);
    expect_restored(program);
}

TEST(TerminalRestore, RunTimeError) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt));
    program.type("3\r");
    ASSERT_TRUE(program.wait_for_text(23, "Which one do you choose"));
    program.type("5\r");
    ASSERT_TRUE(program.wait_for(
        [&] { return program.terminal().row_text(13).find("?") != std::string::npos; }));
    program.type("-1\r");
    ASSERT_TRUE(program.wait_for([&] {
        for (int row = 1; row <= 25; ++row)
            if (program.terminal().row_text(row).find(hit_any_key) != std::string::npos)
                return true;
        return false;
    })) << program.output();
    program.type("x");
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    expect_restored(program);
}

TEST(TerminalRestore, Break) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    kill(program.pid(), SIGINT);
    ASSERT_TRUE(program.wait_for([&] {
        for (int row = 1; row <= 25; ++row)
            if (program.terminal().row_text(row).find(hit_any_key) != std::string::npos)
                return true;
        return false;
    })) << program.output();
    program.type("x");
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 0);
    expect_restored(program);
}

TEST(TerminalRestore, EndOfInputWithKeysFromAPipe) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program(true);
    start(program, true);
    program.type("\r");
    ASSERT_TRUE(program.wait_for_text(23, menu_prompt));
    program.close_keys();
    Ending ending = program.wait_end();
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 0);
    EXPECT_TRUE(same_settings(program.now(), program.before()));
}

TEST(TerminalRestore, TerminatingSignals) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (int s : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(s));
        ProgramUnderPty program;
        start(program);
        kill(program.pid(), s);
        Ending ending = program.wait_end();
        EXPECT_TRUE(ending.signalled);
        EXPECT_EQ(ending.code, s);
        expect_restored(program);
    }
}

// A terminal whose output nobody reads: the program's writes block. Each terminating signal (and
// the break, which cannot be shown there) still ends it within 5 s, with the terminal given back.
TEST(TerminalRestore, SignalsWhileTheOutputIsNotRead) {
    for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(s));
        ProgramUnderPty program;
        start(program);
        // Every resize redraws the whole screen; far more screens than the terminal buffers.
        for (int i = 0; i < 300; ++i) {
            kill(program.pid(), SIGWINCH);
            usleep(1000);
        }
        usleep(200'000);
        kill(program.pid(), s);
        Ending ending;
        ASSERT_TRUE(program.wait_end_unread(ending)) << "still running after 5 s";
        EXPECT_TRUE(ending.signalled);
        EXPECT_EQ(ending.code, s);
        expect_restored(program);
    }
}

TEST(TerminalRestore, CrashSignal) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    kill(program.pid(), SIGSEGV);
    Ending ending = program.wait_end();
    EXPECT_TRUE(ending.signalled);
    EXPECT_EQ(ending.code, SIGSEGV);
    expect_restored(program);
}

// Whether the process is stopped (state T in /proc/PID/stat).
bool is_stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

TEST(TerminalRestore, StopAndContinue) {
    VELDRANO_SKIP_WITHOUT_PTY();
    ProgramUnderPty program;
    start(program);
    termios raw = program.now();
    kill(program.pid(), SIGTSTP);
    // While stopped the terminal is the shell's.
    ASSERT_TRUE(program.wait_for([&] { return same_settings(program.now(), program.before()); }));
    // As a shell does, continue it only once it has stopped: the settings are given back before
    // the process stops itself, and a SIGCONT sent in between would be lost.
    ASSERT_TRUE(program.wait_for([&] { return is_stopped(program.pid()); }));
    program.terminal().write("\x1b[0m\x1b[2J\x1b[H[1]+  Stopped");
    kill(program.pid(), SIGCONT);
    // Back in raw mode, the screen drawn again.
    ASSERT_TRUE(program.wait_for([&] { return same_settings(program.now(), raw); }));
    ASSERT_TRUE(program.wait_for_text(24, title_prompt)) << program.output();
    EXPECT_NE(program.terminal().row_text(5).find("Veldrano Program"), std::string::npos);
    kill(program.pid(), SIGTERM);
    Ending ending = program.wait_end();
    EXPECT_TRUE(ending.signalled);
    expect_restored(program);
}

}  // namespace
}  // namespace veldrano
