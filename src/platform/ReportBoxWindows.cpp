// The message box for a line that would vanish with the program's own console (see ReportBox.h).
// The program stays a console program: started from Command Prompt or PowerShell it shares their
// console, which waits for it, takes its exit status and follows its redirections as for any
// console program; only a console of its own (double-clicked) or none leads to the box.
#include "platform/ReportBox.h"

#include <windows.h>

#include <io.h>
#include <string>

namespace {

// Where what is written to a stream goes, as far as the person is concerned.
enum class Destination {
    Kept,       // a console that another process shares, a file, a pipe: read after the end
    OwnConsole, // a console that closes when the program ends
    Nowhere,    // no console, a closed stream, the null device
};

// Whether the program's console is its own, made for it when it started: no other process that
// shares it started before this one. One that attaches later (to read the console, say) is not
// the Command Prompt the program was started from.
bool consoleIsOwn() {
    DWORD processes[64];
    const DWORD count = GetConsoleProcessList(processes, 64);
    if (count > 64) {
        return false;
    }
    FILETIME started, unused1, unused2, unused3;
    if (!GetProcessTimes(GetCurrentProcess(), &started, &unused1, &unused2, &unused3)) {
        return count <= 1;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (processes[i] == GetCurrentProcessId()) {
            continue;
        }
        const HANDLE other = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processes[i]);
        FILETIME otherStarted;
        const bool earlier = other == nullptr ||
                             !GetProcessTimes(other, &otherStarted, &unused1, &unused2, &unused3) ||
                             CompareFileTime(&otherStarted, &started) <= 0;
        if (other != nullptr) {
            CloseHandle(other);
        }
        if (earlier) {
            return false;
        }
    }
    return true;
}

Destination destinationOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    // _get_osfhandle gives -1 for a closed descriptor and -2 where the program has no console.
    const intptr_t os = fd < 0 ? -1 : _get_osfhandle(fd);
    if (os == -1 || os == -2 || os == 0) {
        return Destination::Nowhere;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(os);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        return consoleIsOwn() ? Destination::OwnConsole : Destination::Kept;
    }
    // A file or a pipe: whoever redirected the stream reads it. Anything else (the null device)
    // reaches nobody.
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ? Destination::Kept
                                                            : Destination::Nowhere;
}

BOOL CALLBACK hideOwnWindow(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
        ShowWindow(window, SW_HIDE);
    }
    return TRUE;
}

std::wstring wide(const char* text) {
    for (UINT page : {UINT(CP_UTF8), UINT(CP_ACP)}) {
        const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int length = MultiByteToWideChar(page, flags, text, -1, nullptr, 0);
        if (length > 0) {
            std::wstring out(size_t(length), L'\0');
            MultiByteToWideChar(page, flags, text, -1, &out[0], length);
            out.resize(size_t(length - 1));
            return out;
        }
    }
    return L"";
}

} // namespace

void showReportBox(std::FILE* stream, const char* line, const char* title) {
    if (destinationOf(stream) == Destination::Kept) {
        return;
    }
    const std::string text = reportBoxText(line);
    // The show's window covers the screen and stays on top of others.
    EnumWindows(hideOwnWindow, 0);
    MessageBoxW(nullptr, wide(text.c_str()).c_str(), wide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

bool linesVanishWithProgram(std::FILE* stream) {
    return destinationOf(stream) != Destination::Kept;
}

void holdConsoleUntilKey() {
    if (destinationOf(stdout) != Destination::OwnConsole) {
        return;
    }
    std::fputs("\nPress any key to close this window.\n", stdout);
    std::fflush(stdout);
    // The console's own input, whatever standard input is.
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        return;
    }
    // Keys pressed while the program worked do not count: the person has not read the lines yet.
    // The window closes as the key comes up, so that its release goes to no other window.
    FlushConsoleInputBuffer(input);
    bool down = false;
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) {
            break;
        }
        if (record.EventType == KEY_EVENT) {
            if (record.Event.KeyEvent.bKeyDown) {
                down = true;
            } else if (down) {
                break;
            }
        }
    }
    CloseHandle(input);
}
