#include "CaptureOptions.h"

#include "CommandLine.h"
#include "CaptureRange.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

bool endsWith(const std::string& path, const std::string& ending) {
    if (path.size() < ending.size()) {
        return false;
    }
    std::string tail = path.substr(path.size() - ending.size());
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ending;
}

bool endsWithPng(const std::string& path) {
    return endsWith(path, ".png");
}

const std::vector<std::string>& x264Presets() {
    static const std::vector<std::string> presets = {"ultrafast", "superfast", "veryfast", "faster",
                                                     "fast",      "medium",    "slow",     "slower",
                                                     "veryslow",  "placebo"};
    return presets;
}

constexpr uint32_t MaxSide = 8192;
// The fish tableau has no end of its own; an hour is far more than anyone wants of it.
constexpr uint32_t MaxFishMs = 3600000;

ParsedOptions fail(std::string message) {
    ParsedOptions parsed;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

std::string usageText() {
    return "usage: show-capture --out FILE [--cfr] [--fps N] [--size WxH] [--from MS] [--to MS]\n"
           "       show-capture --out FILE.mkv --lossless [--checksums FILE] [--cfr] ...\n"
           "       show-capture --frames DIR [--checksums FILE] [--fps N] [--size WxH] ...\n"
           "       show-capture --at MS --out FILE.png [--fps N] [--size WxH]\n"
           "Renders the show offline, run in the folder that holds data/.\n"
           "  --out FILE     H.264 video with the sound track, or with --at one PNG; each\n"
           "                 picture is held until the next (variable frame rate)\n"
           "  --cfr          the video with every frame of the constant rate, for editors\n"
           "  --lossless     FFV1 and FLAC in Matroska (--out FILE.mkv): each picture decodes\n"
           "                 to the RGB drawn, the sound to the samples the show plays\n"
           "  --checksums F  the MD5 of each picture of the --lossless video or of --frames,\n"
           "                 a line each, as ffmpeg's framemd5 writes them. To check a copy:\n"
           "                   ffmpeg -i COPY.mkv -map 0:v -pix_fmt rgb24 -f framemd5 NOW\n"
           "                 or, for PNGs, ffmpeg -framerate FPS -start_number FIRST\n"
           "                   -i DIR/frame-%06d.png -pix_fmt rgb24 -f framemd5 NOW\n"
           "                 then the MD5s (each line's last column) of NOW and F are equal\n"
           "  --frames DIR   one PNG per frame, DIR/frame-NNNNNN.png, NNNNNN the frame number\n"
           "  --at MS        the frame the show draws at clock MS, after the frames before it\n"
           "  --fps N        frames per second, 1 to 1000 (60); frame n is drawn at n*1000/N ms\n"
           "  --size WxH     picture size in pixels (1920x1080)\n"
           "  --from MS      first clock value of the range (0)\n"
           "  --to MS        end of the range, not included (" +
           std::to_string(ShowLengthMs) +
           ", the end of the show)\n"
           "  --fish 0|1     the fish tableau in mode 0 or 1 instead of the timeline\n"
           "  --preset NAME  x264 preset, ultrafast to placebo (veryfast)\n";
}

ParsedOptions parseCaptureOptions(int argc, const char* const* argv) {
    std::optional<std::string> out, frames, at, fps, size, from, to, fish, preset, checksums;
    bool cfr = false, lossless = false;
    const std::vector<ValuedOption> known = {
        {"--out", &out},       {"--frames", &frames},      {"--at", &at}, {"--fps", &fps},
        {"--size", &size},     {"--from", &from},          {"--to", &to}, {"--fish", &fish},
        {"--preset", &preset}, {"--checksums", &checksums}};

    const ScannedCommandLine scan =
        scanCommandLine(argc, argv, known, {{"--cfr", &cfr}, {"--lossless", &lossless}});
    if (scan.help) {
        ParsedOptions parsed;
        parsed.ok = true;
        parsed.help = true;
        return parsed;
    }
    if (!scan.error.empty()) {
        return fail(scan.error);
    }
    if (!scan.words.empty()) {
        return fail("unknown option " + scan.words.front());
    }

    CaptureOptions o;
    if (fps) {
        auto n = parseWholeNumber(*fps, 1, 1000);
        if (!n) {
            return fail("--fps " + *fps + ": give a whole number of frames per second, 1 to 1000");
        }
        o.fps = int(*n);
    }
    if (size) {
        uint32_t w = 0, h = 0;
        if (!parseNumberPair(*size, "xX", 1, MaxSide, w, h)) {
            return fail("--size " + *size + ": give WIDTHxHEIGHT in pixels, each 1 to " +
                        std::to_string(MaxSide));
        }
        o.width = int(w);
        o.height = int(h);
    }
    if (fish) {
        auto m = parseWholeNumber(*fish, 0, 1);
        if (!m) {
            return fail("--fish " + *fish + ": the fish tableau has modes 0 and 1");
        }
        o.fish = int(*m);
    }
    if (preset) {
        const auto& presets = x264Presets();
        if (std::find(presets.begin(), presets.end(), *preset) == presets.end()) {
            return fail("--preset " + *preset + ": not an x264 preset (ultrafast ... placebo)");
        }
        o.preset = *preset;
    }

    const uint32_t length = o.fish >= 0 ? MaxFishMs : ShowLengthMs;
    const std::string lengthName = o.fish >= 0 ? "an hour" : "the end of the show";
    auto readClock = [&](const std::string& name, const std::string& text, uint32_t& into,
                         std::string& error) {
        auto ms = parseWholeNumber(text, 0, length);
        if (!ms) {
            error = name + " " + text + ": give a clock value in milliseconds, 0 to " +
                    std::to_string(length) + " (" + lengthName + ")";
            return false;
        }
        into = *ms;
        return true;
    };

    std::string error;
    if (frames && out) {
        return fail("--frames and --out are two different outputs: give one of them");
    }
    if (at) {
        if (frames) {
            return fail("--at writes one picture to --out FILE.png, not to --frames");
        }
        if (from || to) {
            return fail("--at draws one frame: it takes no --from or --to");
        }
        if (!out || !endsWithPng(*out)) {
            return fail("--at needs --out FILE.png for its picture");
        }
        if (!readClock("--at", *at, o.atMs, error)) {
            return fail(error);
        }
        o.output = CaptureOutput::Still;
        o.outPath = *out;
    } else if (frames) {
        if (frames->empty()) {
            return fail("--frames needs a folder name");
        }
        o.output = CaptureOutput::Frames;
        o.framesDir = *frames;
    } else if (out) {
        if (out->empty()) {
            return fail("--out needs a file name");
        }
        if (endsWithPng(*out)) {
            return fail("--out " + *out +
                        " would be a video: for one picture add --at MS, for every frame "
                        "use --frames DIR");
        }
        if (o.width % 2 != 0 || o.height % 2 != 0) {
            return fail("--size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                        ": H.264 in yuv420p needs an even width and height");
        }
        o.output = CaptureOutput::Video;
        o.outPath = *out;
        o.cfr = cfr;
    } else {
        return fail("say where the capture goes: --out FILE, --frames DIR, or --at MS --out "
                    "FILE.png");
    }

    if (cfr && o.output != CaptureOutput::Video) {
        return fail("--cfr sets a video's frame rate: it goes with --out FILE, without --at");
    }
    if (lossless) {
        if (o.output != CaptureOutput::Video) {
            return fail("--lossless makes a video: it goes with --out FILE.mkv, without --at");
        }
        if (!endsWith(o.outPath, ".mkv")) {
            return fail("--out " + o.outPath +
                        ": --lossless writes FFV1 and FLAC in Matroska, so name it FILE.mkv");
        }
        if (preset) {
            return fail("--preset sets x264's speed: a --lossless video has no H.264");
        }
        o.lossless = true;
    }
    if (checksums) {
        if (checksums->empty()) {
            return fail("--checksums needs a file name");
        }
        if (o.output == CaptureOutput::Still) {
            return fail(
                "--checksums goes with --frames DIR or --out FILE.mkv --lossless, not --at");
        }
        if (o.output == CaptureOutput::Video && !o.lossless) {
            return fail("--checksums: an H.264 video decodes to pictures near the frames drawn, "
                        "not equal to them; add --lossless (and name the video .mkv), or use "
                        "--frames DIR");
        }
        if (*checksums == o.outPath) {
            return fail("--checksums " + *checksums +
                        " would overwrite the video: name another file");
        }
        o.checksumsPath = *checksums;
    }

    if (o.output != CaptureOutput::Still) {
        o.toMs = o.fish >= 0 ? FishLengthMs : ShowLengthMs;
        if (from && !readClock("--from", *from, o.fromMs, error)) {
            return fail(error);
        }
        if (to && !readClock("--to", *to, o.toMs, error)) {
            return fail(error);
        }
        if (o.fromMs >= o.toMs) {
            return fail("--from " + std::to_string(o.fromMs) + " --to " + std::to_string(o.toMs) +
                        ": the range is empty (--to is not included)");
        }
        if (planCaptureRange(o.fromMs, o.toMs, o.fps).frameCount() == 0) {
            return fail("the range " + std::to_string(o.fromMs) + " to " + std::to_string(o.toMs) +
                        " ms holds no frame at " + std::to_string(o.fps) + " fps");
        }
    }

    ParsedOptions parsed;
    parsed.ok = true;
    parsed.options = o;
    return parsed;
}
