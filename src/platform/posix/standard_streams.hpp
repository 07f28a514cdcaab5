// SPDX-License-Identifier: MIT
#pragma once
// Descriptors 0, 1 and 2 belong to standard input, output and error. A program started with one
// of them closed would otherwise hand that number to the first file it opens (the signals'
// wake-up pipe, a terminal description) and then read its keys from, or write its screens into,
// a file of its own.

namespace veldrano::platform {

// Opens /dev/null on each of the descriptors 0-2 that is closed, so that a closed standard input
// reads as the end of input and a closed standard output or error takes what is written. Called
// first thing, before anything opens a file.
void reserve_standard_streams();

}  // namespace veldrano::platform
