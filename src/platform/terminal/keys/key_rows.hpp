// SPDX-License-Identifier: MIT
#pragma once
// The keys real terminals send that their terminfo entries leave out, as rows: each group names
// the terminals and the fact measured there, as the output's capability rules do
// (screen/capabilities.cpp). A terminfo entry describes the keys as sent in keypad-transmit mode
// (smkx, which the program switches on); the rows also hold what a terminal sends before that
// mode is on, or when it is switched off behind the program's back, and what a terminal sends
// under another terminal's type (rxvt often runs with TERM=xterm).
//
// Not here, because they are read by rule in the key decoder rather than looked up: xterm's
// forms with a modifier parameter (CSI 1;m A, CSI n;m ~), CSI u, and the single bytes
// (Backspace as 0x7F or 0x08, the control characters).

#include <string_view>

#include "platform/terminal/keys/key_table.hpp"

namespace veldrano::platform {

// Adds the rows every terminal sends alike (the SS3 forms, the application keypad). They go in
// before the terminfo entry's keys: an entry that names one of these sequences as another key
// is wrong on every terminal behind it (rxvt's entry names ESC O A Ctrl+Shift+Up, the sequence
// rxvt and every other terminal send for Up in application cursor mode).
void add_shared_rows(KeyTable& table);
// Adds the rows of particular terminals that apply to the terminal type (the TERM variable),
// after the entry's keys.
void add_measured_rows(KeyTable& table, std::string_view term);

// The key of ESC [ n ~ on a VT220-numbered keyboard (Home, Ins, Del, End, PgUp, PgDn, F1-F20 by
// their VT220 numbers): the key, or the function key's number (1-20) in function_number;
// false for a number that is no key.
bool vt220_numbered_key(long n, KeyName& name, int& function_number);

}  // namespace veldrano::platform
