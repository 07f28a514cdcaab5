// SPDX-License-Identifier: MIT
// The terminal's keyboard: reads in blocks, decodes lazily, holds keys while the screen cannot
// be shown, and lets a held sequence go once the terminal's escape wait has passed.
#include "platform/terminal/keys/terminal_keyboard.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/device_errors.hpp"
#include "platform/posix/terminal_read.hpp"

namespace veldrano::platform {

// Bytes go from read_once into the decoder, and decoded_key turns them into keys, handing out
// held_ before anything newer. key_waiting parks one key in peeked_, which wait_key returns ahead
// of the rest. While the hold hook is on, hold_typed_keys collects keys in held_ instead.
// last_bytes_ times how long an unfinished sequence may still wait for its remainder.
TerminalKeyboard::TerminalKeyboard(int fd, const std::string& term, bool utf8, KeyboardHooks hooks,
                                   std::string_view typed_before)
    : PolledKeyboard(std::move(hooks)), fd_(fd), term_(term), utf8_(utf8) {
    if (typed_before.empty()) return;
    decoder().push(typed_before);
    // Counted as arriving now: with last_bytes_ left at its default, an ESC at the end would be
    // let go at once.
    last_bytes_ = Clock::now();
}

KeyDecoder& TerminalKeyboard::decoder() {
    if (!decoder_) decoder_.emplace(term_, utf8_);
    return *decoder_;
}

void TerminalKeyboard::read_once() {
    char buffer[4096];
    const ssize_t n = read_terminal_now(fd_, buffer, sizeof buffer);
    if (n > 0) {
        release_overdue();
        decoder().push(std::string_view(buffer, static_cast<size_t>(n)));
        last_bytes_ = Clock::now();
    } else if (n == 0) {
        ended_ = true;  // end of file, or the terminal hung up
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        throw ReadError(errno);
    }
}

int TerminalKeyboard::escape_wait_left_ms() const {
    const int wait_ms = decoder_ ? decoder_->escape_wait_ms() : 0;
    // With a wait of 50 ms and 20.4 ms gone, 29.6 ms are left and 30 is returned.
    const auto deadline = last_bytes_ + std::chrono::milliseconds(wait_ms);
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up, so that the wait does not wake just before the deadline and spin.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Held bytes whose escape wait passed before the next bytes came (the process was stopped, the
// keys were held behind the size notice) are keys as they stand, ahead of those bytes: an Esc
// typed long before a Ctrl+C is the Esc key, not the Alt prefix of Ctrl+C (which would lose the
// break).
void TerminalKeyboard::release_overdue() {
    if (!holds_partial() || escape_wait_left_ms() > 0) return;
    while (std::optional<Key> key = decoder_->next())
        held_.push_back(*key);
    while (holds_partial()) {
        std::optional<Key> key = decoder_->next_forced();
        if (!key) break;
        held_.push_back(*key);
        while (std::optional<Key> next = decoder_->next())
            held_.push_back(*next);
    }
}

std::optional<Key> TerminalKeyboard::decoded_key() {
    if (!held_.empty()) {
        const Key key = held_.front();
        held_.pop_front();
        return key;
    }
    if (!decoder_) return std::nullopt;
    if (std::optional<Key> key = decoder_->next()) return key;
    // Complete keys were tried first, so only the unfinished tail is forced. After the end of
    // input nothing can complete it, so the wait is skipped.
    if (decoder_->holds_partial() && (ended_ || escape_wait_left_ms() == 0)) {
        return decoder_->next_forced();
    }
    return std::nullopt;
}

std::optional<Key> TerminalKeyboard::hold_typed_keys() {
    if (peeked_) held_.push_back(*std::exchange(peeked_, std::nullopt));
    // next, not next_forced: an unfinished sequence stays in the decoder while holding.
    while (std::optional<Key> key = decoder_ ? decoder_->next() : std::nullopt)
        held_.push_back(*key);
    constexpr Key ctrl_c = Key::character(3);
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (*it == ctrl_c) {
            // One Ctrl+C is taken per call; a second stays in held_ for the next call.
            held_.erase(it);
            return ctrl_c;
        }
    }
    return std::nullopt;
}

bool TerminalKeyboard::key_waiting() {
    if (holding()) {
        // Reading goes on, but even a Ctrl+C is not reported here; wait_key finds it.
        if (!ended_ && input_readable_now(fd_)) read_once();
        return false;
    }
    if (peeked_) return true;
    peeked_ = decoded_key();
    if (!peeked_ && !ended_ && input_readable_now(fd_)) {
        read_once();
        peeked_ = decoded_key();
    }
    return peeked_.has_value();
}

KeyEvent TerminalKeyboard::wait_key() {
    for (;;) {
        if (take_break()) return {KeyEvent::Kind::break_requested, {}};
        if (holding()) {
            if (std::optional<Key> ctrl_c = hold_typed_keys())
                return {KeyEvent::Kind::key, *ctrl_c};
            // Checked after hold_typed_keys, so a Ctrl+C read before the end still gets out.
            if (ended_) return {KeyEvent::Kind::end_of_input, {}};
            if (wait_readable(fd_, -1)) read_once();
            continue;
        }
        if (peeked_) return {KeyEvent::Kind::key, *std::exchange(peeked_, std::nullopt)};
        if (std::optional<Key> key = decoded_key()) return {KeyEvent::Kind::key, *key};
        if (ended_) {
            if (decoder_) {
                if (std::optional<Key> key = decoder_->next_forced())
                    return {KeyEvent::Kind::key, *key};
            }
            return {KeyEvent::Kind::end_of_input, {}};
        }
        // When the time runs out nothing is read, and the next round's decoded_key finds 0 ms left
        // and forces the sequence.
        const int timeout = holds_partial() ? escape_wait_left_ms() : -1;
        if (wait_readable(fd_, timeout)) read_once();
    }
}

void TerminalKeyboard::discard_typed_keys() {
    // Typed input can sit in the terminal's queue, the decoder, peeked_ or held_, so all four are
    // emptied; ended_ stays as it is.
    tcflush(fd_, TCIFLUSH);
    if (decoder_) decoder_->clear();
    peeked_.reset();
    held_.clear();
}

}  // namespace veldrano::platform
