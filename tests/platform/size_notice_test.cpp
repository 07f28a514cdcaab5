// SPDX-License-Identifier: MIT
#include "platform/terminal/size_notice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrano::platform {
namespace {

size_t columns_of(const std::string& text) {
    size_t columns = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    return columns;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " ") + line;
    return text;
}

const std::string whole_in_tmux =
    "Please make the terminal at least 80 \xC3\x97 25 characters: enlarge its window (in tmux "
    "the status line takes a row: tmux set status off).";
const std::string whole_elsewhere =
    "Please make the terminal at least 80 \xC3\x97 25 characters: enlarge its window.";

// Every width: lines that fit, broken only at spaces, together the whole notice, which names
// the ways out: a larger window, and in tmux its status line (no tmux advice elsewhere).
TEST(SizeNotice, FitsTheWidthAndBreaksOnlyAtSpaces) {
    EXPECT_NE(whole_in_tmux.find("tmux set status off"), std::string::npos);
    for (const bool in_tmux : {true, false}) {
        const std::string& whole = in_tmux ? whole_in_tmux : whole_elsewhere;
        for (int width : {200, 80, 79, 60, 30, 20, 12}) {
            SCOPED_TRACE(std::to_string(width) + (in_tmux ? " in tmux" : " elsewhere"));
            const std::vector<std::string> lines = size_notice_lines(width, 24, true, in_tmux);
            for (const std::string& line : lines) {
                EXPECT_LE(columns_of(line), size_t(width)) << line;
                EXPECT_FALSE(line.empty());
                EXPECT_NE(line.front(), ' ');
                EXPECT_NE(line.back(), ' ');
            }
            EXPECT_EQ(joined(lines), whole);
            // Greedy: the next line's first word would not have fitted on the line before.
            for (size_t i = 1; i < lines.size(); ++i) {
                const std::string next_word = lines[i].substr(0, lines[i].find(' '));
                EXPECT_GT(columns_of(lines[i - 1]) + 1 + columns_of(next_word), size_t(width));
            }
        }
    }
    EXPECT_EQ(size_notice_lines(30, 24, true, true).front(), "Please make the terminal at");
}

TEST(SizeNotice, TooNarrowForAWordOrTooLowForEveryLine) {
    // A word longer than the line is the one thing cut.
    const std::vector<std::string> narrow = size_notice_lines(5, 100, false, true);
    for (const std::string& line : narrow)
        EXPECT_LE(line.size(), 5u) << line;
    EXPECT_EQ(narrow.front(), "Pleas");
    // No more lines than rows: nothing scrolls.
    EXPECT_EQ(size_notice_lines(30, 2, true, true).size(), 2u);
    EXPECT_NE(size_notice_lines(80, 24, false, false).front().find("80 x 25"), std::string::npos);
}

}  // namespace
}  // namespace veldrano::platform
