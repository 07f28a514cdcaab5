// SPDX-License-Identifier: MIT
// The capability rules: a terminfo entry says what a terminal type can do, but the terminal
// behind the name often does less (tmux and GNU screen are run with TERM=xterm-256color every
// day, and over ssh nothing tells them apart from an xterm). A capability is used only where its
// effect is certain on every emulator that may stand behind the TERM; each row below names the
// emulator and the fact, measured with the printf shown, read through an outer tmux client with
// `capture-pane -e -N` (a pane's own capture drops the background of erased cells).

#include "platform/terminal/screen/capabilities.hpp"

#include <cstdlib>
#include <string_view>

namespace veldrano::platform {

Surroundings Surroundings::from_environment() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return Surroundings{set("TMUX"), set("STY")};
}

namespace {

bool names(const TerminfoEntry& e, std::string_view prefix) {
    return e.name.compare(0, prefix.size(), prefix) == 0;
}

struct Rule {
    const char* emulator;  // where the fact was measured
    const char* fact;      // what it does, and the consequence for the renderer
    bool (*applies)(const TerminfoEntry&, const Surroundings&);
    void (*apply)(TerminfoEntry&);
};

const Rule rules[] = {
    {"GNU screen 4.09",
     "erases (el, ech, ed) in the default background whatever the TERM inside claims: "
     "printf '\\e[41m\\e[K' leaves default blanks, not red ones. An entry of screen's own with "
     "bce (screen-bce, for defbce on) is screen's own word and stands.",
     [](const TerminfoEntry& e, const Surroundings& s) {
         return s.gnu_screen && !names(e, "screen");
     },
     [](TerminfoEntry& e) { e.back_colour_erase = false; }},

    {"xterm 379 (xterm-direct), and GNU screen 4.09 behind it",
     "on an entry of direct colour (colors above 256) setaf 8-15 are RGB values (setaf 11 is "
     "an almost black blue), and screen ignores the colon form of RGB altogether "
     "(printf '\\e[38:2::255:0:0mZ' shows Z in the default colour). Only setaf 0-7 are the "
     "palette's: the bright colours go as bold, as on an entry of 8 colours.",
     [](const TerminfoEntry& e, const Surroundings&) { return e.colors > 256; },
     [](TerminfoEntry& e) {
         e.colors = 8;
         for (size_t c = 8; c < e.setaf.size(); ++c)
             e.setaf[c].clear();
     }},

    {"kitty 0.26.5 (xterm-kitty) and rxvt-unicode 9.30 (rxvt-unicode, rxvt-unicode-256color), "
     "under Xvfb",
     "draw the cursor shapes of DECSCUSR that their entries, which have no Ss, do not name: "
     "printf 'abc\\e[4 q' shows an underline of the cell's bottom rows (3 of kitty's 18, 2 of "
     "urxvt's 15), '\\e[2 q' a whole block, '\\e[0 q' the terminal's own shape again; kitty's "
     "remote control (get-text --add-cursor) reports the shape set. Inside tmux and GNU screen "
     "the sequence acts as there (see below).",
     [](const TerminfoEntry& e, const Surroundings&) {
         return e.ss_underline.empty() && (names(e, "xterm-kitty") || names(e, "rxvt-unicode"));
     },
     [](TerminfoEntry& e) {
         e.ss_underline = "\x1b[4 q";
         e.ss_block = "\x1b[2 q";
         e.ss_default = "\x1b[0 q";
     }},
};

// Not used at all, whatever the entry: rep (repeat_char). tmux 3.3a repeats only ASCII after
// CSI n b (printf 'a\e[5b|═\e[5b|' shows aaaaaa|═|), GNU screen 4.09 ignores it
// (a|═|), and either may stand behind an xterm-like TERM, unseen over ssh. Nor would it earn
// anything: the runs of one glyph on the screens are the frames' ═ and blanks, which ech and
// el erase; the tour takes 5,284 bytes on xterm-256color with rep for ASCII glyphs and without.
//
// Measured to act as the entry says on tmux 3.3a and GNU screen 4.09 alike, whatever the TERM
// inside (so nothing more is taken back inside a multiplexer): cup, hpa (CSI G), vpa (CSI d),
// cuf/cub/cuu/cud, el, ed, ech, dl and il, csr with ind and ri, setaf 0-15 (CSI 9x m and
// CSI 38;5;n m), blink, civis/cnorm/cvvis, Ss (screen ignores it without a trace). tmux erases
// (el, ech, ed) in the current background, so an xterm-like entry's bce stands inside tmux:
// printf '\e[42mab\e[3X' leaves three green blanks.

}  // namespace

void apply_capability_rules(TerminfoEntry& entry, const Surroundings& around) {
    for (const Rule& rule : rules)
        if (rule.applies(entry, around)) rule.apply(entry);
}

}  // namespace veldrano::platform
