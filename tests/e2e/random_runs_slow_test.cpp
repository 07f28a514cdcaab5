// SPDX-License-Identifier: MIT
// Random whole runs on a pseudo-terminal, each checked at its end. A run has a random terminal
// type (a monochrome one, ones the program plainly cannot draw on among them), window size and
// locale (C or UTF-8); it goes to the title, the main menu or the closing screen, and then gets
// random keys, resizes (to sizes too small for the screen too), pauses and stops with continues,
// and ends by Ctrl+C, SIGINT, SIGTERM or the closing screen's Enter. Every end must be whole:
//   - a break shows "*Break*" and the closing wait's line (in the picture, or in the size notice's
//     place while the picture cannot show), only the next key ends the wait, exit status 0;
//   - the closing screen's Enter ends with exit status 0; SIGTERM ends the process by SIGTERM;
//   - the terminal is given back (its settings as before the run, the cursor shown), and the
//     process is gone within 2 s of that.
// A run that does not end has its state kept for a look (the process's status, wchan and kernel
// stack, every thread's, gdb's backtraces, and with VELDRANO_RANDOM_CORES=1 a core) in
// random-runs/<seed>-<run>/ below the test's working directory, and is then killed; the whole
// output of a failed run is kept there too (output.bin).
//
//   VELDRANO_RANDOM_RUNS   how many runs (default 40, a few tens of seconds)
//   VELDRANO_RANDOM_SEED   the seed of the runs (default 28); a failure names its seed and run
//   VELDRANO_RANDOM_FROM   the first run to make (the ones before it are drawn, not run)
//   VELDRANO_RANDOM_CORES  1: a core of every run that does not end
//   VELDRANO_RANDOM_PROGRAM  the program to run instead of the build's (a copy, say, so that the
//                            build can go on while a long campaign runs)

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/break_sequences.hpp"
#include "support/program_runs.hpp"
#include "support/pty.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano {
namespace {

using test::Duration;
using test::EmulatedTerminal;
using test::PtyOptions;
using test::PtySession;
using Clock = std::chrono::steady_clock;

int environment_number(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return otherwise;
    return std::atoi(value);
}

struct Size {
    int rows;
    int columns;
};
// The sizes a run may start at or end at: "*Break*" fits on every one of them.
constexpr Size end_sizes[] = {{20, 60}, {24, 80}, {25, 79}, {25, 80}, {30, 100}, {5, 10}};
// Sizes a resize may pass through.
constexpr Size passing_sizes[] = {{1, 1}, {3, 20}, {20, 60}, {24, 80}, {25, 79}, {25, 80}};
struct Term {
    const char* name;
    bool plain;      // the program writes the plain stream there (it cannot draw on it)
    bool window_24;  // 24 × 80 shows the window of 24 rows
};
const Term terms[] = {
    {"xterm-256color", false, true},
    {"xterm-mono", false, true},
    {"xterm", false, true},
    {"vt100", false, true},
    // It wraps as soon as its last column is written (am without xenl): at exactly 80 columns
    // the window's last cell would scroll it, so 24 × 80 shows the size notice.
    {"ansi", false, false},
    {"linux", false, true},
    {"screen", false, true},
    {"tmux-256color", false, true},
    {"rxvt-unicode", false, true},
    {"dumb", true, true},
    {"no-such-terminal", true, true},
};

enum class Start { title, main_menu, closing_screen };
enum class End { ctrl_c, sigint, sigterm, enter };

struct Step {
    enum class Kind { keys, resize, stop, pause };
    Kind kind;
    std::string bytes;  // keys; stop: typed while stopped
    Size size{};        // resize
    int ms = 0;         // pause
};

struct RandomRun {
    Term term;
    bool utf8;
    Size size;
    Start start;
    std::vector<Step> steps;
    End end;
    Size end_size;  // made so before the end where the end needs the picture (Enter)
};

const char* name_of(Start start) {
    switch (start) {
        case Start::title:
            return "title";
        case Start::main_menu:
            return "main menu";
        case Start::closing_screen:
            return "closing screen";
    }
    return "";
}

const char* name_of(End end) {
    switch (end) {
        case End::ctrl_c:
            return "Ctrl+C";
        case End::sigint:
            return "SIGINT";
        case End::sigterm:
            return "SIGTERM";
        case End::enter:
            return "Enter";
    }
    return "";
}

std::string describe(const RandomRun& run) {
    std::ostringstream text;
    text << "TERM=" << run.term.name << " LANG=" << (run.utf8 ? "C.UTF-8" : "C") << " "
         << run.size.rows << "x" << run.size.columns << ", " << name_of(run.start);
    for (const Step& step : run.steps) {
        switch (step.kind) {
            case Step::Kind::keys:
                text << ", keys " << test::shown(step.bytes);
                break;
            case Step::Kind::resize:
                text << ", resize " << step.size.rows << "x" << step.size.columns;
                break;
            case Step::Kind::stop:
                text << ", stop" << (step.bytes.empty() ? "" : ", type " + test::shown(step.bytes))
                     << ", continue";
                break;
            case Step::Kind::pause:
                text << ", " << step.ms << " ms";
                break;
        }
    }
    if (run.end == End::enter)
        text << ", resize " << run.end_size.rows << "x" << run.end_size.columns;
    text << ", " << name_of(run.end);
    return text.str();
}

// Keys that leave the screen they are typed on as it is: no Enter, and none of the keys that
// are signals at the shell's settings (a stop's keys are typed there).
std::string random_keys(std::mt19937& random, bool digits_only) {
    static const std::vector<std::string> keys = {"0",
                                                  "7",
                                                  "9",
                                                  "a",
                                                  "Z",
                                                  " ",
                                                  ".",
                                                  "-",
                                                  "%",
                                                  "\"",
                                                  "\x7f",
                                                  "\x08",
                                                  "\t",
                                                  "\x1b",
                                                  "\x1b[D",
                                                  "\x1b[C",
                                                  "\x1bOD",
                                                  "\x1b[H",
                                                  "\x1b[F",
                                                  "\x1b[2~",
                                                  "\x1b[3~",
                                                  "\x1bOP",
                                                  "\x1b[1;5D",
                                                  "\x13",
                                                  "\x11",
                                                  "\x05",
                                                  "\x02",
                                                  "\xc3\xa9",
                                                  "\xe2\x95",
                                                  "\x9b",
                                                  "\x1b]0;x\x07",
                                                  "\x1b[6n"};
    std::string typed;
    const int count = std::uniform_int_distribution<int>(1, digits_only ? 3 : 12)(random);
    for (int i = 0; i < count; ++i) {
        if (digits_only) {
            typed += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
        } else {
            typed += keys[std::uniform_int_distribution<size_t>(0, keys.size() - 1)(random)];
        }
    }
    return typed;
}

RandomRun random_run(std::mt19937& random) {
    auto pick = [&](auto& table) -> const auto& {
        return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(random)];
    };
    auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    RandomRun run;
    run.term = pick(terms);
    run.utf8 = chance(50);
    run.size = pick(end_sizes);
    run.start = static_cast<Start>(std::uniform_int_distribution<int>(0, 2)(random));
    run.end = static_cast<End>(std::uniform_int_distribution<int>(0, 3)(random));
    run.end_size = chance(50) || !run.term.window_24 ? Size{25, 80} : Size{24, 80};
    // Only digits where the run ends at the closing screen's Enter: they make an entry that each
    // prompt on the way there takes (a number for the Enter prompts, a choice that is no menu
    // entry at the main menu).
    const bool digits_only = run.end == End::enter;
    int typed_digits = 0;
    for (int n = std::uniform_int_distribution<int>(0, 6)(random); n > 0; --n) {
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
            case 0:
            case 1: {
                if (digits_only && typed_digits >= 8) break;
                std::string keys = random_keys(random, digits_only);
                typed_digits += static_cast<int>(keys.size());
                run.steps.push_back({Step::Kind::keys, keys});
                break;
            }
            case 2:
                run.steps.push_back({Step::Kind::resize, "", pick(passing_sizes)});
                break;
            case 3:
                run.steps.push_back({Step::Kind::resize, "", pick(end_sizes)});
                break;
            case 4: {
                // Typed at the shell's settings, they reach the program once it goes on.
                std::string keys = chance(30) && typed_digits < 8 ? random_keys(random, true) : "";
                typed_digits += static_cast<int>(keys.size());
                run.steps.push_back({Step::Kind::stop, keys});
                break;
            }
            default:
                run.steps.push_back(
                    {Step::Kind::pause, "", {}, std::uniform_int_distribution<int>(1, 30)(random)});
                break;
        }
    }
    // Esc, or a sequence cut short, followed within the escape wait by Ctrl+C is the terminal's
    // Alt prefix before Ctrl+C, not the break: the Ctrl+C comes after the wait.
    const bool typed = std::any_of(run.steps.begin(), run.steps.end(),
                                   [](const Step& step) { return step.kind == Step::Kind::keys; });
    if (run.end == End::ctrl_c && typed) run.steps.push_back({Step::Kind::pause, "", {}, 120});
    // A break's lines need a few rows of a few columns: a run that passed through a smaller size
    // is given one of the end sizes before its end.
    Size last = run.size;
    for (const Step& step : run.steps)
        if (step.kind == Step::Kind::resize) last = step.size;
    if (last.rows < 3 || last.columns < 20)
        run.steps.push_back({Step::Kind::resize, "", pick(end_sizes)});
    return run;
}

