// SPDX-License-Identifier: MIT
#include "platform/platform.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/device_errors.hpp"
#include "platform/stream/stream_display.hpp"
#include "platform/stream/stream_keyboard.hpp"
#include "platform/terminal/keys/terminal_keyboard.hpp"
#include "platform/terminal/screen/terminal_display.hpp"
#include "platform/terminal/screen/terminfo.hpp"
#include "support/pipe_capture.hpp"
#include "support/pty.hpp"
#include "support/pty_pair.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano::platform {
namespace {

using test::same_settings;

// Sets an environment variable for the lifetime of the object (unset: nullopt).
class ScopedVariable {
  public:
    // The old value is copied into a string before the variable changes, because a later setenv or
    // unsetenv may invalidate the pointer from getenv. The name is kept only as a pointer, so it
    // must outlive the object; the callers pass string literals.
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // An empty old_ means the variable did not exist, so it is removed again rather than set to an
    // empty string. Nested objects for one name unwind in reverse order, each restoring what it
    // found.
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Standard error into a pipe while the object lives; what was written there is kept.
class CapturedStandardError {
  public:
    // saved_ duplicates descriptor 2 before the body redirects it; in the other order the real
    // standard error would be lost.
    CapturedStandardError() : saved_(dup(2)) { dup2(pipe_.fd(), 2); }
    // Descriptor 2 is pointed back first, and only then is the spare copy closed. pipe_ is
    // destroyed after this body, when standard error no longer leads into it.
    ~CapturedStandardError() {
        dup2(saved_, 2);
        close(saved_);
    }
    std::string text() { return pipe_.take(); }

  private:
    test::PipeCapture pipe_;
    int saved_;
};

// Gives each test a pseudo-terminal and a pipe, so that either stream can be a terminal or not.
// Tests read the master side to see what the terminal received and compare its settings with
// before_.
class SelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VELDRANO_SKIP_WITHOUT_PTY();
        // Without O_NONBLOCK the read loop in terminal_output would block once the pending output
        // is drained, instead of ending on a failed read.
        fcntl(master_, F_SETFL, O_NONBLOCK);
        ASSERT_EQ(pipe(pipe_), 0);
    }
    // This also runs when SetUp returns early; pipe_ then still holds -1 and close merely fails.
    void TearDown() override {
        for (int fd : {pipe_[0], pipe_[1]})
            close(fd);
    }
    termios now() const { return pty_.settings(); }
    // Reading consumes the output, so each call returns only what has arrived since the previous
    // one.
    std::string terminal_output() {
        std::string out;
        char buffer[8192];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        return out;
    }
    // pty_ must stay declared ahead of master_, terminal_ and before_, which are initialised from
    // it in declaration order.
    test::PtyPair pty_{25, 80};
    const int master_ = pty_.master();
    const int terminal_ = pty_.terminal();
    int pipe_[2] = {-1, -1};
    const termios before_ = pty_.settings_before();
    ScopedVariable locale_{"LC_ALL", "C.UTF-8"};
};

TEST_F(SelectTest, BothStreamsATerminal) {
    ScopedVariable term("TERM", "xterm-256color");
    std::string why;
    const std::optional<TerminfoEntry> entry = load_terminfo("xterm-256color", terminal_, why);
    ASSERT_TRUE(entry && !entry->smkx.empty() && !entry->rmkx.empty());
    {
        // The inner block destroys the platform before the checks below, which look at the
        // terminal after it has been given back.
        Platform p = open_platform(terminal_, terminal_);
        EXPECT_NE(dynamic_cast<TerminalDisplay*>(p.display.get()), nullptr);
        EXPECT_EQ(p.transcript, nullptr);  // the full-screen display keeps none
        EXPECT_NE(dynamic_cast<TerminalKeyboard*>(p.keyboard.get()), nullptr);
        EXPECT_TRUE(p.closing_wait);
        termios raw = now();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
        Picture picture;
        picture.at(1, 1) = Cell{0xC9, 0x03};
        p.display->show(picture);
        // Keypad transmit goes on at once, before any key is read; the picture waits until the
        // program waits for input.
        EXPECT_EQ(terminal_output(), entry->smkx);
        // show alone left only the keypad sequence in the output; pausing the keyboard is what
        // gets the picture written.
        p.keyboard->pause();
        EXPECT_NE(terminal_output().find("╔"), std::string::npos);
    }
    EXPECT_TRUE(same_settings(now(), before_));
    // Given back with keypad transmit off.
    EXPECT_TRUE(terminal_output().ends_with(entry->rmkx));
}

TEST_F(SelectTest, TheLocaleDecidesBetweenUtf8AndAscii) {
    struct Case {
        const char* locale;
        const char* corner;  // how the frame's top-left corner is drawn
    };
    const Case cases[] = {
        {"C.UTF-8", "╔"},          {"C", "+"}, {"POSIX", "+"},
        {"xx_YY.UTF-8", "╔"},  // named UTF-8 but not installed: judged by its name
        {"xx_YY.ISO-8859-1", "+"},
    };
    ScopedVariable term("TERM", "xterm-256color");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Hides the fixture's C.UTF-8 for one round and must precede open_platform, so that the
        // platform opens under this locale.
        ScopedVariable locale("LC_ALL", c.locale);
        Platform p = open_platform(pipe_[0], terminal_);
        Picture picture;
        picture.at(1, 1) = Cell{0xC9, 0x03};
        // The result is dropped on purpose: this discards the opening sequences, leaving only the
        // output of show and pause for the checks.
        terminal_output();
        p.display->show(picture);
        p.keyboard->pause();
        std::string out = terminal_output();
        EXPECT_NE(out.find(c.corner), std::string::npos) << out;
        // The cast matters where char is signed: the first byte of ╔, 0xE2, would compare as -30
        // and slip under 0x80.
        if (std::string(c.corner) == "+") {
            for (char b : out)
                ASSERT_LT(static_cast<unsigned char>(b), 0x80);
        }
    }
}

