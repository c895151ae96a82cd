// show-preview: the show in a window with a transport.
#include "DataFolder.h"
#include "Preview.h"
#include "PreviewOptions.h"

#include "CommandLine.h"
#include "platform/ReportBox.h"
#ifdef _WIN32
#include "platform/WindowsFiles.h"
#endif

#include <cstdio>

namespace {

int run(int argc, char** argv) {
    if (answerVersion("show-preview", argc, argv)) {
        return 0;
    }
    ParsedPreviewOptions parsed = parsePreviewOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "show-preview: %s\n%s", parsed.error.c_str(), previewUsage().c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs((previewUsage() + infoOptionsUsage(19)).c_str(), stdout);
        return 0;
    }
#ifdef _WIN32
    // A folder dropped on the program: the data folder itself means the one around it.
    if (!parsed.options.dir.empty()) {
        parsed.options.dir = folderHoldingData(parsed.options.dir);
    }
#endif
    return runPreview(parsed.options);
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    showConsoleTextInProgramCodePage();
    // Double-clicked, or started by a folder dropped on it, the preview's console closes when it
    // ends: the line that ended it is shown in a box too.
    const int status = run(argc, argv);
    if (status != 0 && !lastPreviewReport().empty()) {
        showReportBox(stderr, lastPreviewReport().c_str(), "show-preview");
    }
    return status;
#else
    return run(argc, argv);
#endif
}