// The keys from the start of the run to its starting screen's prompt.
std::string keys_to(Start start) {
    switch (start) {
        case Start::title:
            return "";
        case Start::main_menu:
            return "\r";
        case Start::closing_screen:
            return "\r9\r";
    }
    return "";
}

// From the starting screen (with digits typed at its prompt) to the program's normal end.
std::string keys_to_the_end(Start start) {
    switch (start) {
        case Start::title:
            return "\r9\r\r";
        case Start::main_menu:
            return "9\r\r";
        case Start::closing_screen:
            return "\r";
    }
    return "";
}

std::string read_text_file(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The state of a process that does not end, kept in a folder of its own: what the kernel says
// of it and of each of its threads, then gdb's backtraces and a core. The folder's name.
std::string keep_state(pid_t pid, const std::string& name, const std::string& what) {
    const std::string folder = std::filesystem::absolute("random-runs/" + name).string();
    std::filesystem::create_directories(folder);
    std::ofstream report(folder + "/state.txt");
    report << what << "\n";
    const std::string proc = "/proc/" + std::to_string(pid);
    for (const char* file : {"status", "wchan", "stack", "syscall"})
        report << "== " << file << "\n" << read_text_file(proc + "/" + file) << "\n";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
        const std::string path = task.path().string();
        report << "== thread " << task.path().filename().string() << " ("
               << read_text_file(path + "/comm").substr(0, 32) << ")\n";
        for (const char* file : {"stat", "wchan", "stack", "syscall"})
            report << "-- " << file << "\n" << read_text_file(path + "/" + file) << "\n";
    }
    report.close();
    // A core of the sanitizer build holds gigabytes of its shadow memory: only when asked.
    const bool core = environment_number("VELDRANO_RANDOM_CORES", 0) != 0;
    const std::string command = "gdb -p " + std::to_string(pid) +
                                " -batch -ex 'thread apply all bt full'" +
                                (core ? " -ex 'gcore " + folder + "/core'" : std::string()) + " >" +
                                folder + "/gdb.txt 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    return folder;
}

