/*
 * Makes a terminal type current in the terminfo library, copies its capabilities into strings and
 * puts the previous terminal back. The helpers look a name up, fill in its parameters and collect
 * what tputs emits, so an absent capability ends as an empty string. The library's current
 * terminal and the collecting pointer are both global, so loads must not overlap.
 */
#include "platform/terminfo.hpp"

#include "console/picture.hpp"

// term.h defines a macro for every capability name; it comes last and alone.
#include <term.h>

namespace veldrano::platform {

namespace {

// tputs hands the bytes (without padding) to a plain function: it collects them here.
std::string* tputs_target = nullptr;
int collect(int c) {
    tputs_target->push_back(static_cast<char>(c));
    return c;
}

std::string put(const char* sequence) {
    std::string out;
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return out;
    tputs_target = &out;
    tputs(sequence, 1, collect);
    tputs_target = nullptr;
    return out;
}

const char* capability(const char* name) {
    char* s = tigetstr(name);
    // tigetstr gives -1 for a name that is no string capability and null for one the entry lacks;
    // callers see null for both.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
    return s;
}

std::string plain(const char* name) {
    return put(capability(name));
}

template <typename... Args>
std::string with_parameters(const char* name, Args... args) {
    const char* s = capability(name);
    if (s == nullptr) return {};
    return put(tiparm(s, args...));
}

void read_entry(TerminfoEntry& e) {
    int colors = tigetnum("colors");
    e.colors = colors > 0 ? colors : 0;
    e.wraps_at_once = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    e.cup.reserve(screen_rows * screen_columns);
    // Row by row, so that the push order gives the index: row 1, column 3 (both from 0) lands at
    // screen_columns + 3.
    for (int row = 0; row < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column)
            e.cup.push_back(with_parameters("cup", row, column));
    // Terminfo counts columns from 0: hpa[1] moves to column 0, and hpa[0] stays empty.
    for (int column = 1; column <= screen_columns; ++column)
        e.hpa[column] = with_parameters("hpa", column - 1);
    for (int n = 1; n < screen_columns; ++n) {
        e.cuf[n] = with_parameters("cuf", n);
        e.cub[n] = with_parameters("cub", n);
    }
    e.cr = plain("cr");
    e.cub1 = plain("cub1");
    e.sgr0 = plain("sgr0");
    e.bold = plain("bold");
    e.blink = plain("blink");
    // 256 colours fill 16 foregrounds and 8 backgrounds, 8 fill 8 of each, and fewer than 8 leave
    // both arrays empty.
    int settable = e.colors >= 16 ? 16 : e.colors >= 8 ? 8 : 0;
    for (int c = 0; c < settable; ++c)
        e.setaf[c] = with_parameters("setaf", c);
    for (int c = 0; c < 8 && c < settable; ++c)
        e.setab[c] = with_parameters("setab", c);
    e.civis = plain("civis");
    e.cnorm = plain("cnorm");
    e.cvvis = plain("cvvis");
    e.ss_underline = with_parameters("Ss", 4);
    e.ss_block = with_parameters("Ss", 2);
    e.ss_default = with_parameters("Ss", 0);
    e.se = plain("Se");
    e.bel = plain("bel");
    e.clear = plain("clear");
}

}  // namespace

std::optional<TerminfoEntry> load_terminfo(const std::string& term, int fd, std::string& why) {
    if (term.empty()) {
        why = "TERM is not set";
        return std::nullopt;
    }
    TERMINAL* previous = cur_term;
    int error = 0;
    // With an error pointer given, setupterm returns on failure instead of ending the program.
    if (setupterm(term.c_str(), fd, &error) != 0) {
        why = error == -1 ? "the terminfo database cannot be found"
                          : "the terminal type \"" + term + "\" is not known";
        set_curterm(previous);
        return std::nullopt;
    }
    TERMINAL* loaded = cur_term;
    TerminfoEntry entry;
    entry.name = term;
    bool hardcopy = tigetflag("hc") > 0;
    bool addressable = capability("cup") != nullptr;
    // Must come before the previous terminal is restored: the lookups read whichever one is
    // current.
    if (addressable && !hardcopy) read_entry(entry);
    set_curterm(previous);
    // The entry holds copies by now, so the loaded terminal can be freed, unless it is the
    // caller's own.
    if (loaded != previous) del_curterm(loaded);
    if (!addressable || hardcopy) {
        why = "the terminal type \"" + term + "\" cannot position the cursor";
        return std::nullopt;
    }
    return entry;
}

}  // namespace veldrano::platform
