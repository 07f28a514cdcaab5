// SPDX-License-Identifier: MIT
#include "platform/stream/stream_keyboard.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signals.hpp"
#include "support/key_text.hpp"

namespace veldrano::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Line ends arrive as this one key, whichever bytes made them, and an unfinished last line is
// closed with it too.
const Key enter = Key::named(KeyName::enter);
// The argument is a code page 437 code, not a Unicode one: é is ch(0x82), although its code point
// is U+00E9.
Key ch(uint8_t code) {
    return Key::character(code);
}
// The key for input that has no key of its own here: a character outside code page 437, or a byte
// that is not valid UTF-8.
const Key other = Key::other();

// Pushes the whole input in one piece and finishes it before taking the first key, so the result
// includes what finish() adds.
std::vector<Key> decode(std::string_view bytes) {
    StreamKeyDecoder decoder;
    decoder.push(bytes);
    // Settles what the decoder cannot decide while more bytes might come: the torn "\xE2\x82"
    // becomes two other keys, and the line they stand on gets its Enter.
    decoder.finish();
    std::vector<Key> keys;
    while (std::optional<Key> key = decoder.next())
        keys.push_back(*key);
    return keys;
}

// One input and the exact keys it must give, in order.
struct Row {
    std::string bytes;
    std::vector<Key> keys;
};

void expect_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        EXPECT_THAT(decode(row.bytes), ElementsAreArray(row.keys)) << "bytes: " << row.bytes;
    }
}

// CR LF counts once, and any other CR or LF counts by itself: "\r\r\n\n" is CR, CR LF, LF, so
// three Enters.
TEST(StreamKeyDecoderTest, LineEnds) {
    expect_rows({
        {"1\n", {ch('1'), enter}},
        {"1\r", {ch('1'), enter}},
        {"1\r\n", {ch('1'), enter}},
        {"1\n\r", {ch('1'), enter, enter}},  // LF CR is two line ends
        {"\r\r\n\n", {enter, enter, enter}},
        {"\n", {enter}},
        {"x\n\ny\r\n", {ch('x'), enter, enter, ch('y'), enter}},
        {"", {}},
    });
}

// The added Enter depends on something following the last line end: "1\n2" gets one after the 2,
// while "1\n" and empty input get none. Even an undecodable byte counts as something.
TEST(StreamKeyDecoderTest, ALastLineWithoutLineEndIsStillEntered) {
    expect_rows({
        {"abc", {ch('a'), ch('b'), ch('c'), enter}},
        {"1\n2", {ch('1'), enter, ch('2'), enter}},
        {"\r\nz", {enter, ch('z'), enter}},
        {" ", {ch(' '), enter}},
        {"\xFF", {other, enter}},
    });
}

// CR and LF are left out, being line ends. The row that starts with a zero byte passes its length
// of 10, as a plain literal would end at that byte.
TEST(StreamKeyDecoderTest, ControlBytesAreTheirCtrlKeys) {
    // clang-format off
    expect_rows({
        {"\x03", {ch(3), enter}},  // Ctrl+C
        {std::string("\x00\x01\x08\x09\x0B\x1A\x1B\x1C\x1F\x7F", 10), {ch(0), ch(1), ch(8), ch(9), ch(11), ch(26), ch(27), ch(28), ch(31), ch(127), enter}},
        // No escape sequences: ESC [ A is three keys.
        {"\x1B[A\n", {ch(27), ch('['), ch('A'), enter}},
    });
    // clang-format on
}

// A valid sequence gives one key however many bytes it has: the four bytes of the emoji are a
// single other. The literal with ü is split before the b, which the hex escape would otherwise
// take as another digit.
TEST(StreamKeyDecoderTest, Utf8AsCodePage437) {
    expect_rows({
        {"\xC3\xA9\n", {ch(0x82), enter}},       // é
        {"\xE2\x95\x90\n", {ch(0xCD), enter}},   // ═
        {"\xC2\xB0\n", {ch(0xF8), enter}},       // °
        {"\xE2\x82\xAC\n", {other, enter}},      // €
        {"\xF0\x9F\x98\x80\n", {other, enter}},  // an emoji
        {"\xE2\x99\xA5\n", {other, enter}},      // ♥, the glyph of 3, is not Ctrl+C
        {"a\xC3\xBC"
         "b\n",
         {ch('a'), ch(0x81), ch('b'), enter}},
    });
}

