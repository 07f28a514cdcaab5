// SPDX-License-Identifier: MIT
#include "platform/terminal/keys/terminal_keyboard.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/device_errors.hpp"
#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signals.hpp"
#include "support/key_text.hpp"
#include "support/pty.hpp"
#include "support/pty_pair.hpp"

namespace veldrano::platform {
namespace {

using ::testing::ElementsAre;

// Types bytes into the master side of a real pseudo-terminal and checks that wait_key() on the
// slave side returns the expected keys in the order typed. The signal flags and the wake
// descriptor belong to the whole process, so the fixture resets them before each test and puts the
// slave in raw mode. The tests then build a keyboard on that slave and cover decoding, breaks and
// resizes that arrive as signals, held keys, discarding and hang-up.
const Key enter = Key::named(KeyName::enter);
Key ch(uint8_t code) {
    return Key::character(code);
}

// A pseudo-terminal in raw mode, as the terminal session leaves it: the test types into the
// master side, the keyboard reads the slave side.
class TerminalKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VELDRANO_SKIP_WITHOUT_PTY();
        install_signal_handlers();
        // Raw mode clears ICANON, so bytes can be read without a newline, ICRNL, so Enter stays
        // \r, and ISIG, so byte 3 arrives as input.
        termios raw = pty_.settings_before();
        cfmakeraw(&raw);
        ASSERT_EQ(tcsetattr(slave_, TCSANOW, &raw), 0);
        // A flag left set by an earlier test would show up in this one, for instance as a break
        // ahead of the first key.
        signal_flags().break_requested = false;
        signal_flags().resized = false;
        drain_signal_wake_fd();
    }
    void type(std::string_view bytes) { pty_.type(bytes); }
    // The pseudo-terminal hands written bytes on to its other side a moment later.
    void await_bytes() {
        // Returns 1 once the slave is readable and 0 after ten seconds, which fails the test.
        // Checks that do not block need this first, or they could run before the bytes arrive.
        pollfd p{slave_, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10'000), 1);
    }
    void hang_up() { pty_.close_master(); }
    // A wrong event kind is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    Key next_key(TerminalKeyboard& keyboard) {
        const KeyEvent event = keyboard.wait_key();
        EXPECT_EQ(event.kind, KeyEvent::Kind::key);
        return event.key;
    }
    test::PtyPair pty_;
    // Must stay below pty_: members are initialized in the order declared.
    const int slave_ = pty_.terminal();
};

TEST_F(TerminalKeyboardTest, DecodesTheTerminalsBytes) {
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    // In the first sequence, parameter 5 means Ctrl and D means left. C3 A9 is é in UTF-8,
    // expected as 0x82, its code page 437 value.
    type("\x1B[1;5Da\xC3\xA9\r\x7F\x03");
    EXPECT_EQ(next_key(keyboard), Key::named(KeyName::left, modifier::ctrl));
    EXPECT_EQ(next_key(keyboard), ch('a'));
    EXPECT_EQ(next_key(keyboard), ch(0x82));
    EXPECT_EQ(next_key(keyboard), enter);
    EXPECT_EQ(next_key(keyboard), Key::named(KeyName::backspace));
    EXPECT_EQ(next_key(keyboard), ch(3));  // Ctrl+C in raw mode: a character, not a signal
}

// Descriptions that give two keys the same string: the keyboard still starts and decodes.
TEST_F(TerminalKeyboardTest, TerminalTypesWithDuplicateKeyStrings) {
    for (const char* term : {"cons25", "Eterm"}) {
        SCOPED_TRACE(term);
        TerminalKeyboard keyboard(slave_, term, true);
        type("a\r");
        EXPECT_EQ(next_key(keyboard), ch('a'));
        EXPECT_EQ(next_key(keyboard), enter);
    }
}

TEST_F(TerminalKeyboardTest, EscAloneArrivesAfterTheEscapeWait) {
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    const auto typed = std::chrono::steady_clock::now();
    type("\x1B");
    EXPECT_EQ(next_key(keyboard), Key::named(KeyName::escape));
    // Not before the wait has passed: until then the rest of a sequence may come.
    EXPECT_GE(std::chrono::steady_clock::now() - typed,
              std::chrono::milliseconds(KeyDecoder::escape_wait));
    // The bytes after a lone Esc are keys of their own.
    type("x");
    EXPECT_EQ(next_key(keyboard), ch('x'));
}

