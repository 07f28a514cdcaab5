// SPDX-License-Identifier: MIT
#pragma once
// src/console: the console that every screen is written in: the cell screen (text_screen), the
// line editor and ask, the stops that end a run, keys, and the device interfaces (devices.hpp)
// that the platforms implement. It uses only the arithmetic.
//
// The system's console: the operations that every screen is written in. It keeps the one model
// of the 80 × 25 cells and draws it through a Display; every text and line end it writes goes to
// the cells and to the Transcript (when there is one) by the same path; keys come from a
// Keyboard.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "arithmetic/run_time_error.hpp"
#include "arithmetic/scan.hpp"
#include "console/devices.hpp"
#include "console/picture.hpp"
#include "console/text_screen.hpp"

namespace veldrano {

enum class Ending : uint8_t { stay, newline };
enum class PromptStyle : uint8_t { question, plain };

class Console;
// The program that a console runs: a function, or a lambda with whatever it captures.
using Program = std::function<void(Console& console)>;

class Console {
  public:
    // transcript: null when the display keeps none. closing_wait: whether the stops wait for a
    // key at the end (both standard input and standard output are terminals).
    Console(Display& display, Transcript* transcript, Keyboard& keyboard, bool closing_wait);

    void clear_screen();
    void set_colors(int foreground, int background);
    void reset_text_mode();
    void move_cursor(int row, int column);
    void show_text(std::string_view cp437, Ending ending);
    void show_number(double value, Ending ending);
    void show_number(float value, Ending ending);
    [[noreturn]] void end_program();

    // Writes the prompt, edits a line, and re-asks until the entry is accepted; the destination
    // is written only then.
    void ask(std::string_view prompt, PromptStyle style, std::string& destination);
    void ask(std::string_view prompt, PromptStyle style, double& destination);
    void ask(std::string_view prompt, PromptStyle style, float& destination);

    // Names the formula that is about to be evaluated; a run-time error report shows it as its
    // location "SSSS:OOOO" (segment: family, offset: formula).
    void begin_formula(uint16_t segment, uint16_t offset);

    // Every operation above first checks the break flag and, when it is set, ends the run
    // through the break stop.

    // Runs the program to its end: the normal end, a run-time error stop, the break stop or the
    // end of input. Returns the process exit status: the error code (5, 6 or 11) after a
    // run-time error stop, 0 after every other end. The stops write their report and, with
    // closing_wait, wait for a key; every end leaves the cursor shown and the picture displayed.
    int run(Program program);

    const Picture& picture() const;

  private:
    void poll_break();
    // The ask sequence: prompt, edit, convert with accept (which stores an accepted value and
    // returns true, or sets why the entry was rejected), re-ask until accepted.
    void ask_line(std::string_view prompt, PromptStyle style,
                  const std::function<bool(std::string_view line, Rejection& why)>& accept);
    void show_fitted(std::string_view cp437, Ending ending);
    // The stops' reports; each returns its line.
    std::string report_error(ErrorCode code);
    std::string report_break();
    // After a stop's report: the display told the stop's lines, then the closing wait.
    void finish_stop(const std::string& report);
    void closing_wait();

    // The one write path of the run's output: each text and each line end goes to the cells, in
    // the given way, and to the transcript.
    enum class Writing : uint8_t {
        fitted,    // a shown text: the fit rule, then the text at the position
        unfitted,  // a prompt or a message of ask: the text at the position as it comes
        teletype,  // a stop's report: CR and LF act, the text wraps and scrolls
    };
    void write(std::string_view cp437, Writing how);
    void end_line(Writing how);
    // The entry the line editor typed and echoed onto the cells itself: only the transcript is
    // behind.
    void transcribe_entry(std::string_view line);

    Display& display_;
    Transcript* transcript_;
    Keyboard& keyboard_;
    bool closing_wait_;
    TextScreen screen_;
    uint16_t segment_ = 0;
    uint16_t offset_ = 0;
};

}  // namespace veldrano
