// SPDX-License-Identifier: MIT
#include "platform/windows/control_events.hpp"

#include <atomic>
#include <chrono>
#include <map>

#include "platform/posix/polled_keyboard.hpp"

namespace veldrano::platform {

namespace {

// How long the program thread has to take a break before the system ends the process.
constexpr DWORD break_patience_ms = 1000;
// How long a restore on the handler's thread waits for a frame being drawn.
constexpr auto restore_wait = std::chrono::milliseconds(500);

std::atomic<bool> break_requested{false};

struct Events {
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset
};

Events& events() {
    static Events e;
    return e;
}

std::mutex restores_mutex;
std::map<int, std::function<void()>>& restores() {
    static std::map<int, std::function<void()>> r;
    return r;
}

// Gives the console back from the handler's thread.
void restore_all() {
    std::unique_lock<std::timed_mutex> drawing(console_lock(), std::defer_lock);
    const bool locked = drawing.try_lock_for(restore_wait);
    (void)locked;  // restored either way: the process ends next
    std::lock_guard<std::mutex> guard(restores_mutex);
    for (auto& entry : restores())
        entry.second();
}

BOOL WINAPI on_control_event(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            ResetEvent(events().taken);
            break_requested.store(true);
            SetEvent(events().wake);
            if (WaitForSingleObject(events().taken, break_patience_ms) == WAIT_OBJECT_0)
                return TRUE;
            restore_all();
            return FALSE;  // the system's own handler ends the process
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            restore_all();
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void install_control_handler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    events();
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

HANDLE wake_event() {
    return events().wake;
}

int add_console_restore(std::function<void()> restore) {
    static int next = 0;
    std::lock_guard<std::mutex> guard(restores_mutex);
    restores()[++next] = std::move(restore);
    return next;
}

void remove_console_restore(int handle) {
    std::lock_guard<std::mutex> guard(restores_mutex);
    restores().erase(handle);
}

std::timed_mutex& console_lock() {
    static std::timed_mutex lock;
    return lock;
}

// Declared with the waits that the keyboards share (polled_keyboard.hpp).
bool take_break_request() {
    const bool taken = break_requested.exchange(false);
    if (taken) SetEvent(events().taken);
    return taken;
}

}  // namespace veldrano::platform
