// SPDX-License-Identifier: MIT
// Key to echo on a pseudo-terminal: a digit typed at the main menu's prompt and taken back with
// Backspace, each timed from the key written until the program's frame for it has come back,
// against the same keys through a raw pseudo-terminal and cat (the least any program can take).
//
//   build/release/bench/key_echo_bench
//   VELDRANO_BENCH_PROGRAM=/path/to/other/veldrano build/release/bench/key_echo_bench

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pty_start.hpp"

namespace {

const char* const veldrano = std::getenv("VELDRANO_BENCH_PROGRAM") != nullptr
                                 ? std::getenv("VELDRANO_BENCH_PROGRAM")
                                 : VELDRANO_BINARY;

// A program on a new 80 × 25 pseudo-terminal (in raw mode first when asked).
class Terminal {
  public:
    Terminal(const char* program, bool raw) {
        pid_ = veldrano::bench::start_on_pty(program, raw, master_);
    }
    ~Terminal() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void type(std::string_view key) {
        if (write(master_, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
            throw std::runtime_error("cannot type");
    }
    // Reads until the output holds the text; false when the terminal went quiet for 10 s.
    bool read_until(std::string_view text) {
        std::string seen;
        while (seen.find(text) == std::string::npos)
            if (!read_some(seen, 10'000)) return false;
        return true;
    }
    // Reads until `count` bytes have come; false when the terminal went quiet for 10 s.
    bool read_bytes(std::size_t count) {
        std::string seen;
        while (seen.size() < count)
            if (!read_some(seen, 10'000)) return false;
        return seen.size() == count;
    }
    // What comes until the terminal has been quiet for `quiet_ms`.
    std::string drain(int quiet_ms) {
        std::string seen;
        while (read_some(seen, quiet_ms)) {
        }
        return seen;
    }

  private:
    bool read_some(std::string& seen, int timeout_ms) {
        pollfd entry{master_, POLLIN, 0};
        if (poll(&entry, 1, timeout_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
};

constexpr std::string_view digit = "4";
constexpr std::string_view backspace = "\x7f";

// Types the digit and Backspace again and again (one iteration: the pair), each key waiting for its
// whole answer (its size learnt from a first pair of keys).
void type_and_take_back(benchmark::State& state, Terminal& terminal) {
    terminal.type(digit);
    const std::size_t digit_bytes = terminal.drain(200).size();
    terminal.type(backspace);
    const std::size_t backspace_bytes = terminal.drain(200).size();
    if (digit_bytes == 0 || backspace_bytes == 0) state.SkipWithError("no echo");
    for (auto _ : state) {
        terminal.type(digit);
        bool ok = terminal.read_bytes(digit_bytes);
        terminal.type(backspace);
        ok = terminal.read_bytes(backspace_bytes) && ok;
        if (!ok) state.SkipWithError("the echo did not come as before");
    }
    state.counters["digit_bytes"] = static_cast<double>(digit_bytes);
    state.counters["backspace_bytes"] = static_cast<double>(backspace_bytes);
}

void BM_KeyEcho_Veldrano(benchmark::State& state) {
    Terminal terminal(veldrano, false);
    if (!terminal.read_until("continue...")) state.SkipWithError("no title screen");
    terminal.type("\r");
    if (!terminal.read_until("choice now")) state.SkipWithError("no main menu");
    terminal.drain(200);
    type_and_take_back(state, terminal);
}
BENCHMARK(BM_KeyEcho_Veldrano)->Unit(benchmark::kMicrosecond);

void BM_KeyEcho_RawCopy(benchmark::State& state) {
    Terminal terminal("/bin/cat", true);
    terminal.drain(200);
    type_and_take_back(state, terminal);
}
BENCHMARK(BM_KeyEcho_RawCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
