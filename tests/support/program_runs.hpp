// SPDX-License-Identifier: MIT
#pragma once
// Running the real program for end-to-end tests: under a pseudo-terminal whose output goes into
// an emulated terminal, and with its standard streams piped (the plain stream).
//
//   PtySession session(veldrano_program());       // the program under an 80 × 25 xterm-256color
//   ASSERT_TRUE(session.wait_for_text_anywhere("Press the enter key to continue..."));
//   session.type("\r");                            // bytes as the terminal sends them
//   ASSERT_TRUE(session.wait_for_text_anywhere("Enter your choice now"));
//   EXPECT_EQ(dump(session.screen()), dump(expected));
//   EXPECT_EQ(session.terminal().cell(5, 25).foreground, 6);
//   session.type("9\r\r");
//   EXPECT_EQ(session.wait_exit(), 0);
//
//   PtySession shell_like(veldrano_program(), PtyOptions{.job_control = true});
//   kill(shell_like.pid(), SIGTSTP);              // stops it, as under a shell
//
//   PlainRun run = run_plain("\r9\r\r", veldrano_program());  // keys in through a pipe
//   EXPECT_TRUE(same_transcript(run.output, expected_transcript));
//
// The expected screens are ScreenRows (support/screen_rows.hpp): blank_screen() and place(), or
// the frame's own title_screen(), main_menu_screen(), closing_screen() and header_screen().
//
// Every wait polls the program's output and gives up after its limit; none sleeps longer than it
// needs.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/emulated_terminal.hpp"
#include "support/screen_rows.hpp"

namespace veldrano::test {

using Duration = std::chrono::milliseconds;
inline constexpr Duration default_limit{10'000};

struct RunOptions {
    std::string program;                   // the executable's path
    std::vector<std::string> arguments;    // after the program's name
    std::vector<std::string> environment;  // "NAME=value" entries added to the test's own
};

#ifdef VELDRANO_BINARY
// The program under test (the build's veldrano), with the given arguments.
inline RunOptions veldrano_program(std::vector<std::string> arguments = {}) {
    return RunOptions{VELDRANO_BINARY, std::move(arguments), {}};
}
#endif

// Whether the process is stopped (state T in /proc/PID/stat).
bool is_stopped(pid_t pid);

struct PtyOptions {
    int rows = screen_rows;
    int columns = screen_columns;
    // The program in the foreground process group of a session of its own under a small
    // job-control parent, as a shell runs it (SIGTSTP then really stops it), with the terminal
    // first set as a login shell leaves it, and without core dumps.
    bool job_control = false;
    // Standard input a pipe that type() writes into (with job_control only).
    bool keys_from_pipe = false;
};

class PtySession {
  public:
    // Starts the program on a new pseudo-terminal (80 × 25 unless said otherwise) with
    // TERM=xterm-256color and a UTF-8 locale (the options' environment comes after these and can
    // replace them).
    explicit PtySession(const RunOptions& options, int rows = screen_rows,
                        int columns = screen_columns)
        : PtySession(options, PtyOptions{.rows = rows, .columns = columns}) {}
    PtySession(const RunOptions& options, const PtyOptions& pty);
    // Kills the program if it still runs.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Sends bytes to the program as typed keys ("\r" is Enter, "\x1b[D" Left on xterm), or into
    // the pipe of its keys.
    void type(std::string_view bytes);
    // Closes the pipe of the keys: the program sees the end of its input.
    void close_keys();
    // Gives the terminal a new size (the program gets SIGWINCH), the emulator too.
    void resize(int rows, int columns);

    // Reads the output into the terminal until the condition holds (checked after every read)
    // and then until the output has been quiet for a moment, so that a frame is complete.
    // Returns false when the limit passed or the program ended first without the condition.
    bool wait_until(const std::function<bool(const EmulatedTerminal&)>& condition,
                    Duration limit = default_limit);
    // The same without waiting for the output to be quiet afterwards: for tests whose next step
    // must come at once (a race provoked on purpose).
    bool read_until(const std::function<bool(const EmulatedTerminal&)>& condition,
                    Duration limit = default_limit);
    // Reads the output into the terminal for that long.
    void read_for(Duration time);
    // Until the UTF-8 text stands on some row of the screen.
    bool wait_for_text_anywhere(std::string_view utf8, Duration limit = default_limit);
    // Until the UTF-8 text stands on the row (from 1).
    bool wait_for_text(int row, std::string_view utf8, Duration limit = default_limit);
    // Until no output has come for `quiet` (or the limit passed).
    void wait_quiet(Duration quiet = Duration{100}, Duration limit = default_limit);

    // Reads the rest of the output until the program ends; its exit status (128 + the signal
    // for a program killed by one), or none if it did not end within the limit.
    std::optional<int> wait_exit(Duration limit = default_limit);
    // The same without reading the output meanwhile (the program's writes stay blocked once the
    // terminal's buffer is full); the output that came is read once it has ended.
    std::optional<int> wait_exit_unread(Duration limit = default_limit);
    // With job_control: whether the program has ended (its parent has reported it); reads no
    // output.
    bool has_ended();
    // After wait_exit: whether a signal ended the program, and the exit code or the signal.
    bool ended_by_signal() const { return WIFSIGNALED(wait_status_); }
    int exit_code_or_signal() const {
        return ended_by_signal() ? WTERMSIG(wait_status_) : WEXITSTATUS(wait_status_);
    }

    // With job_control: the settings of the program's terminal when the session began, and now.
    const termios& settings_before() const { return before_; }
    termios settings() const;

    const EmulatedTerminal& terminal() const { return terminal_; }
    // For writing into the emulator what a shell would write after the program.
    EmulatedTerminal& terminal() { return terminal_; }
    ScreenRows screen() const;
    // Every byte the program has written so far.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }

  private:
    // Waits up to `timeout` for output and feeds what came; false once the program closed its
    // side of the terminal.
    bool read_some(Duration timeout);
    void start_under_job_control(const RunOptions& options, const PtyOptions& pty);
    // Reads what output there is now, without waiting for more.
    void drain();
    // With job_control: the program's wait status, once the parent has reported it.
    bool take_report(Duration timeout);

    EmulatedTerminal terminal_;
    std::string output_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool closed_ = false;
    std::optional<int> status_;
    int wait_status_ = 0;
    // With job_control:
    int terminal_fd_ = -1;  // the terminal's side, kept open for its settings
    int keys_ = -1;         // the write end of the keys' pipe
    int report_ = -1;       // the parent reports the program's pid, then its wait status
    pid_t parent_ = -1;
    termios before_{};
};

struct PlainRun {
    std::string output;         // standard output
    std::string errors;         // standard error
    std::optional<int> status;  // none: still running at the limit, then killed
};

// Runs the program with `input` as its standard input (then closed) and both output streams
// piped, until it ends or the limit passes.
PlainRun run_plain(std::string_view input, const RunOptions& options,
                   Duration limit = default_limit);
// The same, writing the input one byte at a time, each once the program has read the one before
// (so that every read of the program returns one byte).
PlainRun run_plain_byte_by_byte(std::string_view input, const RunOptions& options,
                                Duration limit = default_limit);

// For EXPECT_TRUE: equal transcripts, or a message naming the first line that differs and showing
// both versions of it as text (lines end in CR LF).
::testing::AssertionResult same_transcript(const std::string& got, const std::string& expected);

}  // namespace veldrano::test