TEST_F(TerminalKeyboardTest, KeyWaitingNeverBlocks) {
    TerminalKeyboard keyboard(slave_, "linux", true);
    EXPECT_FALSE(keyboard.key_waiting());
    type("\x1B[[A");
    await_bytes();
    EXPECT_TRUE(keyboard.key_waiting());
    // Asking twice shows that the question does not use up the key.
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(next_key(keyboard), Key::named(KeyName::f1));
    EXPECT_FALSE(keyboard.key_waiting());
}

TEST_F(TerminalKeyboardTest, APendingBreakComesBeforeKeysAndIsCleared) {
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    type("ab");
    await_bytes();
    ASSERT_TRUE(keyboard.key_waiting());
    // raise() returns only after the handler has run in this thread, so the flag is set before
    // wait_key() looks.
    raise(SIGINT);  // the handler is installed: it only sets the flag
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::break_requested);
    EXPECT_FALSE(signal_flags().break_requested.load());
    EXPECT_EQ(next_key(keyboard), ch('a'));
    signal_flags().break_requested = true;
    // The first call reports the break and clears it, so the second finds none; b is still
    // delivered afterwards.
    EXPECT_TRUE(keyboard.take_break());
    EXPECT_FALSE(keyboard.take_break());
    EXPECT_EQ(next_key(keyboard), ch('b'));
}

