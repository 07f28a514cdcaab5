// SPDX-License-Identifier: MIT
#pragma once
// The page's screen: hands the Picture's cells and cursor to the page, which draws the cells that
// changed. The transcript goes to the page too, line by line, for its screen-reader region; the
// text is UTF-8 and reaches the page only as text, never as markup.

#include <string>
#include <string_view>

#include "console/devices.hpp"

namespace veldrano::platform {

class PageDisplay : public Display, public Transcript {
  public:
    PageDisplay();  // gives the page the glyph of every code page 437 byte
    void show(const Picture& picture) override;
    void bell() override;
    void text(std::string_view cp437) override;
    void line_end() override;

  private:
    void send_line(bool ended);
    std::string line_;  // UTF-8: the transcript since the last line end or show()
};

}  // namespace veldrano::platform
