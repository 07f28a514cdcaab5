// SPDX-License-Identifier: MIT
// open_platform for the terminal build: the full-screen terminal where standard output is one
// that can be drawn on, the plain stream otherwise; the keys typed or the bytes of a stream.

#include "platform/platform.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/posix/early_handlers.hpp"
#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signal_responder.hpp"
#include "platform/posix/terminal_session.hpp"
#include "platform/posix/write_all.hpp"
#include "platform/stream/stream_display.hpp"
#include "platform/stream/stream_keyboard.hpp"
#include "platform/terminal/keys/terminal_keyboard.hpp"
#include "platform/terminal/screen/terminal_display.hpp"
#include "platform/terminal/screen/terminfo.hpp"
#include "platform/terminal/window_size_request.hpp"

namespace veldrano::platform {

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

#if defined(__ELF__)
// The signal handlers before anything else of the process runs (posix/early_handlers.hpp).
[[gnu::used, gnu::section(".preinit_array")]] void (*const handlers_at_start)(int, char**, char**) =
    &install_handlers_at_start;
#endif

namespace {

// Whether a locale name says UTF-8 ("en_US.UTF-8", "C.utf8").
bool names_utf8(const char* name) {
    std::string lower;
    for (const char* p = name; *p != '\0'; ++p)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes characters as UTF-8. A locale
// that is named but not installed is judged by its name. The program's own locale is left as
// it was.
bool locale_is_utf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    } else {
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') {
                utf8 = names_utf8(value);
                break;
            }
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

// How long a terminal that starts too small has to answer the size request.
constexpr int size_answer_ms = 200;

void say_why_plain(const std::string& why) {
    std::string line = "veldrano: " + why + "; the screen is written as plain lines instead\n";
    [[maybe_unused]] ssize_t n = write(2, line.data(), line.size());
}

// What the two standard descriptors are connected to.
struct Sides {
    int input_fd;
    int output_fd;
    bool input_is_terminal;
    bool output_is_terminal;
    std::string term;  // the TERM variable
    bool utf8;         // the terminal's glyphs and keys are UTF-8
};

Sides look_at_sides(int input_fd, int output_fd) {
    Sides sides{input_fd, output_fd, isatty(input_fd) == 1, isatty(output_fd) == 1, "", false};
    const char* term_variable = std::getenv("TERM");
    sides.term = term_variable != nullptr ? term_variable : "";
    // Only a terminal's glyphs and keys depend on the locale: the plain stream does not read it.
    sides.utf8 = (sides.input_is_terminal || sides.output_is_terminal) && locale_is_utf8();
    return sides;
}

// The full-screen display where the output is a terminal that can be drawn on, else the plain
// stream; the full-screen display, if that is what it is.
TerminalDisplay* open_display(Platform& platform, const Sides& sides) {
    TerminalDisplay* terminal_display = nullptr;
    if (sides.output_is_terminal) {
        std::string why;
        if (auto entry =
                load_terminfo(sides.term, sides.output_fd, why, Surroundings::from_environment())) {
            auto display = std::make_unique<TerminalDisplay>(
                std::move(*entry), std::make_unique<FdTerminalOutput>(sides.output_fd), sides.utf8);
            terminal_display = display.get();
            platform.display = std::move(display);
        } else {
            say_why_plain(why);
        }
    }
    // The plain stream on a terminal with the keys typed there: the edited line is echoed, as
    // nothing else shows what is typed.
    if (!platform.display) {
        auto plain = std::make_unique<StreamDisplay>(
            sides.output_fd, sides.input_is_terminal && sides.output_is_terminal);
        platform.transcript = plain.get();
        platform.display = std::move(plain);
    }
    return terminal_display;
}

// Raw mode where the keys are typed on a terminal; no echo where only the output is the
// full-screen display. Either way the display's reset bytes give the terminal back. Where the keys
// are typed on the full-screen display's terminal, keypad transmit is on while the program has
// it (as curses' keypad() does): the keys then send what the terminfo entry names, which st
// needs for Ins, Del and Ctrl+End.
void open_session(Platform& platform, const Sides& sides, TerminalDisplay* terminal_display) {
    std::string reset_bytes = terminal_display != nullptr ? terminal_display->reset_sequence() : "";
    const int reset_fd = terminal_display != nullptr ? sides.output_fd : -1;
    if (sides.input_is_terminal) {
        std::string keypad_on;
        if (terminal_display != nullptr) {
            keypad_on = terminal_display->keypad_on();
            reset_bytes += terminal_display->keypad_off();
        }
        platform.session =
            std::make_unique<TerminalSession>(sides.input_fd, TerminalSession::Mode::raw, reset_fd,
                                              std::move(reset_bytes), std::move(keypad_on));
    } else if (terminal_display != nullptr) {
        platform.session = std::make_unique<TerminalSession>(
            sides.output_fd, TerminalSession::Mode::no_echo, reset_fd, reset_bytes);
    }
}

// A terminal that starts too small for the whole screen (24 rows show a window onto it) is asked
// to grow (and given its size back at the end) where its answer shows that it knows the request.
// The keys typed meanwhile.
std::string ask_to_grow(Platform& platform, const Sides& sides, TerminalDisplay* terminal_display) {
    const int input_fd = sides.input_fd;
    const int output_fd = sides.output_fd;
    std::string typed_early;
    if (sides.input_is_terminal && terminal_display != nullptr && !terminal_display->fits_whole()) {
        if (auto size = measured_text_area_size(input_fd, output_fd, size_answer_ms, typed_early)) {
            write_all(output_fd, window_size_request(std::max(size->rows, screen_rows),
                                                     std::max(size->columns, screen_columns)));
            // Given back by the signal handlers' reset, or at the normal end by the display,
            // which then draws the last picture for the size the terminal has after it.
            const std::string back = window_size_request(size->rows, size->columns);
            TerminalSession* session = platform.session.get();
            session->add_reset_bytes(back);
            terminal_display->give_size_back_at_end(
                *size, back, [session, back] { session->drop_reset_bytes(back); });
        }
    }
    return typed_early;
}

// What the keyboard calls: the signals' responses, the hold while the terminal is too small for
// the screen, and the display's flush before every wait (one write for all that one read of
// input made it show).
KeyboardHooks keyboard_hooks(const Platform& platform, TerminalDisplay* terminal_display) {
    std::function<void()> redraw;
    if (terminal_display != nullptr) redraw = [terminal_display] { terminal_display->redraw(); };
    KeyboardHooks hooks{.on_wake = SignalResponder(platform.session.get(), redraw)};
    if (terminal_display != nullptr) {
        // Keys wait while the terminal is too small for the screen and its window of 24 rows,
        // until a stop's lines stand in the notice's place: then the key that ends the closing
        // wait is taken at once.
        hooks.hold = [terminal_display] { return !terminal_display->shows_what_counts(); };
        hooks.on_idle = [terminal_display] { terminal_display->flush(); };
    }
    return hooks;
}

}  // namespace

Platform open_platform(int input_fd, int output_fd) {
    install_signal_handlers();
    Platform platform;
    const Sides sides = look_at_sides(input_fd, output_fd);
    TerminalDisplay* terminal_display = open_display(platform, sides);
    open_session(platform, sides, terminal_display);
    const std::string typed_early = ask_to_grow(platform, sides, terminal_display);
    // The terminal's output waits until the program waits for input.
    if (terminal_display != nullptr) terminal_display->hold_output();
    KeyboardHooks hooks = keyboard_hooks(platform, terminal_display);
    if (sides.input_is_terminal) {
        platform.keyboard = std::make_unique<TerminalKeyboard>(input_fd, sides.term, sides.utf8,
                                                               std::move(hooks), typed_early);
    } else {
        platform.keyboard = std::make_unique<StreamKeyboard>(input_fd, std::move(hooks));
    }
    platform.closing_wait = sides.input_is_terminal && sides.output_is_terminal;
    return platform;
}

void report_end(int) {}

}  // namespace veldrano::platform