TEST_F(TerminalKeyboardTest, ABreakWakesABlockedWait) {
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    std::thread breaker([] {
        // The delay gives the main thread time to block in wait_key() first.
        usleep(20'000);
        kill(getpid(), SIGINT);
    });
    const KeyEvent event = keyboard.wait_key();
    breaker.join();
    EXPECT_EQ(event.kind, KeyEvent::Kind::break_requested);
}

TEST_F(TerminalKeyboardTest, ASignalCallsTheWakeHandlerAndTheWaitGoesOn) {
    int wakes = 0;
    // The k is typed from inside the handler, so it can only be returned if the wait continues
    // after the handler has run.
    TerminalKeyboard keyboard(slave_, "xterm-256color", true, {.on_wake = [&] {
                                  ++wakes;
                                  signal_flags().resized = false;
                                  type("k");
                              }});
    raise(SIGWINCH);
    EXPECT_EQ(next_key(keyboard), ch('k'));
    EXPECT_EQ(wakes, 1);
}

// While the screen cannot be shown the typed keys wait (Ctrl+C excepted); after the resize
// that ends the hold they come in the order typed.
TEST_F(TerminalKeyboardTest, KeysWaitWhileHeldAndComeAfterTheResize) {
    // Atomic because the resize thread writes it while hold reads it.
    std::atomic<bool> small{true};
    TerminalKeyboard keyboard(
        slave_, "xterm-256color", true,
        {.on_wake = [] { signal_flags().resized = false; }, .hold = [&] { return small.load(); }});
    type("ab\r");
    await_bytes();
    EXPECT_FALSE(keyboard.key_waiting());
    std::thread resize([&] {
        usleep(50'000);
        // Cleared before the signal, so that hold already answers false when the wait wakes up.
        small = false;
        kill(getpid(), SIGWINCH);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(next_key(keyboard), ch('a'));
    // The limit is below the 50 ms sleep because the clock starts after the thread does.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    resize.join();
    EXPECT_EQ(next_key(keyboard), ch('b'));
    EXPECT_EQ(next_key(keyboard), enter);

    small = true;
    type("x\x03y");
    EXPECT_EQ(next_key(keyboard), ch(3));  // Ctrl+C still breaks
    EXPECT_FALSE(keyboard.key_waiting());
    // No signal follows this time; the next wait_key() has to see the change through hold.
    small = false;
    EXPECT_EQ(next_key(keyboard), ch('x'));
    EXPECT_EQ(next_key(keyboard), ch('y'));
}

// An Esc (or a sequence cut short) whose escape wait passed before the next bytes came is a key
// as it stands, not an Alt prefix for those bytes: above all, the Ctrl+C typed after it while the
// keys wait behind the size notice is still the break.
TEST_F(TerminalKeyboardTest, BytesHeldPastTheEscapeWaitAreKeysBeforeTheNextOnes) {
    struct Case {
        const char* before;
        std::vector<Key> released;  // after the hold, before Ctrl+C's neighbours
    };
    const Case cases[] = {
        {"\x1B", {Key::named(KeyName::escape)}},
        {"a\x1B", {ch('a'), Key::named(KeyName::escape)}},
        {"\x1B[", {Key::alt_character('[')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed before: ") +
                     (c.before[0] == 'a' ? "a, Esc" : c.before + 1));
        std::atomic<bool> small{true};
        TerminalKeyboard keyboard(slave_, "xterm-256color", true,
                                  {.hold = [&] { return small.load(); }});
        type(c.before);
        await_bytes();
        EXPECT_FALSE(keyboard.key_waiting());  // read, and held
        usleep(300'000);                       // well past the escape wait (50 ms)
        type("\x03z");
        await_bytes();
        // Were Ctrl+C taken with the Esc before it, nothing would end the wait but this break.
        std::atomic<bool> done{false};
        std::thread guard([&] {
            for (int i = 0; i < 200 && !done; ++i)
                usleep(10'000);
            if (!done) kill(getpid(), SIGINT);
        });
        const KeyEvent event = keyboard.wait_key();
        done = true;
        guard.join();
        EXPECT_EQ(event.kind, KeyEvent::Kind::key);
        EXPECT_EQ(event.key, ch(3));
        small = false;
        for (const Key& key : c.released)
            EXPECT_EQ(next_key(keyboard), key);
        EXPECT_EQ(next_key(keyboard), ch('z'));
        signal_flags().break_requested = false;
    }
}

TEST_F(TerminalKeyboardTest, HangUpIsTheEndOfInputAfterTheLastKey) {
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    type("z");
    EXPECT_EQ(next_key(keyboard), ch('z'));
    hang_up();
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::end_of_input);
    // End of input is lasting: a second wait reports it again.
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::end_of_input);
    EXPECT_FALSE(keyboard.key_waiting());
}

// The terminal as the controlling terminal of a session of its own, read by the session's leader
// in a child process: in the foreground, or in the background once another process group of the
// session has taken the terminal. The leader's parent (this test) is outside the session, so that
// the leader's process group is then orphaned, as a program's group is once the shell that
// started it in the background has gone: the terminal refuses its reads with EIO, without having
// hung up. What the first wait_key gave, as text.
enum class Group { foreground, orphaned_in_background };
enum class Then { a_key, a_hang_up };

std::string first_event_read(test::PtyPair& pty, Group group, Then then) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t leader = fork();
    if (leader == 0) {
        close(report[0]);
        close(pty.master());  // else the terminal could not hang up
        signal(SIGHUP, SIG_IGN);
        std::string outcome = "setup failed";
        pid_t other = -1;
        int other_holds[2] = {-1, -1};
        const int terminal = pty.terminal();
        if (setsid() >= 0 && ioctl(terminal, TIOCSCTTY, 0) == 0 && pipe(other_holds) == 0) {
            bool ready = true;
            if (group == Group::orphaned_in_background) {
                other = fork();
                if (other == 0) {
                    close(other_holds[1]);
                    setpgid(0, 0);
                    char byte;
                    [[maybe_unused]] ssize_t n = read(other_holds[0], &byte, 1);  // until closed
                    _exit(0);
                }
                ready = other > 0 && setpgid(other, other) == 0 && tcsetpgrp(terminal, other) == 0;
            }
            if (ready) {
                [[maybe_unused]] ssize_t n = write(report[1], "+", 1);
                try {
                    TerminalKeyboard keyboard(terminal, "xterm-256color", true);
                    const KeyEvent event = keyboard.wait_key();
                    outcome = event.kind == KeyEvent::Kind::key ? "key " + key_text(event.key)
                              : event.kind == KeyEvent::Kind::end_of_input ? "end of input"
                                                                           : "break";
                } catch (const ReadError& error) {
                    outcome = error.what();
                }
            }
        }
        if (other > 0) {
            close(other_holds[1]);
            waitpid(other, nullptr, 0);
        }
        [[maybe_unused]] ssize_t n = write(report[1], outcome.data(), outcome.size());
        _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[256];
    pollfd p{report[0], POLLIN, 0};
    while (poll(&p, 1, 10'000) == 1) {
        const ssize_t n = read(report[0], buffer, sizeof buffer);
        if (n <= 0) break;
        const bool was_waiting = said.empty();
        said.append(buffer, static_cast<size_t>(n));
        if (was_waiting && said == "+") {
            if (then == Then::a_key) {
                pty.type("5");
            } else {
                pty.close_master();
            }
        }
    }
    close(report[0]);
    kill(leader, SIGKILL);
    waitpid(leader, nullptr, 0);
    return said.empty() || said[0] != '+' ? "no start: " + said : said.substr(1);
}

// A hang-up is the end of input wherever the program's group stands; a key that the terminal
// refuses to a group in the background that nothing can bring back is a read error (the
// program ends saying so), not the end of input.
TEST_F(TerminalKeyboardTest, EndOfInputOnlyWhereTheTerminalHasHungUp) {
    struct Case {
        const char* what;
        Group group;
        Then then;
        std::string first_event;
    };
    const Case cases[] = {
        {"in the foreground, a key", Group::foreground, Then::a_key, "key character 0x35"},
        {"in the foreground, a hang-up", Group::foreground, Then::a_hang_up, "end of input"},
        {"orphaned in the background, a key", Group::orphaned_in_background, Then::a_key,
         "read error: Input/output error"},
        {"orphaned in the background, a hang-up", Group::orphaned_in_background, Then::a_hang_up,
         "end of input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::PtyPair pty;
        termios raw = pty.settings_before();
        cfmakeraw(&raw);
        ASSERT_EQ(tcsetattr(pty.terminal(), TCSANOW, &raw), 0);
        EXPECT_EQ(first_event_read(pty, c.group, c.then), c.first_event);
    }
}

TEST_F(TerminalKeyboardTest, DiscardDropsWhatWasTyped) {
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    // The text ends inside an escape sequence. If discarding kept ESC [, the z typed later would
    // be taken as its continuation.
    type("abc\x1B[");
    await_bytes();
    ASSERT_TRUE(keyboard.key_waiting());
    keyboard.discard_typed_keys();
    EXPECT_FALSE(keyboard.key_waiting());
    type("z");
    EXPECT_EQ(next_key(keyboard), ch('z'));
}

TEST_F(TerminalKeyboardTest, ALongPasteKeepsEveryKeyInOrder) {
    std::string bytes;
    std::vector<Key> expected;
    // Every four keys take 6 + 3 + 1 + 1 = 11 bytes, so 6000 keys make 16500 bytes.
    for (int i = 0; i < 6000; ++i) {
        switch (i % 4) {
            case 0:
                bytes += "\x1B[1;5C";
                expected.push_back(Key::named(KeyName::right, modifier::ctrl));
                break;
            case 1:
                bytes += "\xE2\x95\x90";
                expected.push_back(ch(0xCD));
                break;
            default:
                bytes += static_cast<char>('0' + i % 10);
                expected.push_back(ch(static_cast<uint8_t>('0' + i % 10)));
        }
    }
    TerminalKeyboard keyboard(slave_, "xterm-256color", true);
    // More than the pseudo-terminal holds: the writer blocks until the keyboard reads.
    std::thread typist([&] {
        for (size_t at = 0; at < bytes.size();) {
            // 997 is not a multiple of 11, so full chunks also end inside sequences: the first
            // stops one byte into a three-byte character. write() may take less than asked, so the
            // position advances by its result.
            const ssize_t n =
                write(pty_.master(), bytes.data() + at, std::min<size_t>(997, bytes.size() - at));
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    });
    std::vector<Key> keys;
    while (keys.size() < expected.size())
        keys.push_back(next_key(keyboard));
    typist.join();
    EXPECT_TRUE(keys == expected);
    EXPECT_FALSE(keyboard.key_waiting());
}

}  // namespace
}  // namespace veldrano::platform
