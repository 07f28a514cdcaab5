// SPDX-License-Identifier: MIT
#pragma once
// The page's screen: hands the Picture's cells and cursor to the page, which draws the cells that
// changed, and the line being edited, which the page makes the value of its text field. The
// transcript goes to the page too, line by line, with the clearing of the screen, for its
// screen-reader region; the text is UTF-8 and reaches the page only as text, never as markup.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/devices.hpp"

namespace veldrano::platform {

class PageDisplay : public Display, public Transcript {
  public:
    PageDisplay();  // gives the page the glyph of every code page 437 byte
    void show(const Picture& picture) override;
    void show_editing(const Picture& picture, std::string_view line, std::size_t index) override;
    void bell() override;
    void text(std::string_view cp437) override;
    void line_end() override;
    void cleared() override;

  private:
    void paint(const Picture& picture, const std::string* edited, std::size_t index);
    void send_line(bool ended);
    std::string line_;    // UTF-8: the transcript since the last line end or show()
    std::string edited_;  // UTF-8: the line being edited
};

}  // namespace veldrano::platform
