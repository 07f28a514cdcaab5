// SPDX-License-Identifier: MIT
#pragma once
// A display that records what the console sends it, for in-process tests: the last picture
// shown, how often a picture was shown, the lines being edited shown with their cursor's index,
// the bells, the stop's lines, the plain-stream transcript (texts as written, "\r\n" for each
// line end) and where in it the screen was cleared.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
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
    void show_editing(const Picture& picture, std::string_view line, std::size_t index) override {
        edited_.emplace_back(std::string(line), index);
        show(picture);
    }
    void bell() override { ++bells_; }
    void show_stop(const std::vector<std::string>& lines) override {
        stop_lines_ = lines;
        ++stops_;
    }
    void text(std::string_view cp437) override { transcript_ += cp437; }
    void line_end() override { transcript_ += "\r\n"; }
    void cleared() override { clears_.push_back(transcript_.size()); }

    const Picture& last_shown() const { return last_shown_; }
    std::size_t shows() const { return shows_; }
    std::size_t bells() const { return bells_; }
    const std::string& transcript() const { return transcript_; }
    const std::vector<std::string>& stop_lines() const { return stop_lines_; }
    int stops() const { return stops_; }
    const std::vector<std::pair<std::string, std::size_t>>& edited() const { return edited_; }
    const std::vector<std::size_t>& clears() const { return clears_; }

  private:
    std::vector<std::pair<std::string, std::size_t>> edited_;
    std::vector<std::size_t> clears_;
    Picture last_shown_;
    std::size_t shows_ = 0;
    std::size_t bells_ = 0;
    std::string transcript_;
    std::vector<std::string> stop_lines_;
    int stops_ = 0;
};

}  // namespace veldrano::test
