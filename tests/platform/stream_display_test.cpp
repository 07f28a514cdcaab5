// SPDX-License-Identifier: MIT
#include "platform/stream/stream_display.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/write_all.hpp"
#include "support/emulated_terminal.hpp"
#include "support/pipe_capture.hpp"

namespace veldrano::platform {
namespace {

using test::EmulatedTerminal;
using test::PipeCapture;

TEST(StreamDisplay, TextsAsUtf8AndLineEndsAsCrLf) {
    PipeCapture capture;
    StreamDisplay display(capture.fd());
    display.text("What is the length of one of the edges of the cube? ");
    display.text("3x");
    display.line_end();
    display.line_end();
    display.text(
        "\xC9\xCD\xBB 98.6\xF8"
        "F \xE3");
    display.line_end();
    display.show(Picture{});
    EXPECT_EQ(capture.take(),
              "What is the length of one of the edges of the cube? 3x\r\n\r\n"
              "╔═╗ 98.6°F π\r\n");
}

TEST(StreamDisplay, PicturesAndTheBellWriteNothing) {
    PipeCapture capture;
    StreamDisplay display(capture.fd());
    Picture p;
    p.at(1, 1) = Cell{'X', 0x1F};
    p.cursor_visible = true;
    display.show(p);
    display.bell();
    display.text("");
    EXPECT_EQ(capture.take(), "");
}

// Held until the picture is shown (the console shows it before every key wait), then written.
TEST(StreamDisplay, TheTranscriptIsWrittenWhenThePictureIsShown) {
    PipeCapture capture;
    StreamDisplay display(capture.fd());
    display.text("Enter your choice now: ");
    EXPECT_EQ(capture.take(), "");
    display.show(Picture{});
    EXPECT_EQ(capture.take(), "Enter your choice now: ");
    display.text("1");
    display.line_end();
    display.show(Picture{});
    display.show(Picture{});
    EXPECT_EQ(capture.take(), "1\r\n");
}

TEST(StreamDisplay, WhatIsStillHeldIsWrittenWhenTheDisplayEnds) {
    PipeCapture capture;
    {
        StreamDisplay display(capture.fd());
        display.text("Press the enter key to continue...");
        display.line_end();
    }
    EXPECT_EQ(capture.take(), "Press the enter key to continue...\r\n");
}

// With echo_edits, a terminal that only takes lines shows the line being edited as the picture
// has it, and the entered line once: fed to an emulated terminal, the row after every step.
TEST(StreamDisplay, EchoesTheEditedLineAndEntersItOnce) {
    PipeCapture capture;
    EmulatedTerminal terminal(25, 80);
    StreamDisplay display(capture.fd(), true);
    Picture p;
    p.cursor_visible = true;
    // The prompt: the picture has it on row 5 from column 10, the transcript as its text.
    const std::string prompt = "Which one? ";
    for (size_t i = 0; i < prompt.size(); ++i)
        p.at(5, 10 + static_cast<int>(i)) = Cell{static_cast<uint8_t>(prompt[i]), 0x07};
    p.cursor_row = 5;
    p.cursor_column = 21;
    display.text(prompt);
    struct Step {
        const char* what;
        std::string line;   // the edit line on the picture's row 5 from column 21
        int cursor;         // the picture's cursor column
        std::string shown;  // the terminal's first row, trimmed
        int shown_cursor;   // the terminal's cursor column
    };
    const Step steps[] = {
        {"waiting", "", 21, "Which one?", 12},
        {"typed 1", "1", 22, "Which one? 1", 13},
        {"typed 23", "123", 24, "Which one? 123", 15},
        {"moved left", "123", 23, "Which one? 123", 14},
        {"deleted before the cursor", "13", 22, "Which one? 13", 13},
        {"typed a blank at the end", "13 ", 24, "Which one? 13", 15},
        {"erased all", "", 21, "Which one?", 12},
        {"typed 42", "42", 23, "Which one? 42", 14},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int column = 21; column <= 80; ++column) {
            const size_t i = static_cast<size_t>(column - 21);
            p.at(5, column) = Cell{i < step.line.size() ? static_cast<uint8_t>(step.line[i])
                                                        : static_cast<uint8_t>(' '),
                                   0x07};
        }
        p.cursor_column = step.cursor;
        display.show(p);
        terminal.write(capture.take());
        std::string row = terminal.row_text(1);
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, step.shown);
        EXPECT_EQ(terminal.cursor_row(), 1);
        EXPECT_EQ(terminal.cursor_column(), step.shown_cursor);
    }
    // Enter: the transcript writes the line itself, over the echo.
    display.text("42");
    display.line_end();
    p.cursor_row = 6;
    p.cursor_column = 1;
    display.show(p);
    terminal.write(capture.take());
    EXPECT_EQ(terminal.row_text(1).substr(0, 14), "Which one? 42 ");
    EXPECT_EQ(terminal.cursor_row(), 2);
    EXPECT_EQ(terminal.cursor_column(), 1);
}

// Without echo_edits (the output is a pipe or a file) the picture writes nothing.
TEST(StreamDisplay, NoEchoIntoAStream) {
    PipeCapture capture;
    StreamDisplay display(capture.fd());
    Picture p;
    p.cursor_visible = true;
    display.text("Which one? ");
    display.show(p);
    p.at(1, 1) = Cell{'7', 0x07};
    p.cursor_column = 2;
    display.show(p);
    EXPECT_EQ(capture.take(), "Which one? ");
}

// The first failed write ends the run: it throws, naming the reason (a reader that has gone is
// told apart, as it ends quietly); nothing more is written after it, not even at destruction.
TEST(StreamDisplay, AFailedWriteThrowsOnceAndWritesNothingMore) {
    signal(SIGPIPE, SIG_IGN);
    struct Case {
        const char* name;
        int error_number;
    };
    for (const Case& c : {Case{"reader gone", EPIPE}, Case{"full disk", ENOSPC}}) {
        SCOPED_TRACE(c.name);
        int fd = -1;
        int fds[2] = {-1, -1};
        if (c.error_number == EPIPE) {
            ASSERT_EQ(pipe(fds), 0);
            close(fds[0]);
            fd = fds[1];
        } else {
            fd = open("/dev/full", O_WRONLY);
            ASSERT_GE(fd, 0);
        }
        {
            StreamDisplay display(fd);
            display.text("nobody reads this");
            display.line_end();
            try {
                display.show(Picture{});
                ADD_FAILURE() << "no WriteError";
            } catch (const WriteError& error) {
                EXPECT_EQ(error.error_number(), c.error_number);
                EXPECT_EQ(error.reader_gone(), c.error_number == EPIPE);
                EXPECT_EQ(std::string(error.what()),
                          std::string("write error: ") + std::strerror(c.error_number));
            }
            display.text("nor this");
            EXPECT_NO_THROW(display.show(Picture{}));
            display.text("nor this at the end");
        }
        close(fd);
    }
}

}  // namespace
}  // namespace veldrano::platform
