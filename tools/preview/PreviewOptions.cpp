#include "PreviewOptions.h"

#include "Transport.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A whole decimal number in [low, high]; no sign, no spaces, nothing after the digits.
std::optional<uint32_t> parseNumber(const std::string& text, uint32_t low, uint32_t high) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        value = value * 10 + uint64_t(c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Two numbers joined by one of `separators`.
bool parsePair(const std::string& text, const char* separators, uint32_t low, uint32_t high,
               uint32_t& a, uint32_t& b) {
    const size_t at = text.find_first_of(separators);
    if (at == std::string::npos) {
        return false;
    }
    auto first = parseNumber(text.substr(0, at), low, high);
    auto second = parseNumber(text.substr(at + 1), low, high);
    if (!first || !second) {
        return false;
    }
    a = *first;
    b = *second;
    return true;
}

constexpr uint32_t MinSide = 64;
constexpr uint32_t MaxSide = 16384;

ParsedPreviewOptions fail(std::string message) {
    ParsedPreviewOptions parsed;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

std::string previewUsage() {
    return "usage: show-preview [DIR] [--start MS] [--paused] [--fps N] [--size WxH]\n"
           "                    [--loop FROM:TO]\n"
           "Plays the show in a window, from DIR (the folder that holds data/; the working\n"
           "directory when not given), and reloads a picture or sound when its file changes.\n"
           "  --start MS       start at clock MS, 0 to 165000 (0)\n"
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
    const std::vector<std::pair<std::string, std::optional<std::string>*>> valued = {
        {"--start", &start}, {"--fps", &fps}, {"--size", &size}, {"--loop", &loop}};

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            ParsedPreviewOptions parsed;
            parsed.ok = true;
            parsed.help = true;
            return parsed;
        }
        if (arg == "--paused") {
            paused = true;
            continue;
        }
        if (arg.rfind("-", 0) != 0) {
            if (dir) {
                return fail("one folder only: " + *dir + " and " + arg);
            }
            dir = arg;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        auto slot = std::find_if(valued.begin(), valued.end(),
                                 [&](const auto& k) { return k.first == name; });
        if (slot == valued.end()) {
            return fail("unknown option " + arg);
        }
        if (!value) {
            if (i + 1 >= argc) {
                return fail(name + " needs a value");
            }
            value = argv[++i];
        }
        *slot->second = *value;
    }

    PreviewOptions o;
    o.paused = paused;
    if (dir) {
        if (dir->empty()) {
            return fail("the folder name is empty");
        }
        o.dir = *dir;
    }
    const std::string range = "0 to " + std::to_string(ShowEndMs) + " (the end of the show)";
    if (start) {
        auto ms = parseNumber(*start, 0, ShowEndMs);
        if (!ms) {
            return fail("--start " + *start + ": give a clock value in milliseconds, " + range);
        }
        o.startMs = *ms;
    }
    if (fps) {
        auto n = parseNumber(*fps, 1, 1000);
        if (!n) {
            return fail("--fps " + *fps + ": give a whole number of frames per second, 1 to 1000");
        }
        o.fps = int(*n);
    }
    if (size) {
        uint32_t w = 0, h = 0;
        if (!parsePair(*size, "xX", MinSide, MaxSide, w, h)) {
            return fail("--size " + *size + ": give WIDTHxHEIGHT, each " + std::to_string(MinSide) +
                        " to " + std::to_string(MaxSide));
        }
        o.width = int(w);
        o.height = int(h);
    }
    if (loop) {
        uint32_t from = 0, to = 0;
        if (!parsePair(*loop, ":", 0, ShowEndMs, from, to) || from >= to) {
            return fail("--loop " + *loop + ": give FROM:TO in milliseconds, FROM before TO, " +
                        range);
        }
        o.loop = true;
        o.loopFromMs = from;
        o.loopToMs = to;
    }
    ParsedPreviewOptions parsed;
    parsed.ok = true;
    parsed.options = o;
    return parsed;
}
