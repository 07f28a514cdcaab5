// SPDX-License-Identifier: MIT
#pragma once
// A break on a terminal among the other things that happen to one: resizes (to sizes too small
// for the screen too), pastes, stops and continues. The program runs under a job-control parent
// (PtySession with job_control, support/program_runs.hpp) and its output is read all the time;
// after the steps it gets the break (Ctrl+C typed, or SIGINT), the terminal is made large enough,
// and the break must show: "*Break*", the closing wait (which only the next key ends), a key,
// exit status 0, the terminal as it was.

#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "support/program_runs.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano::test {

struct BreakStep {
    enum class Kind { resize, paste, stop };
    Kind kind;
    int rows = 0;  // resize
    int columns = 0;
    std::string bytes;  // paste; stop: typed while stopped
    int pause_ms = 0;   // after the step, the output read meanwhile
};

inline BreakStep resize_step(int rows, int columns, int pause_ms = 0) {
    return BreakStep{BreakStep::Kind::resize, rows, columns, "", pause_ms};
}
inline BreakStep paste_step(std::string bytes, int pause_ms = 0) {
    return BreakStep{BreakStep::Kind::paste, 0, 0, std::move(bytes), pause_ms};
}
// Stopped (SIGTSTP), the bytes typed while it is stopped, continued (SIGCONT).
inline BreakStep stop_step(std::string typed = "", int pause_ms = 0) {
    return BreakStep{BreakStep::Kind::stop, 0, 0, std::move(typed), pause_ms};
}

struct BreakSequence {
    std::string term;
    int rows;
    int columns;
    std::vector<BreakStep> steps;
    bool by_signal;     // SIGINT; otherwise Ctrl+C typed
    bool fits_at_once;  // made large enough before the break; otherwise just after it
};

// Bytes in quotes, those that are not plain text in hex.
inline std::string shown(const std::string& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string text = "\"";
    for (char c : bytes) {
        if (c >= 0x20 && c < 0x7f) {
            text += c;
        } else {
            text += "\\x";
            text += hex[(c >> 4) & 0xf];
            text += hex[c & 0xf];
        }
    }
    return text + "\"";
}

// The sequence in one line, for a failure's message (paste bytes shown in hex where not plain).
inline std::string describe(const BreakSequence& sequence) {
    std::string text = "TERM=" + sequence.term + " " + std::to_string(sequence.rows) + "x" +
                       std::to_string(sequence.columns);
    for (const BreakStep& step : sequence.steps) {
        switch (step.kind) {
            case BreakStep::Kind::resize:
                text +=
                    ", resize " + std::to_string(step.rows) + "x" + std::to_string(step.columns);
                break;
            case BreakStep::Kind::paste:
                text += ", paste " + shown(step.bytes);
                break;
            case BreakStep::Kind::stop:
                text += ", stop";
                if (!step.bytes.empty()) text += ", type " + shown(step.bytes);
                text += ", continue";
                break;
        }
        if (step.pause_ms > 0) text += ", " + std::to_string(step.pause_ms) + " ms";
    }
    text += sequence.fits_at_once ? ", resize 25x80, " : ", ";
    text += sequence.by_signal ? "SIGINT" : "Ctrl+C";
    if (!sequence.fits_at_once) text += ", resize 25x80";
    return text;
}

// Runs the sequence; a failure names what went wrong.
inline ::testing::AssertionResult break_shows(const BreakSequence& sequence) {
    RunOptions options = veldrano_program();
    options.environment.push_back("TERM=" + sequence.term);
    PtySession program(
        options,
        PtyOptions{.rows = sequence.rows, .columns = sequence.columns, .job_control = true});
    auto fail = [&](const std::string& what) {
        const std::string& output = program.output();
        const size_t tail = output.size() > 600 ? output.size() - 600 : 0;
        return ::testing::AssertionFailure()
               << what << " after " << describe(sequence) << "\nprocess "
               << (is_stopped(program.pid()) ? "stopped" : "not stopped") << ", terminal "
               << (same_settings(program.settings(), program.settings_before()) ? "as it was"
                                                                                : "changed")
               << " (lflag " << std::hex << program.settings().c_lflag << std::dec
               << "), the output's end: " << shown(output.substr(tail));
    };
    // The first output comes after the signal handlers are in place.
    // Every step comes at once after the one before (read_until, not wait_until, which would
    // wait for the output to be quiet first): the races are provoked on purpose.
    if (!program.read_until([&](const EmulatedTerminal&) { return !program.output().empty(); }))
        return fail("no output");
    auto pause = [&](int ms) { program.read_for(Duration{ms}); };
    for (const BreakStep& step : sequence.steps) {
        switch (step.kind) {
            case BreakStep::Kind::resize:
                program.resize(step.rows, step.columns);
                break;
            case BreakStep::Kind::paste:
                program.type(step.bytes);
                break;
            case BreakStep::Kind::stop:
                kill(program.pid(), SIGTSTP);
                // As a shell does: continued only once it has stopped.
                if (!program.read_until(
                        [&](const EmulatedTerminal&) { return is_stopped(program.pid()); }))
                    return fail("never stopped");
                if (!step.bytes.empty()) {
                    program.type(step.bytes);
                    pause(10);  // taken in by the terminal at the shell's settings
                }
                kill(program.pid(), SIGCONT);
                break;
        }
        pause(step.pause_ms);
    }
    if (program.has_ended()) return fail("ended before the break");
    if (sequence.fits_at_once) program.resize(25, 80);
    if (sequence.by_signal) {
        kill(program.pid(), SIGINT);
    } else {
        program.type("\x03");
    }
    if (!sequence.fits_at_once) program.resize(25, 80);
    // The report is teletype output: after a long entry it may wrap onto the next row.
    auto screen_text = [&] {
        std::string text;
        for (int row = 1; row <= 25; ++row)
            text += program.terminal().row_text(row);
        return text;
    };
    if (!program.read_until([&](const EmulatedTerminal&) {
            return screen_text().find("*Break*") != std::string::npos;
        }))
        return fail("no *Break*");
    if (!program.wait_for_text_anywhere("Hit any key to return to system"))
        return fail("no closing wait");
    // Keys typed before the break are dropped: none of them ends the wait (one would within a few
    // milliseconds).
    program.read_for(Duration{50});
    if (program.has_ended()) return fail("the closing wait ended without a key");
    program.type("x");
    if (!program.wait_exit()) return fail("did not end");
    if (program.ended_by_signal() || program.exit_code_or_signal() != 0) {
        return fail(program.ended_by_signal()
                        ? "ended by signal " + std::to_string(program.exit_code_or_signal())
                        : "exit status " + std::to_string(program.exit_code_or_signal()));
    }
    if (!same_settings(program.settings(), program.settings_before()))
        return fail("terminal not restored");
    return ::testing::AssertionSuccess();
}

}  // namespace veldrano::test
