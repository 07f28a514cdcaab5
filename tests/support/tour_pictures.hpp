// SPDX-License-Identifier: MIT
#pragma once
// Every picture the calculator shows on a tour of the program, in order: the title, the main
// menu, each family's menus, one calculation of each family with its result, an entry rejected
// with "Redo from start", and the closing screen (a picture per key, as the console shows them).
// For the renderer's tests and benchmark.

#include <string>
#include <vector>

#include "calc/menus.hpp"
#include "console/console.hpp"
#include "console/devices.hpp"
#include "flow/program.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano::test {

// The lines typed, each ended with Enter.
inline const std::vector<std::string>& tour_lines() {
    static const std::vector<std::string> lines = {
        "",                         // title
        "1", "1", "1",   "3",  "",  // figures: area of a circle, diameter 3
        "2", "4", "5",   "",        // geometry: diagonal of a square of side 5
        "3", "1", "2",   "3",  "",  // math: 2 + 3
        "4", "4", "abc", "10", "",  // conversions: feet to meters, "abc" rejected first
        "9", "",                    // the closing screen
    };
    return lines;
}

class PictureLog : public Display {
  public:
    void show(const Picture& picture) override { pictures.push_back(picture); }
    void bell() override {}
    std::vector<Picture> pictures;
};

inline std::vector<Picture> tour_pictures() {
    PictureLog log;
    ScriptedKeyboard keys;
    for (const std::string& line : tour_lines())
        keys.line(line);
    Console console(log, nullptr, keys, false);
    console.run([](Console& c) { run_calculator(c, menus::main); });
    return log.pictures;
}

}  // namespace veldrano::test
