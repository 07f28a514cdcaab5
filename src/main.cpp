// Veldrano: picks the platform, runs the program, returns its exit status.
//
// With no arguments it is the calculator. "--help" and "--version" print their
// text to standard output; any other argument is a usage error (exit status 2).

#include <cstdio>
#include <exception>
#include <string_view>

#include "calc/menus.hpp"
#include "console/console.hpp"
#include "flow/program.hpp"
#include "platform/open_platform.hpp"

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
    "number (5, 6 or 11) after a run-time error; 2 for a usage error.\n";

constexpr std::string_view version_text = "veldrano 1.02\n";

constexpr int usage_error = 2;
constexpr int output_error = 1;

// A text on standard output; a failed write is reported as the GNU tools do.
int print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: write error\n", program_name.data());
        return output_error;
    }
    return 0;
}

int run_calculator_on_platform() {
    veldrano::platform::Platform platform = veldrano::platform::open_platform();
    veldrano::Console console(*platform.display, platform.transcript, *platform.keyboard,
                              platform.closing_wait);
    return console.run(
        [](veldrano::Console& c) { veldrano::run_calculator(c, veldrano::menus::main); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1) {
        try {
            return run_calculator_on_platform();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", program_name.data(), error.what());
            return output_error;
        }
    }
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") return print(help_text);
    if (argc == 2 && argument == "--version") return print(version_text);
    const bool known = argument == "--help" || argument == "--version";
    std::fprintf(stderr, "%s: %s '%s'; try '%s --help'\n", program_name.data(),
                 known ? "extra argument" : "unrecognized argument", argv[known ? 2 : 1],
                 program_name.data());
    return usage_error;
}
