// SPDX-License-Identifier: MIT
#pragma once
// A terminal emulator in memory (libvterm) that the tests feed with a program's output and then
// read cell by cell: characters, colours, attributes, the cursor and the bell.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/screen/terminal_display.hpp"

struct VTerm;
struct VTermScreen;

namespace veldrano::test {

class EmulatedTerminal {
  public:
    EmulatedTerminal(int rows, int columns);
    ~EmulatedTerminal();
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    void write(std::string_view bytes);
    // Off: the terminal erases (CSI K, J, X) in the default background rather than the current
    // one, as terminals without back-colour erase do (libvterm itself always has it). Sequences
    // are taken whole within one write.
    void set_back_colour_erase(bool on) { back_colour_erase_ = on; }
    void resize(int rows, int columns);

    struct CellView {
        char32_t character = U' ';  // a blank cell reads as a space
        int width = 1;
        int foreground = -1;  // the colour index, -1 for the terminal's default
        int background = -1;
        bool bold = false;
        bool blink = false;
    };
    // Row and column counted from 1.
    CellView cell(int row, int column) const;
    // One row as UTF-8, trailing blanks included.
    std::string row_text(int row) const;

    int cursor_row() const;  // from 1
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    enum class Shape { block, underline, bar };
    Shape cursor_shape() const { return cursor_shape_; }
    int bells() const { return bells_; }
    int scrolled_lines() const { return scrolled_lines_; }
    void forget_scrolled_lines() { scrolled_lines_ = 0; }

  private:
    void feed(std::string_view bytes);

    static int on_settermprop(int prop, void* value, void* user);
    static int on_bell(void* user);
    static int on_pushline(void* user);

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool back_colour_erase_ = true;
    bool cursor_visible_ = true;
    Shape cursor_shape_ = Shape::block;
    int bells_ = 0;
    int scrolled_lines_ = 0;
    struct Callbacks;
    std::unique_ptr<Callbacks> callbacks_;
};

// The terminal's output side in memory: what the display writes goes into the emulator.
class EmulatorOutput : public platform::TerminalOutput {
  public:
    EmulatorOutput(EmulatedTerminal& terminal, int rows, int columns)
        : terminal_(terminal), size_{rows, columns} {}
    void write(std::string_view bytes) override {
        terminal_.write(bytes);
        bytes_ += bytes;
        ++writes_;
    }
    std::optional<platform::TerminalSize> size() override { return size_; }
    void set_size(int rows, int columns) { size_ = platform::TerminalSize{rows, columns}; }
    std::string take() { return std::exchange(bytes_, {}); }
    int writes() const { return writes_; }

  private:
    EmulatedTerminal& terminal_;
    platform::TerminalSize size_;
    std::string bytes_;
    int writes_ = 0;
};

}  // namespace veldrano::test
