// SPDX-License-Identifier: MIT
#pragma once
// A display that records what the console sends it, for in-process tests: the last picture
// shown, how often a picture was shown, the bells, the stop's lines, and the plain-stream
// transcript (texts as written, "\r\n" for each line end).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.hpp"
#include "console/picture.hpp"

namespace veldrano::test {

class RecordingDisplay : public Display, public Transcript {
  public:
    void show(const Picture& picture) override {
        last_shown_ = picture;
        ++shows_;
    }
    void bell() override { ++bells_; }
    void show_stop(const std::vector<std::string>& lines) override {
        stop_lines_ = lines;
        ++stops_;
    }
    void text(std::string_view cp437) override { transcript_ += cp437; }
    void line_end() override { transcript_ += "\r\n"; }

    const Picture& last_shown() const { return last_shown_; }
    std::size_t shows() const { return shows_; }
    std::size_t bells() const { return bells_; }
    const std::string& transcript() const { return transcript_; }
    const std::vector<std::string>& stop_lines() const { return stop_lines_; }
    int stops() const { return stops_; }

  private:
    Picture last_shown_;
    std::size_t shows_ = 0;
    std::size_t bells_ = 0;
    std::string transcript_;
    std::vector<std::string> stop_lines_;
    int stops_ = 0;
};

}  // namespace veldrano::test
