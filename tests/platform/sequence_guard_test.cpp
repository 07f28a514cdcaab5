// SPDX-License-Identifier: MIT
// The sequence guard in front of libtermkey: what it holds back, and that it never holds more
// than one short sequence, whatever comes (so every byte costs bounded work).

#include "platform/terminal/keys/sequence_guard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keys/terminal_keys.hpp"

namespace veldrano::platform {
namespace {

// What the guard passes on after each push, nothing held back at the end; with the key decoder's
// rewrite, as the decoder builds it.
std::vector<std::string> pass(const std::vector<std::string>& pushes, bool release = false) {
    SequenceGuard guard(true, rewrite_for_libtermkey);
    std::vector<std::string> passed;
    for (const std::string& bytes : pushes) {
        guard.push(bytes);
        std::string out;
        guard.take(out, release);
        passed.push_back(out);
    }
    return passed;
}

using Passed = std::vector<std::string>;

TEST(SequenceGuardTest, ACharacterIsPassedOnWholeOrAsItStands) {
    // Held until its last byte comes.
    EXPECT_EQ(pass({"\xE2\x95", "\x90"}), (Passed{"", "\xE2\x95\x90"}));
    // Broken off by a byte that cannot continue it: the bytes so far, then that byte.
    EXPECT_EQ(pass({"\xE2\x95", "a"}), (Passed{"",
                                               "\xE2\x95"
                                               "a"}));
    // Let go as it stands once the escape wait has passed: what comes after is no part of it,
    // and a C1 byte among it is an unknown key, not the start of a sequence.
    EXPECT_EQ(pass({"\xD1",
                    "\x9B\x9B"
                    "5"},
                   true),
              (Passed{"\xD1", "\x1B[0z\x1B[0z5"}));
    EXPECT_EQ(pass({"\xE2", "\x95\x90"}, true), (Passed{"\xE2", "\x1B[0z\x1B[0z"}));
}

// libtermkey reads a run of ESC bytes as one key, whatever its length: only the last two are
// passed on (and held, while nothing else has come).
TEST(SequenceGuardTest, ARunOfEscBytesIsCutToItsLastTwo) {
    EXPECT_EQ(pass({"\x1B\x1B\x1B"}, true), (Passed{"\x1B\x1B"}));
    EXPECT_EQ(pass({"\x1B\x1B\x1B\x1B[A"}), (Passed{"\x1B\x1B[A"}));
    EXPECT_EQ(pass({"\x1B", "\x1B", "\x1B", "x"}), (Passed{"", "", "", "\x1B\x1Bx"}));
    EXPECT_EQ(pass({"\x1B\x1B\x1B\x1BOd"}), (Passed{"\x1B\x1B[1;7D"}));
}

// libtermkey reads ESC ] and ESC P as strings up to BEL, ST or ESC \, scanning raw bytes: the
// guard passes such a string on as one unknown key, so that where it ends is never libtermkey's
// to find (an ST inside a UTF-8 character would leave the bytes after it to be read as a key).
TEST(SequenceGuardTest, AControlStringIsOneUnknownKeyOrAltWithItsIntroducer) {
    const std::string unknown(SequenceGuard::unknown);
    EXPECT_EQ(pass({"\x1B]0;title\x07x"}), (Passed{unknown + "x"}));
    EXPECT_EQ(pass({"\x1BP1$r0m\x1B", "\\x"}), (Passed{"", unknown + "x"}));
    // The string ends at an ST among a character's bytes; the 8-bit CSI after it is no sequence.
    EXPECT_EQ(pass({"\x1B]\xFC\x9C\x9B/A"}), (Passed{unknown + unknown + "/A"}));
    // Let go unfinished, or too long to be a string: Alt with ']' or 'P', then the rest as keys.
    EXPECT_EQ(pass({"\x1B]", "ab"}, true), (Passed{"\x1B[93;3u", "ab"}));
    EXPECT_EQ(pass({"\x1B\x1BP"}, true), (Passed{"\x1B\x1B[80;3u"}));
    const std::string long_string = "\x1B]" + std::string(40, 'a');
    EXPECT_EQ(pass({long_string}), (Passed{"\x1B[93;3u" + std::string(40, 'a')}));
}

// The sequences offered to the rewrite, by a rewrite that takes none.
std::vector<std::string> offered;
bool record(std::string_view sequence, std::string&) {
    offered.emplace_back(sequence);
    return false;
}

TEST(SequenceGuardTest, OffersEachCompleteSequenceToTheRewrite) {
    offered.clear();
    SequenceGuard guard(true, record);
    guard.push("\x1B[A\x1BOdx\x1B[1;5~\x1B\x1B[2$y\x1B[?1h\x1B[7");
    std::string out;
    guard.take(out, false);
    EXPECT_EQ(offered, (std::vector<std::string>{"\x1B[A", "\x1BOd", "\x1B[1;5~", "\x1B\x1B[2$"}));
    // Not rewritten, ESC O passes as it is; ESC [ 2 $ is an intermediate byte waiting for the
    // final one, and an unknown key with it; the private sequence is never offered.
    EXPECT_EQ(out, "\x1B[A\x1BOdx\x1B[1;5~\x1B[0z\x1B[0z");
    EXPECT_TRUE(guard.holding());
}

// Runs that would otherwise be held whole, pushed a byte at a time and in large pieces: after
// every push the guard holds one short sequence at most, and passes on four bytes per byte at most.
TEST(SequenceGuardTest, HoldsOneShortSequenceAtMostWhateverComes) {
    struct Run {
        std::string start;
        std::string unit;  // repeated
    };
    const std::vector<Run> runs = {
        {"", "\x1B"},     {"\x1B[", "1"},  {"\x1B[", ";"}, {"\x1B\x1B[", "1;"},  {"\x1B[", " "},
        {"", "\x1BO"},    {"", "\x1B[1$"}, {"", "\xC3"},   {"", "\xF7\x80\x80"}, {"", "\x9B"},
        {"", "\x1B\xC3"}, {"\x1B]", "a"},  {"", "\x1BP"},
    };
    for (const Run& run : runs) {
        std::string bytes = run.start;
        while (bytes.size() < 20'000)
            bytes += run.unit;
        for (size_t piece : {size_t{1}, size_t{4096}}) {
            SequenceGuard guard(true);
            size_t passed = 0;
            size_t most = 0;
            for (size_t at = 0; at < bytes.size(); at += piece) {
                guard.push(std::string_view(bytes).substr(at, piece));
                std::string out;
                guard.take(out, false);
                passed += out.size();
                most = std::max(most, guard.held());
            }
            EXPECT_LE(most, SequenceGuard::most_held) << "piece " << piece << ", unit " << run.unit;
            EXPECT_LE(passed, 4 * bytes.size()) << "piece " << piece << ", unit " << run.unit;
        }
    }
}

}  // namespace
}  // namespace veldrano::platform
