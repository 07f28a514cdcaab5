// SPDX-License-Identifier: MIT
#include "platform/windows/console_display.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/cp437.hpp"
#include "platform/text/wrapped_lines.hpp"
#include "platform/windows/control_events.hpp"

namespace veldrano::platform {

namespace {

// The cursor's height in per cent of the cell: the bottom scan line of eight, and the lower half.
constexpr DWORD underline_percent = 13;
constexpr DWORD lower_half_percent = 50;

// The colours of the notice and of the cells outside the screen: light grey on black.
constexpr WORD plain_attribute = 0x07;

constexpr std::string_view notice_text =
    "Please make the console window at least 80 \xC3\x97 25 characters: enlarge it, or choose a "
    "smaller font in its properties.";

std::wstring wide(std::string_view utf8) {
    std::wstring out(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

CHAR_INFO cell_of(const Cell& cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode[cell.character]);
    info.Attributes = cell.attribute;
    return info;
}

}  // namespace

ConsoleDisplay::ConsoleDisplay(HANDLE output) : output_(output) {
    take();
    restore_handle_ = add_console_restore([this] { give_back(); });
}

ConsoleDisplay::~ConsoleDisplay() {
    remove_console_restore(restore_handle_);
    std::lock_guard<std::timed_mutex> guard(console_lock());
    give_back();
}

void ConsoleDisplay::take() {
    saved_.cbSize = sizeof saved_;
    have_saved_ = GetConsoleScreenBufferInfoEx(output_, &saved_) != 0;
    GetConsoleCursorInfo(output_, &saved_cursor_);
    saved_code_page_ = GetConsoleOutputCP();
    SetConsoleOutputCP(437);

    size_to_screen();

    CONSOLE_CURSOR_INFO hidden{underline_percent, FALSE};
    SetConsoleCursorInfo(output_, &hidden);
    cursor_visible_ = false;
    measure();
    blank_buffer();
}

// The window always lies inside the buffer: it shrinks to what the new buffer allows first.
void ConsoleDisplay::size_to_screen() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info)) {
        const SHORT width =
            std::min<SHORT>(info.srWindow.Right - info.srWindow.Left + 1, screen_columns);
        const SHORT height =
            std::min<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1, screen_rows);
        const SMALL_RECT shrunk{0, 0, static_cast<SHORT>(width - 1),
                                static_cast<SHORT>(height - 1)};
        SetConsoleWindowInfo(output_, TRUE, &shrunk);
    }
    SetConsoleScreenBufferSize(output_, COORD{screen_columns, screen_rows});
    const SMALL_RECT whole{0, 0, screen_columns - 1, screen_rows - 1};
    SetConsoleWindowInfo(output_, TRUE, &whole);
}

void ConsoleDisplay::measure() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) {
        window_ = ConsoleSize{screen_columns, screen_rows};
        return;
    }
    window_ = ConsoleSize{info.srWindow.Right - info.srWindow.Left + 1,
                          info.srWindow.Bottom - info.srWindow.Top + 1};
    // What the screen (or the terminal behind the console) can show at most: a console may take
    // a window larger than that and show only part of it (wine 8.0 on a terminal does: it reports
    // the terminal's size here, measured).
    const COORD largest = GetLargestConsoleWindowSize(output_);
    if (largest.X > 0 && largest.Y > 0) {
        window_.columns = std::min<int>(window_.columns, largest.X);
        window_.rows = std::min<int>(window_.rows, largest.Y);
    }
    // The picture is drawn at the buffer's top-left corner: the window, of its size, is brought
    // there.
    if (info.srWindow.Left != 0 || info.srWindow.Top != 0) {
        const SMALL_RECT top{0, 0, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left),
                             static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top)};
        SetConsoleWindowInfo(output_, TRUE, &top);
    }
}

bool ConsoleDisplay::fits() const {
    return window_.columns >= screen_columns && window_.rows >= screen_rows;
}

bool ConsoleDisplay::shows_what_counts() const {
    return fits() || !stop_lines_.empty();
}

void ConsoleDisplay::show_stop(const std::vector<std::string>& lines) {
    std::lock_guard<std::timed_mutex> guard(console_lock());
    if (given_back_) return;
    stop_lines_ = lines;
    if (!fits()) draw_notice();
}

void ConsoleDisplay::blank_buffer() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(output_, plain_attribute, cells, COORD{0, 0}, &done);
}

void ConsoleDisplay::show(const Picture& picture) {
    std::lock_guard<std::timed_mutex> guard(console_lock());
    if (given_back_) return;
    wanted_ = picture;
    have_wanted_ = true;
    if (!fits()) {
        if (!notice_shown_) draw_notice();
        return;
    }
    draw(!shown_valid_);
}

void ConsoleDisplay::redraw() {
    std::lock_guard<std::timed_mutex> guard(console_lock());
    if (given_back_) return;
    const bool fitted = fits();
    if (!fitted) size_to_screen();
    measure();
    // Nothing changed for the screen: nothing is drawn again.
    if (fitted && fits() && shown_valid_) return;
    if (!fitted && !fits() && notice_shown_) return;
    blank_buffer();
    shown_valid_ = false;
    notice_shown_ = false;
    cursor_visible_.reset();
    cursor_shape_.reset();
    if (!fits()) {
        draw_notice();
    } else if (have_wanted_) {
        draw(true);
    }
}

