// SPDX-License-Identifier: MIT
#pragma once
// A scripted keyboard that remembers the picture the display showed before each key wait: the
// screen as the user saw it at every prompt and after every key.
//
//   test::RecordingDisplay display;
//   test::WatchedKeyboard keys(display);
//   keys.line("12");
//   ... console.ask(...) ...
//   keys.seen[0]  // the picture at the first wait

#include <cstddef>
#include <vector>

#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"

namespace veldrano::test {

class WatchedKeyboard : public ScriptedKeyboard {
  public:
    explicit WatchedKeyboard(const RecordingDisplay& display) : display_(display) {}

    // One picture per wait that followed a show (keys read from a waiting batch add none).
    std::vector<Picture> seen;

    KeyEvent wait_key() override {
        if (display_.shows() != shows_) {
            shows_ = display_.shows();
            seen.push_back(display_.last_shown());
        }
        return ScriptedKeyboard::wait_key();
    }

  private:
    const RecordingDisplay& display_;
    std::size_t shows_ = 0;
};

}  // namespace veldrano::test
