// SPDX-License-Identifier: MIT
// Console::ask: the prompt, one line edited, then the entry scanned into a text or a number;
// a rejected entry gets its message and "Redo from start", and the question again.
#include <string>

#include "console/console.hpp"
#include "console/line_editor.hpp"
#include "console/stops.hpp"

namespace veldrano {

namespace {

constexpr std::string_view question_mark = "? ";
constexpr std::string_view redo_text = "Redo from start";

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
        write(prompt, Writing::unfitted);
        if (style == PromptStyle::question) write(question_mark, Writing::unfitted);

        LineEditor editor(screen_, display_, keyboard_);
        std::string line;
        try {
            line = editor.edit();
        } catch (const BreakStop&) {
            transcribe_entry(editor.line());
            throw;
        }
        transcribe_entry(line);
        end_line(Writing::unfitted);

        Rejection why = Rejection::none;
        if (accept(line, why)) return;

        end_line(Writing::unfitted);
        if (why != Rejection::none) {
            write(rejection_message(why), Writing::unfitted);
            end_line(Writing::unfitted);
        }
        write(redo_text, Writing::unfitted);
        end_line(Writing::unfitted);
    }
}

}  // namespace veldrano
