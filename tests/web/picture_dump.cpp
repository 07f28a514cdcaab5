// SPDX-License-Identifier: MIT
// The native program's screen after a script of keys, for comparing the page with: runs the
// calculator in-process (with the closing wait, as the page has it), and when the script is used
// up at a wait for a key, or the program has ended, prints the picture as JSON:
//   {"rows": [25 rows of UTF-8 text], "attributes": [25 rows of 80 two-digit hex attributes],
//    "cursor": {"row": r, "column": c, "visible": true, "shape": "overwrite" | "insert"},
//    "ended": false}
//
// Each argument is one step:
//   t:TEXT        each character typed on its own          enter        the Enter key
//   p:TEXT        a paste: all its keys typed together     ctrl:X       Ctrl with the letter X
//   k:NAME[:MODS] a named key (left, home, insert, ...) with modifiers (1 Shift, 2 Ctrl, 4 Alt)
//   break         the break key (Ctrl+Break), pressed after the steps before it

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calc/menus.hpp"
#include "console/console.hpp"
#include "flow/program.hpp"
#include "platform/stream/stream_keyboard.hpp"
#include "platform/text/cp437.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"

namespace {

using veldrano::Key;
using veldrano::KeyName;

const std::map<std::string, KeyName> key_names = {
    {"enter", KeyName::enter},   {"backspace", KeyName::backspace},
    {"tab", KeyName::tab},       {"escape", KeyName::escape},
    {"left", KeyName::left},     {"right", KeyName::right},
    {"up", KeyName::up},         {"down", KeyName::down},
    {"home", KeyName::home},     {"end", KeyName::end},
    {"insert", KeyName::insert}, {"delete", KeyName::del},
    {"f1", KeyName::f1},         {"f10", KeyName::f10},
};

void print_json_string(const std::string& text) {
    std::putchar('"');
    for (char c : text) {
        if (c == '"' || c == '\\') std::putchar('\\');
        std::putchar(c);
    }
    std::putchar('"');
}

void print_picture(const veldrano::Picture& picture, bool ended) {
    std::printf("{\"rows\": [");
    for (int row = 1; row <= veldrano::screen_rows; ++row) {
        std::string text;
        for (int column = 1; column <= veldrano::screen_columns; ++column) {
            const uint8_t character = picture.at(row, column).character;
            if (character == 0) {
                text += ' ';
            } else {
                veldrano::platform::append_utf8(text, character);
            }
        }
        if (row > 1) std::printf(", ");
        print_json_string(text);
    }
    std::printf("], \"attributes\": [");
    for (int row = 1; row <= veldrano::screen_rows; ++row) {
        std::printf(row > 1 ? ", \"" : "\"");
        for (int column = 1; column <= veldrano::screen_columns; ++column)
            std::printf("%02x", picture.at(row, column).attribute);
        std::printf("\"");
    }
    std::printf("], \"cursor\": {\"row\": %d, \"column\": %d, \"visible\": %s, \"shape\": \"%s\"}",
                picture.cursor_row, picture.cursor_column,
                picture.cursor_visible ? "true" : "false",
                picture.cursor_shape == veldrano::CursorShape::lower_half ? "insert" : "overwrite");
    std::printf(", \"ended\": %s}\n", ended ? "true" : "false");
}

// The scripted keys; once they are used up, the picture last shown is the answer.
class DumpingKeyboard : public veldrano::test::ScriptedKeyboard {
  public:
    explicit DumpingKeyboard(const veldrano::test::RecordingDisplay& display) : display_(display) {}
    veldrano::KeyEvent wait_key() override {
        if (exhausted()) {
            print_picture(display_.last_shown(), false);
            std::exit(0);
        }
        return ScriptedKeyboard::wait_key();
    }

  private:
    const veldrano::test::RecordingDisplay& display_;
};

bool add_step(DumpingKeyboard& keys, const std::string& step) {
    const std::string kind = step.substr(0, step.find(':'));
    const std::string value =
        step.find(':') == std::string::npos ? "" : step.substr(step.find(':') + 1);
    if (step == "enter") {
        keys.enter();
    } else if (step == "break") {
        keys.press_break();
    } else if (kind == "t") {
        keys.type(value);
    } else if (kind == "p") {
        veldrano::platform::StreamKeyDecoder decoder;
        decoder.push(value);
        std::vector<Key> batch;
        while (std::optional<Key> key = decoder.next())
            batch.push_back(*key);
        keys.batch(batch);
    } else if (kind == "ctrl" && value.size() == 1) {
        keys.key(Key::character(static_cast<uint8_t>(value[0] & 0x1F)));
    } else if (kind == "k") {
        const std::string name = value.substr(0, value.find(':'));
        const auto found = key_names.find(name);
        if (found == key_names.end()) return false;
        const uint8_t modifiers =
            value.find(':') == std::string::npos
                ? 0
                : static_cast<uint8_t>(std::atoi(value.c_str() + value.find(':') + 1));
        keys.key(Key::named(found->second, modifiers));
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    veldrano::test::RecordingDisplay display;
    DumpingKeyboard keys(display);
    for (int i = 1; i < argc; ++i) {
        if (!add_step(keys, argv[i])) {
            std::fprintf(stderr, "picture_dump: unknown step '%s'\n", argv[i]);
            return 2;
        }
    }
    veldrano::Console console(display, nullptr, keys, true);
    console.run([](veldrano::Console& c) { veldrano::run_calculator(c, veldrano::menus::main); });
    print_picture(display.last_shown(), true);
    return 0;
}
