// SPDX-License-Identifier: MIT
#pragma once
// The ends of a run other than a run-time error, as exceptions that unwind to Console::run. They
// do not derive from std::exception, so that nothing on the way catches them by accident.

namespace veldrano {

struct NormalEnd {};   // end_program
struct BreakStop {};   // the break key, or Ctrl+C typed into an edited line
struct EndOfInput {};  // the keyboard has no more keys: the run ends without another word

}  // namespace veldrano
