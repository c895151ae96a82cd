#pragma once
// The last line of a program that ends on an error (a fatal report, an "Error:" line), shown once
// more where the person can read it. Call it after the line has been written to `stream` and
// flushed; it returns when the person has dismissed it.
//
// On Windows a double-clicked console program gets a console of its own that closes when the
// program ends, taking the line with it: when `stream` is such a console, or is no stream at all,
// the line is shown in a message box titled "show" (any window of the program is hidden first,
// so that a full-screen one on top does not cover the box). A console that another process
// shares (the Command Prompt or PowerShell it was started from), a file or a pipe keeps the line
// after the program has ended, and then nothing is shown. Elsewhere (a terminal, a page) the line
// already is where the person reads it, and this does nothing.
//
// `line` is UTF-8, without its line end.
#include <cstdio>

void showReportBox(std::FILE* stream, const char* line);
