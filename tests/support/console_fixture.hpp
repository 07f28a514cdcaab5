// SPDX-License-Identifier: MIT
#pragma once
// The fixture of the console's in-process tests: a console on a recording display and a scripted
// keyboard, with the closing wait on, and its picture and cursor position at hand.

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "console/picture.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano::test {

class ConsoleTest : public ::testing::Test {
  protected:
    const Picture& picture() const { return console.picture(); }
    int row() const { return picture().cursor_row; }
    int column() const { return picture().cursor_column; }

    RecordingDisplay display;
    ScriptedKeyboard keys;
    Console console{display, &display, keys, true};
};

}  // namespace veldrano::test