// A bad sequence costs one other per byte and swallows nothing valid behind it: in C3 C3 A9 the
// first byte is other, and the next two still make é. In C3 followed by a parenthesis, the
// parenthesis survives as its own key.
TEST(StreamKeyDecoderTest, InvalidUtf8IsOtherPerByte) {
    expect_rows({
        {"\xFF\n", {other, enter}},
        {"\x80\xBF\n", {other, other, enter}},             // lone continuation bytes
        {"\xC3(\n", {other, ch('('), enter}},              // a lead byte without its rest
        {"\xE2\x82\n", {other, other, enter}},             // cut short by the line end
        {"\xC0\xAF\n", {other, other, enter}},             // overlong
        {"\xE0\x80\xAF\n", {other, other, other, enter}},  // overlong
        {"\xED\xA0\x80\n", {other, other, other, enter}},  // a surrogate
        {"\xF4\x90\x80\x80\n", {other, other, other, other, enter}},  // above U+10FFFF
        {"\xF5\n", {other, enter}},
        {"\xE2\x82", {other, other, enter}},  // torn at the end of input
        {"\xC3\xC3\xA9", {other, ch(0x82), enter}},
    });
}

// The decoder has to carry its state from one push to the next. A cut at 2 falls between CR and
// LF, which must stay one Enter; a cut at 4 falls inside é. Cuts at 0 and at the full size push an
// empty piece.
TEST(StreamKeyDecoderTest, PiecesSplitAnywhereGiveTheSameKeys) {
    const std::string bytes = "a\r\n\xC3\xA9\r\xE2\x95\x90\n\x03z\r";
    const std::vector<Key> whole = decode(bytes);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        StreamKeyDecoder decoder;
        decoder.push(std::string_view(bytes).substr(0, cut));
        decoder.push(std::string_view(bytes).substr(cut));
        decoder.finish();
        std::vector<Key> keys;
        while (std::optional<Key> key = decoder.next())
            keys.push_back(*key);
        EXPECT_THAT(keys, ElementsAreArray(whole)) << "cut at " << cut;
    }
}

// The keyboard reads one end of a pipe, and the test plays the program that types into the other.
class StreamKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install_signal_handlers();
        ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0);
        // The flags outlive a single test, so a break or resize left by an earlier one would
        // otherwise show up in this test's first wait.
        signal_flags().break_requested = false;
        signal_flags().resized = false;
        drain_signal_wake_fd();
    }
    void TearDown() override {
        close(fds_[0]);
        // The write end is already closed if the test called end_input(), and its number may since
        // belong to another descriptor.
        if (fds_[1] >= 0) close(fds_[1]);
    }
    // The pipe blocks when full, so input larger than its capacity must be sent from a second
    // thread while the keys are read.
    void send(std::string_view bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Closing the only write end is what lets the reader see the end of input.
    void end_input() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    // Returns only once the end has been reported, so the write end must be closed before the call
    // or by another thread. The end event is included in the result.
    std::vector<KeyEvent> events_until_end(StreamKeyboard& keyboard) {
        std::vector<KeyEvent> events;
        for (;;) {
            events.push_back(keyboard.wait_key());
            if (events.back().kind == KeyEvent::Kind::end_of_input) return events;
        }
    }
    static std::vector<Key> keys_of(const std::vector<KeyEvent>& events) {
        std::vector<Key> keys;
        for (const KeyEvent& e : events) {
            if (e.kind == KeyEvent::Kind::key) keys.push_back(e.key);
        }
        return keys;
    }
    int fds_[2] = {-1, -1};
};

TEST_F(StreamKeyboardTest, KeysThenTheEndOfInput) {
    StreamKeyboard keyboard(fds_[0]);
    send("12\r\nq");
    end_input();
    // Five keys and the end make six events: 1, 2, one Enter for CR LF, q, and the Enter that
    // closes q's line.
    const std::vector<KeyEvent> events = events_until_end(keyboard);
    EXPECT_THAT(keys_of(events), ElementsAre(ch('1'), ch('2'), enter, ch('q'), enter));
    EXPECT_EQ(events.size(), 6u);
    // The end stays the end.
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::end_of_input);
    EXPECT_FALSE(keyboard.key_waiting());
}

// Every byte of a stream is a batch of its own: however many have arrived, none counts as
// waiting behind the key being read, and a character torn between two writes is still one key.
TEST_F(StreamKeyboardTest, NoKeyCountsAsWaiting) {
    StreamKeyboard keyboard(fds_[0]);
    EXPECT_FALSE(keyboard.key_waiting());
    send("ab");
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.wait_key().key, ch('a'));
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.wait_key().key, ch('b'));
    // Only half of é has arrived, so a wait_key() here would block; the second byte is sent first.
    send("\xC3");
    EXPECT_FALSE(keyboard.key_waiting());
    send("\xA9");
    EXPECT_EQ(keyboard.wait_key().key, ch(0x82));
    end_input();
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.wait_key().key, enter);  // the unfinished last line's Enter
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::end_of_input);
}

