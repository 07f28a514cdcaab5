// SPDX-License-Identifier: MIT
// Veldrano: picks the platform, runs the program, returns its exit status.
//
// With no arguments it is the calculator. "--help" and "--version" print their
// text to standard output; any other argument is a usage error (exit status 2).
// A failed write to standard output ends the program with exit status 1 and
// "veldrano: write error: <reason>" on standard error (nothing when the reader
// has gone); a failed read of the keys (standard input a directory, say) the
// same way, with "veldrano: read error: <reason>".

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "calc/menus.hpp"
#include "console/console.hpp"
#include "console/device_errors.hpp"
#include "flow/program.hpp"
#include "platform/platform.hpp"
#include "platform/posix/standard_streams.hpp"
#include "veldrano_version.hpp"

namespace {

constexpr std::string_view program_name = "veldrano";

constexpr std::string_view help_text =
    "Usage: veldrano [--help | --version]\n"
    "A menu-driven calculator for areas and volumes of figures, geometric "
    "calculations,\n"
    "simple math and unit conversions on an 80 x 25 colour text screen.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "When standard output is not a terminal, the screens are written as a "
    "plain stream of\n"
    "lines; when standard input is not a terminal, its lines are the keys "
    "typed.\n"
    "\n"
    "Exit status: 0 at the normal end, after a break and at the end of input; "
    "the error\n"
    "number (5, 6 or 11) after a run-time error; 1 when the input cannot be "
    "read or\n"
    "the output written; "
    "2 for a usage error.\n";

// The GNU form: the program and its release, the copyright, the licence, the warranty.
std::string version_text() {
    return std::string(program_name) + " " + std::string(veldrano::release_version) +
           "\n"
           "Copyright (C) 2026 The Veldrano authors\n"
           "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

constexpr int usage_error = 2;
constexpr int output_error = 1;
constexpr int input_error = 1;

int report_write_error(const veldrano::WriteError& error) {
    if (!error.reader_gone()) std::fprintf(stderr, "%s: %s\n", program_name.data(), error.what());
    return output_error;
}

// A text on standard output; a failed write is reported as the GNU tools do.
int print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        return report_write_error(veldrano::WriteError(errno));
    }
    return 0;
}

int run_calculator_on_platform() {
    veldrano::platform::Platform platform = veldrano::platform::open_platform();
    veldrano::Console console(*platform.display, platform.transcript, *platform.keyboard,
                              platform.closing_wait);
    const int status = console.run(
        [](veldrano::Console& c) { veldrano::run_calculator(c, veldrano::menus::main); });
    veldrano::platform::report_end(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    veldrano::platform::reserve_standard_streams();
    if (argc <= 1) {
        try {
            return run_calculator_on_platform();
        } catch (const veldrano::WriteError& error) {
            // The platform, and with it the terminal, has been given back by now.
            return report_write_error(error);
        } catch (const veldrano::ReadError& error) {
            std::fprintf(stderr, "%s: %s\n", program_name.data(), error.what());
            return input_error;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", program_name.data(), error.what());
            return output_error;
        }
    }
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") return print(help_text);
    if (argc == 2 && argument == "--version") return print(version_text());
    const bool known = argument == "--help" || argument == "--version";
    std::fprintf(stderr, "%s: %s '%s'; try '%s --help'\n", program_name.data(),
                 known ? "extra argument" : "unrecognized argument", argv[known ? 2 : 1],
                 program_name.data());
    return usage_error;
}
