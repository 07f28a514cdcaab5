#include "platform/plain_display.hpp"

#include <cerrno>

#include "platform/cp437.hpp"
#include "platform/write_all.hpp"

namespace veldrano::platform {

// What is still held at the end goes out too; a failure can no longer end anything here.
PlainDisplay::~PlainDisplay() {
    if (!failed_ && !held_.empty()) write_all(fd_, held_);
}

void PlainDisplay::show(const Picture&) {
    flush();
}

void PlainDisplay::transcript_text(std::string_view cp437) {
    if (failed_) return;
    for (char c : cp437)
        append_utf8(held_, static_cast<uint8_t>(c));
}

void PlainDisplay::transcript_line_end() {
    if (!failed_) held_ += "\r\n";
}

void PlainDisplay::flush() {
    if (failed_ || held_.empty()) return;
    const bool written = write_all(fd_, held_);
    held_.clear();
    if (!written) {
        failed_ = true;
        throw WriteError(errno);
    }
}

}  // namespace veldrano::platform
