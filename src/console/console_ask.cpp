#include <string>

#include "console/console.hpp"
#include "console/line_editor.hpp"
#include "console/stops.hpp"

namespace veldrano {

namespace {

constexpr std::string_view question_mark = "? ";
constexpr std::string_view redo_text = "Redo from start";

// A text at the position, without the fit rule, on the screen and in the transcript.
void write_text(TextScreen& screen, Display& display, std::string_view cp437) {
    screen.write(cp437);
    display.transcript_text(cp437);
}

// The line advance, on the screen and in the transcript.
void advance_line(TextScreen& screen, Display& display) {
    screen.line_advance();
    display.transcript_line_end();
}

}  // namespace

void Console::ask(std::string_view prompt, PromptStyle style, std::string& destination) {
    ask_line(prompt, style, [&destination](std::string_view line, Rejection& why) {
        const ScannedText scanned = scan_text(line);
        why = Rejection::none;
        if (scanned.accepted) destination.assign(scanned.text);
        return scanned.accepted;
    });
}

void Console::ask(std::string_view prompt, PromptStyle style, double& destination) {
    ask_line(prompt, style, [&destination](std::string_view line, Rejection& why) {
        const ScannedNumber scanned = scan_number(line, NumberKind::double_);
        why = scanned.rejection;
        if (scanned.accepted) destination = scanned.value;
        return scanned.accepted;
    });
}

void Console::ask(std::string_view prompt, PromptStyle style, float& destination) {
    ask_line(prompt, style, [&destination](std::string_view line, Rejection& why) {
        const ScannedNumber scanned = scan_number(line, NumberKind::single);
        why = scanned.rejection;
        // The scanned value is the single already, widened: narrowing it back is exact.
        if (scanned.accepted) destination = static_cast<float>(scanned.value);
        return scanned.accepted;
    });
}

// The prompt is written without the fit rule; the entry's line advance starts from the row on
// which the cursor stood at Enter. A rejection leaves the next row as it is, writes its message
// (if any) and "Redo from start" on the rows after it, and asks again from column 1.
void Console::ask_line(std::string_view prompt, PromptStyle style,
                       const std::function<bool(std::string_view, Rejection&)>& accept) {
    poll_break();
    for (;;) {
        write_text(screen_, display_, prompt);
        if (style == PromptStyle::question) write_text(screen_, display_, question_mark);

        LineEditor editor(screen_, display_, keyboard_);
        std::string line;
        try {
            line = editor.edit();
        } catch (const BreakStop&) {
            display_.transcript_text(editor.line());
            throw;
        }
        display_.transcript_text(line);
        advance_line(screen_, display_);

        Rejection why = Rejection::none;
        if (accept(line, why)) return;

        advance_line(screen_, display_);
        if (why != Rejection::none) {
            write_text(screen_, display_, rejection_message(why));
            advance_line(screen_, display_);
        }
        write_text(screen_, display_, redo_text);
        advance_line(screen_, display_);
    }
}

}  // namespace veldrano
