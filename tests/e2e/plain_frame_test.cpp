// SPDX-License-Identifier: MIT
// The real program with its standard streams piped: the transcript of the screens around the
// calculations, the end of input, and the command line.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "flow/screen_texts.hpp"
#include "support/program_runs.hpp"
#include "support/screen_rows.hpp"
#include "support/transcript_lines.hpp"
#include "veldrano_version.hpp"

namespace veldrano {
namespace {

using test::run_plain;
using test::same_transcript;
using test::transcript_lines;
using test::veldrano_program;

// Runs the real program as a process of its own, feeds it typed lines through a pipe and compares
// its output, error stream and exit status with what is expected. The expected transcripts are put
// together from header(), main_menu() and closing(), with the prompts and the echoed entries
// placed between them, so a change to a screen's text is made in one builder. The command-line
// tests then cover the two options that print and leave, and the arguments that are refused before
// the program starts.
constexpr std::string_view notice = screen_texts::notice;

std::string frame(std::string_view first, std::string_view last) {
    // The line characters take several bytes each in UTF-8, so they are appended as strings, not
    // as a repeated char. With the two ends, the 78 middle pieces make a row of 80 columns.
    std::string row(first);
    for (int i = 0; i < 78; ++i)
        row += "═";
    return row += last;
}

const std::string top = frame("╔", "╗");
const std::string separator = frame("╠", "╣");
const std::string bottom = frame("╚", "╝");

std::string header() {
    return transcript_lines({"Veldrano Program", "Version 1.02", notice, top, "║", "║", "║", "║",
                             separator, "║", "║", bottom});
}

std::string main_menu() {
    // The menu screen repeats the whole title heading above its choices, so header() appears twice
    // in a run that gets this far.
    return header() +
           transcript_lines({"Please select your option now...",
                             "1. Calculate the area or volume of a geometric figure.",
                             "2. Make a miscellaneous geometric calculation.",
                             "3. Do simple math computations.", "4. Do miscellaneous conversions.",
                             "Any other key to exit."});
}

std::string closing() {
    // Here the frame comes before the title lines, the reverse of header(), and has six rows above
    // the separator where header() has four.
    return transcript_lines({top, "║", "║", "║", "║", "║", "║", separator, "║", "║", bottom,
                             "Veldrano Program", "Version 1.02", notice});
}

TEST(PlainStream, TitleMainMenuAndClosingScreen) {
    // The three Enters answer the title prompt, the menu and the exit prompt. An empty menu entry
    // counts as any other key and leads to the closing screen.
    const test::PlainRun run = run_plain("\n\n\n", veldrano_program());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(same_transcript(run.output, header() + "Press the enter key to continue...\r\n" +
                                                main_menu() + "Enter your choice now? \r\n" +
                                                closing() + "Press the enter key to exit...\r\n"));
}

// CR LF is one Enter, a CR alone another; the last line has no line end and is entered all the
// same.
TEST(PlainStream, CarriageReturnsAndAMissingLastLineEndAreEnterToo) {
    // The entries are an empty one for the title, 12 for the menu, which matches no option, and 7
    // for the exit prompt, completed by the end of input.
    const test::PlainRun run = run_plain("\r\n12\r7", veldrano_program());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(same_transcript(run.output, header() + "Press the enter key to continue...\r\n" +
                                                main_menu() + "Enter your choice now? 12\r\n" +
                                                closing() + "Press the enter key to exit...7\r\n"));
}

TEST(PlainStream, EndOfInputAtTheTitlePromptEndsQuietly) {
    const test::PlainRun run = run_plain("", veldrano_program());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    // The transcript stops right behind the prompt, with no line end, because no entry was made.
    EXPECT_TRUE(same_transcript(run.output, header() + "Press the enter key to continue..."));
}

TEST(PlainStream, RejectedTitleEntryIsAskedAgain) {
    // The title prompt refuses text but takes a number. Input then runs out at the menu, so the
    // transcript ends with the menu's prompt.
    const test::PlainRun run = run_plain("abc\n7\n", veldrano_program());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(same_transcript(
        run.output, header() +
                        "Press the enter key to continue...abc\r\n\r\nRedo from start\r\n"
                        "Press the enter key to continue...7\r\n" +
                        main_menu() + "Enter your choice now? "));
}

TEST(PlainStream, UnmatchedFigureMenuEntryIsFollowedByTheMainMenuAlone) {
    const test::PlainRun run = run_plain("\n1\n3\n", veldrano_program());
    EXPECT_EQ(run.status, 0);
    const std::string after = "Which one do you choose? 3\r\n";
    const std::size_t at = run.output.find(after);
    // Must stop the test when the text is missing: adding to npos wraps round to a small offset,
    // and the comparison below would then look at the wrong part of the output.
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(same_transcript(run.output.substr(at + after.size()),
                                main_menu() + "Enter your choice now? "));
}

// An entry keeps its first 255 characters however the bytes arrive: every byte of the stream is
// a batch of its own, so the limit drops exactly the excess, whether the program reads the bytes
// in one piece or one at a time.
TEST(PlainStream, AnOverlongEntryIsTheSameInOneWriteAndByteByByte) {
    // The entry is 260 characters long. The limit keeps 255 of the ones and drops the last one and
    // the four twos, and what is left matches no menu option.
    const std::string input = "\n" + std::string(256, '1') + "2222\n\n";
    const std::string expected = header() + "Press the enter key to continue...\r\n" + main_menu() +
                                 "Enter your choice now? " + std::string(255, '1') + "\r\n" +
                                 closing() + "Press the enter key to exit...\r\n";
    const test::PlainRun at_once = run_plain(input, veldrano_program());
    EXPECT_EQ(at_once.status, 0);
    EXPECT_TRUE(same_transcript(at_once.output, expected));
    const test::PlainRun byte_by_byte = test::run_plain_byte_by_byte(input, veldrano_program());
    EXPECT_EQ(byte_by_byte.status, 0);
    EXPECT_TRUE(same_transcript(byte_by_byte.output, expected));
}

TEST(CommandLine, HelpGoesToStandardOutput) {
    const test::PlainRun run = run_plain("", veldrano_program({"--help"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output.starts_with("Usage: veldrano")) << run.output.substr(0, 200);
    EXPECT_NE(run.output.find("--version"), std::string::npos);
    EXPECT_TRUE(run.output.ends_with("\n"));
}

// The GNU form: the release from project(VERSION), the copyright, the licence, the warranty.
TEST(CommandLine, VersionGoesToStandardOutput) {
    const test::PlainRun run = run_plain("", veldrano_program({"--version"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    // The release number comes from the version header, so a new release needs no edit here. It is
    // separate from the version line on the screens.
    EXPECT_EQ(run.output, "veldrano " + std::string(release_version) +
                              "\n"
                              "Copyright (C) 2026 The Veldrano authors\n"
                              "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(CommandLine, HelpThatCannotBeWrittenFails) {
    // Writes to /dev/full fail with the no-space error. The shell is there for the redirection,
    // and exec replaces it with the program, so the status checked is the program's own.
    test::RunOptions shell{
        "/bin/sh", {"-c", std::string("exec '") + VELDRANO_BINARY + "' --help >/dev/full"}, {}};
    const test::PlainRun run = run_plain("", shell);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "veldrano: write error: No space left on device\n");
}

// The named member is a view and owns nothing, so give it a string literal, as the list below
// does.
struct BadArguments {
    std::vector<std::string> arguments;
    std::string_view named;  // the argument the message names
};

// GoogleTest finds this function by its parameter type and uses it to print the test's parameter.
// The quotes keep an empty argument visible.
void PrintTo(const BadArguments& bad, std::ostream* out) {
    for (const std::string& argument : bad.arguments)
        *out << "'" << argument << "' ";
}

class UsageError : public ::testing::TestWithParam<BadArguments> {};

TEST_P(UsageError, OneLineOnStandardErrorAndStatusTwo) {
    // These three Enters would carry a normal run through to its end, so empty output shows that
    // the argument stopped it.
    const test::PlainRun run = run_plain("\n\n\n", veldrano_program(GetParam().arguments));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");  // the program did not run
    ASSERT_TRUE(run.errors.ends_with("\n")) << run.errors;
    // The first line feed is also the last byte, which means the message is exactly one line.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_TRUE(run.errors.starts_with("veldrano: ")) << run.errors;
    const std::string quoted = std::string("'").append(GetParam().named).append("'");
    EXPECT_NE(run.errors.find(quoted), std::string::npos) << run.errors;
}

// The message names the first argument that cannot be accepted where it stands: the one after a
// complete --help or --version, or an x that comes before --help. The empty argument has to appear
// as a pair of quotes.
INSTANTIATE_TEST_SUITE_P(Arguments, UsageError,
                         ::testing::Values(BadArguments{{"-h"}, "-h"},
                                           BadArguments{{"--bogus"}, "--bogus"},
                                           BadArguments{{"1"}, "1"}, BadArguments{{""}, ""},
                                           BadArguments{{"--help", "more"}, "more"},
                                           BadArguments{{"--version", "--help"}, "--help"},
                                           BadArguments{{"x", "--help"}, "x"}));

}  // namespace
}  // namespace veldrano
