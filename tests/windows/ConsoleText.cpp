// A Windows program of the tests, run under Wine beside the program under test: reads what a
// console window shows, as a person reads it on the screen. Wine draws the console itself, so the
// X server cannot tell its text; the console's screen buffer can, to a process attached to it.
//   console-text PROGRAM SECONDS TEXT
// Waits up to SECONDS for a running process named PROGRAM (show-assets.exe, say), attaches to its
// console (through a copy of itself started then, so that PROGRAM sees a later reader, not a
// process that shared its console from the start), and waits there until the console shows TEXT;
// then prints what the console shows, its lines as a person reads them (UTF-8, line feeds), and
// exits with 0. Exits with 1 if no
// such process came, 3 if its console could not be read, 4 if TEXT never showed (printing what
// did). Nothing is typed into the console: the test presses keys as a person would.
#include "WideText.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdlib>
#include <string>

namespace {

DWORD processNamed(const std::wstring& name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, name.c_str()) == 0) {
            found = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return found;
}

// The console's lines from the top to the cursor's, each without its trailing blanks; a line
// that fills the row and runs on into the next (the console wraps long lines) is one line, as
// a person reads it.
std::wstring screenText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) {
        return L"";
    }
    const SHORT width = info.dwSize.X;
    std::wstring text;
    std::wstring row(size_t(width), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, &row[0], DWORD(width), COORD{0, y}, &read);
        std::wstring line = row.substr(0, read);
        const bool runsOn = read == DWORD(width) && line.back() != L' ';
        line.erase(line.find_last_not_of(L' ') + 1);
        text += runsOn ? line : line + L"\n";
    }
    return text;
}

// Attached to `process`'s console, waits for `until` and prints what the console shows.
int readConsole(DWORD process, DWORD patienceMs, DWORD start, const std::wstring& until) {
    // Standard output goes where the test sent it, whatever console this attaches to.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    while (!AttachConsole(process)) {
        if (GetTickCount() - start > patienceMs) {
            return 3;
        }
        Sleep(100);
    }
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        return 3;
    }
    std::wstring text = screenText(screen);
    while (text.find(until) == std::wstring::npos && GetTickCount() - start <= patienceMs) {
        Sleep(100);
        text = screenText(screen);
    }
    const std::string bytes = utf8(text);
    DWORD written = 0;
    WriteFile(out, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    return text.find(until) == std::wstring::npos ? 4 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--attach") {
        return readConsole(DWORD(std::strtoul(argv[2], nullptr, 10)),
                           DWORD(std::atoi(argv[3])) * 1000, GetTickCount(), wide(argv[4]));
    }
    if (argc != 4) {
        return 2;
    }
    const std::wstring program = wide(argv[1]);
    const DWORD patienceMs = DWORD(std::atoi(argv[2])) * 1000;
    const DWORD start = GetTickCount();
    DWORD process = 0;
    while (!(process = processNamed(program))) {
        if (GetTickCount() - start > patienceMs) {
            return 1;
        }
        Sleep(100);
    }
    // Attached by a process started after it, as a reader would be: one that started before it
    // would count as the Command Prompt it shares its console with.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring command = L"\"" + std::wstring(self) + L"\" --attach " +
                                 std::to_wstring(process) + L" " + wide(argv[2]) + L" \"" +
                                 wide(argv[3]) + L"\"";
    std::wstring line = command;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    if (!CreateProcessW(self, &line[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &child)) {
        return 3;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 3;
    GetExitCodeProcess(child.hProcess, &status);
    return int(status);
}
