#pragma once
// What the program thread does about the signals that woke it (the keyboard calls it on every
// wake-up; the break flag is the keyboard's own business):
//   terminate (SIGTERM, SIGHUP, SIGQUIT): give the terminal back, then die of that signal;
//   continued (SIGCONT after a stop): take the terminal again and redraw everything;
//   resized (SIGWINCH): redraw everything at the new size (or the notice, if it is too small).

namespace veldrano::platform {

class TerminalSession;
class TerminalDisplay;

class SignalResponder {
  public:
    // Either may be null: no terminal to take back, no screen to redraw.
    SignalResponder(TerminalSession* session, TerminalDisplay* display)
        : session_(session), display_(display) {}

    void operator()() const;

  private:
    TerminalSession* session_;
    TerminalDisplay* display_;
};

}  // namespace veldrano::platform
