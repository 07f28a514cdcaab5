// SPDX-License-Identifier: MIT
// The break among random mixes of what happens to a terminal: a few hundred sequences of
// resizes (too small for the screen as well), pastes (Ctrl+S and Ctrl+Q among their bytes),
// stops and continues with keys typed while stopped, and pauses, each ended by Ctrl+C or
// SIGINT. The break must show every time (support/break_sequences.hpp). The sequences come from
// a fixed seed, so a failure names one that can be run again.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/break_sequences.hpp"
#include "support/pty.hpp"

namespace veldrano {
namespace {

using test::BreakSequence;

constexpr int sequence_count = 300;

struct Size {
    int rows;
    int columns;
};
constexpr Size sizes[] = {{1, 1}, {5, 10}, {20, 60}, {24, 80}, {25, 80}, {30, 100}};
const char* const terms[] = {"ansi", "xterm-256color", "linux", "vt100", "screen"};

// Keys that stay on the screen they were typed on (no Enter, no Ctrl+C or Ctrl+Z), with the
// terminal's flow-control keys among them.
std::string random_keys(std::mt19937& random, int most) {
    static const std::string alphabet = "0123456789abcxyz .-\x13\x11\x7f";
    std::uniform_int_distribution<int> length(1, most);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string keys;
    for (int n = length(random); n > 0; --n)
        keys += alphabet[pick(random)];
    return keys;
}

BreakSequence random_sequence(std::mt19937& random) {
    auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto any_size = [&] {
        return sizes[std::uniform_int_distribution<size_t>(0, std::size(sizes) - 1)(random)];
    };
    const Size start = any_size();
    BreakSequence sequence{
        terms[std::uniform_int_distribution<size_t>(0, std::size(terms) - 1)(random)],
        start.rows,
        start.columns,
        {},
        chance(50),
        chance(50)};
    constexpr int pauses[] = {0, 0, 1, 5, 20};
    for (int n = std::uniform_int_distribution<int>(1, 6)(random); n > 0; --n) {
        const int pause_ms =
            pauses[std::uniform_int_distribution<size_t>(0, std::size(pauses) - 1)(random)];
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
            case 0: {
                const Size size = any_size();
                sequence.steps.push_back(test::resize_step(size.rows, size.columns, pause_ms));
                break;
            }
            case 1:
                sequence.steps.push_back(test::paste_step(random_keys(random, 300), pause_ms));
                break;
            default:
                sequence.steps.push_back(
                    test::stop_step(chance(30) ? random_keys(random, 8) : "", pause_ms));
                break;
        }
    }
    return sequence;
}

TEST(BreakStress, TheBreakShowsAfterEveryMix) {
    VELDRANO_SKIP_WITHOUT_PTY();
    std::mt19937 random(22);
    for (int i = 0; i < sequence_count; ++i) {
        const BreakSequence sequence = random_sequence(random);
        ASSERT_TRUE(test::break_shows(sequence)) << "sequence " << i;
    }
}

}  // namespace
}  // namespace veldrano
