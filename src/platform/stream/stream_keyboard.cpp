// SPDX-License-Identifier: MIT
#include "platform/stream/stream_keyboard.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/read_error.hpp"
#include "platform/text/typed_character.hpp"

namespace veldrano::platform {

namespace {

constexpr uint8_t cr = 0x0D;
constexpr uint8_t lf = 0x0A;

// The bytes a UTF-8 character starting with b has, 0 for a byte that cannot start one.
size_t utf8_size(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether b may follow the bytes so far: no overlong forms, no surrogates, nothing above U+10FFFF.
bool continues(const std::string& so_far, uint8_t b) {
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (so_far.size() == 1) {
        switch (static_cast<uint8_t>(so_far[0])) {
            case 0xE0:
                low = 0xA0;
                break;
            case 0xED:
                high = 0x9F;
                break;
            case 0xF0:
                low = 0x90;
                break;
            case 0xF4:
                high = 0x8F;
                break;
            default:
                break;
        }
    }
    return b >= low && b <= high;
}

}  // namespace

void StreamKeyDecoder::push(std::string_view bytes) {
    for (char c : bytes)
        byte(static_cast<uint8_t>(c));
}

void StreamKeyDecoder::byte(uint8_t b) {
    if (!character_.empty()) {
        if (continues(character_, b)) {
            character_ += static_cast<char>(b);
            code_point_ = (code_point_ << 6) | (b & 0x3F);
            if (character_.size() == utf8_size(static_cast<uint8_t>(character_[0]))) {
                keys_.push_back(typed_character(code_point_));
                character_.clear();
            }
            return;
        }
        abandon_character();
    }
    start(b);
}

void StreamKeyDecoder::start(uint8_t b) {
    if (b == lf && after_cr_) {
        after_cr_ = false;
        return;
    }
    after_cr_ = b == cr;
    if (b == cr || b == lf) {
        keys_.push_back(Key::named(KeyName::enter));
        line_open_ = false;
        return;
    }
    line_open_ = true;
    if (b < 0x80) {
        keys_.push_back(Key::character(b));  // control bytes are their Ctrl keys
        return;
    }
    const size_t size = utf8_size(b);
    if (size == 0) {
        keys_.push_back(Key::other());
        return;
    }
    character_.assign(1, static_cast<char>(b));
    code_point_ = b & (0x7F >> size);
}

void StreamKeyDecoder::abandon_character() {
    keys_.insert(keys_.end(), character_.size(), Key::other());
    character_.clear();
}

void StreamKeyDecoder::finish() {
    abandon_character();
    if (line_open_) keys_.push_back(Key::named(KeyName::enter));
    line_open_ = false;
    after_cr_ = false;
}

std::optional<Key> StreamKeyDecoder::next() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void StreamKeyDecoder::clear() {
    keys_.clear();
    character_.clear();
    after_cr_ = false;
    line_open_ = false;
}

StreamKeyboard::StreamKeyboard(int fd) : fd_(fd) {}

void StreamKeyboard::read_once() {
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.push(std::string_view(buffer, static_cast<size_t>(n)));
    } else if (n == 0) {
        decoder_.finish();
        ended_ = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        throw ReadError(errno);  // not the end of input: the keys after it are unknown
    }
}

KeyEvent StreamKeyboard::wait_key() {
    for (;;) {
        if (take_break()) return {KeyEvent::Kind::break_requested, {}};
        if (holding()) {
            // The keys stay in the stream meanwhile: only a signal (a resize) is waited for.
            wait_readable(-1, -1);
            continue;
        }
        if (std::optional<Key> key = decoder_.next()) return {KeyEvent::Kind::key, *key};
        if (ended_) return {KeyEvent::Kind::end_of_input, {}};
        if (wait_readable(fd_, -1)) read_once();
    }
}

void StreamKeyboard::discard_typed_keys() {
    decoder_.clear();
    // What has been written into the stream so far counts as typed; a file is read up to a
    // bound, not to its end.
    for (int reads = 0; reads < 16 && !ended_ && input_readable_now(fd_); ++reads) {
        read_once();
        decoder_.clear();
    }
}

}  // namespace veldrano::platform
