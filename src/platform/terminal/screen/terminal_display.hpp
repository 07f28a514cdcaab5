// SPDX-License-Identifier: MIT
#pragma once
// The full-screen display on a terminal: draws the Picture at the terminal's top-left corner
// through the sequences of its terminfo entry, writing only the cells that look different from
// what the terminal already shows (see FrameWriter), and each frame with one write. While its
// output is held, frames and bells wait in memory and go out together at the next flush(): the
// program flushes whenever it waits for input, so that all it shows for one read of input
// goes out in one write, and only the last of several frames is drawn.
//
// A terminal of exactly 24 rows (the most common window, and tmux's panes cannot grow on
// request) shows a window of 24 rows onto the 25-row picture: rows 1-24 while row 25 is blank
// and the cursor is elsewhere, rows 2-25 while row 25 holds something (the function-key legend,
// a run-time error report's lines) or the cursor is there.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.hpp"
#include "platform/terminal/screen/frame_writer.hpp"
#include "platform/terminal/screen/terminfo.hpp"

namespace veldrano::platform {

struct TerminalSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Where the bytes go and how large the terminal is.
class TerminalOutput {
  public:
    virtual ~TerminalOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    // The terminal's size now; none when it cannot be told (then the screen is assumed to fit).
    virtual std::optional<TerminalSize> size() = 0;
};

// A terminal on a file descriptor (write(2) and TIOCGWINSZ).
class FdTerminalOutput : public TerminalOutput {
  public:
    explicit FdTerminalOutput(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;
    std::optional<TerminalSize> size() override;

  private:
    int fd_;
};

class TerminalDisplay : public Display {
  public:
    // utf8: the glyphs go out as UTF-8; otherwise as their closest ASCII characters.
    TerminalDisplay(TerminfoEntry entry, TerminalOutput& output, bool utf8);
    // The same, owning its output.
    TerminalDisplay(TerminfoEntry entry, std::unique_ptr<TerminalOutput> output, bool utf8);
    // Leaves the cursor at the start of a fresh line for the shell.
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    void show(const Picture& picture) override;
    void bell() override;
    // While the terminal is too small for the picture, the stop's lines stand in the notice's
    // place (wrapped to the terminal's width), as that is all the user must read now.
    void show_stop(const std::vector<std::string>& lines) override;

    // Forgets what the terminal shows, looks at its size again and draws everything anew (after
    // a resize, after the process was stopped). While the terminal is smaller than the screen,
    // a one-line notice stands instead.
    void redraw();

    // Whether the screen can be shown, whole or through the window of 24 rows: the terminal is
    // at least 80 × 24 (or its size is unknown). While it cannot, the notice stands instead.
    bool fits() const;
    // Whether the whole picture fits: at least 80 × 25, or the size is unknown.
    bool fits_whole() const;
    // Whether what the user must see now is on the terminal: the picture (it fits), or after a
    // stop its lines in the notice's place. While it is not, the keys wait (the keyboard's hold).
    bool shows_what_counts() const { return fits() || !stop_lines_.empty(); }

    // The bytes that give the terminal back to the shell: attributes reset, cursor in its usual
    // shape and shown. Written at the end, and by the signal handlers.
    std::string reset_sequence() const;
    // Keypad transmit on and off (smkx, rmkx): the keys then send what the terminfo entry names.
    const std::string& keypad_on() const { return entry_.smkx; }
    const std::string& keypad_off() const { return entry_.rmkx; }

    // The terminal was asked at the start to grow from `size`, and `request` asks for that size
    // again. At the display's end, where the terminal's size then differs from it, the request
    // goes out, the display waits until the terminal has that size (at most
    // size_back_wait_ms) and draws the last picture anew for the size it has then, before the
    // shell's fresh line: an emulator that shrinks keeps its cells only in part (rxvt-unicode
    // 9.30 drops the top row and shows its default background in blanks past a line's last
    // glyph). `settled` is called once the request is written, or is found not to be needed
    // (the terminal has that size already); until then it stays the session's to send.
    void give_size_back_at_end(TerminalSize size, std::string request,
                               std::function<void()> settled);
    static constexpr int size_back_wait_ms = 1000;

    // From now on output waits for flush() (or the display's end).
    void hold_output() { held_ = true; }
    // Draws the frame shown last, if it is not drawn yet, and writes what waits, in one write.
    void flush();

    // Bytes of the last frame drawn (for measuring the renderer).
    size_t last_frame_bytes() const { return last_frame_bytes_; }

  private:
    std::string fresh_line_sequence();
    void give_size_back();
    void draw_pending();
    void draw(bool everything);
    bool shows_window() const;
    void draw_window(bool everything);
    void draw_notice();
    void append_move(std::string& out, int row, int column);
    void append_cursor(std::string& out, const Picture& picture);
    void send(const std::string& bytes);

    TerminfoEntry entry_;
    std::unique_ptr<TerminalOutput> owned_output_;
    TerminalOutput& output_;
    bool utf8_;
    FrameWriter writer_;
    // The window's entry (without line moves and erases to the end of the screen) and writer.
    TerminfoEntry window_entry_;
    FrameWriter window_writer_;
    bool held_ = false;
    bool frame_pending_ = false;  // held: show() was called since the last frame was drawn
    std::string waiting_;         // held: the bytes not written yet
    bool shape_by_visibility_;    // the cursor's shape is chosen by cnorm/cvvis (no Ss)

    Picture wanted_{};
    bool have_wanted_ = false;
    Picture shown_{};
    bool shown_valid_ = false;  // shown_ is what the terminal shows
    int window_top_ = 0;        // the picture's row on the terminal's first, 0: no window
    bool notice_shown_ = false;
    std::vector<std::string> stop_lines_;  // after a stop: its lines, in the notice's place
    std::optional<TerminalSize> size_;
    Pen pen_;
    std::optional<Position> position_;
    std::optional<bool> cursor_visible_;
    std::optional<CursorShape> cursor_shape_;
    size_t last_frame_bytes_ = 0;

    struct SizeBack {
        TerminalSize size;
        std::string request;
        std::function<void()> settled;
    };
    std::optional<SizeBack> size_back_;
};

}  // namespace veldrano::platform
