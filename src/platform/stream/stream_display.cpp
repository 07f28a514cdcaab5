// SPDX-License-Identifier: MIT
// The plain stream's display: the transcript held as UTF-8 and written once per show(), and the
// edited line echoed where the keys are typed on a terminal.
#include "platform/stream/stream_display.hpp"

#include <algorithm>
#include <cerrno>

#include "platform/posix/write_all.hpp"
#include "platform/text/cp437.hpp"

namespace veldrano::platform {

// What is still held at the end goes out too; a failure can no longer end anything here.
StreamDisplay::~StreamDisplay() {
    if (!failed_ && !held_.empty()) write_all(fd_, held_);
}

void StreamDisplay::show(const Picture& picture) {
    flush();
    if (echo_edits_ && !failed_) echo(picture);
}

void StreamDisplay::text(std::string_view cp437) {
    if (failed_) return;
    blank_echo();
    for (char c : cp437)
        append_utf8(held_, static_cast<uint8_t>(c));
}

void StreamDisplay::line_end() {
    if (failed_) return;
    blank_echo();
    held_ += "\r\n";
}

void StreamDisplay::echo(const Picture& picture) {
    if (!picture.cursor_visible) return;
    if (!edit_) {
        Edit edit{picture.cursor_row, picture.cursor_column, {}};
        for (int column = 1; column <= screen_columns; ++column)
            edit.before[column - 1] = picture.at(edit.row, column);
        edit_ = edit;
        return;
    }
    if (picture.cursor_row != edit_->row) return;  // the edit has left its row: not followed
    int end = edit_->column - 1;                   // the last cell of the edit's text
    for (int column = edit_->column; column <= screen_columns; ++column)
        if (picture.at(edit_->row, column) != edit_->before[column - 1]) end = column;
    // The cells the echo now covers: the text, and blanks typed up to the cursor.
    const int shown =
        std::min(std::max(end - edit_->column + 1, picture.cursor_column - edit_->column),
                 screen_columns - edit_->column + 1);
    const int cursor = std::clamp(picture.cursor_column - edit_->column, 0, shown);

    std::string out(static_cast<size_t>(echo_cursor_), '\b');
    for (int column = edit_->column; column < edit_->column + shown; ++column)
        append_utf8(out, picture.at(edit_->row, column).character);
    const int written = std::max(shown, echoed_);  // and blanks over the rest of the old echo
    out.append(static_cast<size_t>(written - shown), ' ');
    out.append(static_cast<size_t>(written - cursor), '\b');
    echoed_ = shown;
    echo_cursor_ = cursor;
    if (!out.empty() && !write_all(fd_, out)) {
        failed_ = true;
        throw WriteError(errno);
    }
}

void StreamDisplay::blank_echo() {
    if (edit_ && echoed_ > 0) {
        held_.append(static_cast<size_t>(echo_cursor_), '\b');
        held_.append(static_cast<size_t>(echoed_), ' ');
        held_.append(static_cast<size_t>(echoed_), '\b');
    }
    edit_.reset();
    echoed_ = 0;
    echo_cursor_ = 0;
}

void StreamDisplay::flush() {
    if (failed_ || held_.empty()) return;
    const bool written = write_all(fd_, held_);
    held_.clear();
    if (!written) {
        failed_ = true;
        throw WriteError(errno);
    }
}

}  // namespace veldrano::platform
