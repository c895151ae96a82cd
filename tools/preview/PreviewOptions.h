#pragma once
// The command line of show-preview, checked before anything is opened.
#include <cstdint>
#include <string>

struct PreviewOptions {
    std::string dir;      // the folder that holds data/; empty for the working directory
    uint32_t startMs = 0; // show clock of the first picture, 0 to the end of the show
    bool paused = false;  // start paused at startMs
    int fps = 60;         // the frame plan that seeking and stepping follow, 1 to 1000
    int width = 1280;     // window size in screen units
    int height = 720;
    // A range that playing repeats: after toMs it goes back to fromMs. Both on the show clock.
    bool loop = false;
    uint32_t loopFromMs = 0;
    uint32_t loopToMs = 0;
};

struct ParsedPreviewOptions {
    bool ok = false;
    bool help = false; // --help: print previewUsage() and stop
    std::string error; // when !ok: one line naming the faulty option
    PreviewOptions options;
};

// Reads argv[1..argc-1]. Options take their value as the next argument or after '='; one
// argument that is not an option names the folder.
ParsedPreviewOptions parsePreviewOptions(int argc, const char* const* argv);
std::string previewUsage();
