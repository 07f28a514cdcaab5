// SPDX-License-Identifier: MIT
// The stream's keys: each byte decoded in turn (line ends, control bytes, UTF-8 characters
// through text/utf8), and the keyboard that reads the stream in blocks.
#include "platform/stream/stream_keyboard.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/device_errors.hpp"
#include "platform/text/typed_character.hpp"

namespace veldrano::platform {

namespace {

constexpr uint8_t cr = 0x0D;
constexpr uint8_t lf = 0x0A;

}  // namespace

void StreamKeyDecoder::push(std::string_view bytes) {
    for (char c : bytes)
        byte(static_cast<uint8_t>(c));
}

void StreamKeyDecoder::byte(uint8_t b) {
    if (character_.pending() > 0) {
        switch (character_.push(b)) {
            case Utf8Decoder::Step::character:
                keys_.push_back(typed_character(character_.code_point()));
                return;
            case Utf8Decoder::Step::more:
                return;
            case Utf8Decoder::Step::invalid:
            case Utf8Decoder::Step::broken:
                abandon_character();
                break;
        }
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
    if (character_.push(b) == Utf8Decoder::Step::invalid) keys_.push_back(Key::other());
}

void StreamKeyDecoder::abandon_character() {
    keys_.insert(keys_.end(), character_.abandon(), Key::other());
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
    character_.abandon();
    after_cr_ = false;
    line_open_ = false;
}

StreamKeyboard::StreamKeyboard(int fd, KeyboardHooks hooks)
    : PolledKeyboard(std::move(hooks)), fd_(fd) {}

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
