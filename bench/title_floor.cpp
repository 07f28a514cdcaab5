// SPDX-License-Identifier: MIT
// The floor of start-up for the benchmarks: a C++ program, linked with the same C++ runtime as
// the program, that writes the title's prompt and ends. What the program takes beyond this to
// its title on a terminal is its own work.
#include <iostream>

int main() {
    std::cout << "Press the enter key to continue..." << std::flush;
    return 0;
}
