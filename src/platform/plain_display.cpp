/*
 * Converted text and line ends gather in held_ until show() or destruction has flush() write them
 * out.
 */
#include "platform/plain_display.hpp"

#include "platform/cp437.hpp"
#include "platform/write_all.hpp"

namespace veldrano::platform {

PlainDisplay::~PlainDisplay() {
    flush();
}

void PlainDisplay::show(const Picture&) {
    flush();
}

void PlainDisplay::text(std::string_view cp437) {
    if (failed_) return;
    for (char c : cp437)
        append_utf8(held_, static_cast<uint8_t>(c));
}

void PlainDisplay::line_end() {
    if (!failed_) held_ += "\r\n";
}

void PlainDisplay::flush() {
    // One failed write sets failed_ for good: the held text is dropped unretried and later text is
    // ignored.
    if (!failed_ && !held_.empty()) failed_ = !write_all(fd_, held_);
    held_.clear();
}

}  // namespace veldrano::platform
