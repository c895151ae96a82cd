// show-preview: the show in a window with a transport.
#include "Preview.h"
#include "PreviewOptions.h"

#include <cstdio>

int main(int argc, char** argv) {
    ParsedPreviewOptions parsed = parsePreviewOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "show-preview: %s\n%s", parsed.error.c_str(), previewUsage().c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(previewUsage().c_str(), stdout);
        return 0;
    }
    return runPreview(parsed.options);
}
