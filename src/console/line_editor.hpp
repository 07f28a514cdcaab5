// SPDX-License-Identifier: MIT
#pragma once
// The line editor of prompted input: one line of up to 255 characters typed and edited where it
// stands on the screen, until Enter. The screen cursor follows the editing cursor cell by cell;
// the cursor is shown only while the editor waits for a key (an underline in overwrite mode, the
// lower half of the cell in insert mode).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.hpp"
#include "console/key.hpp"
#include "console/text_screen.hpp"

namespace veldrano {

class LineEditor {
  public:
    static constexpr std::size_t max_length = 255;
    static constexpr std::size_t batch_size = 16;

    LineEditor(TextScreen& screen, Display& display, Keyboard& keyboard);

    // Edits a new line from the current position. On Enter returns the line, with the position
    // back where the cursor stood when Enter was pressed. A break request, or Ctrl+C (after the
    // rest of the line has been written again), throws BreakStop; the end of input throws
    // EndOfInput.
    std::string edit();

    // The state while editing (for observers of the keyboard, such as tests).
    const std::string& line() const { return line_; }
    std::size_t index() const { return index_; }
    bool insert_mode() const { return insert_; }

    enum class Action : uint8_t {
        enter_character,
        enter,
        backspace,
        del,
        left,
        right,
        word_left,
        word_right,
        home,
        end,
        delete_to_end,
        erase_line,
        tab,
        toggle_insert,
        toggle_legend,
        break_line,  // Ctrl+C
        line_feed,   // Ctrl+Enter: nothing, but insert mode goes off
        nothing,     // F1-F12
        bell,        // keys that only sound the bell
        ignore,      // any other key
    };
    // What a key does in the editor, and the character that enter_character enters.
    static Action action_of(const Key& key);
    static uint8_t character_of(const Key& key);

  private:
    KeyEvent wait_for_key();
    void act(Action action);
    void enter_characters(std::string_view characters);
    void redraw(std::size_t from, std::size_t old_length, std::size_t target);
    void move_left(std::size_t cells);
    void move_right(std::size_t cells);
    void move_to(std::size_t target);
    void settle();
    void rewrite_rest();

    TextScreen& screen_;
    Display& display_;
    Keyboard& keyboard_;
    std::string line_;
    std::size_t index_ = 0;
    bool insert_ = false;
    std::optional<KeyEvent> held_;  // a key read while collecting a batch, not yet processed
};

}  // namespace veldrano
