/*
 * Writes text through a display into a pipe and compares the bytes that come out the other end.
 * Text and line ends collect in the display until a picture is shown or the display is destroyed,
 * so each test must do one of these before it takes the output. The picture's own contents never
 * reach the pipe.
 */
#include "platform/plain_display.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "support/pipe_capture.hpp"

namespace veldrano::platform {
namespace {

using test::PipeCapture;

TEST(PlainDisplay, TextsAsUtf8AndLineEndsAsCrLf) {
    PipeCapture capture;
    PlainDisplay display(capture.fd());
    display.text("What is the length of one of the edges of the cube? ");
    display.text("3x");
    display.line_end();
    display.line_end();
    // The bytes are code page 437: 0xF8 becomes the degree sign and 0xE3 becomes π. The literal is
    // split because F is a hex digit and would be read as part of the \xF8 escape.
    display.text(
        "\xC9\xCD\xBB 98.6\xF8"
        "F \xE3");
    display.line_end();
    display.show(Picture{});
    EXPECT_EQ(capture.take(),
              "What is the length of one of the edges of the cube? 3x\r\n\r\n"
              "╔═╗ 98.6°F π\r\n");
}

TEST(PlainDisplay, PicturesAndTheBellWriteNothing) {
    PipeCapture capture;
    PlainDisplay display(capture.fd());
    Picture p;
    p.at(1, 1) = Cell{'X', 0x1F};
    p.cursor_visible = true;
    display.show(p);
    display.bell();
    display.text("");
    EXPECT_EQ(capture.take(), "");
}

// Held until the picture is shown (the console shows it before every key wait), then written.
TEST(PlainDisplay, TheTranscriptIsWrittenWhenThePictureIsShown) {
    PipeCapture capture;
    PlainDisplay display(capture.fd());
    display.text("Enter your choice now: ");
    EXPECT_EQ(capture.take(), "");
    display.show(Picture{});
    EXPECT_EQ(capture.take(), "Enter your choice now: ");
    display.text("1");
    display.line_end();
    display.show(Picture{});
    // With nothing new held, a second show must not repeat the line.
    display.show(Picture{});
    EXPECT_EQ(capture.take(), "1\r\n");
}

TEST(PlainDisplay, WhatIsStillHeldIsWrittenWhenTheDisplayEnds) {
    PipeCapture capture;
    {
        PlainDisplay display(capture.fd());
        display.text("Press the enter key to continue...");
        display.line_end();
    }
    EXPECT_EQ(capture.take(), "Press the enter key to continue...\r\n");
}

TEST(PlainDisplay, AReaderThatHasGoneIsNotAnError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    // Without this, writing to a pipe with no reader would kill the test process instead of
    // failing with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    PlainDisplay display(fds[1]);
    display.text("nobody reads this");
    display.line_end();
    display.show(Picture{});
    display.text("nor this");
    display.show(Picture{});
    close(fds[1]);
}

}  // namespace
}  // namespace veldrano::platform
