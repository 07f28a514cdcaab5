// SPDX-License-Identifier: MIT
// The program as a user starts it, against /bin/true started the same way: start-up to the title
// screen, a whole pass title -> main menu -> closing screen in the plain stream, the time to the
// title screen on a pseudo-terminal, the peak resident memory, the CPU time used while the
// program waits at a prompt, and a paste of 10,000 characters at the main menu's prompt against
// the same bytes copied through a raw pseudo-terminal by cat.
//
//   build/bench/program_bench                       # all
//   build/bench/program_bench --benchmark_filter=Plain
//   VELDRANO_BENCH_PROGRAM=/path/to/other/veldrano build/bench/program_bench
//
// Counters of the paste: writes is the number of write calls the program made for it (syscw of
// /proc/<pid>/io), output_bytes what came out of the terminal.
// Counters: peak_rss_KiB is the program's peak resident set (VmHWM of /proc/<pid>/status, read
// at the exit prompt after title and main menu; wait4's ru_maxrss would carry the launcher's
// high-water mark across exec); cpu_ms_while_waiting is the user + system time the program used
// in 5 s at the title prompt.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "pty_start.hpp"

extern char** environ;

namespace {

// The program measured: the build's own, or another one named by VELDRANO_BENCH_PROGRAM (to
// compare two builds with the same benchmark).
const char* const veldrano = std::getenv("VELDRANO_BENCH_PROGRAM") != nullptr
                                 ? std::getenv("VELDRANO_BENCH_PROGRAM")
                                 : VELDRANO_BINARY;
constexpr const char* true_program = "/bin/true";
// The floor of start-up to the title: a C++ program that writes the title's prompt and ends.
constexpr const char* title_floor = VELDRANO_TITLE_FLOOR;

// A file holding the keys of one pass: Enter at the title, an empty choice, Enter at the exit.
std::string keys_file(std::string_view keys) {
    char name[] = "/tmp/veldrano-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("cannot write the keys file");
    close(fd);
    return name;
}

// Runs the program with standard input from `input` and standard output to /dev/null.
void run_once(const char* program, const std::string& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0)
        throw std::runtime_error("posix_spawn failed");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("run failed");
}

void plain(benchmark::State& state, const char* program, std::string_view keys) {
    const std::string input = keys_file(keys);
    for (auto _ : state)
        run_once(program, input);
    unlink(input.c_str());
}

// Start-up to the title screen: no keys at all, so the run ends at the title prompt.
void BM_PlainStartup_Veldrano(benchmark::State& state) {
    plain(state, veldrano, "");
}
// The plain stream's floor: the same C++ program that writes the title's prompt, into a file.
void BM_PlainStartup_Floor(benchmark::State& state) {
    plain(state, title_floor, "");
}
void BM_PlainStartup_True(benchmark::State& state) {
    plain(state, true_program, "");
}
// Title, main menu with an empty choice, closing screen, Enter.
void BM_PlainFullPass_Veldrano(benchmark::State& state) {
    plain(state, veldrano, "\n\n\n");
}
void BM_PlainFullPass_True(benchmark::State& state) {
    plain(state, true_program, "\n\n\n");
}