// Whether the text stands on the screen, its rows joined and every run of blanks one space: the
// notice's place breaks the closing line at spaces to the window's width, and the picture's and
// the plain stream's lines wrap at their last column (80, or the window's width where it is
// narrower), where a full row goes on in the next without a blank. Only ASCII is compared.
bool screen_says(const EmulatedTerminal& terminal, int rows, int columns, const std::string& text) {
    const int width = std::min(columns, screen_columns);
    std::string joined;
    for (int row = 1; row <= rows; ++row) {
        bool last_blank = true;
        for (int column = 1; column <= width; ++column) {
            const char32_t c = terminal.cell(row, column).character;
            last_blank = c == U' ';
            if (last_blank && (joined.empty() || joined.back() == ' ')) continue;
            joined += c < 0x80 ? static_cast<char>(c) : '?';
        }
        if (last_blank && !joined.empty() && joined.back() != ' ') joined += ' ';
    }
    return joined.find(text) != std::string::npos;
}

// Makes the run; a failure's text, empty when all went well.
std::string make(const RandomRun& run, const std::string& name) {
    test::RunOptions options = test::veldrano_program();
    if (const char* program = std::getenv("VELDRANO_RANDOM_PROGRAM");
        program != nullptr && *program)
        options.program = program;
    options.environment = {std::string("TERM=") + run.term.name, "LC_ALL",
                           run.utf8 ? "LANG=C.UTF-8" : "LANG=C"};
    PtySession program(
        options,
        PtyOptions{.rows = run.size.rows, .columns = run.size.columns, .job_control = true});
    int rows = run.size.rows;
    int columns = run.size.columns;
    auto fail = [&](const std::string& what) {
        const std::string& output = program.output();
        const std::string folder = "random-runs/" + name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/output.bin", std::ios::binary) << output;
        const size_t tail = output.size() > 400 ? output.size() - 400 : 0;
        std::string screen;
        for (int row = 1; row <= rows; ++row)
            screen += "\n    |" + program.terminal().row_text(row) + "|";
        return what + "\n  run: " + describe(run) +
               "\n  the output's end: " + test::shown(output.substr(tail)) +
               "\n  the screen:" + screen;
    };
    // The first screen (or the size notice) goes out once the program waits for keys: by then
    // the terminal is the program's, and a window that starts too small has had its size
    // request answered or not. (Keys typed during that wait come in one block, in which an Esc
    // and a Ctrl+C typed after it are Alt+Ctrl+C, whatever the time between them.)
    if (!program.read_until([&](const EmulatedTerminal&) {
            const std::string& output = program.output();
            return output.find("Please") != std::string::npos ||
                   output.find("Press the enter key") != std::string::npos;
        }))
        return fail("no first screen");
    program.type(keys_to(run.start));
    for (const Step& step : run.steps) {
        switch (step.kind) {
            case Step::Kind::keys:
                program.type(step.bytes);
                break;
            case Step::Kind::resize:
                program.resize(step.size.rows, step.size.columns);
                rows = step.size.rows;
                columns = step.size.columns;
                break;
            case Step::Kind::stop:
                // Keys written to the terminal reach its line discipline a moment later (the
                // kernel hands them on from a queue of its own): a stop at once after them would
                // have them taken at the shell's settings, where Enter is a line feed.
                program.read_for(Duration{20});
                kill(program.pid(), SIGTSTP);
                if (!program.read_until(
                        [&](const EmulatedTerminal&) { return test::is_stopped(program.pid()); }))
                    return fail("never stopped");
                if (!step.bytes.empty()) {
                    program.type(step.bytes);
                    program.read_for(Duration{5});
                }
                kill(program.pid(), SIGCONT);
                // As a user at a shell does, the next key comes once the program has the terminal
                // again: keys typed before that go through the shell's settings, where Enter is a
                // line feed (ICRNL), which the program does not take as Enter.
                if (!program.read_until([&](const EmulatedTerminal&) {
                        return !test::same_settings(program.settings(), program.settings_before());
                    }))
                    return fail("never took the terminal back after the continue");
                break;
            case Step::Kind::pause:
                program.read_for(Duration{step.ms});
                break;
        }
    }
    if (program.has_ended()) return fail("ended before its end");
    switch (run.end) {
        case End::ctrl_c:
            program.type("\x03");
            break;
        case End::sigint:
            kill(program.pid(), SIGINT);
            break;
        case End::sigterm:
            kill(program.pid(), SIGTERM);
            break;
        case End::enter:
            program.resize(run.end_size.rows, run.end_size.columns);
            rows = run.end_size.rows;
            columns = run.end_size.columns;
            program.type(keys_to_the_end(run.start));
            break;
    }
    const bool is_break = run.end == End::ctrl_c || run.end == End::sigint;
    if (is_break) {
        // The plain stream's lines scroll through a small window; and the emulator keeps the
        // scrolling region of a frame drawn for a larger size, where the window had shrunk
        // before the frame came, after the window grows again (libvterm 0.1.4, found by
        // replaying a run's output at its sizes): there, and in the notice's place, the output
        // says it, its line ends read as blanks.
        const bool notice = rows < screen_rows - 1 || columns < screen_columns ||
                            (rows == screen_rows - 1 && !run.term.window_24);
        auto says = [&](const EmulatedTerminal& t, const std::string& text) {
            if (!run.term.plain && !notice) return screen_says(t, rows, columns, text);
            std::string joined;
            for (char c : program.output()) {
                if (c == '\r' || c == '\n') c = ' ';
                if (c == ' ' && !joined.empty() && joined.back() == ' ') continue;
                joined += c;
            }
            return joined.find(text) != std::string::npos;
        };
        if (!program.read_until([&](const EmulatedTerminal& t) {
                return says(t, "*Break*") && says(t, "Hit any key to return to system");
            })) {
            if (program.has_ended()) return fail("ended without the break's closing wait");
            const std::string folder = keep_state(program.pid(), name, describe(run));
            return fail("no *Break* and closing wait (state in " + folder + ")");
        }
        // Only the next key ends the closing wait.
        program.read_for(Duration{50});
        if (program.has_ended()) return fail("the closing wait ended without a key");
        program.type("x");
    }
    // The terminal given back, then the process gone within 2 s.
    if (!program.read_until(
            [&](const EmulatedTerminal&) {
                return test::same_settings(program.settings(), program.settings_before());
            },
            Duration{10'000})) {
        const std::string folder = keep_state(program.pid(), name, describe(run));
        return fail("the terminal was not given back (state in " + folder + ")");
    }
    const auto given_back = Clock::now();
    const std::optional<int> status = program.wait_exit(Duration{2'000});
    if (!status) {
        const std::string folder = keep_state(program.pid(), name, describe(run));
        kill(program.pid(), SIGTERM);
        const bool ended_by_term = program.wait_exit(Duration{2'000}).has_value();
        return fail("still running 2 s after the terminal was given back (state in " + folder +
                    (ended_by_term ? "; SIGTERM then ended it)" : "; SIGTERM did not end it)"));
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - given_back).count();
    if (run.end == End::sigterm) {
        if (!program.ended_by_signal() || program.exit_code_or_signal() != SIGTERM)
            return fail("not ended by SIGTERM: status " + std::to_string(*status));
    } else if (program.ended_by_signal() || program.exit_code_or_signal() != 0) {
        return fail("exit status " + std::to_string(*status));
    }
    if (!program.terminal().cursor_visible()) return fail("the cursor is hidden at the end");
    if (ms > 2'000)
        return fail("ended " + std::to_string(ms) + " ms after the terminal was given back");
    return "";
}

TEST(RandomRuns, EveryRunEndsWhole) {
    VELDRANO_SKIP_WITHOUT_PTY();
    const int count = environment_number("VELDRANO_RANDOM_RUNS", 40);
    const int seed = environment_number("VELDRANO_RANDOM_SEED", 28);
    const int from = environment_number("VELDRANO_RANDOM_FROM", 0);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    int failures = 0;
    for (int i = 0; i < from + count; ++i) {
        const RandomRun run = random_run(random);
        if (i < from) continue;
        const std::string name = std::to_string(seed) + "-" + std::to_string(i);
        const std::string failure = make(run, name);
        if (!failure.empty()) {
            ++failures;
            ADD_FAILURE() << "run " << name << ": " << failure;
        }
    }
    std::printf("summary: %d random runs from seed %d (the first %d), %d failed\n", count, seed,
                from, failures);
}

}  // namespace
}  // namespace veldrano
