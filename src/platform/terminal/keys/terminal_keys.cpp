// SPDX-License-Identifier: MIT
// The tables of terminal key meanings and their look-ups. A row names the terminals that send its
// sequence; rxvt's sequences are taken from any terminal type (rxvt often runs with TERM=xterm,
// and no other terminal sends them).
#include "platform/terminal/keys/terminal_keys.hpp"

#include <array>

namespace veldrano::platform {

namespace {

KeyName function_key(int number) {  // 1-12
    return static_cast<KeyName>(static_cast<int>(KeyName::f1) + number - 1);
}

// The keys of the VT220 numbering, ESC [ n ~ (rxvt also ends them with $, ^ and @).
struct NumberedKey {
    int number;
    KeyName name;
    uint8_t modifiers;  // rxvt and the Linux console send Shift+F3-F10 as numbers of their own
};
// clang-format off
constexpr std::array<NumberedKey, 28> numbered_keys = {{
    {1, KeyName::home, 0},  // Find on xterm and rxvt: the key above Ins/Del
    {2, KeyName::insert, 0},
    {3, KeyName::del, 0},
    {4, KeyName::end, 0},   // Select
    {5, KeyName::page_up, 0},
    {6, KeyName::page_down, 0},
    {7, KeyName::home, 0},  // rxvt
    {8, KeyName::end, 0},   // rxvt
    // F1-F12
    {11, KeyName::f1, 0}, {12, KeyName::f2, 0},  {13, KeyName::f3, 0},  {14, KeyName::f4, 0},
    {15, KeyName::f5, 0}, {17, KeyName::f6, 0},  {18, KeyName::f7, 0},  {19, KeyName::f8, 0},
    {20, KeyName::f9, 0}, {21, KeyName::f10, 0}, {23, KeyName::f11, 0}, {24, KeyName::f12, 0},
    // Shift+F3-F10
    {25, KeyName::f3, modifier::shift}, {26, KeyName::f4, modifier::shift},
    {28, KeyName::f5, modifier::shift}, {29, KeyName::f6, modifier::shift},
    {31, KeyName::f7, modifier::shift}, {32, KeyName::f8, modifier::shift},
    {33, KeyName::f9, modifier::shift}, {34, KeyName::f10, modifier::shift},
}};
// clang-format on

// The sequences whose meaning is a row here rather than libtermkey's: ESC, the introducer, a
// number of numbered_keys or none, and the final byte.
struct SequenceKey {
    char introducer;  // '[' (CSI) or 'O' (SS3)
    char final_byte;
    bool numbered;         // ESC [ n final with n a key of numbered_keys; otherwise no parameter
    KeyName name;          // the key of a sequence without a number
    uint8_t modifiers;     // added to the key's
    bool xterm_parameter;  // a second parameter is xterm's modifier number (ESC [ n ; m ~)
    bool rewritten;  // libtermkey cannot read it as one key: rewritten into xterm's form first
};
constexpr SequenceKey sequence_keys[] = {
    // xterm and the VT220 (the Linux console, tmux, screen, rxvt): the numbered keys.
    {'[', '~', true, {}, 0, true, false},
    // rxvt: the numbered keys with Shift, Ctrl, Ctrl+Shift. libtermkey takes '$' for an
    // intermediate byte and would swallow the next key as the sequence's end.
    {'[', '$', true, {}, modifier::shift, false, true},
    {'[', '^', true, {}, modifier::ctrl, false, false},
    {'[', '@', true, {}, modifier::ctrl | modifier::shift, false, false},
    // rxvt: Shift+arrows.
    {'[', 'a', false, KeyName::up, modifier::shift, false, false},
    {'[', 'b', false, KeyName::down, modifier::shift, false, false},
    {'[', 'c', false, KeyName::right, modifier::shift, false, false},
    {'[', 'd', false, KeyName::left, modifier::shift, false, false},
    // rxvt: Ctrl+arrows. libtermkey would read Alt+O and a letter.
    {'O', 'a', false, KeyName::up, modifier::ctrl, false, true},
    {'O', 'b', false, KeyName::down, modifier::ctrl, false, true},
    {'O', 'c', false, KeyName::right, modifier::ctrl, false, true},
    {'O', 'd', false, KeyName::left, modifier::ctrl, false, true},
};

const SequenceKey* find_sequence_key(char introducer, unsigned long final_byte) {
    for (const SequenceKey& row : sequence_keys) {
        if (row.introducer == introducer &&
            static_cast<unsigned char>(row.final_byte) == final_byte)
            return &row;
    }
    return nullptr;
}

// xterm's modifier parameter (ESC [ n ; m ~): m - 1 is a bit set of Shift 1, Alt 2, Ctrl 4.
uint8_t xterm_modifiers(long parameter) {
    if (parameter < 2 || parameter > 16) return 0;
    const long bits = parameter - 1;
    uint8_t m = 0;
    if (bits & 1) m |= modifier::shift;
    if (bits & 2) m |= modifier::alt;
    if (bits & 4) m |= modifier::ctrl;
    return m;
}

// The other way: the parameter xterm sends for the modifiers.
char xterm_parameter(uint8_t modifiers) {
    int bits = 0;
    if (modifiers & modifier::shift) bits |= 1;
    if (modifiers & modifier::alt) bits |= 2;
    if (modifiers & modifier::ctrl) bits |= 4;
    return static_cast<char>('1' + bits);
}

}  // namespace

FunctionKeyNumbering numbering_of(std::string_view term) {
    if (term.starts_with("rxvt") || term.starts_with("linux")) return FunctionKeyNumbering::vt220;
    return FunctionKeyNumbering::xterm;
}

Key numbered_function_key(FunctionKeyNumbering numbering, int n, uint8_t modifiers) {
    if (n >= 1 && n <= 12) return Key::named(function_key(n), modifiers);
    if (numbering == FunctionKeyNumbering::xterm) {
        static constexpr std::array<uint8_t, 5> groups = {
            modifier::shift,
            modifier::ctrl,
            modifier::ctrl | modifier::shift,
            modifier::alt,
            modifier::alt | modifier::shift,
        };
        const int group = (n - 13) / 12;
        if (n >= 13 && group < static_cast<int>(groups.size())) {
            return Key::named(function_key((n - 13) % 12 + 1), modifiers | groups[group]);
        }
        return Key::other();
    }
    if (n >= 13 && n <= 22) return Key::named(function_key(n - 10), modifiers | modifier::shift);
    if (n >= 23 && n <= 34) return Key::named(function_key(n - 22), modifiers | modifier::ctrl);
    if (n >= 35 && n <= 44) {
        return Key::named(function_key(n - 32), modifiers | modifier::ctrl | modifier::shift);
    }
    return Key::other();
}

Key unknown_csi_key(unsigned long final_byte, const long* args, size_t count, uint8_t modifiers) {
    const SequenceKey* row = find_sequence_key('[', final_byte);
    if (row == nullptr || row->rewritten) return Key::other();
    const bool has_number = count >= 1 && args[0] >= 0;
    if (!row->numbered) {
        return has_number ? Key::other() : Key::named(row->name, modifiers | row->modifiers);
    }
    if (!has_number) return Key::other();
    uint8_t added = row->modifiers;
    if (row->xterm_parameter && count >= 2) added |= xterm_modifiers(args[1]);
    for (const NumberedKey& k : numbered_keys) {
        if (k.number == args[0]) return Key::named(k.name, modifiers | added | k.modifiers);
    }
    return Key::other();
}

bool rewrite_for_libtermkey(std::string_view sequence, std::string& out) {
    constexpr char esc = 0x1B;
    size_t i = 0;
    while (i < sequence.size() && sequence[i] == esc)
        ++i;
    if (i == 0 || i + 2 > sequence.size()) return false;
    const std::string_view prefix = sequence.substr(0, i);
    const char introducer = sequence[i];
    const std::string_view number = sequence.substr(i + 1, sequence.size() - i - 2);
    const SequenceKey* row =
        find_sequence_key(introducer, static_cast<unsigned char>(sequence.back()));
    if (row == nullptr || !row->rewritten) return false;
    if (row->numbered != !number.empty()) return false;
    for (char c : number) {
        if (c < '0' || c > '9') return false;
    }
    if (row->numbered) {
        // ESC [ n ; m ~, after the same ESC prefix (an Alt).
        out.append(prefix);
        out += '[';
        out.append(number);
        out += ';';
        out += xterm_parameter(row->modifiers);
        out += '~';
    } else {
        // ESC [ 1 ; m A .. D for ESC O a .. d, with a second ESC (an Alt) among the modifiers.
        out.append(prefix.substr(1));
        out.append("\x1B[1;");
        out += xterm_parameter(i > 1 ? row->modifiers | modifier::alt : row->modifiers);
        out += static_cast<char>(row->final_byte - 'a' + 'A');
    }
    return true;
}

}  // namespace veldrano::platform
