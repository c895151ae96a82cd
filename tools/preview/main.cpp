// show-preview: the show in a window with a transport.
#include "Preview.h"
#include "PreviewOptions.h"

#include "CommandLine.h"

#include <cstdio>

int main(int argc, char** argv) {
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
    return runPreview(parsed.options);
}
