// SPDX-License-Identifier: MIT
#pragma once
// The full-screen display on a Win32 console. The console is a PC text screen itself: each cell
// goes out through WriteConsoleOutputW as its code page 437 glyph's Unicode character with the
// attribute byte as it is (the console's attribute bits are the PC's: foreground, background,
// and bit 7, which the console shows as a bright background where the PC would blink); the
// cursor through SetConsoleCursorPosition and SetConsoleCursorInfo (13 per cent of the cell's
// height for the underline, one scan line of eight; 50 for the insert mode's lower half).
//
// The display takes the console for the program's run: the window and the buffer are set to
// 80 × 25 (the window first shrunk to what the buffer allows, then the buffer set, then the
// window), the output code page to 437 (the raster fonts draw the box characters from it), the
// whole buffer blanked. Where the window cannot be 80 × 25 after that (a screen too small for the
// font, a console that keeps its own size), a notice asks for a larger window instead of the
// screen, and the keys wait (the keyboard's hold). At the end, and when the console is closed, the
// buffer and window sizes, the colours, the cursor and the code page are given back; the picture
// stays at the top of the buffer with the cursor on the line below it, for the shell's prompt.

#include <optional>
#include <string>
#include <vector>

#include "console/devices.hpp"
#include "platform/windows/win32.hpp"

namespace veldrano::platform {

struct ConsoleSize {
    int columns = 0;
    int rows = 0;
};

class ConsoleDisplay : public Display {
  public:
    explicit ConsoleDisplay(HANDLE output);
    ~ConsoleDisplay() override;
    ConsoleDisplay(const ConsoleDisplay&) = delete;
    ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

    void show(const Picture& picture) override;
    void bell() override;
    // While the window is too small for the picture, the stop's lines stand in the notice's
    // place.
    void show_stop(const std::vector<std::string>& lines) override;

    // Looks at the window's size again and draws everything anew, or the notice (after the
    // console reported a change of its buffer's size).
    void redraw();
    // Whether the window shows at least 80 × 25 cells.
    bool fits() const;
    // Whether what the user must see now is in the window: the picture, or after a stop its
    // lines in the notice's place. While it is not, the keys wait (the keyboard's hold).
    bool shows_what_counts() const;

  private:
    void take();
    void size_to_screen();
    void give_back();  // under the console lock
    void measure();
    void draw(bool everything);
    void draw_notice();
    void blank_buffer();
    int fresh_line_row() const;  // 0-based

    HANDLE output_;
    CONSOLE_SCREEN_BUFFER_INFOEX saved_{};
    CONSOLE_CURSOR_INFO saved_cursor_{};
    UINT saved_code_page_ = 0;
    bool have_saved_ = false;
    bool given_back_ = false;
    int restore_handle_ = 0;

    ConsoleSize window_{};
    Picture wanted_{};
    bool have_wanted_ = false;
    Picture shown_{};
    bool shown_valid_ = false;
    bool notice_shown_ = false;
    std::vector<std::string> stop_lines_;  // after a stop: its lines, in the notice's place
    std::optional<bool> cursor_visible_;
    std::optional<CursorShape> cursor_shape_;
};

}  // namespace veldrano::platform
