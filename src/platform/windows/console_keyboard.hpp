// SPDX-License-Identifier: MIT
#pragma once
// Keys from a Win32 console: its input records, read with ReadConsoleInputW and mapped by
// console_key(). Waiting blocks in WaitForMultipleObjects on the console's input handle (signalled
// while records wait) and the break's wake-up event, so that an idle program uses no CPU.
//
// The keyboard takes the console's input for the program's run: no line input, no echo, changes
// of the buffer's size reported (ENABLE_WINDOW_INPUT), and Ctrl+C as a key among the others
// (ENABLE_PROCESSED_INPUT off), so that the line editor takes it in its order after the keys
// typed before it and writes "*Break*" after the whole line; Ctrl+Break always comes as a control
// event, which the control handler makes the break (control_events.hpp), and so does Ctrl+C
// where the system still delivers it as one: wine 8.0's console on a terminal always does, and
// drops the keys that wait (measured).
//
// wine 8.0's console on a terminal reads Home and End only in xterm's form (ESC [ H, ESC [ F),
// not as tmux and screen send them (ESC [ 1 ~, ESC [ 4 ~), for which it reports virtual-key code
// 0 (measured): a Windows console sends VK_HOME and VK_END. The input code page is 437, so that Alt
// with the numeric keypad types code page 437's characters. Both are given back at the end and when
// the console is closed.
//
// While the keyboard holds (the window is too small for the screen), the keys typed wait; a break,
// and Ctrl+C among them, still end the wait.

#include <deque>
#include <functional>

#include "console/devices.hpp"
#include "platform/windows/win32.hpp"

namespace veldrano::platform {

class ConsoleKeyboard : public Keyboard {
  public:
    // hold: while it returns true, typed keys wait; on_resize: called after the console has
    // reported a change of its buffer's size. Either may be empty.
    ConsoleKeyboard(HANDLE input, std::function<bool()> hold, std::function<void()> on_resize);
    ~ConsoleKeyboard() override;
    ConsoleKeyboard(const ConsoleKeyboard&) = delete;
    ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

    bool key_waiting() override;
    KeyEvent wait_key() override;
    void discard_typed_keys() override;
    bool take_break() override;
    void pause() override;

  private:
    void read_waiting_records();
    bool holding() const { return hold_ && hold_(); }
    void give_back();

    HANDLE input_;
    DWORD saved_mode_ = 0;
    bool have_mode_ = false;
    UINT saved_code_page_ = 0;
    bool given_back_ = false;
    int restore_handle_ = 0;
    std::deque<Key> keys_;
    std::function<bool()> hold_;
    std::function<void()> on_resize_;
};

}  // namespace veldrano::platform
