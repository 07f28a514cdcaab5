// SPDX-License-Identifier: MIT
// The page's display: the cells and the cursor handed to the page's script (EM_JS), and the
// transcript sent to it line by line.
#include "platform/web/page_display.hpp"

#include <emscripten/emscripten.h>

#include "platform/text/cp437.hpp"

namespace veldrano::platform {

namespace {

static_assert(sizeof(Cell) == 2, "the page reads the cells as pairs of bytes");

// line: the line being edited (UTF-8, size bytes) and the editing cursor's index in it; a size
// of -1 when no line is being edited.
EM_JS(void, veldrano_web_paint,
      (const void* cells, int row, int column, int visible, int insert_shape, const char* line,
       int size, int index),
      {
          Module["veldranoPage"].paint(HEAPU8.subarray(cells, cells + 4000), row, column, visible,
                                       insert_shape, size < 0 ? null : UTF8ToString(line, size),
                                       index);
      });
EM_JS(void, veldrano_web_glyphs, (const char32_t* code_points), {
    Module["veldranoPage"].glyphs(HEAPU32.slice(code_points >> 2, (code_points >> 2) + 256));
});
EM_JS(void, veldrano_web_bell, (), { Module["veldranoPage"].bell(); });
EM_JS(void, veldrano_web_transcript, (const char* text, int size, int ended),
      { Module["veldranoPage"].transcript(UTF8ToString(text, size), ended); });
EM_JS(void, veldrano_web_cleared, (), { Module["veldranoPage"].cleared(); });

}  // namespace

PageDisplay::PageDisplay() {
    veldrano_web_glyphs(cp437_to_unicode.data());
}

void PageDisplay::show(const Picture& picture) {
    paint(picture, nullptr, 0);
}

void PageDisplay::show_editing(const Picture& picture, std::string_view line, std::size_t index) {
    edited_.clear();
    for (char c : line)
        append_utf8(edited_, static_cast<uint8_t>(c));
    paint(picture, &edited_, index);
}

void PageDisplay::paint(const Picture& picture, const std::string* edited, std::size_t index) {
    if (!line_.empty()) send_line(false);
    veldrano_web_paint(
        picture.cells.data(), picture.cursor_row, picture.cursor_column,
        picture.cursor_visible ? 1 : 0, picture.cursor_shape == CursorShape::lower_half ? 1 : 0,
        edited != nullptr ? edited->data() : nullptr,
        edited != nullptr ? static_cast<int>(edited->size()) : -1, static_cast<int>(index));
}

void PageDisplay::bell() {
    veldrano_web_bell();
}

void PageDisplay::text(std::string_view cp437) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (char c : cp437)
        append_utf8(line_, static_cast<uint8_t>(c));
}

void PageDisplay::line_end() {
    // An empty line is sent too, so blank lines reach the transcript.
    send_line(true);
}

void PageDisplay::cleared() {
    if (!line_.empty()) send_line(false);
    veldrano_web_cleared();
}

void PageDisplay::send_line(bool ended) {
    veldrano_web_transcript(line_.data(), static_cast<int>(line_.size()), ended ? 1 : 0);
    line_.clear();
}

}  // namespace veldrano::platform
