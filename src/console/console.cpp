// SPDX-License-Identifier: MIT
// The console's writing operations: texts by the screen's rules, line ends, colours, the cursor,
// the transcript of entries, and the checks that stop a run with a report at their location.
#include "console/console.hpp"

#include <array>
#include <string>
#include <vector>

#include "console/stops.hpp"

namespace veldrano {

namespace {

constexpr std::string_view line_break = "\r\n";
constexpr std::string_view module_name = "VELDRANO";
constexpr std::string_view break_text = "*Break*";
constexpr std::string_view closing_text = "Hit any key to return to system";

// The location of a failing step as the report shows it: segment and offset as four uppercase
// hexadecimal digits each, "SSSS:OOOO".
std::array<char, 9> location_text(uint16_t segment, uint16_t offset) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::array<char, 9> text{};
    for (int i = 0; i < 4; ++i) {
        text[i] = digits[(segment >> (12 - 4 * i)) & 0xF];
        text[5 + i] = digits[(offset >> (12 - 4 * i)) & 0xF];
    }
    text[4] = ':';
    return text;
}

// The console's own checks report from segment 0000: move_cursor at offset 0001, set_colors at
// offset 0002. The families number their formulas from segment 0001 on.
constexpr uint16_t console_segment = 0x0000;
constexpr uint16_t move_cursor_offset = 0x0001;
constexpr uint16_t set_colors_offset = 0x0002;

}  // namespace

Console::Console(Display& display, Transcript* transcript, Keyboard& keyboard, bool closing_wait)
    : display_(display),
      transcript_(transcript),
      keyboard_(keyboard),
      closing_wait_(closing_wait) {}

void Console::write(std::string_view cp437, Writing how) {
    switch (how) {
        case Writing::fitted:
            screen_.write_fitted(cp437);
            break;
        case Writing::unfitted:
            screen_.write(cp437);
            break;
        case Writing::teletype:
            screen_.teletype(cp437);
            break;
    }
    if (transcript_ != nullptr) transcript_->text(cp437);
}

void Console::end_line(Writing how) {
    if (how == Writing::teletype) {
        screen_.teletype(line_break);
    } else {
        screen_.line_advance();
    }
    if (transcript_ != nullptr) transcript_->line_end();
}

void Console::transcribe_entry(std::string_view line) {
    if (transcript_ != nullptr) transcript_->text(line);
}

void Console::clear_screen() {
    poll_break();
    screen_.clear();
    if (transcript_ != nullptr) transcript_->cleared();
}

void Console::set_colors(int foreground, int background) {
    poll_break();
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        segment_ = console_segment;
        offset_ = set_colors_offset;
        throw RunTimeError(ErrorCode::illegal_function_call);
    }
    screen_.set_colors(foreground, background);
}

// The console is always in the 80 × 25 colour text mode, so selecting it changes nothing.
void Console::reset_text_mode() {
    poll_break();
}

void Console::move_cursor(int row, int column) {
    poll_break();
    if (row < 1 || row > screen_rows || column < 1 || column > screen_columns) {
        segment_ = console_segment;
        offset_ = move_cursor_offset;
        throw RunTimeError(ErrorCode::illegal_function_call);
    }
    screen_.set_position(row, column);
}

void Console::show_text(std::string_view cp437, Ending ending) {
    poll_break();
    show_fitted(cp437, ending);
}

void Console::show_fitted(std::string_view cp437, Ending ending) {
    write(cp437, Writing::fitted);
    if (ending == Ending::newline) end_line(Writing::fitted);
}

void Console::end_program() {
    poll_break();
    throw NormalEnd{};
}

// The location is formed from what the caller gives: the segment names the calculation family,
// the offset the formula within it.
void Console::begin_formula(uint16_t segment, uint16_t offset) {
    poll_break();
    segment_ = segment;
    offset_ = offset;
}

int Console::run(Program program) {
    int status = 0;
    try {
        program(*this);
    } catch (const NormalEnd&) {
    } catch (const RunTimeError& error) {
        finish_stop(report_error(error.code()));
        status = static_cast<int>(error.code());
    } catch (const BreakStop&) {
        finish_stop(report_break());
    } catch (const EndOfInput&) {
    }
    screen_.set_cursor(true, CursorShape::underline);
    display_.show(screen_.picture());
    return status;
}

const Picture& Console::picture() const {
    return screen_.picture();
}

void Console::poll_break() {
    if (keyboard_.take_break()) throw BreakStop{};
}

// "<message> in line No line number in module VELDRANO at address SSSS:OOOO" between two line
// breaks, from the position, as teletype output.
std::string Console::report_error(ErrorCode code) {
    screen_.set_cursor(false, CursorShape::underline);
    const auto location = location_text(segment_, offset_);
    std::string line(error_message(code));
    line += " in line No line number in module ";
    line += module_name;
    line += " at address ";
    line.append(location.data(), location.size());

    end_line(Writing::teletype);
    write(line, Writing::teletype);
    end_line(Writing::teletype);
    return line;
}

std::string Console::report_break() {
    screen_.set_cursor(false, CursorShape::underline);
    keyboard_.discard_typed_keys();
    write(break_text, Writing::teletype);
    if (transcript_ != nullptr) transcript_->line_end();  // on the screen the position stays
    return std::string(break_text);
}

// A display that cannot show the picture (a terminal too small for it) shows the stop's lines
// instead, and then takes the key that ends the closing wait as the picture would.
void Console::finish_stop(const std::string& report) {
    std::vector<std::string> lines{report};
    if (closing_wait_) lines.emplace_back(closing_text);
    display_.show_stop(lines);
    closing_wait();
}

// Only when both standard streams are the terminal: a line, a short pause, the typed keys
// discarded, one key awaited (not shown, not used), a line break. Its line goes to the transcript
// too, so that a terminal showing only the transcript (one that cannot address the cursor) shows
// what the wait is waiting for.
void Console::closing_wait() {
    if (!closing_wait_) return;
    screen_.teletype(line_break);  // the transcript's line has already ended with the report
    write(closing_text, Writing::teletype);
    keyboard_.pause();
    keyboard_.discard_typed_keys();
    display_.show(screen_.picture());
    // Any key ends the wait; so do a break request and the end of input.
    (void)keyboard_.wait_key();
    end_line(Writing::teletype);
}

}  // namespace veldrano
