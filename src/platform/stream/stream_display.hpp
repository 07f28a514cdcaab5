// SPDX-License-Identifier: MIT
#pragma once
// The plain stream for an output that is not a terminal (or one that cannot be drawn on): only
// the transcript, texts as UTF-8 and line ends as CR LF; the picture and the bell write nothing.
//
// The transcript is held until the next show() and written with one write: the console shows
// the picture before every wait for a key and at the end of the run, so a reader sees each
// prompt before the program waits for its answer, and a signal that ends the process (it is
// acted on only inside a key wait) finds nothing held. Destruction writes what is still held.
// A failed write throws WriteError (console/device_errors.hpp): the program ends with the
// output lost.
//
// On a terminal that cannot address the cursor, with the keys typed on it, the display also
// echoes the line being edited (echo_edits): at every show() after the first one that follows a
// transcript write, what the picture holds on the cursor's row from where the cursor then stood
// (up to the last cell that differs from what stood there) is written over the previous echo,
// with backspaces and blanks, and the cursor is put where the picture has it. The next transcript
// text first blanks the echo: the transcript then writes the entered line itself.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.hpp"

namespace veldrano::platform {

class StreamDisplay : public Display, public Transcript {
  public:
    explicit StreamDisplay(int fd, bool echo_edits = false) : fd_(fd), echo_edits_(echo_edits) {}
    ~StreamDisplay() override;
    StreamDisplay(const StreamDisplay&) = delete;
    StreamDisplay& operator=(const StreamDisplay&) = delete;

    void show(const Picture&) override;
    void bell() override {}
    void text(std::string_view cp437) override;
    void line_end() override;

  private:
    // Where the edit began: the cursor's cell at the first show() after a transcript write, and
    // what its row held then.
    struct Edit {
        int row = 0;
        int column = 0;
        std::array<Cell, screen_columns> before{};
    };

    void flush();
    void echo(const Picture& picture);
    void blank_echo();

    int fd_;
    bool echo_edits_;
    std::optional<Edit> edit_;
    int echoed_ = 0;       // cells written by the echo from the edit's column
    int echo_cursor_ = 0;  // where the echo left the terminal's cursor, from the edit's column
    std::string held_;     // the transcript written since the last show()
    bool failed_ = false;  // a write has failed: nothing more is written
};

}  // namespace veldrano::platform
