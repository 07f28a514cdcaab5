// SPDX-License-Identifier: MIT
// The line editor's key meanings (tables of the control characters and the named keys) and its
// editing loop: each key is an action on the line, shown cell by cell where the line stands.
#include "console/line_editor.hpp"

#include <algorithm>
#include <array>

#include "console/stops.hpp"

namespace veldrano {

namespace {

using Action = LineEditor::Action;

// The control characters 0-31 typed as keys (Ctrl+letter and the like).
constexpr std::array<Action, 32> control_actions = {
    Action::bell,             //  0 Ctrl+2
    Action::enter_character,  //  1 Ctrl+A
    Action::word_left,        //  2 Ctrl+B
    Action::break_line,       //  3 Ctrl+C
    Action::enter_character,  //  4 Ctrl+D
    Action::delete_to_end,    //  5 Ctrl+E
    Action::word_right,       //  6 Ctrl+F
    Action::bell,             //  7 Ctrl+G
    Action::backspace,        //  8 Ctrl+H
    Action::tab,              //  9 Ctrl+I
    Action::line_feed,        // 10 Ctrl+J
    Action::home,             // 11 Ctrl+K
    Action::bell,             // 12 Ctrl+L
    Action::enter,            // 13 Ctrl+M
    Action::end,              // 14 Ctrl+N
    Action::enter_character,  // 15 Ctrl+O
    Action::enter_character,  // 16 Ctrl+P
    Action::enter_character,  // 17 Ctrl+Q
    Action::toggle_insert,    // 18 Ctrl+R
    Action::enter_character,  // 19 Ctrl+S
    Action::toggle_legend,    // 20 Ctrl+T
    Action::erase_line,       // 21 Ctrl+U
    Action::enter_character,  // 22 Ctrl+V
    Action::enter_character,  // 23 Ctrl+W
    Action::enter_character,  // 24 Ctrl+X
    Action::enter_character,  // 25 Ctrl+Y
    Action::enter_character,  // 26 Ctrl+Z
    Action::erase_line,       // 27 Esc, Ctrl+[
    Action::right,            // 28 Ctrl+Backslash
    Action::left,             // 29 Ctrl+]
    Action::bell,             // 30 Ctrl+^
    Action::bell,             // 31 Ctrl+_
};

constexpr uint8_t ctrl_backspace = 127;

// The keys after which insert mode is off.
constexpr bool ends_insert_mode(Action action) {
    switch (action) {
        case Action::word_left:
        case Action::break_line:
        case Action::word_right:
        case Action::delete_to_end:
        case Action::line_feed:
        case Action::home:
        case Action::enter:
        case Action::end:
        case Action::erase_line:
        case Action::right:
        case Action::left:
            return true;
        default:
            return false;
    }
}

// A word is a run of the characters 0-9, A-Z and a-z.
constexpr bool word_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What a named key does with each modifier: with Alt (whatever else is held), else with Ctrl,
// else with Shift, else alone. The keyboard gives the navigation keys the same codes with and
// without Shift.
struct NamedKeyActions {
    Action plain;
    Action shift;
    Action ctrl;
    Action alt;
};
constexpr NamedKeyActions function_key_actions{Action::nothing, Action::bell, Action::bell,
                                               Action::bell};
constexpr std::array<NamedKeyActions, 26> named_key_actions = {{
    // plain, shift, ctrl, alt
    {Action::enter, Action::enter, Action::line_feed, Action::ignore},                // enter
    {Action::backspace, Action::backspace, Action::enter_character, Action::ignore},  // backspace
    {Action::tab, Action::bell, Action::ignore, Action::ignore},                      // tab
    {Action::erase_line, Action::erase_line, Action::ignore, Action::ignore},         // escape
    {Action::left, Action::left, Action::word_left, Action::ignore},                  // left
    {Action::right, Action::right, Action::word_right, Action::ignore},               // right
    {Action::bell, Action::bell, Action::ignore, Action::ignore},                     // up
    {Action::bell, Action::bell, Action::ignore, Action::ignore},                     // down
    {Action::home, Action::home, Action::bell, Action::ignore},                       // home
    {Action::end, Action::end, Action::delete_to_end, Action::ignore},                // end
    {Action::toggle_insert, Action::toggle_insert, Action::ignore, Action::ignore},   // insert
    {Action::del, Action::del, Action::ignore, Action::ignore},                       // del
    {Action::bell, Action::bell, Action::bell, Action::ignore},                       // page_up
    {Action::bell, Action::bell, Action::bell, Action::ignore},                       // page_down
    function_key_actions,                                                             // f1
    function_key_actions,                                                             // f2
    function_key_actions,                                                             // f3
    function_key_actions,                                                             // f4
    function_key_actions,                                                             // f5
    function_key_actions,                                                             // f6
    function_key_actions,                                                             // f7
    function_key_actions,                                                             // f8
    function_key_actions,                                                             // f9
    function_key_actions,                                                             // f10
    function_key_actions,                                                             // f11
    function_key_actions,                                                             // f12
}};
static_assert(named_key_actions.size() == static_cast<std::size_t>(KeyName::f12) + 1);

Action named_action(KeyName name, uint8_t modifiers) {
    const auto index = static_cast<std::size_t>(name);
    if (index >= named_key_actions.size()) return Action::ignore;
    const NamedKeyActions& actions = named_key_actions[index];
    if ((modifiers & modifier::alt) != 0) return actions.alt;
    if ((modifiers & modifier::ctrl) != 0) return actions.ctrl;
    if ((modifiers & modifier::shift) != 0) return actions.shift;
    return actions.plain;
}

bool alt_character_bells(uint8_t code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 'a' && code <= 'z') || code == '-' || code == '=';
}

}  // namespace

