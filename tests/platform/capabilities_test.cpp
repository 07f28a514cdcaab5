// SPDX-License-Identifier: MIT
// The capability rules on real terminfo entries: what each TERM keeps of its claims in each
// surrounding (a plain terminal, a tmux pane, a GNU screen window).

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/screen/terminfo.hpp"

namespace veldrano::platform {
namespace {

TEST(CapabilityRules, WhatEachEntryKeepsWhereItIsLoaded) {
    const Surroundings plain{};
    const Surroundings tmux{true, false};
    const Surroundings screen{false, true};
    struct Case {
        const char* term;
        Surroundings around;
        bool bce;
        int colors;
    };
    const Case cases[] = {
        {"xterm-256color", plain, true, 256},
        {"xterm-256color", tmux, true, 256},  // tmux erases in the current background
        {"xterm-256color", screen, false, 256},
        {"xterm", screen, false, 8},
        {"rxvt-unicode-256color", screen, false, 256},
        {"screen-256color", screen, false, 256},     // no bce claimed to begin with
        {"screen-256color-bce", screen, true, 256},  // screen's own word (defbce on)
        {"tmux-256color", tmux, false, 256},
        {"linux", plain, true, 8},
        {"xterm-direct", plain, true, 8},  // bright colours as bold
        {"xterm-direct", tmux, true, 8},
        {"vt100", plain, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.around.tmux ? " in tmux" : "") +
                     (c.around.gnu_screen ? " in screen" : ""));
        std::string why;
        auto entry = load_terminfo(c.term, -1, why, c.around);
        ASSERT_TRUE(entry.has_value()) << why;
        EXPECT_EQ(entry->back_colour_erase, c.bce);
        EXPECT_EQ(entry->colors, c.colors);
        // Colours 8-15 only where they are the palette's bright colours.
        for (int colour = 8; colour < 16; ++colour)
            EXPECT_EQ(entry->setaf[colour].empty(), c.colors < 16) << colour;
        EXPECT_EQ(entry->surroundings.tmux, c.around.tmux);
    }
}

// The 16 colours of xterm-256color are the palette's; those of xterm-direct's setaf 8-15 are
// RGB values, never sent.
TEST(CapabilityRules, BrightColoursNeverAsDirectColourValues) {
    std::string why;
    auto direct = load_terminfo("xterm-direct", -1, why);
    ASSERT_TRUE(direct.has_value()) << why;
    for (const std::string& sequence : direct->setaf)
        EXPECT_EQ(sequence.find("38:2"), std::string::npos) << sequence;
    EXPECT_EQ(direct->setaf[3], "\x1b[33m");
    EXPECT_FALSE(direct->bold.empty());
}

}  // namespace
}  // namespace veldrano::platform
