// SPDX-License-Identifier: MIT
// Random key sequences into the line editor and the ask sequence: the line never grows beyond
// 255 characters, the editing cursor stays within the line and the screen position within the
// screen, whatever is typed, wherever the entry starts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "console/line_editor.hpp"
#include "console/stops.hpp"
#include "console/text_screen.hpp"
#include "support/recording_display.hpp"
#include "support/scripted_keyboard.hpp"

namespace {

using namespace veldrano;

// Turns the fuzzer's bytes into batches of keys.
class KeyReader {
  public:
    KeyReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    // Past the end it yields 0 instead of failing, so an input may stop anywhere: a final selector
    // byte of 4 still makes a named key, with name 0 and no modifiers.
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

    // Consumes everything left in the reader, so the bytes that choose a position or a kind have
    // to be taken before this call. Half of the selector values (remainders 0 to 3) make plain
    // characters.
    void script(test::ScriptedKeyboard& keys) {
        std::vector<Key> batch;
        while (more()) {
            const uint8_t selector = next();
            switch (selector % 8) {
                case 0:
                case 1:
                case 2:
                case 3:
                    batch.push_back(Key::character(next()));
                    break;
                case 4: {
                    // The remainder keeps the cast between 0 and f12, and the modifiers within
                    // three bits (0 to 7).
                    const auto name = static_cast<KeyName>(next() % (int(KeyName::f12) + 1));
                    batch.push_back(Key::named(name, next() % 8));
                    break;
                }
                case 5:
                    batch.push_back(Key::alt_character(next()));
                    break;
                case 6:
                    // Ends the batch here, so the input also decides which keys arrive together;
                    // an empty batch is never handed over.
                    if (!batch.empty()) keys.batch(batch);
                    batch.clear();
                    break;
                case 7:
                    // 0xFF leaves remainder 7, as do 31 other byte values; it alone presses Break,
                    // the rest make an unrecognised key. The keys gathered so far go first, so
                    // that they keep their place before the Break.
                    if (selector == 0xFF) {
                        if (!batch.empty()) keys.batch(batch);
                        batch.clear();
                        keys.press_break();
                    } else {
                        batch.push_back(Key::other());
                    }
                    break;
            }
        }
        if (!batch.empty()) keys.batch(batch);
    }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Aborts in every build, as an assert under NDEBUG would not, and the fuzzer records the abort as
// a crash.
void check(bool condition) {
    if (!condition) std::abort();
}

// Checks the editor's state every time it waits for a key.
class CheckingKeyboard : public test::ScriptedKeyboard {
  public:
    // Borrowed pointers, each checked only while set. Whoever sets one must clear it, or stop
    // waiting for keys, before the object is gone.
    const LineEditor* editor = nullptr;
    const TextScreen* screen = nullptr;
    const Console* console = nullptr;

    KeyEvent wait_key() override {
        if (editor != nullptr) {
            check(editor->line().size() <= LineEditor::max_length);
            // Equality is allowed: the cursor may stand just after the last character.
            check(editor->index() <= editor->line().size());
        }
        if (screen != nullptr) {
            check(screen->row() >= 1 && screen->row() <= screen_rows);
            check(screen->column() >= 1 && screen->column() <= screen_columns);
        }
        if (console != nullptr) {
            const Picture& picture = console->picture();
            check(picture.cursor_row >= 1 && picture.cursor_row <= screen_rows);
            check(picture.cursor_column >= 1 && picture.cursor_column <= screen_columns);
        }
        return ScriptedKeyboard::wait_key();
    }
};

void fuzz_editor(KeyReader& reader) {
    // Counted from 1: a byte of 0 gives row 1, and a multiple of screen_rows gives row 1 again.
    const int row = 1 + reader.next() % screen_rows;
    // The range runs up to the pending wrap column, so an entry may also start there.
    const int column = 1 + reader.next() % TextScreen::pending_wrap_column;
    test::RecordingDisplay display;
    CheckingKeyboard keys;
    reader.script(keys);
    TextScreen screen;
    screen.set_position(row, column);
    keys.screen = &screen;
    // Each turn edits a new line on the same screen, so later entries start wherever the earlier
    // ones left the position. Only the two exceptions end the loop.
    for (;;) {
        LineEditor editor(screen, display, keys);
        keys.editor = &editor;
        try {
            const std::string line = editor.edit();
            check(line.size() <= LineEditor::max_length);
            screen.line_advance();
        } catch (const BreakStop&) {
            break;
        } catch (const EndOfInput&) {
            break;
        }
        // The editor dies at the end of this turn, so the keyboard must let go of it first. The
        // breaks above skip this, but no key is awaited after them.
        keys.editor = nullptr;
    }
}

void fuzz_ask(KeyReader& reader) {
    const int row = 1 + reader.next() % screen_rows;
    const int column = 1 + reader.next() % screen_columns;
    // One byte makes two choices: its remainder by 3 picks the type asked for, and bit 2 sets the
    // console's last argument. 4, for example, asks for a double with that argument true.
    const uint8_t kind = reader.next();
    test::RecordingDisplay display;
    CheckingKeyboard keys;
    reader.script(keys);
    Console console(display, &display, keys, (kind & 4) != 0);
    keys.console = &console;
    // The breaks below leave only the switch, so the same question is asked until an exception
    // ends the loop. Nothing here catches it; that is left to run.
    console.run([&](Console& c) {
        c.move_cursor(row, column);
        for (;;) {
            switch (kind % 3) {
                case 0: {
                    std::string text;
                    c.ask("What is the text", PromptStyle::question, text);
                    check(text.size() <= LineEditor::max_length);
                    break;
                }
                case 1: {
                    // The variable's type selects the overload of ask. A number has no check of
                    // its own here; the keyboard's checks at each wait cover the cursor.
                    double value = 0;
                    c.ask("What is the number", PromptStyle::question, value);
                    break;
                }
                default: {
                    float value = 0;
                    c.ask("Press the enter key to return to the main menu...", PromptStyle::plain,
                          value);
                    break;
                }
            }
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte picks the target by its parity, so an empty input has nothing to run. A
    // single byte is enough: the reader then supplies zeros for the position and no keys.
    if (size == 0) return 0;
    KeyReader reader(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        fuzz_editor(reader);
    } else {
        fuzz_ask(reader);
    }
    return 0;
}
