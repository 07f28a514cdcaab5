// SPDX-License-Identifier: MIT
#pragma once
// Reading a terminal without ever blocking. poll() saying that a terminal is readable is not
// enough for a blocking read(): the bytes can go before the read, where a stop comes in between
// (its handler gives the terminal the shell's settings) and a Ctrl+C typed then makes the
// terminal flush its input. The read then waits for the next key, and a break that came meanwhile
// waits with it. So only the bytes the terminal holds (FIONREAD) are read, with SIGTSTP held off
// from the count to the read.

#include <sys/types.h>

#include <cstddef>

namespace veldrano::platform {

// For a terminal (not a file: its end has bytes counted too). Reads at most `size` of the bytes
// the terminal holds now; -1 with errno EAGAIN when it holds none; 0 when it has hung up; -1 with
// the error of any other failure (EIO: the terminal refuses the read, as it does to a process
// group in the background that is orphaned).
ssize_t read_terminal_now(int fd, char* buffer, size_t size);

}  // namespace veldrano::platform
