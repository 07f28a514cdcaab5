#pragma once
// Installing the process's signal handlers (the flags and the wake-up pipe are in signals.hpp).
//
//   SIGINT                   sets break_requested
//   SIGWINCH                 sets resized
//   SIGCONT                  sets continued
//   SIGTERM, SIGHUP, SIGQUIT set terminate to the signal number (the program thread restores the
//                            terminal and ends the process with that signal)
//   SIGTSTP                  restores the terminal, stops the process; on continuing, SIGCONT
//                            sets continued and the program thread re-enters raw mode and redraws
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
//                            restore the terminal, then die of the same signal
//   SIGPIPE                  ignored (a closed output gives write errors instead)
//
// Every handler writes one byte to the wake-up pipe. Restoring from inside a handler is done with
// async-signal-safe calls only (tcsetattr and write of bytes prepared beforehand).

#include <termios.h>

#include <string_view>

namespace veldrano::platform {

// Installs the handlers above. Idempotent.
void install_signal_handlers();

// What a handler restores: the settings of the terminal on settings_fd, and the bytes written to
// output_fd (-1: none) that reset its attributes and cursor. The bytes are copied (at most 255).
void set_terminal_restore(int settings_fd, const termios& settings, int output_fd,
                          std::string_view reset_bytes);
// No terminal to restore any more.
void clear_terminal_restore();

// Restores the terminal as a handler would (tcsetattr and the reset bytes); async-signal-safe.
void restore_terminal_now();

// Ends the process through the default action of the signal (after the caller has restored what
// it must). Does not return.
[[noreturn]] void die_of_signal(int signal_number);

}  // namespace veldrano::platform
