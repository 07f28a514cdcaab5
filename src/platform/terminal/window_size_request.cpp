// SPDX-License-Identifier: MIT
// The size request and its answer: the answer is looked for among the bytes the terminal sends
// back, and what else came meanwhile is kept as typed keys.
#include "platform/terminal/window_size_request.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>

#include "platform/posix/terminal_read.hpp"
#include "platform/posix/write_all.hpp"

namespace veldrano::platform {

namespace {

constexpr std::string_view size_report_request = "\x1b[18t";
constexpr std::string_view answer_start = "\x1b[8;";
constexpr size_t most_digits = 4;

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A number of 1-4 digits at `at`; advances past it.
std::optional<int> number_at(std::string_view bytes, size_t& at) {
    int value = 0;
    size_t digits = 0;
    while (at < bytes.size() && is_digit(bytes[at]) && digits < most_digits) {
        value = value * 10 + (bytes[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

// Whether the bytes are the beginning of an answer, without its end: ESC [ 8 ; rows ; columns,
// cut anywhere after the ESC [.
bool begins_answer(std::string_view bytes) {
    const size_t common = std::min(bytes.size(), answer_start.size());
    if (bytes.size() < 2 || bytes.substr(0, common) != answer_start.substr(0, common)) return false;
    size_t at = common;
    for (int number = 0; number < 2 && at < bytes.size(); ++number) {
        size_t digits = 0;
        while (at < bytes.size() && is_digit(bytes[at])) {
            ++at;
            if (++digits > most_digits) return false;
        }
        if (at == bytes.size()) return true;
        if (digits == 0 || number == 1 || bytes[at] != ';') return false;
        ++at;
    }
    return at == bytes.size();
}

// The kernel's idea of the terminal's size; none when it has none.
std::optional<TerminalSize> kernel_size(int fd) {
    winsize w{};
    if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return std::nullopt;
    return TerminalSize{w.ws_row, w.ws_col};
}

}  // namespace

std::optional<TerminalSize> find_size_answer(std::string_view bytes, std::string& rest) {
    for (size_t start = bytes.find(answer_start); start != std::string_view::npos;
         start = bytes.find(answer_start, start + 1)) {
        size_t at = start + answer_start.size();
        const std::optional<int> rows = number_at(bytes, at);
        if (!rows || at >= bytes.size() || bytes[at] != ';') continue;
        ++at;
        const std::optional<int> columns = number_at(bytes, at);
        if (!columns || at >= bytes.size() || bytes[at] != 't') continue;
        rest.append(bytes.substr(0, start));
        rest.append(bytes.substr(at + 1));
        return TerminalSize{*rows, *columns};
    }
    return std::nullopt;
}

size_t unfinished_answer_start(std::string_view bytes) {
    const size_t escape = bytes.rfind('\x1b');
    if (escape == std::string_view::npos || !begins_answer(bytes.substr(escape)))
        return bytes.size();
    return escape;
}

std::optional<TerminalSize> ask_text_area_size(int input_fd, int output_fd, int timeout_ms,
                                               std::string& typed) {
    if (!write_all(output_fd, size_report_request)) return std::nullopt;
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    bool extended = false;
    std::string bytes;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            // An answer on its way when the time is up gets as long again to complete.
            if (extended || unfinished_answer_start(bytes) == bytes.size()) break;
            extended = true;
            deadline += std::chrono::milliseconds(timeout_ms);
            continue;
        }
        pollfd p{input_fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;  // the deadline decides
        char buffer[256];
        const ssize_t n = read_terminal_now(input_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        std::string rest;
        if (std::optional<TerminalSize> size = find_size_answer(bytes, rest)) {
            typed += rest;
            return size;
        }
    }
    // The bytes of an answer that never completed are not keys anybody typed.
    typed.append(bytes, 0, unfinished_answer_start(bytes));
    return std::nullopt;
}

bool answer_agrees(const TerminalSize& answer, const std::optional<TerminalSize>& kernel) {
    return kernel && answer.rows >= 1 && answer.columns >= 1 && answer.rows == kernel->rows &&
           answer.columns == kernel->columns;
}

std::optional<TerminalSize> measured_text_area_size(int input_fd, int output_fd, int timeout_ms,
                                                    std::string& typed) {
    const std::optional<TerminalSize> answer =
        ask_text_area_size(input_fd, output_fd, timeout_ms, typed);
    if (!answer) return std::nullopt;
    const std::optional<TerminalSize> kernel = kernel_size(output_fd);
    if (!answer_agrees(*answer, kernel)) return std::nullopt;
    return kernel;
}

std::string window_size_request(int rows, int columns) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

}  // namespace veldrano::platform
