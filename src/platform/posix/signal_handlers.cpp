// SPDX-License-Identifier: MIT
// The process's signal handlers and what they restore. Each handler sets its flag and wakes the
// program thread (signals.hpp); the stop and the crash signals give the terminal back first.
#include "platform/posix/signal_handlers.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/signals.hpp"

namespace veldrano::platform {

namespace {

// What the handlers restore. Written by the program thread while the signals that read it are
// blocked, so a handler never sees it half-written.
struct TerminalRestore {
    int fd = -1;
    int output_fd = -1;
    termios settings{};
    char bytes[256]{};
    size_t length = 0;
};
TerminalRestore terminal_restore;
volatile sig_atomic_t have_terminal_restore = 0;
// The program's own settings of that terminal, taken again after a stop; set while they are in
// force.
termios program_mode{};
volatile sig_atomic_t have_program_mode = 0;
// The bytes that take the terminal again (keypad transmit on), after program_mode.
struct StartBytes {
    char bytes[64]{};
    size_t length = 0;
};
StartBytes start_bytes;

void on_interrupt(int) {
    signal_flags().break_requested.store(true);
    wake_signal_reader();
}

void on_resize(int) {
    signal_flags().resized.store(true);
    wake_signal_reader();
}

void on_continue(int) {
    signal_flags().continued.store(true);
    wake_signal_reader();
}

void on_terminate(int signal_number) {
    signal_flags().terminate.store(signal_number);
    wake_signal_reader();
}

// How long giving the terminal back may wait for it to take the reset bytes.
constexpr int restore_write_ms = 500;

// Writes the bytes, waiting at most timeout_ms for the descriptor to take each part; whether all
// were written. Async-signal-safe.
bool write_within(int fd, const char* bytes, size_t length, int timeout_ms) {
    size_t done = 0;
    while (done < length) {
        pollfd p{fd, POLLOUT, 0};
        int ready = poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Raises the signal with its default action, unblocked. Async-signal-safe.
void raise_with_default_action(int signal_number) {
    signal(signal_number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
}

void on_stop(int) {
    int saved_errno = errno;
    restore_terminal_now();
    // Stop with the default action; the process goes on from here after SIGCONT.
    raise_with_default_action(SIGTSTP);
    // Going on: after SIGCONT, or at once where the stop was discarded (a process group without a
    // job-control shell above it). The terminal is the program's again before the program thread
    // runs on: otherwise it would write and read under the shell's settings until its keyboard
    // next waits, where a Ctrl+S typed meanwhile stops the output (IXON) and blocks the next
    // write, and Ctrl+C is a signal instead of a key. The program thread then redraws. Turning
    // IXON off starts output that a Ctrl+S stopped (Linux 7.3, measured with
    // tests/e2e/break_after_stop_test.cpp: without this call the break's screen never came).
    retake_terminal_now();
    signal_flags().continued.store(true);
    wake_signal_reader();
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
    errno = saved_errno;
}

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int restore_signals[] = {SIGTSTP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

// Blocks the signals whose handlers read terminal_restore, for the lifetime of the object.
class RestoreSignalsBlocked {
  public:
    RestoreSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : restore_signals)
            sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~RestoreSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    RestoreSignalsBlocked(const RestoreSignalsBlocked&) = delete;
    RestoreSignalsBlocked& operator=(const RestoreSignalsBlocked&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace

void install_signal_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    open_signal_wake_up();
    // The break and the terminating signals interrupt a blocked write (it then returns what it
    // has written, or EINTR), so that the writer can act on them; every call of the program
    // retries after EINTR.
    install(SIGINT, on_interrupt, 0);
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGTERM, on_terminate, 0);
    install(SIGHUP, on_terminate, 0);
    install(SIGQUIT, on_terminate, 0);
    install(SIGTSTP, on_stop, SA_RESTART);
    // A crash restores the terminal and dies of the same signal, as a terminating signal acted on
    // by the program thread does.
    for (int s : crash_signals)
        install(s, end_by_signal, SA_RESETHAND | SA_NODEFER);
    signal(SIGPIPE, SIG_IGN);
}

void set_terminal_restore(int settings_fd, const termios& settings, int output_fd,
                          std::string_view reset_bytes) {
    RestoreSignalsBlocked blocked;
    terminal_restore.fd = settings_fd;
    terminal_restore.output_fd = output_fd;
    terminal_restore.settings = settings;
    terminal_restore.length = std::min(reset_bytes.size(), sizeof terminal_restore.bytes - 1);
    std::memcpy(terminal_restore.bytes, reset_bytes.data(), terminal_restore.length);
    have_terminal_restore = 1;
}

void clear_terminal_restore() {
    RestoreSignalsBlocked blocked;
    have_terminal_restore = 0;
}

void set_terminal_program_mode(const termios* mode) {
    RestoreSignalsBlocked blocked;
    if (mode != nullptr) program_mode = *mode;
    have_program_mode = mode != nullptr ? 1 : 0;
}

void set_terminal_start_bytes(std::string_view bytes) {
    RestoreSignalsBlocked blocked;
    start_bytes.length = std::min(bytes.size(), sizeof start_bytes.bytes - 1);
    if (start_bytes.length > 0) std::memcpy(start_bytes.bytes, bytes.data(), start_bytes.length);
}

void retake_terminal_now() {
    if (!have_terminal_restore || !have_program_mode) return;
    const int saved_errno = errno;
    while (tcsetattr(terminal_restore.fd, TCSANOW, &program_mode) < 0 && errno == EINTR) {
    }
    if (terminal_restore.output_fd >= 0) {
        write_within(terminal_restore.output_fd, start_bytes.bytes, start_bytes.length,
                     restore_write_ms);
    }
    errno = saved_errno;
}

void restore_terminal_now() {
    if (!have_terminal_restore) return;
    int saved_errno = errno;
    const TerminalRestore& r = terminal_restore;
    if (r.output_fd >= 0 && !write_within(r.output_fd, r.bytes, r.length, restore_write_ms)) {
        // A terminal that takes no output (nobody reads it): what the program wrote before is
        // dropped, so that the reset bytes fit.
        tcflush(r.output_fd, TCOFLUSH);
        write_within(r.output_fd, r.bytes, r.length, restore_write_ms);
    }
    // At once rather than after the output has drained: the output may never drain.
    while (tcsetattr(r.fd, TCSANOW, &r.settings) < 0 && errno == EINTR) {
    }
    errno = saved_errno;
}

void end_by_signal(int signal_number) {
    restore_terminal_now();
    die_of_signal(signal_number);
}

void die_of_signal(int signal_number) {
    raise_with_default_action(signal_number);
    // A signal whose default action does not end the process (none of those used here).
    _exit(128 + signal_number);
}

}  // namespace veldrano::platform
