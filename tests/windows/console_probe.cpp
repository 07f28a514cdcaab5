// SPDX-License-Identifier: MIT
// What the console of a running veldrano.exe holds besides its cells, for the screen test under
// wine (whose console shows neither the cursor's height nor the bell on the terminal it draws
// on): attaches to the console of the first process named veldrano.exe and prints one line,
//   cursor ROW COLUMN VISIBLE SIZE window COLUMNS ROWS buffer COLUMNS ROWS
// (row and column from 1, size in per cent of the cell), or "none" when there is no such process.

// clang-format off
#include <windows.h>  // before the header that needs its types
#include <tlhelp32.h>
// clang-format on

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

DWORD find_process(const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

int main() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);  // kept: attaching may replace it
    std::string line = "none\n";
    const DWORD pid = find_process(L"veldrano.exe");
    if (pid != 0) {
        FreeConsole();
        if (AttachConsole(pid)) {
            HANDLE console =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            CONSOLE_CURSOR_INFO cursor{};
            CONSOLE_SCREEN_BUFFER_INFO info{};
            if (GetConsoleCursorInfo(console, &cursor) &&
                GetConsoleScreenBufferInfo(console, &info)) {
                char text[200];
                std::snprintf(text, sizeof text, "cursor %d %d %d %lu window %d %d buffer %d %d\n",
                              info.dwCursorPosition.Y + 1, info.dwCursorPosition.X + 1,
                              cursor.bVisible ? 1 : 0, cursor.dwSize,
                              info.srWindow.Right - info.srWindow.Left + 1,
                              info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.X,
                              info.dwSize.Y);
                line = text;
            }
            FreeConsole();
        }
    }
    DWORD written = 0;
    WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 0;
}
