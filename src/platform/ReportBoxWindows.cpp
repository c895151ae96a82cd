// The message box for a line that would vanish with the program's own console (see ReportBox.h).
// The program stays a console program: started from Command Prompt or PowerShell it shares their
// console, which waits for it, takes its exit status and follows its redirections as for any
// console program; only a console of its own (double-clicked) or none leads to the box.
#include "platform/ReportBox.h"

#include <windows.h>

#include <io.h>
#include <string>

namespace {

// Whether what is written to `stream` stays readable after the program has ended.
bool outlivesProgram(std::FILE* stream) {
    const int fd = _fileno(stream);
    // _get_osfhandle gives -1 for a closed descriptor and -2 where the program has no console.
    const intptr_t os = fd < 0 ? -1 : _get_osfhandle(fd);
    if (os == -1 || os == -2 || os == 0) {
        return false;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(os);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // The list holds this process and any other attached to the console; its length comes
        // back whatever room the array has.
        DWORD processes[2];
        return GetConsoleProcessList(processes, 2) > 1;
    }
    // A file or a pipe: whoever redirected the stream reads it. Anything else (the null device)
    // reaches nobody.
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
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

void showReportBox(std::FILE* stream, const char* line) {
    if (outlivesProgram(stream)) {
        return;
    }
    // The show's window covers the screen and stays on top of others.
    EnumWindows(hideOwnWindow, 0);
    MessageBoxW(nullptr, wide(line).c_str(), L"show",
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}
