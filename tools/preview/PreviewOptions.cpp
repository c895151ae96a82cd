/*
 * Turns show-preview's arguments into PreviewOptions or a one-line error, and builds the usage
 * text. scanCommandLine first splits value options, flags and bare words. Each given value is then
 * checked against its range in a fixed order, and the first failure returns through fail, so later
 * options go unchecked. Options left out keep PreviewOptions' defaults.
 */
#include "PreviewOptions.h"

#include "CommandLine.h"
#include "Transport.h"

#include <optional>
#include <vector>

namespace {

// Bounds for each side of --size, applied alike to width and height.
constexpr uint32_t MinSide = 64;
constexpr uint32_t MaxSide = 16384;

// A failed result: ok stays false and only the message is set.
ParsedPreviewOptions fail(std::string message) {
    ParsedPreviewOptions parsed;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

// The --start range is built from ShowEndMs, so the text follows the show's length.
std::string previewUsage() {
    return "usage: show-preview [DIR] [--start MS] [--paused] [--fps N] [--size WxH]\n"
           "                    [--loop FROM:TO]\n"
           "Plays the show in a window, from DIR (the folder that holds data/; the working\n"
           "directory when not given), and reloads a picture or sound when its file changes.\n"
           "  --start MS       start at clock MS, 0 to " +
           std::to_string(ShowEndMs) +
           " (0)\n"
           "  --paused         start paused\n"
           "  --fps N          the frame plan that seeking and stepping follow, 1 to 1000 (60):\n"
           "                   a paused picture is the one show-capture --at draws at that rate\n"
           "  --size WxH       window size (1280x720)\n"
           "  --loop FROM:TO   play FROM to TO ms over and over\n"
           "Keys: Space pause, Left/Right 1 s (Shift: 10 s), Page Up/Down previous/next scene,\n"
           "Home restart, comma/period one frame back/on, L loop the scene, F full screen,\n"
           "M mute, O overlay (click its timeline to seek), Esc quit.\n";
}

ParsedPreviewOptions parsePreviewOptions(int argc, const char* const* argv) {
    std::optional<std::string> start, fps, size, loop, dir;
    bool paused = false;
    const ScannedCommandLine scan = scanCommandLine(
        argc, argv, {{"--start", &start}, {"--fps", &fps}, {"--size", &size}, {"--loop", &loop}},
        {{"--paused", &paused}});
    // Help is answered before any scan error is looked at, and it returns ok with default options.
    if (scan.help) {
        ParsedPreviewOptions parsed;
        parsed.ok = true;
        parsed.help = true;
        return parsed;
    }
    if (!scan.error.empty()) {
        return fail(scan.error);
    }
    // Only one bare word may name the folder; the message names the first two.
    if (scan.words.size() > 1) {
        return fail("one folder only: " + scan.words[0] + " and " + scan.words[1]);
    }
    if (!scan.words.empty()) {
        dir = scan.words.front();
    }

    PreviewOptions o;
    o.paused = paused;
    if (dir) {
        // An empty folder would read as the working directory, so an explicit empty argument is
        // refused rather than taken that way.
        if (dir->empty()) {
            return fail("the folder name is empty");
        }
        o.dir = *dir;
    }
    // Shared by the --start and --loop messages.
    const std::string range = "0 to " + std::to_string(ShowEndMs) + " (the end of the show)";
    if (start) {
        auto ms = parseWholeNumber(*start, 0, ShowEndMs);
        if (!ms) {
            return fail("--start " + *start + ": give a clock value in milliseconds, " + range);
        }
        o.startMs = *ms;
    }
    if (fps) {
        // Held to 1..1000, so the value fits the int field.
        auto n = parseWholeNumber(*fps, 1, 1000);
        if (!n) {
            return fail("--fps " + *fps + ": give a whole number of frames per second, 1 to 1000");
        }
        o.fps = int(*n);
    }
    if (size) {
        uint32_t w = 0, h = 0;
        // Either x or X may separate the sides, e.g. 1920x1080 or 1920X1080.
        if (!parseNumberPair(*size, "xX", MinSide, MaxSide, w, h)) {
            return fail("--size " + *size + ": give WIDTHxHEIGHT, each " + std::to_string(MinSide) +
                        " to " + std::to_string(MaxSide));
        }
        o.width = int(w);
        o.height = int(h);
    }
    if (loop) {
        uint32_t from = 0, to = 0;
        // from >= to is refused, so a loop spans at least 1 ms; 5000:5000 fails.
        if (!parseNumberPair(*loop, ":", 0, ShowEndMs, from, to) || from >= to) {
            return fail("--loop " + *loop + ": give FROM:TO in milliseconds, FROM before TO, " +
                        range);
        }
        o.loop = true;
        o.loopFromMs = from;
        o.loopToMs = to;
    }
    // Options are handed back only once every given value has passed.
    ParsedPreviewOptions parsed;
    parsed.ok = true;
    parsed.options = o;
    return parsed;
}
