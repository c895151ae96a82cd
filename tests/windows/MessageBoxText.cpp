// A Windows program of the tests, run under Wine beside the program under test: reads what a
// message box says, as a person reads it on the screen. Wine draws the box's text itself, so the
// X server cannot tell it; the box's own text control can.
//   message-box-text TITLE SECONDS
// Waits up to SECONDS for a visible message box titled TITLE, then prints its text (UTF-8) and a
// line feed on standard output and exits with 0; exits with 1 if none came. The box stays as it
// is: the test closes it as a person would.
#include "WideText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

// The control that holds a message box's text (its dialog item number in Windows and in Wine).
constexpr int MessageTextItem = 0xffff;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: message-box-text TITLE SECONDS\n");
        return 2;
    }
    const std::wstring title = wide(argv[1]);
    const DWORD patienceMs = DWORD(std::atoi(argv[2])) * 1000;
    const DWORD start = GetTickCount();
    // Message boxes are dialogs, of the system's dialog class.
    HWND box = nullptr;
    while (!(box = FindWindowW(L"#32770", title.c_str())) || !IsWindowVisible(box)) {
        if (GetTickCount() - start > patienceMs) {
            return 1;
        }
        Sleep(100);
    }
    wchar_t text[4096] = L"";
    DWORD_PTR copied = 0;
    HWND item = GetDlgItem(box, MessageTextItem);
    if (!item || !SendMessageTimeoutW(item, WM_GETTEXT, sizeof text / sizeof text[0], LPARAM(text),
                                      SMTO_ABORTIFHUNG, 5000, &copied)) {
        std::fprintf(stderr, "message-box-text: the box has no text control\n");
        return 3;
    }
    // As written, without the C runtime turning the line feed into two bytes.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fputs((utf8(std::wstring(text, copied)) + "\n").c_str(), stdout);
    return 0;
}
