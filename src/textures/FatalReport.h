#pragma once
// Asset checks that stay active in every build type, NDEBUG or not. A failed check prints
//   Assertion failed: <expression text>, file <module>, line <n>
// on standard error and aborts: no clean-up, no further start-up step. Checks join their condition
// and a message with two ampersands so that the report shows the message, as in
//   REPORT_CHECK(false && "could not open texture file");
// A failure whose message comes from a table is reported the same way with REPORT_FAILURE.
// <module> is __FILE__, which the build maps to the path from the repository root.
#include "platform/ReportBox.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Ends the process at once, with no clean-up. On Windows the C runtime's abort() writes a text of
// its own after the report and then exits with status 3; ending with that status directly leaves
// the report as the only text, as on Linux.
[[noreturn]] inline void abortAfterReport() {
#ifdef _WIN32
    std::_Exit(3);
#else
    std::abort();
#endif
}

// Writes the report, then shows it where a person reads it if the stream will not (ReportBox.h).
[[noreturn]] inline void endWithReport(const std::string& report) {
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
    showReportBox(stderr, report.c_str());
    abortAfterReport();
}

[[noreturn]] inline void fatalReport(const char* expression, const char* module, int line) {
    endWithReport(std::string("Assertion failed: ") + expression + ", file " + module + ", line " +
                  std::to_string(line));
}

// A check of the constant false with `message`, which reports as
//   Assertion failed: false && "<message>", file <module>, line <n>
[[noreturn]] inline void fatalFailureReport(const char* message, const char* module, int line) {
    endWithReport(std::string("Assertion failed: false && \"") + message + "\", file " + module +
                  ", line " + std::to_string(line));
}

#define REPORT_FAILURE(message) fatalFailureReport((message), __FILE__, __LINE__)

#define REPORT_CHECK(expression)                                                                   \
    ((expression) ? static_cast<void>(0) : fatalReport(#expression, __FILE__, __LINE__))