TEST_F(StreamKeyboardTest, APendingBreakComesBeforeKeysAndIsCleared) {
    StreamKeyboard keyboard(fds_[0]);
    send("a\n");
    // Set directly, without a signal, while "a" is already readable: the break must still win, and
    // the key must still come afterwards.
    signal_flags().break_requested = true;
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::break_requested);
    EXPECT_FALSE(signal_flags().break_requested.load());
    EXPECT_EQ(keyboard.wait_key().key, ch('a'));

    // raise() returns after the handler has run, so the flag is set by the next line. take_break()
    // both reports and clears it, hence the false on the second call.
    raise(SIGINT);
    EXPECT_TRUE(keyboard.take_break());
    EXPECT_FALSE(keyboard.take_break());
    raise(SIGINT);
    EXPECT_EQ(keyboard.wait_key().kind, KeyEvent::Kind::break_requested);
    EXPECT_EQ(keyboard.wait_key().key, enter);
}

TEST_F(StreamKeyboardTest, ASignalCallsTheWakeHandlerAndTheWaitGoesOn) {
    int wakes = 0;
    StreamKeyboard keyboard(fds_[0], {.on_wake = [&] {
                                ++wakes;
                                EXPECT_TRUE(signal_flags().resized.load());
                                signal_flags().resized = false;
                                send("k");  // what the wait then returns
                            }});
    // Raised before the wait begins, so the wakeup must be remembered. The pipe is empty until the
    // handler sends k, which means the wait can only return that key after the handler has run.
    raise(SIGWINCH);
    const KeyEvent event = keyboard.wait_key();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(event.kind, KeyEvent::Kind::key);
    EXPECT_EQ(event.key, ch('k'));
}

// The idle handler (where the display's output goes out) runs before each wait that reads, not
// for the keys one read brought.
TEST_F(StreamKeyboardTest, TheIdleHandlerRunsOncePerReadAndBeforeThePause) {
    int idle = 0;
    StreamKeyboard keyboard(fds_[0], {.on_idle = [&] { ++idle; }});
    send("abc");
    // One read brings all of "abc", so b and c come without another idle call and the count stays
    // at 1.
    EXPECT_EQ(keyboard.wait_key().key, ch('a'));
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(keyboard.wait_key().key, ch('b'));
    EXPECT_EQ(keyboard.wait_key().key, ch('c'));
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(idle, 1);
    // The pause adds one call although no key is read, and the wait for d adds the third.
    keyboard.pause();
    EXPECT_EQ(idle, 2);
    send("d");
    EXPECT_EQ(keyboard.wait_key().key, ch('d'));
    EXPECT_EQ(idle, 3);
}

TEST_F(StreamKeyboardTest, DiscardDropsWhatWasTyped) {
    StreamKeyboard keyboard(fds_[0]);
    send("abc\ndef");
    // Everything sent so far goes, including the unfinished "def"; the Enter expected below
    // belongs to z alone.
    keyboard.discard_typed_keys();
    send("z");
    end_input();
    EXPECT_THAT(keys_of(events_until_end(keyboard)), ElementsAre(ch('z'), enter));
}

TEST_F(StreamKeyboardTest, ALongInputKeepsEveryKey) {
    std::string bytes;
    std::vector<Key> expected;
    for (int i = 0; i < 100000; ++i) {
        // Cycling through the alphabet makes a lost or swapped key visible in the comparison.
        const char c = static_cast<char>('a' + i % 26);
        bytes += c;
        expected.push_back(ch(static_cast<uint8_t>(c)));
        // A line end follows each 100 letters, first at i = 99, so 1000 Enters join the 100000
        // letters. With "end" and its Enter, 101004 keys are expected.
        if (i % 100 == 99) {
            bytes += "\r\n";
            expected.push_back(enter);
        }
    }
    bytes += "end";  // and a last line without its line end
    for (char c : std::string("end"))
        expected.push_back(ch(static_cast<uint8_t>(c)));
    expected.push_back(enter);
    StreamKeyboard keyboard(fds_[0]);
    // More than the pipe holds: the writing goes on while the keys are read.
    std::thread writer([&] {
        send(bytes);
        end_input();
    });
    const std::vector<Key> keys = keys_of(events_until_end(keyboard));
    // Joined before the assertions: a failed ASSERT returns at once, and destroying a thread that
    // is still joinable terminates the program. TearDown also reads the descriptor that the writer
    // changes.
    writer.join();
    ASSERT_EQ(keys.size(), expected.size());
    // A plain comparison keeps a failure from printing both long lists of keys.
    EXPECT_TRUE(keys == expected);
}

}  // namespace
}  // namespace veldrano::platform
