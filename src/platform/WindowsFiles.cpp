#include "platform/WindowsFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

std::string programFolder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, &path[0], DWORD(path.size()));
        if (length == 0) {
            return "";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of("\\/") + 1);
}

long long fileModifiedNs(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    const ULONGLONG ticks =
        (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return (long long)ticks * 100;
}

namespace {
UINT consoleCodePage = 0;
void restoreConsoleCodePage() {
    // What is still buffered goes out in the code page it was written in.
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(consoleCodePage);
}
} // namespace

void showConsoleTextInProgramCodePage() {
    if (consoleCodePage != 0) {
        return;
    }
    bool console = false;
    for (std::FILE* stream : {stdout, stderr}) {
        DWORD mode = 0;
        const intptr_t handle = _get_osfhandle(_fileno(stream));
        if (handle == -1 || handle == -2 || !GetConsoleMode(HANDLE(handle), &mode)) {
            continue;
        }
        console = true;
        // In text mode the C runtime may turn the bytes into characters itself, one byte a
        // character (Wine's does); an unbuffered stream writes them a byte at a time, which
        // cuts a UTF-8 character in two. The console takes a line feed alone as a new line.
        std::fflush(stream);
        _setmode(_fileno(stream), _O_BINARY);
        std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    }
    if (!console) {
        return;
    }
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != GetACP() && SetConsoleOutputCP(GetACP())) {
        std::atexit(restoreConsoleCodePage);
    }
}
