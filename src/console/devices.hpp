// SPDX-License-Identifier: MIT
#pragma once
// The console's devices: the screen it draws on, the transcript it may write to, and the keyboard
// it reads. The real terminal, the plain stream and the test doubles implement them; the console
// never touches the operating system itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"
#include "console/picture.hpp"

namespace veldrano {

// Where the screen goes.
class Display {
  public:
    virtual ~Display() = default;
    // Makes the display show the picture as it now stands (a terminal draws what changed).
    virtual void show(const Picture& picture) = 0;
    // The picture as the line editor waits for its next key, with the line being edited (code
    // page 437) and the editing cursor's index in it. A display that gives the line to a screen
    // reader as a text field's value (the page) takes it; the others show the picture.
    virtual void show_editing(const Picture& picture, std::string_view line, std::size_t index) {
        (void)line;
        (void)index;
        show(picture);
    }
    virtual void bell() = 0;
    // The run has stopped (a run-time error, a break): the lines the stop writes, its report and
    // the closing wait's line where there is one, in ASCII. A display that cannot show the
    // picture (a terminal too small for it) shows them in its place, and the key that ends the
    // closing wait no longer waits for the picture to fit. The picture itself comes by show().
    virtual void show_stop(const std::vector<std::string>& lines) { (void)lines; }
};

// The plain stream's record of the run: the texts as they are written and the ends of lines
// (CR LF), in order. Optional: a display that draws the picture has none.
class Transcript {
  public:
    virtual ~Transcript() = default;
    virtual void text(std::string_view cp437) = 0;
    virtual void line_end() = 0;
    // The screen was cleared: the lines after it are a new screen's. The plain stream writes
    // nothing for it; the page tells a screen reader only what a new screen does not repeat.
    virtual void cleared() {}
};

struct KeyEvent {
    enum class Kind : uint8_t { key, break_requested, end_of_input };
    Kind kind = Kind::key;
    Key key;
};

// Where the keys come from.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    virtual bool key_waiting() = 0;  // never blocks
    // Blocks (without using CPU) until a key arrives, the break is requested or input ends.
    // A pending break is reported (and cleared) before any key.
    virtual KeyEvent wait_key() = 0;
    virtual void discard_typed_keys() = 0;
    virtual bool take_break() = 0;  // reads and clears the break flag
    // A short pause before the closing wait reads its key.
    virtual void pause() = 0;
};

}  // namespace veldrano