LineEditor::LineEditor(TextScreen& screen, Display& display, Keyboard& keyboard)
    : screen_(screen), display_(display), keyboard_(keyboard) {}

Action LineEditor::action_of(const Key& key) {
    switch (key.kind) {
        case Key::Kind::character:
            return key.code < control_actions.size() ? control_actions[key.code]
                                                     : Action::enter_character;
        case Key::Kind::alt_character:
            return alt_character_bells(key.code) ? Action::bell : Action::ignore;
        case Key::Kind::named:
            return named_action(key.name, key.modifiers);
        case Key::Kind::other:
            return Action::ignore;
    }
    return Action::ignore;
}

uint8_t LineEditor::character_of(const Key& key) {
    return key.kind == Key::Kind::named ? ctrl_backspace : key.code;
}

std::string LineEditor::edit() {
    line_.clear();
    index_ = 0;
    insert_ = false;
    held_.reset();
    // A preceding write that filled the row leaves the wrap pending: editing starts on the next.
    settle();
    for (;;) {
        const KeyEvent event = held_ ? *held_ : wait_for_key();
        held_.reset();
        if (event.kind == KeyEvent::Kind::break_requested) throw BreakStop{};
        if (event.kind == KeyEvent::Kind::end_of_input) throw EndOfInput{};
        const Action action = action_of(event.key);
        if (action == Action::enter_character) {
            // Characters already waiting join the batch, up to 16; the first key of another
            // kind is held back until the batch has been entered.
            std::string batch(1, static_cast<char>(character_of(event.key)));
            while (batch.size() < batch_size && keyboard_.key_waiting()) {
                const KeyEvent next = keyboard_.wait_key();
                if (next.kind == KeyEvent::Kind::key &&
                    action_of(next.key) == Action::enter_character) {
                    batch += static_cast<char>(character_of(next.key));
                } else {
                    held_ = next;
                    break;
                }
            }
            enter_characters(batch);
            continue;
        }
        if (ends_insert_mode(action)) insert_ = false;
        if (action == Action::enter) {
            const int row = screen_.row();
            const int column = screen_.column();
            rewrite_rest();
            screen_.set_position(row, column);
            return line_;
        }
        if (action == Action::break_line) {
            rewrite_rest();
            throw BreakStop{};
        }
        act(action);
    }
}

KeyEvent LineEditor::wait_for_key() {
    screen_.set_cursor(true, insert_ ? CursorShape::lower_half : CursorShape::underline);
    display_.show_editing(screen_.picture(), line_, index_);
    const KeyEvent event = keyboard_.wait_key();
    screen_.set_cursor(false, screen_.picture().cursor_shape);
    return event;
}

