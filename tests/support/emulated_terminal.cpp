// SPDX-License-Identifier: MIT
#include "support/emulated_terminal.hpp"

#include <vterm.h>

#include <string>

#include "platform/text/cp437.hpp"
#include "platform/text/utf8.hpp"

namespace veldrano::test {

// Feeds a program's output into libvterm and reads the resulting screen back. Bytes go from
// write() through feed() into the parser, with erases rewritten on the way when back-colour erase
// is off. While parsing, libvterm calls the static handlers, which reach the object through the
// user pointer and record cursor, bell and scroll changes. The readers ask libvterm for its
// current state and turn its positions, counted from 0, into ones counted from 1. libvterm keeps
// only a pointer to the callback table, so the table must live as long as the terminal.
struct EmulatedTerminal::Callbacks {
    VTermScreenCallbacks table{};
};

namespace {

// Being the default is a flag apart from the colour's type, so it is tested first; tested later, a
// default colour would pass for an index or an RGB value.
int colour_index(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;  // an RGB colour: never sent by the program
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int columns)
    : callbacks_(std::make_unique<Callbacks>()) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_->table.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        return on_settermprop(prop, value, user);
    };
    callbacks_->table.bell = [](void* user) { return on_bell(user); };
    callbacks_->table.sb_pushline = [](int, const VTermScreenCell*, void* user) {
        return on_pushline(user);
    };
    vterm_screen_set_callbacks(screen_, &callbacks_->table, this);
    // The reset comes after the callbacks are set, so the cursor properties it sends reach the
    // handlers.
    vterm_screen_reset(screen_, 1);
}

EmulatedTerminal::~EmulatedTerminal() {
    // Frees the screen and state too; callbacks_ is destroyed only after this body, so the table
    // outlives them.
    vterm_free(vt_);
}

void EmulatedTerminal::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

void EmulatedTerminal::write(std::string_view bytes) {
    if (back_colour_erase_) {
        feed(bytes);
    } else {
        // Each erase runs with the default background; the one set before it comes back after.
        size_t done = 0;
        // Written as i + 1 because size() - 1 would wrap round for an empty write.
        for (size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
            size_t end = i + 2;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[end]) <= 0x3F)
                ++end;
            // Cut off before its final byte: the rest goes out unchanged in the last feed.
            if (end >= bytes.size()) break;
            char final = bytes[end];
            if (final != 'K' && final != 'J' && final != 'X') continue;
            // The text before the erase goes in first, so that the background read next is the one
            // in force there. With ESC[44m, "AB" and ESC[K, the first seven bytes are fed, index 4
            // is read, the erase runs after ESC[49m, and ESC[48;5;4m sets index 4 again.
            feed(bytes.substr(done, i - done));
            VTermValue background{};
            vterm_state_get_penattr(vterm_obtain_state(vt_), VTERM_ATTR_BACKGROUND, &background);
            feed("\x1b[49m");
            feed(bytes.substr(i, end + 1 - i));
            const VTermColor& c = background.color;
            if (!VTERM_COLOR_IS_DEFAULT_BG(&c) && VTERM_COLOR_IS_INDEXED(&c))
                feed("\x1b[48;5;" + std::to_string(c.indexed.idx) + "m");
            done = end + 1;
            i = end;
        }
        feed(bytes.substr(done));
    }
    vterm_screen_flush_damage(screen_);
}

void EmulatedTerminal::resize(int rows, int columns) {
    vterm_set_size(vt_, rows, columns);
}

int EmulatedTerminal::on_settermprop(int prop, void* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    auto* v = static_cast<VTermValue*>(value);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = v->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) {
        self->cursor_shape_ = v->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? Shape::underline
                              : v->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? Shape::bar
                                                                             : Shape::block;
    }
    // libvterm stores a property's new value only if the handler returns nonzero; a 0 here would
    // refuse the change.
    return 1;
}

int EmulatedTerminal::on_bell(void* user) {
    ++static_cast<EmulatedTerminal*>(user)->bells_;
    return 1;
}

int EmulatedTerminal::on_pushline(void* user) {
    ++static_cast<EmulatedTerminal*>(user)->scrolled_lines_;
    return 1;
}

EmulatedTerminal::CellView EmulatedTerminal::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    CellView view;
    view.character = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    view.width = c.width;
    view.foreground = colour_index(c.fg, true);
    view.background = colour_index(c.bg, false);
    view.bold = c.attrs.bold != 0;
    view.blink = c.attrs.blink != 0;
    return view;
}

std::string EmulatedTerminal::row_text(int row) const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string out;
    for (int column = 1; column <= columns; ++column)
        platform::append_utf8_code_point(out, cell(row, column).character);
    return out;
}

int EmulatedTerminal::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int EmulatedTerminal::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

}  // namespace veldrano::test
