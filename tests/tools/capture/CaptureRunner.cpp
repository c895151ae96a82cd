#include "CaptureRunner.h"

#include "PngFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace capturetest {

// Runs show-capture in `dir` with `args`, with `env` (NAME=value ...) added to its environment.
// `err` holds what it wrote to standard error and standard output.
CaptureRun capture(const std::string& dir, const std::string& args, const std::string& env) {
    const std::string errFile = dir + "/capture-output.txt";
    const std::string command = "cd '" + dir + "' && env " + env + " '" SHOW_CAPTURE_PATH "' " +
                                args + " >'" + errFile + "' 2>&1";
    int raw = std::system(command.c_str());
    auto bytes = testsupport::readBytes(errFile);
    return CaptureRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                      std::string(bytes.begin(), bytes.end())};
}

// Everything a command writes to standard output.
std::vector<uint8_t> commandOutput(const std::string& command) {
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.insert(out.end(), buffer, buffer + n);
    }
    pclose(pipe);
    return out;
}

// The colour at (x, y) of a top-row-first RGB picture.
testsupport::Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    size_t i = (size_t(y) * width + x) * 3;
    return testsupport::Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool readPicture(const std::string& path, std::vector<uint8_t>& rgb) {
    int w = 0, h = 0;
    std::string error;
    if (!readPng(path, w, h, rgb, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    EXPECT_EQ(w, Width);
    EXPECT_EQ(h, Height);
    return w == Width && h == Height;
}

// Every picture the video holds, in order, as it stores them (no frames made up or dropped to
// reach a constant rate).
std::vector<DecodedFrame> decodeVideo(const std::string& video) {
    std::vector<DecodedFrame> frames;
    auto times = commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                               "frame=best_effort_timestamp_time -of csv=p=0 '" +
                               video + "'");
    auto pixels = commandOutput("ffmpeg -v error -i '" + video +
                                "' -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    const size_t frameBytes = size_t(Width) * Height * 3;
    std::string text(times.begin(), times.end());
    size_t at = 0;
    size_t k = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // A frame's side data, when it has any, comes as a line of its own without a time.
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
            continue;
        }
        if ((k + 1) * frameBytes > pixels.size()) {
            ADD_FAILURE() << "fewer pictures than time stamps in " << video;
            break;
        }
        frames.push_back(DecodedFrame{std::llround(std::stod(line) * 1000.0),
                                      std::vector<uint8_t>(pixels.begin() + k * frameBytes,
                                                           pixels.begin() + (k + 1) * frameBytes)});
        ++k;
    }
    if (k * frameBytes != pixels.size()) {
        ADD_FAILURE() << "more pictures than time stamps in " << video;
    }
    return frames;
}

// The picture a player shows at `ms`: the last one that starts at or before it.
const DecodedFrame* frameAt(const std::vector<DecodedFrame>& frames, int64_t ms) {
    const DecodedFrame* shown = nullptr;
    for (const DecodedFrame& f : frames) {
        if (f.ms <= ms) {
            shown = &f;
        }
    }
    return shown;
}

// The mean difference of two pictures of the same size, per colour value.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 255.0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(int(a[i]) - int(b[i]));
    }
    return sum / double(a.size());
}

// The still that show-capture --at draws at `clockMs` at 60 fps in the pack at `dir`.
std::vector<uint8_t> still(const testsupport::TempDir& dir, uint32_t clockMs) {
    const std::string name = "at-" + std::to_string(clockMs) + ".png";
    CaptureRun run =
        capture(dir.path(), "--at " + std::to_string(clockMs) + " --size 160x90 --out " + name);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> rgb;
    readPicture(dir.file(name), rgb);
    return rgb;
}

// `shown` is the picture `want` to the encoder's error, and, where `want` and `other` (a picture
// of a frame before or after it) differ, far nearer `want`. (At this size a sprite that moves by
// a pixel or two may be left where it was by the encoder: the cases change more than that.)
void expectShows(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& want,
                 const std::vector<uint8_t>& other) {
    ASSERT_EQ(shown.size(), want.size());
    ASSERT_EQ(other.size(), want.size());
    EXPECT_LT(meanDifference(shown, want), EncoderError);
    double fromWant = 0, fromOther = 0;
    size_t differing = 0;
    for (size_t i = 0; i + 2 < want.size(); i += 3) {
        int apart = 0, offWant = 0, offOther = 0;
        for (size_t c = i; c < i + 3; ++c) {
            apart += std::abs(int(want[c]) - int(other[c]));
            offWant += std::abs(int(shown[c]) - int(want[c]));
            offOther += std::abs(int(shown[c]) - int(other[c]));
        }
        if (apart > 60) {
            ++differing;
            fromWant += offWant;
            fromOther += offOther;
        }
    }
    ASSERT_GT(differing, 0u) << "the case tells nothing apart";
    EXPECT_LT(2 * fromWant, fromOther) << differing << " pixels tell the two apart";
}

std::string commandText(const std::string& command) {
    const std::vector<uint8_t> out = commandOutput(command);
    return std::string(out.begin(), out.end());
}

} // namespace capturetest