// A program on a new 80 × 25 pseudo-terminal, its output read until `until` appears or it ends.
struct PtyChild {
    // raw: the terminal in raw mode before the program starts.
    explicit PtyChild(const char* program, bool raw = false) {
        pid = veldrano::bench::start_on_pty(program, raw, master);
    }
    // Types the bytes while reading the output, until the output has `until_bytes` bytes more
    // or holds `until` (when not empty); false when the terminal went quiet for 10 s or closed.
    bool type_reading(std::string_view bytes, std::string_view until, std::size_t until_bytes) {
        const std::size_t start = output.size();
        std::size_t sent = 0;
        char buffer[4096];
        for (;;) {
            if (!until.empty() && output.find(until, start) != std::string::npos) return true;
            if (until.empty() && output.size() - start >= until_bytes) return true;
            pollfd entry{master, static_cast<short>(POLLIN | (sent < bytes.size() ? POLLOUT : 0)),
                         0};
            if (poll(&entry, 1, 10'000) <= 0) return false;
            if (entry.revents & POLLIN) {
                const ssize_t count = read(master, buffer, sizeof buffer);
                if (count <= 0) return false;
                output.append(buffer, static_cast<std::size_t>(count));
            }
            if ((entry.revents & POLLOUT) && sent < bytes.size()) {
                const std::size_t chunk = std::min<std::size_t>(bytes.size() - sent, 1024);
                const ssize_t count = write(master, bytes.data() + sent, chunk);
                if (count > 0) sent += static_cast<std::size_t>(count);
            }
        }
    }
    ~PtyChild() {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(master);
    }
    // Reads until the text has come (true) or the terminal closed (false).
    bool read_until(std::string_view until) {
        char buffer[4096];
        for (;;) {
            pollfd entry{master, POLLIN, 0};
            if (poll(&entry, 1, 10'000) <= 0) return false;
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) return false;
            output.append(buffer, static_cast<std::size_t>(count));
            if (!until.empty() && output.find(until) != std::string::npos) return true;
        }
    }
    int master = -1;
    pid_t pid = -1;
    std::string output;
};

void BM_TerminalStartup_Veldrano(benchmark::State& state) {
    for (auto _ : state) {
        PtyChild child(veldrano);
        if (!child.read_until("continue...")) state.SkipWithError("no title screen");
    }
}
void BM_TerminalStartup_Floor(benchmark::State& state) {
    for (auto _ : state) {
        PtyChild child(title_floor);
        if (!child.read_until("continue...")) state.SkipWithError("no prompt");
    }
}
void BM_TerminalStartup_True(benchmark::State& state) {
    for (auto _ : state) {
        PtyChild child(true_program);
        child.read_until("");
    }
}

// utime + stime of a process in clock ticks (fields 14 and 15 of /proc/<pid>/stat).
long cpu_ticks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));  // after "pid (name) "
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

void BM_IdleAtTitlePrompt_5s(benchmark::State& state) {
    const double ms_per_tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    double used_ms = 0;
    for (auto _ : state) {
        PtyChild child(veldrano);
        if (!child.read_until("continue...")) state.SkipWithError("no title screen");
        const long before = cpu_ticks(child.pid);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        used_ms = static_cast<double>(cpu_ticks(child.pid) - before) * ms_per_tick;
    }
    state.counters["cpu_ms_while_waiting"] = used_ms;
}

// A line "Name:   value kB" of /proc/<pid>/status, in KiB.
long status_kib(pid_t pid, std::string_view name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
            return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

// Title and main menu passed, waiting at the exit prompt, on a terminal.
void BM_PeakMemory_Terminal(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        PtyChild child(veldrano);
        bool ok = child.read_until("continue...");
        ok = ok && write(child.master, "\r", 1) == 1 && child.read_until("choice now");
        ok = ok && write(child.master, "\r", 1) == 1 && child.read_until("exit...");
        if (!ok) state.SkipWithError("no closing screen");
        peak = std::max(peak, status_kib(child.pid, "VmHWM"));
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}

// The same in the plain stream: keys through a pipe, the transcript read from a pipe.
void BM_PeakMemory_Plain(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(veldrano, veldrano, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        if (write(in[1], "\n\n", 2) != 2) state.SkipWithError("cannot type");
        std::string output;
        char buffer[4096];
        while (output.find("exit...") == std::string::npos) {
            const ssize_t count = read(out[0], buffer, sizeof buffer);
            if (count <= 0) break;
            output.append(buffer, static_cast<std::size_t>(count));
        }
        peak = std::max(peak, status_kib(pid, "VmHWM"));
        close(in[1]);  // the end of input ends the program
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}

// /proc/<pid>/io's count of write calls.
long write_calls(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = 0;
    while (file >> name >> value)
        if (name == "syscw:") return value;
    return -1;
}

// 10,000 digits and an Enter, as a terminal delivers a paste.
std::string paste_text() {
    std::string text;
    for (int i = 0; i < 10'000; ++i)
        text.push_back(static_cast<char>('0' + i % 10));
    return text + "\r";
}

// The paste at the main menu's prompt: the line takes what fits, the rest is refused with bells,
// and the Enter leads to the closing screen.
void BM_Paste_Veldrano(benchmark::State& state) {
    const std::string paste = paste_text();
    long writes = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PtyChild child(veldrano);
        bool ok = child.read_until("continue...");
        ok = ok && write(child.master, "\r", 1) == 1 && child.read_until("choice now");
        if (!ok) state.SkipWithError("no main menu");
        const long before = write_calls(child.pid);
        const std::size_t before_bytes = child.output.size();
        state.ResumeTiming();
        if (!child.type_reading(paste, "exit...", 0)) state.SkipWithError("no closing screen");
        state.PauseTiming();
        writes = write_calls(child.pid) - before;
        bytes = child.output.size() - before_bytes;
        state.ResumeTiming();
    }
    state.counters["writes"] = static_cast<double>(writes);
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

// The same bytes through a raw terminal and cat: typed, echoed back.
void BM_Paste_RawCopy(benchmark::State& state) {
    const std::string paste = paste_text();
    for (auto _ : state) {
        state.PauseTiming();
        PtyChild child("/bin/cat", true);
        state.ResumeTiming();
        if (!child.type_reading(paste, "", paste.size())) state.SkipWithError("no copy");
    }
}

BENCHMARK(BM_PlainStartup_Veldrano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStartup_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStartup_True)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFullPass_Veldrano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFullPass_True)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalStartup_Veldrano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalStartup_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalStartup_True)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory_Terminal)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory_Plain)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste_Veldrano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste_RawCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAtTitlePrompt_5s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