TEST_F(SelectTest, KeysFromAPipeWithTheFullScreen) {
    ScopedVariable term("TERM", "xterm-256color");
    {
        Platform p = open_platform(pipe_[0], terminal_);
        EXPECT_NE(dynamic_cast<TerminalDisplay*>(p.display.get()), nullptr);
        EXPECT_EQ(p.transcript, nullptr);  // the full-screen display keeps none
        EXPECT_NE(dynamic_cast<StreamKeyboard*>(p.keyboard.get()), nullptr);
        EXPECT_FALSE(p.closing_wait);
        EXPECT_EQ(now().c_lflag & ECHO, 0u);  // what is typed meanwhile does not mar the screen
        // The key is in the pipe before wait_key is called, so the wait has something to read and
        // does not hang.
        ASSERT_EQ(write(pipe_[1], "7\n", 2), 2);
        KeyEvent event = p.keyboard->wait_key();
        EXPECT_EQ(event.kind, KeyEvent::Kind::key);
    }
    EXPECT_TRUE(same_settings(now(), before_));
}

TEST_F(SelectTest, TypedKeysWithTheOutputToAPipe) {
    ScopedVariable term("TERM", "xterm-256color");
    {
        // Declared before the platform, so it catches messages written while opening and is
        // destroyed after it.
        CapturedStandardError error;
        Platform p = open_platform(terminal_, pipe_[1]);
        EXPECT_NE(dynamic_cast<StreamDisplay*>(p.display.get()), nullptr);
        // The transcript is the display object itself seen through its Transcript base, not a
        // separate object.
        EXPECT_EQ(p.transcript, dynamic_cast<Transcript*>(p.display.get()));
        EXPECT_NE(dynamic_cast<TerminalKeyboard*>(p.keyboard.get()), nullptr);
        EXPECT_FALSE(p.closing_wait);
        // The terminal is switched for key input even though nothing is drawn on it.
        EXPECT_EQ(now().c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(error.text(), "");  // a plain stream into a pipe is no surprise
    }
    EXPECT_TRUE(same_settings(now(), before_));
    // Nothing of the terminal's sequences went into the terminal.
    EXPECT_EQ(terminal_output(), "");
}

TEST_F(SelectTest, TerminalsThatCannotBeDrawnOnGetThePlainStreamAndALineWhy) {
    // An unset TERM and an empty one are separate cases that must give the same reason.
    struct Case {
        std::optional<std::string> term;
        const char* why;
    };
    const Case cases[] = {
        {std::nullopt, "TERM is not set"},
        {"", "TERM is not set"},
        {"dumb", "\"dumb\" cannot position the cursor"},
        {"no-such-terminal", "\"no-such-terminal\" is not known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term.value_or("(unset)"));
        ScopedVariable term("TERM", c.term);
        CapturedStandardError error;
        Platform p = open_platform(pipe_[0], terminal_);
        EXPECT_NE(dynamic_cast<StreamDisplay*>(p.display.get()), nullptr);
        EXPECT_EQ(p.transcript, dynamic_cast<Transcript*>(p.display.get()));
        std::string line = error.text();
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
        EXPECT_EQ(line.back(), '\n');
        // The first newline must also be the last character: for "abc\n" find gives 3, which is 4
        // - 1. A second line would put the first newline earlier.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    }
}

// Keys that cannot be read (standard input a directory) end the program with a ReadError, the
// terminal that shows the screen given back as it was.
TEST_F(SelectTest, AnInputThatCannotBeReadIsAReadErrorAndTheTerminalIsGivenBack) {
    ScopedVariable term("TERM", "xterm-256color");
    // Opening a directory read-only succeeds and only reading it fails, with EISDIR, so the error
    // appears in wait_key rather than in open_platform.
    const int directory = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    {
        Platform p = open_platform(directory, terminal_);
        EXPECT_NE(dynamic_cast<TerminalDisplay*>(p.display.get()), nullptr);
        // Shows that the settings really were changed; otherwise the final comparison would hold
        // even if nothing were restored.
        EXPECT_FALSE(same_settings(now(), before_));
        try {
            p.keyboard->wait_key();
            ADD_FAILURE() << "no ReadError";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.error_number(), EISDIR);
            EXPECT_STREQ(error.what(), "read error: Is a directory");
        }
    }
    EXPECT_TRUE(same_settings(now(), before_));
    close(directory);
}

TEST_F(SelectTest, NeitherStreamATerminal) {
    // A second pipe keeps the output apart from pipe_, whose read end serves as the keyboard's
    // input.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    {
        Platform p = open_platform(pipe_[0], out[1]);
        EXPECT_NE(dynamic_cast<StreamDisplay*>(p.display.get()), nullptr);
        EXPECT_EQ(p.transcript, dynamic_cast<Transcript*>(p.display.get()));
        EXPECT_NE(dynamic_cast<StreamKeyboard*>(p.keyboard.get()), nullptr);
        EXPECT_FALSE(p.closing_wait);
        EXPECT_EQ(p.session, nullptr);
    }
    // Closed only after the platform is gone, so its output descriptor stays valid throughout its
    // life.
    close(out[0]);
    close(out[1]);
}

}  // namespace
}  // namespace veldrano::platform
