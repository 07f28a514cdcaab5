// SPDX-License-Identifier: MIT
#include "platform/posix/signals.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/posix/signal_handlers.hpp"
#include "support/pty.hpp"
#include "support/pty_pair.hpp"
#include "support/terminal_settings.hpp"

namespace veldrano::platform {
namespace {

bool wake_fd_readable(int timeout_ms) {
    pollfd p{signal_wake_fd(), POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

using test::same_settings;

class SignalFlagsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install_signal_handlers();
        drain_signal_wake_fd();
        auto& f = signal_flags();
        f.break_requested = false;
        f.resized = false;
        f.continued = false;
        f.terminate = 0;
    }
};

TEST_F(SignalFlagsTest, EachSignalSetsItsFlagAndWakes) {
    auto& f = signal_flags();
    ASSERT_FALSE(wake_fd_readable(0));

    raise(SIGINT);
    EXPECT_TRUE(f.break_requested.load());
    EXPECT_TRUE(wake_fd_readable(0));
    drain_signal_wake_fd();
    EXPECT_FALSE(wake_fd_readable(0));

    raise(SIGWINCH);
    EXPECT_TRUE(f.resized.load());
    EXPECT_TRUE(wake_fd_readable(0));
    drain_signal_wake_fd();

    raise(SIGCONT);
    EXPECT_TRUE(f.continued.load());
    EXPECT_TRUE(wake_fd_readable(0));
    drain_signal_wake_fd();

    for (int s : {SIGTERM, SIGHUP, SIGQUIT}) {
        f.terminate = 0;
        raise(s);
        EXPECT_EQ(f.terminate.load(), s);
        EXPECT_TRUE(wake_fd_readable(0));
        drain_signal_wake_fd();
    }
    EXPECT_FALSE(wake_fd_readable(0));
}

TEST_F(SignalFlagsTest, ManySignalsNeverBlockTheHandler) {
    for (int i = 0; i < 100000; ++i)
        raise(SIGWINCH);
    EXPECT_TRUE(wake_fd_readable(0));
    drain_signal_wake_fd();
    EXPECT_FALSE(wake_fd_readable(0));
}

// A child on a pseudo-terminal puts it into raw mode, registers what to restore, then ends through
// the given signal. The parent sees the signal as the cause of death, the reset bytes on the
// terminal and the settings back as they were.
void expect_crash_restores(int crash_signal) {
    test::PtyPair pty;
    const int master = pty.master();
    const int slave = pty.terminal();
    const termios before = pty.settings_before();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        install_signal_handlers();
        set_terminal_restore(slave, before, slave, "<reset>");
        termios raw = before;
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        raise(crash_signal);
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), crash_signal);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(same_settings(before, after));
    char buffer[64] = {};
    ssize_t n = read(master, buffer, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "<reset>");
}

TEST(SignalRestore, CrashSignalsRestoreTheTerminalThenDie) {
    VELDRANO_SKIP_WITHOUT_PTY();
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(strsignal(s));
        expect_crash_restores(s);
    }
}

TEST(SignalRestore, StopRestoresTheTerminalAndContinueIsReported) {
    VELDRANO_SKIP_WITHOUT_PTY();
    test::PtyPair pty;
    const int master = pty.master();
    const int slave = pty.terminal();
    const termios before = pty.settings_before();
    termios raw = before;
    cfmakeraw(&raw);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        // A process group of its own, whose parent (this test) is in the same session: the
        // kernel discards stop signals sent to an orphaned group, which the test's own group is
        // when it runs in a session of its own (as under setsid or some CI runners).
        setpgid(0, 0);
        install_signal_handlers();
        signal_flags().continued = false;
        set_terminal_restore(slave, before, slave, "<reset>");
        tcsetattr(slave, TCSANOW, &raw);
        raise(SIGTSTP);
        // Continued: the handler has reported it.
        _exit(signal_flags().continued.load() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    termios stopped{};
    ASSERT_EQ(tcgetattr(slave, &stopped), 0);
    EXPECT_TRUE(same_settings(before, stopped));
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Going on after a stop, the terminal is in the program's mode again before the program runs on
// (the handler takes it back), so that nothing meets the shell's settings; without a program mode
// in force (the program is giving the terminal back) it stays restored.
TEST(SignalRestore, AfterAStopTheProgramsModeIsBackAtOnce) {
    VELDRANO_SKIP_WITHOUT_PTY();
    test::PtyPair pty;
    const int slave = pty.terminal();
    const termios before = pty.settings_before();
    termios raw = before;
    cfmakeraw(&raw);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pty.master());
        setpgid(0, 0);  // stoppable: see StopRestoresTheTerminalAndContinueIsReported
        install_signal_handlers();
        set_terminal_restore(slave, before, slave, "");
        tcsetattr(slave, TCSANOW, &raw);
        set_terminal_program_mode(&raw);
        raise(SIGTSTP);
        termios now{};
        tcgetattr(slave, &now);
        if (!same_settings(now, raw)) _exit(2);
        set_terminal_program_mode(nullptr);
        raise(SIGTSTP);
        tcgetattr(slave, &now);
        _exit(same_settings(now, before) ? 0 : 3);
    }
    for (int stop = 0; stop < 2; ++stop) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
        termios stopped{};
        ASSERT_EQ(tcgetattr(slave, &stopped), 0);
        EXPECT_TRUE(same_settings(before, stopped));
        kill(child, SIGCONT);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not in the program's mode; 3: not restored";
}

}  // namespace
}  // namespace veldrano::platform
