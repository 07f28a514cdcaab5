// SPDX-License-Identifier: MIT
// The rows of what terminals send, by group: the terminals, the fact measured there, and which
// terminal types the group applies to. Measured by reading the bytes of each key in a raw
// terminal inside the emulator (stty raw -echo; cat > file; then od -c), before and after
// `tput smkx`: xterm 379, rxvt-unicode 9.30 and st 0.9 under Xvfb with the keys sent by xdotool,
// tmux 3.3a with its send-keys.
#include "platform/terminal/keys/key_rows.hpp"

#include <array>
#include <string>

namespace veldrano::platform {

namespace {

constexpr uint8_t S = modifier::shift;
constexpr uint8_t C = modifier::ctrl;

struct Row {
    std::string_view sequence;
    Key key;
};

// The SS3 forms. xterm, tmux and st send the cursor keys as CSI A-D without keypad transmit and
// as SS3 A-D (ESC O A) with it (the DECCKM of their smkx); rxvt-unicode, whose smkx has no DECCKM,
// sends CSI A-D in either mode and SS3 A-D only where an application sets DECCKM itself. xterm
// sends Home and End as CSI H/F without keypad transmit and as SS3 H/F with it; all of them send
// F1-F4 as SS3 P-S (rxvt-unicode: CSI 11 ~ ...). SS3 Z is Shift+Tab where a terminal sends it so.
constexpr std::array<Row, 13> ss3_keys = {{
    {"\x1BOA", Key::named(KeyName::up)},
    {"\x1BOB", Key::named(KeyName::down)},
    {"\x1BOC", Key::named(KeyName::right)},
    {"\x1BOD", Key::named(KeyName::left)},
    {"\x1BOH", Key::named(KeyName::home)},
    {"\x1BOF", Key::named(KeyName::end)},
    {"\x1BOP", Key::named(KeyName::f1)},
    {"\x1BOQ", Key::named(KeyName::f2)},
    {"\x1BOR", Key::named(KeyName::f3)},
    {"\x1BOS", Key::named(KeyName::f4)},
    {"\x1BOZ", Key::named(KeyName::tab, S)},
    {"\x1BOM", Key::named(KeyName::enter)},  // the keypad's Enter
    {"\x1BOE", Key::other()},                // the keypad's centre key (5 without Num Lock)
}};

// The numeric keypad in application mode (DECKPAM, the ESC = of smkx on xterm, tmux, screen, st
// and rxvt-unicode): ESC O j .. ESC O y for * + , - . / 0-9, ESC O X for =, ESC O M for Enter
// (xterm and rxvt-unicode after smkx: keypad Enter ESC O M; with Num Lock on, the digits stay
// digits). The keys are the characters printed on them, as the keypad types them without that
// mode.
constexpr std::array<Row, 17> application_keypad = {{
    {"\x1BOj", Key::character('*')},
    {"\x1BOk", Key::character('+')},
    {"\x1BOl", Key::character(',')},
    {"\x1BOm", Key::character('-')},
    {"\x1BOn", Key::character('.')},
    {"\x1BOo", Key::character('/')},
    {"\x1BOp", Key::character('0')},
    {"\x1BOq", Key::character('1')},
    {"\x1BOr", Key::character('2')},
    {"\x1BOs", Key::character('3')},
    {"\x1BOt", Key::character('4')},
    {"\x1BOu", Key::character('5')},
    {"\x1BOv", Key::character('6')},
    {"\x1BOw", Key::character('7')},
    {"\x1BOx", Key::character('8')},
    {"\x1BOy", Key::character('9')},
    {"\x1BOX", Key::character('=')},
}};

// rxvt-unicode: Shift+arrows ESC [ a-d, Ctrl+arrows ESC O a-d, in either keypad mode.
// Taken under every terminal type, since rxvt often runs with TERM=xterm and no other terminal
// sends these.
constexpr std::array<Row, 8> rxvt_arrows = {{
    {"\x1B[a", Key::named(KeyName::up, S)},
    {"\x1B[b", Key::named(KeyName::down, S)},
    {"\x1B[c", Key::named(KeyName::right, S)},
    {"\x1B[d", Key::named(KeyName::left, S)},
    {"\x1BOa", Key::named(KeyName::up, C)},
    {"\x1BOb", Key::named(KeyName::down, C)},
    {"\x1BOc", Key::named(KeyName::right, C)},
    {"\x1BOd", Key::named(KeyName::left, C)},
}};

// The Linux console (its terminfo entry, linux, says so too; no console was at hand to measure):
// F1-F5 are ESC [ [ A .. ESC [ [ E.
constexpr std::array<Row, 5> linux_console = {{
    {"\x1B[[A", Key::named(KeyName::f1)},
    {"\x1B[[B", Key::named(KeyName::f2)},
    {"\x1B[[C", Key::named(KeyName::f3)},
    {"\x1B[[D", Key::named(KeyName::f4)},
    {"\x1B[[E", Key::named(KeyName::f5)},
}};

// st without keypad transmit: Ins ESC [ 4 h, Del ESC [ P, Ctrl+End ESC [ J (after smkx it sends
// its entry's ESC [ 2 ~, ESC [ 3 ~ and ESC [ 1 ; 5 F; Home is ESC [ H before, ESC [ 1 ~ after).
// Only under st's own types: elsewhere ESC [ P is F1.
constexpr std::array<Row, 3> st_without_keypad = {{
    {"\x1B[4h", Key::named(KeyName::insert)},
    {"\x1B[P", Key::named(KeyName::del)},
    {"\x1B[J", Key::named(KeyName::end, C)},
}};

template <size_t n>
void add_rows(KeyTable& table, const std::array<Row, n>& rows) {
    for (const Row& row : rows)
        table.add(row.sequence, row.key);
}

// rxvt-unicode: the VT220-numbered keys (ESC [ n ~) with Shift end in $, with Ctrl in ^,
// with Ctrl+Shift in @ (Shift+Home is ESC [ 7 $, Ctrl+F1 ESC [ 11 ^). rxvt numbers its function
// keys the VT220 way. Taken under every terminal type, as the arrows above.
void add_rxvt_numbered(KeyTable& table) {
    struct Suffix {
        char final_byte;
        uint8_t modifiers;
    };
    constexpr Suffix suffixes[] = {{'$', S}, {'^', C}, {'@', C | S}};
    for (long n = 1; n <= 34; ++n) {
        KeyName name{};
        int function_number = 0;
        if (!vt220_numbered_key(n, name, function_number)) continue;
        for (const Suffix& suffix : suffixes) {
            std::string sequence = "\x1B[" + std::to_string(n);
            sequence += suffix.final_byte;
            table.add(sequence, function_number > 0
                                    ? numbered_function_key(FunctionKeyNumbering::vt220,
                                                            function_number, suffix.modifiers)
                                    : Key::named(name, suffix.modifiers));
        }
    }
}

}  // namespace

bool vt220_numbered_key(long n, KeyName& name, int& function_number) {
    function_number = 0;
    switch (n) {
        case 1:  // Find on xterm and rxvt: the key above Ins and Del
        case 7:  // rxvt
            name = KeyName::home;
            return true;
        case 2:
            name = KeyName::insert;
            return true;
        case 3:
            name = KeyName::del;
            return true;
        case 4:  // Select
        case 8:  // rxvt
            name = KeyName::end;
            return true;
        case 5:
            name = KeyName::page_up;
            return true;
        case 6:
            name = KeyName::page_down;
            return true;
        default:
            break;
    }
    // F1-F20 by their VT220 numbers, with gaps at 16, 22, 27 and 30.
    constexpr std::array<int, 20> numbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                             23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == n) {
            function_number = static_cast<int>(i) + 1;
            return true;
        }
    }
    return false;
}

void add_shared_rows(KeyTable& table) {
    add_rows(table, ss3_keys);
    add_rows(table, application_keypad);
}

void add_measured_rows(KeyTable& table, std::string_view term) {
    add_rows(table, rxvt_arrows);
    add_rxvt_numbered(table);
    if (term.starts_with("linux")) add_rows(table, linux_console);
    if (term.starts_with("st-") || term == "st") add_rows(table, st_without_keypad);
}

}  // namespace veldrano::platform
