// Where the standard streams are what the person reads (a terminal, a log, the page's own report
// line), there is nothing more to show.
#include "platform/ReportBox.h"

void showReportBox(std::FILE*, const char*, const char*) {}

bool linesVanishWithProgram(std::FILE*) {
    return false;
}

void holdConsoleUntilKey() {}
