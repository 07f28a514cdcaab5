// SPDX-License-Identifier: MIT
#include "platform/windows/console_keyboard.hpp"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/posix/polled_keyboard.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/control_events.hpp"

namespace veldrano::platform {

// The old mode and code page are read before they are changed, and the restore is registered once
// both are known. A mode that could not be read is not written back later.
ConsoleKeyboard::ConsoleKeyboard(HANDLE input, std::function<bool()> hold,
                                 std::function<void()> on_resize)
    : input_(input), hold_(std::move(hold)), on_resize_(std::move(on_resize)) {
    have_mode_ = GetConsoleMode(input_, &saved_mode_) != 0;
    saved_code_page_ = GetConsoleCP();
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT);
    SetConsoleCP(437);
    restore_handle_ = add_console_restore([this] { give_back(); });
}

// The restore is taken off the list before the object goes, as it holds a pointer to it. If it has
// run already, give_back() returns at once.
ConsoleKeyboard::~ConsoleKeyboard() {
    remove_console_restore(restore_handle_);
    std::lock_guard<std::timed_mutex> guard(console_lock());
    give_back();
}

// The flag makes this run once, whether the destructor or the registered restore comes first.
void ConsoleKeyboard::give_back() {
    if (given_back_) return;
    given_back_ = true;
    if (have_mode_) SetConsoleMode(input_, saved_mode_);
    if (saved_code_page_ != 0) SetConsoleCP(saved_code_page_);
}

// Moves the console's records into keys_ without blocking. Resizes are only noted in the loop and
// on_resize_ is called once after it, however many were reported.
void ConsoleKeyboard::read_waiting_records() {
    bool resized = false;
    bool any = false;
    for (;;) {
        DWORD waiting = 0;
        // The count is asked first because ReadConsoleInputW blocks when no record waits.
        if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) break;
        std::array<INPUT_RECORD, 64> records{};
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &got))
            break;
        any = any || got > 0;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                resized = true;
                continue;
            }
            if (record.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            const ConsoleKeyEvent event{key.bKeyDown != 0, key.wVirtualKeyCode,
                                        static_cast<char16_t>(key.uChar.UnicodeChar),
                                        key.dwControlKeyState};
            if (std::optional<Key> mapped = console_key(event)) {
                // A key held down comes as one record with its count of repeats.
                const int repeats = event.down ? std::max<int>(key.wRepeatCount, 1) : 1;
                // A release that yields a key, a character typed with Alt and the keypad, counts
                // once whatever its repeat count.
                keys_.insert(keys_.end(), static_cast<size_t>(repeats), *mapped);
            }
        }
    }
    // A console need not report that its window can now be larger (wine 8.0 on a terminal does
    // not when the terminal grows): while the keys wait, every input looks at the size again.
    if ((resized || (any && holding())) && on_resize_) on_resize_();
}

// While holding, this answers false even with keys queued, in step with wait_key(), which would
// not hand them out.
bool ConsoleKeyboard::key_waiting() {
    read_waiting_records();
    return !holding() && !keys_.empty();
}

// Each round looks at the break, then the records, then the queue, and blocks only when none gave
// a result. A break therefore goes ahead of keys typed before it.
KeyEvent ConsoleKeyboard::wait_key() {
    for (;;) {
        if (take_break()) return {KeyEvent::Kind::break_requested, {}};
        read_waiting_records();
        if (holding()) {
            // Ctrl+C among the keys that wait is handed out at once: it ends the program.
            constexpr Key ctrl_c = Key::character(3);
            // The keys around it keep their places: from a, Ctrl+C, b the Ctrl+C is returned, and
            // a and b stay queued.
            const auto found = std::find(keys_.begin(), keys_.end(), ctrl_c);
            if (found != keys_.end()) {
                keys_.erase(found);
                return {KeyEvent::Kind::key, ctrl_c};
            }
        } else if (!keys_.empty()) {
            const Key key = keys_.front();
            keys_.pop_front();
            return {KeyEvent::Kind::key, key};
        }
        HANDLE both[2] = {wake_event(), input_};
        // Which handle woke the wait does not matter, since the next round checks both sources
        // again.
        if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_FAILED) {
            return {KeyEvent::Kind::end_of_input, {}};  // the console has gone
        }
    }
}

// Typed keys can be in two places, the console's own buffer and keys_, so both are emptied.
void ConsoleKeyboard::discard_typed_keys() {
    FlushConsoleInputBuffer(input_);
    keys_.clear();
}

bool ConsoleKeyboard::take_break() {
    return take_break_request();
}

void ConsoleKeyboard::pause() {
    short_pause();
}

}  // namespace veldrano::platform
