#include "platform/plain_display.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/write_all.hpp"

namespace veldrano::platform {
namespace {

// The bytes a display writes into a pipe.
class PipeCapture {
  public:
    PipeCapture() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
    ~PipeCapture() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int fd() const { return fds_[1]; }
    std::string take() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        return out;
    }

  private:
    int fds_[2] = {-1, -1};
};

TEST(PlainDisplay, TextsAsUtf8AndLineEndsAsCrLf) {
    PipeCapture capture;
    PlainDisplay display(capture.fd());
    display.transcript_text("What is the length of one of the edges of the cube? ");
    display.transcript_text("3x");
    display.transcript_line_end();
    display.transcript_line_end();
    display.transcript_text(
        "\xC9\xCD\xBB 98.6\xF8"
        "F \xE3");
    display.transcript_line_end();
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
    display.transcript_text("");
    EXPECT_EQ(capture.take(), "");
}

// Held until the picture is shown (the console shows it before every key wait), then written.
TEST(PlainDisplay, TheTranscriptIsWrittenWhenThePictureIsShown) {
    PipeCapture capture;
    PlainDisplay display(capture.fd());
    display.transcript_text("Enter your choice now: ");
    EXPECT_EQ(capture.take(), "");
    display.show(Picture{});
    EXPECT_EQ(capture.take(), "Enter your choice now: ");
    display.transcript_text("1");
    display.transcript_line_end();
    display.show(Picture{});
    display.show(Picture{});
    EXPECT_EQ(capture.take(), "1\r\n");
}

TEST(PlainDisplay, WhatIsStillHeldIsWrittenWhenTheDisplayEnds) {
    PipeCapture capture;
    {
        PlainDisplay display(capture.fd());
        display.transcript_text("Press the enter key to continue...");
        display.transcript_line_end();
    }
    EXPECT_EQ(capture.take(), "Press the enter key to continue...\r\n");
}

// The first failed write ends the run: it throws, naming the reason (a reader that has gone is
// told apart, as it ends quietly); nothing more is written after it, not even at destruction.
TEST(PlainDisplay, AFailedWriteThrowsOnceAndWritesNothingMore) {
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
            PlainDisplay display(fd);
            display.transcript_text("nobody reads this");
            display.transcript_line_end();
            try {
                display.show(Picture{});
                ADD_FAILURE() << "no WriteError";
            } catch (const WriteError& error) {
                EXPECT_EQ(error.error_number(), c.error_number);
                EXPECT_EQ(error.reader_gone(), c.error_number == EPIPE);
                EXPECT_EQ(std::string(error.what()),
                          std::string("write error: ") + std::strerror(c.error_number));
            }
            display.transcript_text("nor this");
            EXPECT_NO_THROW(display.show(Picture{}));
            display.transcript_text("nor this at the end");
        }
        close(fd);
    }
}

}  // namespace
}  // namespace veldrano::platform
