// SPDX-License-Identifier: MIT
#pragma once
// A keyboard that plays a script of keys, for in-process tests.
//
// The script is a sequence of batches. The keys of one batch count as typed together: once the
// first of them has been read, the others are "already waiting" (key_waiting() is true) until
// the batch is used up; between batches key_waiting() is false. A break pressed at a point of
// the script is reported by the first take_break() or wait_key() that reaches it. When the
// script is used up, wait_key() reports the end of input.
//
//   ScriptedKeyboard keys;
//   keys.line("12");                 // "1", "2" and Enter, each typed on its own
//   keys.batch("abc").enter();       // "abc" typed together, then Enter
//   keys.key(Key::named(KeyName::home)).press_break();

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/devices.hpp"
#include "console/key.hpp"

namespace veldrano::test {

class ScriptedKeyboard : public Keyboard {
  public:
    // One batch of keys typed together.
    ScriptedKeyboard& batch(const std::vector<Key>& keys) {
        for (const Key& key : keys)
            items_.push_back({false, key, batches_});
        ++batches_;
        return *this;
    }
    // One batch of character keys (code page 437 bytes).
    ScriptedKeyboard& batch(std::string_view cp437) {
        for (char c : cp437)
            items_.push_back({false, character(c), batches_});
        ++batches_;
        return *this;
    }
    // Each character a batch of its own, typed one at a time.
    ScriptedKeyboard& type(std::string_view cp437) {
        for (char c : cp437)
            key(character(c));
        return *this;
    }
    // One key on its own.
    ScriptedKeyboard& key(Key key) { return batch(std::vector<Key>{key}); }
    ScriptedKeyboard& enter() { return key(Key::named(KeyName::enter)); }
    // The characters one at a time, then Enter.
    ScriptedKeyboard& line(std::string_view cp437) { return type(cp437).enter(); }
    // The break key, pressed after everything scripted so far.
    ScriptedKeyboard& press_break() {
        items_.push_back({true, {}, batches_++});
        return *this;
    }

    bool exhausted() const { return next_ == items_.size(); }
    std::size_t keys_read() const { return keys_read_; }
    std::size_t keys_discarded() const { return keys_discarded_; }
    int pauses() const { return pauses_; }

    bool key_waiting() override {
        return next_ < items_.size() && !items_[next_].is_break && last_batch_ >= 0 &&
               items_[next_].batch == last_batch_;
    }
    KeyEvent wait_key() override {
        if (next_ == items_.size()) return {KeyEvent::Kind::end_of_input, {}};
        const Item item = items_[next_++];
        if (item.is_break) return {KeyEvent::Kind::break_requested, {}};
        last_batch_ = item.batch;
        ++keys_read_;
        return {KeyEvent::Kind::key, item.key};
    }
    // Drops the keys left of the batch being read (the keys already typed).
    void discard_typed_keys() override {
        while (key_waiting()) {
            ++next_;
            ++keys_discarded_;
        }
    }
    bool take_break() override {
        if (next_ < items_.size() && items_[next_].is_break) {
            ++next_;
            return true;
        }
        return false;
    }
    void pause() override { ++pauses_; }

    static constexpr Key character(char c) { return Key::character(static_cast<uint8_t>(c)); }

  private:
    struct Item {
        bool is_break = false;
        Key key;
        int batch = 0;
    };
    std::vector<Item> items_;
    std::size_t next_ = 0;
    int batches_ = 0;
    int last_batch_ = -1;
    std::size_t keys_read_ = 0;
    std::size_t keys_discarded_ = 0;
    int pauses_ = 0;
};

}  // namespace veldrano::test
