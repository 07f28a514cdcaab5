// SPDX-License-Identifier: MIT
#pragma once
// Installing the process's signal handlers (the flags and the wake-up pipe are in signals.hpp).
//
//   SIGINT                   sets break_requested (and, as the terminating signals, interrupts
//                            a blocked write: see write_all.hpp)
//   SIGWINCH                 sets resized
//   SIGCONT                  sets continued
//   SIGTERM, SIGHUP, SIGQUIT set terminate to the signal number (the program thread restores the
//                            terminal and ends the process with that signal)
//   SIGTSTP                  restores the terminal, stops the process; on continuing, takes the
//                            terminal again (the program's mode, set_terminal_program_mode, and
//                            the start bytes, set_terminal_start_bytes), and
//                            SIGCONT sets continued: the program thread redraws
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

// The settings the program keeps the terminal in (null: none in force now), which a handler
// sets again when the process goes on after a stop. Copied.
void set_terminal_program_mode(const termios* mode);

// The bytes written to the restored terminal's output whenever the program takes it again (after
// its mode is set): keypad transmit on. Copied (at most 63 bytes); empty for none.
void set_terminal_start_bytes(std::string_view bytes);

// Sets the program's mode again and writes the start bytes, as the stop's handler does on going
// on; async-signal-safe.
void retake_terminal_now();

// Restores the terminal as a handler would (the reset bytes, then tcsetattr); async-signal-safe.
// Bounded in time: a terminal that takes no output gets its pending output dropped, and the
// settings are restored without waiting for the output to drain.
void restore_terminal_now();

// Restores the terminal and ends the process through the signal's default action: a terminating
// signal acted on by the program thread, and the handler of the crash signals. Does not return.
[[noreturn]] void end_by_signal(int signal_number);

// Ends the process through the default action of the signal (after the caller has restored what
// it must). Does not return.
[[noreturn]] void die_of_signal(int signal_number);

}  // namespace veldrano::platform