void LineEditor::act(Action action) {
    const std::size_t length = line_.size();
    switch (action) {
        case Action::backspace:
            if (index_ > 0) {
                screen_.step_left();
                --index_;
                line_.erase(index_, 1);
                redraw(index_, length, index_);
            } else if (length > 0) {
                line_.erase(0, 1);
                redraw(0, length, 0);
            }
            break;
        case Action::del:
            if (index_ < length) {
                line_.erase(index_, 1);
                redraw(index_, length, index_);
            }
            break;
        case Action::left:
            if (index_ > 0) move_to(index_ - 1);
            break;
        case Action::right:
            if (index_ < length) {
                move_to(index_ + 1);
            } else {
                enter_characters(" ");
            }
            break;
        case Action::word_left: {
            std::size_t target = index_;
            while (target > 0 && !word_character(line_[target - 1]))
                --target;
            while (target > 0 && word_character(line_[target - 1]))
                --target;
            move_to(target);
            break;
        }
        case Action::word_right: {
            std::size_t target = index_;
            while (target < length && word_character(line_[target]))
                ++target;
            while (target < length && !word_character(line_[target]))
                ++target;
            move_to(target);
            break;
        }
        case Action::home:
            move_to(0);
            break;
        case Action::end:
            move_to(length);
            break;
        case Action::delete_to_end:
            line_.resize(index_);
            redraw(index_, length, index_);
            break;
        case Action::erase_line:
            move_to(0);
            line_.clear();
            redraw(0, length, 0);
            break;
        case Action::tab:
            // Blanks up to the next multiple of 8 of the index, entered together as if typed.
            enter_characters(std::string(8 - index_ % 8, ' '));
            break;
        case Action::toggle_insert:
            insert_ = !insert_;
            break;
        case Action::toggle_legend:
            screen_.set_legend(!screen_.legend());
            break;
        case Action::bell:
            display_.bell();
            break;
        case Action::enter_character:
        case Action::enter:
        case Action::break_line:
        case Action::line_feed:
        case Action::nothing:
        case Action::ignore:
            break;
    }
}

// Enters the characters at the cursor, all of them or, when the line would grow beyond its
// limit, none (with one bell). Overwrite mode replaces what stands under the cursor.
void LineEditor::enter_characters(std::string_view characters) {
    const std::size_t count = characters.size();
    const std::size_t length = line_.size();
    const std::size_t growth =
        insert_ ? count : (index_ + count > length ? index_ + count - length : 0);
    if (length + growth > max_length) {
        display_.bell();
        return;
    }
    const std::size_t from = index_;
    if (insert_) {
        line_.insert(from, characters);
        redraw(from, length, from + count);
    } else {
        line_.replace(from, std::min(count, length - from), characters);
        screen_.write(characters);
        index_ = from + count;
        settle();
    }
}

// The screen cursor stands on the cell of index `from`: writes the line from there to its end,
// blanks the cells that the line no longer covers, and goes back to index `target`.
void LineEditor::redraw(std::size_t from, std::size_t old_length, std::size_t target) {
    screen_.write(std::string_view(line_).substr(from));
    std::size_t reached = line_.size();
    for (; reached < old_length; ++reached)
        screen_.put(' ');
    index_ = reached;
    move_to(target);
}

void LineEditor::move_left(std::size_t cells) {
    for (std::size_t i = 0; i < cells; ++i)
        screen_.step_left();
}

void LineEditor::move_right(std::size_t cells) {
    for (std::size_t i = 0; i < cells; ++i)
        screen_.step_right();
}

void LineEditor::move_to(std::size_t target) {
    if (target < index_) {
        move_left(index_ - target);
    } else {
        move_right(target - index_);
    }
    index_ = target;
    settle();
}

// The cursor does not rest on the pending wrap: at the end of the line a blank is written there,
// which takes the wrap (scrolling at the bottom), and the cursor goes back onto it; inside the
// line the cursor goes to the next row, where the line continues.
void LineEditor::settle() {
    if (screen_.column() != TextScreen::pending_wrap_column) return;
    if (index_ == line_.size()) {
        screen_.put(' ');
        screen_.step_left();
    } else {
        screen_.line_advance();
    }
}

// Writes the line from the cursor to its end again, so that the screen cursor passes to the end.
void LineEditor::rewrite_rest() {
    screen_.write(std::string_view(line_).substr(index_));
}

}  // namespace veldrano
