// SPDX-License-Identifier: MIT
// The size request and its answer: the answer is looked for among the bytes the terminal sends
// back, and what else came meanwhile is kept as typed keys.
#include "platform/terminal/window_size_request.hpp"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>

#include "platform/posix/write_all.hpp"

namespace veldrano::platform {

namespace {

constexpr std::string_view size_report_request = "\x1b[18t";
constexpr std::string_view answer_start = "\x1b[8;";

// A number of 1-4 digits at `at`; advances past it.
std::optional<int> number_at(std::string_view bytes, size_t& at) {
    int value = 0;
    size_t digits = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && digits < 4) {
        value = value * 10 + (bytes[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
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

std::optional<TerminalSize> ask_text_area_size(int input_fd, int output_fd, int timeout_ms,
                                               std::string& typed) {
    if (!write_all(output_fd, size_report_request)) return std::nullopt;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string bytes;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{input_fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = read(input_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        std::string rest;
        if (std::optional<TerminalSize> size = find_size_answer(bytes, rest)) {
            typed += rest;
            return size;
        }
    }
    typed += bytes;
    return std::nullopt;
}

std::string window_size_request(int rows, int columns) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

}  // namespace veldrano::platform
