// SPDX-License-Identifier: MIT
// The Win32 side of what stream/ and main.cpp take from posix/write_all.hpp,
// posix/polled_keyboard.hpp and posix/standard_streams.hpp (declarations that name no POSIX
// type): the standard streams as bytes, whole writes with their errors, and the wait for input.
//
// A pipe cannot be waited on in Win32 (a zero-byte read returns at once, measured under wine
// 8.0, and wine cannot cancel a blocked read): the wait for a pipe or a file returns at once and
// the read blocks. A break meanwhile is taken by the control handler (control_events.hpp),
// which ends the process when the program thread does not take the break within a second.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/polled_keyboard.hpp"
#include "platform/posix/standard_streams.hpp"
#include "platform/posix/write_all.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/win32.hpp"

namespace veldrano::platform {

namespace {

HANDLE handle_of(int fd) {
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The errno of a failed WriteFile, as the same failure gives it on Linux.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:             // the pipe is being closed
        case ERROR_PIPE_NOT_CONNECTED:  // what wine 8.0 reports for a reader that has gone
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        default:
            return EIO;
    }
}

bool wake_signalled(DWORD timeout_ms) {
    return WaitForSingleObject(wake_event(), timeout_ms) == WAIT_OBJECT_0;
}

}  // namespace

// A standard stream that is not open reads as the end of input and takes what is written, and
// all three are bytes: no CR is added before an LF, none taken away.
void reserve_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) == -1) {
            const int opened = _open("NUL", _O_RDWR | _O_BINARY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
        _setmode(fd, _O_BINARY);
    }
}

bool write_all(int fd, std::string_view bytes) {
    const HANDLE handle = handle_of(fd);
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(handle, bytes.data(), part, &written, nullptr)) {
            errno = errno_of(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

void write_or_throw(int fd, std::string_view bytes) {
    if (!write_all(fd, bytes)) throw WriteError(errno);
}

Readiness wait_for_input(int fd, int timeout_ms) {
    Readiness ready;
    const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    const HANDLE handle = handle_of(fd);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // A console's input handle is signalled while input records wait.
        HANDLE both[2] = {wake_event(), handle};
        const DWORD result = WaitForMultipleObjects(2, both, FALSE, timeout);
        ready.woken = result == WAIT_OBJECT_0;
        ready.input = result == WAIT_OBJECT_0 + 1;
        return ready;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        ready.woken = wake_signalled(timeout);
        return ready;
    }
    // A pipe or a file: the read that follows blocks (see above).
    ready.woken = wake_signalled(0);
    ready.input = true;
    return ready;
}

bool input_readable_now(int fd) {
    const HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE) return false;
    switch (GetFileType(handle)) {
        case FILE_TYPE_PIPE: {
            DWORD available = 0;
            // A pipe whose writer has gone fails: the read then finds the end.
            return !PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ||
                   available > 0;
        }
        case FILE_TYPE_DISK:
            return true;
        default:
            return false;
    }
}

void short_pause() {
    Sleep(20);
}

bool PolledKeyboard::wait_readable(int fd, int timeout_ms) {
    if (hooks_.on_idle) hooks_.on_idle();
    const Readiness ready = wait_for_input(fd, timeout_ms);
    if (ready.woken && hooks_.on_wake) hooks_.on_wake();
    return ready.input;
}

}  // namespace veldrano::platform
