// SPDX-License-Identifier: MIT
// A break in the program's first milliseconds: the program is started on a pseudo-terminal,
// SIGINT is sent the given number of microseconds after its exec (when the close-on-exec end of
// a pipe closes: the new image has replaced the fork), and the run counts as killed
// when the signal ended the process (its handler was not in place yet) and as taken when the
// break's closing wait came. Before the handlers are installed the signal's default action ends
// the process; the counter "killed" is the share of runs that died so.
//   build/release/bench/early_break_bench --benchmark_counters_tabular=true
//   VELDRANO_EARLY_BREAK_RUNS=2000 build/release/bench/early_break_bench
//   VELDRANO_BENCH_PROGRAM=build/sanitize/veldrano build/release/bench/early_break_bench
// With VELDRANO_BENCH_BASELINE naming another build of the program, each iteration runs that one
// too, right after (so that both meet the same load), and "baseline_killed" is its share.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>

namespace {

using Clock = std::chrono::steady_clock;

const char* program() {
    const char* chosen = std::getenv("VELDRANO_BENCH_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : VELDRANO_BINARY;
}

const char* baseline() {
    const char* chosen = std::getenv("VELDRANO_BENCH_BASELINE");
    return chosen != nullptr && *chosen != '\0' ? chosen : nullptr;
}

int runs() {
    const char* chosen = std::getenv("VELDRANO_EARLY_BREAK_RUNS");
    const int n = chosen != nullptr ? std::atoi(chosen) : 0;
    return n > 0 ? n : 200;
}

enum class Outcome { killed, taken, other };

// One run: started, SIGINT after `delay`, then read until the closing wait shows or the process
// ends (at most 5 s).
Outcome one_run(const char* path, std::chrono::microseconds delay) {
    int master = -1;
    int terminal = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int exec_pipe[2];
    if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0 ||
        pipe2(exec_pipe, O_CLOEXEC) != 0)
        return Outcome::other;
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(terminal, TIOCSCTTY, 0);
        dup2(terminal, 0);
        dup2(terminal, 1);
        dup2(terminal, 2);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(terminal);
    close(exec_pipe[1]);
    char byte;
    while (read(exec_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(exec_pipe[0]);
    const auto start = Clock::now();
    while (Clock::now() - start < delay) {
    }
    kill(pid, SIGINT);
    std::string output;
    Outcome outcome = Outcome::other;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    bool reaped = false;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        pollfd entry{master, POLLIN, 0};
        if (poll(&entry, 1, 10) == 1) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) output.append(buffer, static_cast<size_t>(n));
        }
        if (output.find("return to system") != std::string::npos) {
            outcome = Outcome::taken;
            break;
        }
    }
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) {
        outcome = Outcome::killed;
    }
    close(master);
    return outcome;
}

void BM_EarlyBreak(benchmark::State& state) {
    const std::chrono::microseconds delay(state.range(0));
    int killed = 0;
    int taken = 0;
    int baseline_killed = 0;
    int total = 0;
    for (auto _ : state) {
        const Outcome outcome = one_run(program(), delay);
        killed += outcome == Outcome::killed ? 1 : 0;
        taken += outcome == Outcome::taken ? 1 : 0;
        if (baseline() != nullptr)
            baseline_killed += one_run(baseline(), delay) == Outcome::killed ? 1 : 0;
        ++total;
    }
    state.counters["runs"] = total;
    state.counters["killed"] = total > 0 ? static_cast<double>(killed) / total : 0;
    state.counters["taken"] = total > 0 ? static_cast<double>(taken) / total : 0;
    if (baseline() != nullptr)
        state.counters["baseline_killed"] =
            total > 0 ? static_cast<double>(baseline_killed) / total : 0;
}

}  // namespace

// The delay after the exec, in microseconds: 0 to 5 ms.
BENCHMARK(BM_EarlyBreak)
    ->Arg(0)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(750)
    ->Arg(1000)
    ->Arg(1500)
    ->Arg(2000)
    ->Arg(3000)
    ->Arg(5000)
    ->Iterations(runs())
    ->Unit(benchmark::kMillisecond);
