// SPDX-License-Identifier: MIT
// What the renderer writes for the console's real screens: the main menu drawn in full, then one
// typed character at its prompt. Printed, and held to the sizes the terminal is meant to get.

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "console/stops.hpp"
#include "console/text_screen.hpp"
#include "flow/screen_texts.hpp"
#include "platform/terminal/screen/terminal_display.hpp"
#include "support/emulated_terminal.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano::platform {
namespace {

using test::EmulatedTerminal;
using test::EmulatorOutput;

// Forwards to the terminal display and keeps the size of every frame.
class MeasuringDisplay : public Display {
  public:
    explicit MeasuringDisplay(TerminalDisplay& display) : display_(display) {}
    void show(const Picture& picture) override {
        display_.show(picture);
        frames.push_back(display_.last_frame_bytes());
    }
    void bell() override { display_.bell(); }
    std::vector<size_t> frames;

  private:
    TerminalDisplay& display_;
};

// As the main-menu loop draws it: the colours set since the start, the screen cleared in them.
void draw_main_menu(TextScreen& screen) {
    screen.set_colors(3, 8);
    screen.clear();
    auto draw = [&screen](std::span<const screen_texts::Line> lines) {
        for (const screen_texts::Line& line : lines) {
            screen.set_position(line.row, line.column);
            screen.write_fitted(line.text);
            screen.line_advance();
        }
    };
    draw(screen_texts::header);
    draw(screen_texts::main_menu);
    screen.set_position(23, 10);
    screen.write("Enter your choice now? ");
}

class RenderMeasure : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderMeasure, MainMenuAndOneTypedCharacter) {
    std::string why;
    auto entry = load_terminfo(GetParam(), -1, why);
    ASSERT_TRUE(entry.has_value()) << why;
    EmulatedTerminal terminal(25, 80);
    EmulatorOutput output(terminal, 25, 80);
    TerminalDisplay terminal_display(*entry, output, true);
    MeasuringDisplay display(terminal_display);
    test::ScriptedKeyboard keys;
    keys.type("4");
    TextScreen screen;
    draw_main_menu(screen);
    LineEditor editor(screen, display, keys);
    EXPECT_THROW(editor.edit(), EndOfInput);
    ASSERT_GE(display.frames.size(), 2u);
    size_t menu = display.frames[0];
    size_t typed = display.frames[1];
    std::printf("[ measure ] %s: main menu in full %zu bytes; one typed character %zu bytes\n",
                GetParam(), menu, typed);
    EXPECT_LE(menu, 4096u);
    EXPECT_LE(typed, 16u);
    EXPECT_EQ(terminal.row_text(23).substr(0, 34), "         Enter your choice now? 4 ");
    EXPECT_EQ(terminal.row_text(4).substr(0, 9), "╔══");
}

INSTANTIATE_TEST_SUITE_P(Terminals, RenderMeasure,
                         ::testing::Values("xterm-256color", "linux", "screen-256color"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace veldrano::platform