void ConsoleDisplay::draw(bool everything) {
    // The rows from the first to the last that changed, in one write.
    int first = 1;
    int last = screen_rows;
    if (!everything) {
        auto row_changed = [this](int row) {
            for (int column = 1; column <= screen_columns; ++column)
                if (wanted_.at(row, column) != shown_.at(row, column)) return true;
            return false;
        };
        while (first <= screen_rows && !row_changed(first))
            ++first;
        while (last >= first && !row_changed(last))
            --last;
    }
    if (first <= last) {
        std::vector<CHAR_INFO> cells;
        cells.reserve(static_cast<size_t>((last - first + 1) * screen_columns));
        for (int row = first; row <= last; ++row)
            for (int column = 1; column <= screen_columns; ++column)
                cells.push_back(cell_of(wanted_.at(row, column)));
        SMALL_RECT region{0, static_cast<SHORT>(first - 1), screen_columns - 1,
                          static_cast<SHORT>(last - 1)};
        WriteConsoleOutputW(output_, cells.data(),
                            COORD{screen_columns, static_cast<SHORT>(last - first + 1)},
                            COORD{0, 0}, &region);
    }
    shown_ = wanted_;
    shown_valid_ = true;

    if (wanted_.cursor_visible) {
        SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(wanted_.cursor_column - 1),
                                                static_cast<SHORT>(wanted_.cursor_row - 1)});
    }
    if (cursor_visible_ != wanted_.cursor_visible || cursor_shape_ != wanted_.cursor_shape) {
        const DWORD size = wanted_.cursor_shape == CursorShape::lower_half ? lower_half_percent
                                                                           : underline_percent;
        CONSOLE_CURSOR_INFO info{size, wanted_.cursor_visible ? TRUE : FALSE};
        SetConsoleCursorInfo(output_, &info);
        cursor_visible_ = wanted_.cursor_visible;
        cursor_shape_ = wanted_.cursor_shape;
    }
}

// The notice, or after a stop the stop's lines, each broken to the window's width.
void ConsoleDisplay::draw_notice() {
    blank_buffer();
    std::vector<std::string> lines;
    if (stop_lines_.empty()) {
        lines = wrapped_lines(notice_text, window_.columns, std::max(window_.rows, 1));
    } else {
        for (const std::string& stop_line : stop_lines_)
            for (std::string& line : wrapped_lines(stop_line, window_.columns, 0))
                if (static_cast<int>(lines.size()) < std::max(window_.rows, 1))
                    lines.push_back(std::move(line));
    }
    SHORT row = 0;
    for (const std::string& line : lines) {
        const std::wstring text = wide(line);
        DWORD done = 0;
        WriteConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(text.size()),
                                     COORD{0, row++}, &done);
    }
    CONSOLE_CURSOR_INFO hidden{underline_percent, FALSE};
    SetConsoleCursorInfo(output_, &hidden);
    cursor_visible_ = false;
    notice_shown_ = true;
    shown_valid_ = false;
}

// The console's own bell: BEL written with processed output (the mode a console starts in).
// wine 8.0's console on a terminal passes no BEL on (measured: neither WriteConsoleW nor
// WriteFile nor MessageBeep reaches the terminal).
void ConsoleDisplay::bell() {
    std::lock_guard<std::timed_mutex> guard(console_lock());
    if (given_back_) return;
    DWORD done = 0;
    WriteConsoleW(output_, L"\a", 1, &done, nullptr);
}

// The row (0-based) where the shell's prompt goes: below everything written from the cursor's
// row on, or the cursor's row itself when nothing is.
int ConsoleDisplay::fresh_line_row() const {
    if (notice_shown_ || !shown_valid_) return 0;
    const int from = wanted_.cursor_visible ? wanted_.cursor_row : 1;
    int last_written = 0;
    for (int row = from; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            if (shown_.at(row, column).character != ' ' && shown_.at(row, column).character != 0)
                last_written = row;
    return last_written == 0 ? from - 1 : last_written;
}

void ConsoleDisplay::give_back() {
    if (given_back_) return;
    given_back_ = true;
    const int prompt_row = fresh_line_row();
    if (have_saved_) {
        // The buffer first (the window lies inside it), then the window, of the sizes they had,
        // at the top of the buffer, where the picture stands.
        const SHORT columns = saved_.dwSize.X;
        SetConsoleScreenBufferSize(output_, COORD{columns, saved_.dwSize.Y});
        const SMALL_RECT window{0, 0,
                                static_cast<SHORT>(saved_.srWindow.Right - saved_.srWindow.Left),
                                static_cast<SHORT>(saved_.srWindow.Bottom - saved_.srWindow.Top)};
        SetConsoleWindowInfo(output_, TRUE, &window);
        SetConsoleTextAttribute(output_, saved_.wAttributes);
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const bool sized = GetConsoleScreenBufferInfo(output_, &info) != 0;
    if (sized && prompt_row >= info.dwSize.Y) {
        // A buffer of just the screen's height: the last row, then a line feed scrolls it.
        SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(info.dwSize.Y - 1)});
        DWORD done = 0;
        WriteConsoleW(output_, L"\n", 1, &done, nullptr);
    } else {
        SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(prompt_row)});
    }
    CONSOLE_CURSOR_INFO cursor = saved_cursor_;
    if (cursor.dwSize == 0) cursor = CONSOLE_CURSOR_INFO{25, TRUE};
    SetConsoleCursorInfo(output_, &cursor);
    if (saved_code_page_ != 0) SetConsoleOutputCP(saved_code_page_);
}

}  // namespace veldrano::platform
