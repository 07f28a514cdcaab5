// SPDX-License-Identifier: MIT
#pragma once
// The waiting that both keyboards share: blocking in poll() on the input and on the signals'
// wake-up pipe, so that an idle program uses no CPU and a signal still wakes it at once.

#include <functional>
#include <utility>

#include "console/devices.hpp"

namespace veldrano::platform {

struct Readiness {
    bool input = false;  // the input is readable, has ended or has failed: a read will not block
    bool woken = false;  // a signal arrived (the wake-up pipe has been drained)
};

// Blocks until one of the two is ready or timeout_ms (-1: no limit) has passed. An interrupted
// poll() returns with neither set.
Readiness wait_for_input(int fd, int timeout_ms);

// Whether a read of fd would return at once (bytes, end of input or an error).
bool input_readable_now(int fd);

// The short pause before the closing wait reads its key.
void short_pause();

// Reads and clears the break flag.
bool take_break_request();

// What a keyboard calls on the program thread whenever a signal has woken its wait.
using WakeHandler = std::function<void()>;

// What a keyboard is given to call on the program thread, each of them optional.
struct KeyboardHooks {
    // Whenever a signal wakes the wait; then the wait goes on.
    WakeHandler on_wake{};
    // While it returns true (the screen cannot be shown: the terminal is too small), typed keys
    // wait and are handed out only once it returns false again; a break still ends the wait.
    // Looked at again after every signal (a resize).
    std::function<bool()> hold{};
    // Before every wait that may block and before the short pause: what the program has to show
    // goes out there, once for all the input read since the last wait.
    std::function<void()> on_idle{};
};

// What the terminal's and the stream's keyboards share: the break flag, the short pause, and the
// wait in poll() that calls the hooks.
class PolledKeyboard : public Keyboard {
  public:
    bool take_break() override { return take_break_request(); }
    void pause() override {
        if (hooks_.on_idle) hooks_.on_idle();
        short_pause();
    }

  protected:
    explicit PolledKeyboard(KeyboardHooks hooks) : hooks_(std::move(hooks)) {}

    // Waits as wait_for_input does and calls the wake handler after a signal; true when a read
    // of fd will not block.
    bool wait_readable(int fd, int timeout_ms);
    bool holding() const { return hooks_.hold && hooks_.hold(); }

  private:
    KeyboardHooks hooks_;
};

}  // namespace veldrano::platform
