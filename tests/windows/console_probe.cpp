// SPDX-License-Identifier: MIT
// What a console holds besides its cells, for the screen test under wine (whose console shows
// neither the cursor's height nor the bell on the terminal it draws on). One line:
//   cursor ROW COLUMN VISIBLE SIZE window COLUMNS ROWS buffer COLUMNS ROWS colours XX code pages IN
//   OUT
// (row and column from 1, size in per cent of the cell, the colours as the attribute in hex).
//   console_probe          the console of the first process named veldrano.exe ("none" when
//                          there is none)
//   console_probe set      this process's console, first set to what no program leaves it in
//                          (a buffer of 100 × 40, yellow on blue, a cursor of 60 per cent, code
//                          page 850), so that what a program run next gives back can be told
//   console_probe self     this process's console as it stands
//   console_probe run EXE  set, then runs EXE on this console (deaf itself to Ctrl+C) and prints,
//                          on a second line, what it has left when it ends: a program that gives
//                          the console back leaves all but the cursor's place as it was set

// clang-format off
#include <windows.h>  // before the header that needs its types
#include <tlhelp32.h>
// clang-format on

#include <cstdio>
#include <cstring>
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

BOOL WINAPI ignore_control_event(DWORD) {
    return TRUE;
}

HANDLE console_output() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

std::string state_of(HANDLE console) {
    CONSOLE_CURSOR_INFO cursor{};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleCursorInfo(console, &cursor) || !GetConsoleScreenBufferInfo(console, &info))
        return "none\n";
    char text[240];
    std::snprintf(text, sizeof text,
                  "cursor %d %d %d %lu window %d %d buffer %d %d colours %02X code pages %u %u\n",
                  info.dwCursorPosition.Y + 1, info.dwCursorPosition.X + 1, cursor.bVisible ? 1 : 0,
                  cursor.dwSize, info.srWindow.Right - info.srWindow.Left + 1,
                  info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.X, info.dwSize.Y,
                  info.wAttributes, GetConsoleCP(), GetConsoleOutputCP());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);  // kept: attaching may replace it
    const std::string mode = argc > 1 ? argv[1] : "";
    std::string line = "none\n";
    if (mode == "set" || mode == "self" || mode == "run") {
        const HANDLE console = console_output();
        if (mode != "self") {
            SetConsoleScreenBufferSize(console, COORD{100, 40});
            SetConsoleTextAttribute(console, 0x1E);
            const CONSOLE_CURSOR_INFO cursor{60, TRUE};
            SetConsoleCursorInfo(console, &cursor);
            SetConsoleCP(850);
            SetConsoleOutputCP(850);
        }
        line = state_of(console);
        if (mode == "run" && argc > 2) {
            SetConsoleCtrlHandler(ignore_control_event, TRUE);
            std::string command = std::string("\"") + argv[2] + "\"";
            // The program's standard streams are the console (this process's own output is
            // the report's file).
            SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
            const auto open = [&](const wchar_t* name) {
                return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                   nullptr);
            };
            STARTUPINFOA startup{};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = open(L"CONIN$");
            startup.hStdOutput = open(L"CONOUT$");
            startup.hStdError = startup.hStdOutput;
            PROCESS_INFORMATION process{};
            if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process)) {
                WaitForSingleObject(process.hProcess, INFINITE);
                CloseHandle(process.hProcess);
                CloseHandle(process.hThread);
            }
            line += state_of(console);
        }
    } else if (const DWORD pid = find_process(L"veldrano.exe"); pid != 0) {
        FreeConsole();
        if (AttachConsole(pid)) {
            line = state_of(console_output());
            FreeConsole();
        }
    }
    DWORD written = 0;
    WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 0;
}
