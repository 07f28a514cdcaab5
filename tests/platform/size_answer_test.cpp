// SPDX-License-Identifier: MIT
// The terminal's answer to the size report, read in-process from a pipe: which bytes begin an
// answer, which answers are believed, and what becomes of an answer that is cut off or late.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/terminal/window_size_request.hpp"

namespace veldrano::platform {
namespace {

TEST(SizeAnswer, TellsWhereTheBytesEndInTheBeginningOfAnAnswer) {
    struct Case {
        std::string bytes;
        std::optional<size_t> start;  // none: bytes.size()
    };
    constexpr std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {"\x1b[8;24;", 0},
        {"ab\x1b[8;24;80", 2},
        {"\x1b[8", 0},
        {"\x1b[", 0},
        {"\x1b[8;", 0},
        {"\x1b[8;24;\x1b[8;2", 7},
        {"a\x1b", none},  // a lone ESC is the Escape key as much as an answer's start
        {"\x1b[8;24;80t", none},
        {"\x1b[8;;", none},
        {"\x1b[9", none},
        {"\x1b[8;12345", none},
        {"\x1b[8;24;80;", none},
        {"\x1b[8;24;a", none},
        {"", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(c.bytes.empty() ? 0 : 1));
        EXPECT_EQ(unfinished_answer_start(c.bytes), c.start.value_or(c.bytes.size()));
    }
}

TEST(SizeAnswer, OnlyTheKernelsOwnSizeOfAtLeastOneByOneAgrees) {
    struct Case {
        TerminalSize answer;
        std::optional<TerminalSize> kernel;
        bool agrees;
    };
    const Case cases[] = {
        {{24, 80}, TerminalSize{24, 80}, true},  {{1, 1}, TerminalSize{1, 1}, true},
        {{24, 80}, TerminalSize{80, 24}, false}, {{24, 80}, TerminalSize{25, 80}, false},
        {{0, 0}, TerminalSize{0, 0}, false},     {{0, 80}, TerminalSize{0, 80}, false},
        {{24, 80}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer.rows) + "x" + std::to_string(c.answer.columns));
        EXPECT_EQ(answer_agrees(c.answer, c.kernel), c.agrees);
    }
}

// The answer's wait, with its input a pipe the test writes into: the bytes there at the start,
// then (after `later_after`) the later bytes.
class AnswerWait : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(input_, O_CLOEXEC), 0);
        output_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(output_, 0);
    }
    void TearDown() override {
        for (int fd : {input_[0], input_[1], output_})
            if (fd >= 0) close(fd);
    }

    std::optional<TerminalSize> ask(const std::string& at_once, const std::string& later,
                                    std::chrono::milliseconds later_after, std::string& typed) {
        EXPECT_EQ(write(input_[1], at_once.data(), at_once.size()), ssize_t(at_once.size()));
        std::thread writer([&] {
            if (later.empty()) return;
            std::this_thread::sleep_for(later_after);
            EXPECT_EQ(write(input_[1], later.data(), later.size()), ssize_t(later.size()));
        });
        const auto answer = ask_text_area_size(input_[0], output_, timeout_ms, typed);
        writer.join();
        return answer;
    }

    // Long enough that the late bytes come well after the first deadline and well before the
    // second, on a loaded machine too.
    static constexpr int timeout_ms = 400;
    int input_[2] = {-1, -1};
    int output_ = -1;
};

TEST_F(AnswerWait, ACutOffAnswerIsDroppedAndTheKeysBeforeItAreKept) {
    std::string typed;
    EXPECT_FALSE(ask("ab\x1b[8;24;", "", {}, typed).has_value());
    EXPECT_EQ(typed, "ab");
}

TEST_F(AnswerWait, AnAnswerBegunInTimeGetsAsLongAgainToComplete) {
    std::string typed;
    const auto answer = ask("x\x1b[8;24;", "80ty", std::chrono::milliseconds(600), typed);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->rows, 24);
    EXPECT_EQ(answer->columns, 80);
    EXPECT_EQ(typed, "xy");
}

TEST_F(AnswerWait, NoAnswerLeavesTheTypedKeysAsTheyCame) {
    std::string typed;
    EXPECT_FALSE(ask("12\x1b[A\r", "", {}, typed).has_value());
    EXPECT_EQ(typed, "12\x1b[A\r");
}

}  // namespace
}  // namespace veldrano::platform
