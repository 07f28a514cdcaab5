// SPDX-License-Identifier: MIT
#pragma once
// What the program thread does about the signals that woke it (the keyboard calls it on every
// wake-up; the break flag is the keyboard's own business):
//   terminate (SIGTERM, SIGHUP, SIGQUIT): give the terminal back, then die of that signal;
//   continued (SIGCONT after a stop): take the terminal again and redraw everything;
//   resized (SIGWINCH): redraw everything at the new size (or the notice, if it is too small).

#include <functional>
#include <utility>

namespace veldrano::platform {

class TerminalSession;

class SignalResponder {
  public:
    // session may be null (no terminal to take back), and redraw empty (no screen to redraw);
    // redraw draws everything anew at the terminal's size now.
    SignalResponder(TerminalSession* session, std::function<void()> redraw)
        : session_(session), redraw_(std::move(redraw)) {}

    void operator()() const;

  private:
    TerminalSession* session_;
    std::function<void()> redraw_;
};

}  // namespace veldrano::platform
