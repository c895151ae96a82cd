#pragma once
// show-capture run as a user runs it, and what ffmpeg and ffprobe make of its videos: the helpers
// the capture's program tests share. Pictures are 160 x 90 RGB, top row first.
#include "TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace capturetest {

constexpr int Width = 160;
constexpr int Height = 90;

struct CaptureRun {
    int status;
    std::string err;
};

// Runs show-capture in `dir` with `args`, with `env` (NAME=value ...) added to its environment.
// `err` holds what it wrote to standard error and standard output.
CaptureRun capture(const std::string& dir, const std::string& args, const std::string& env = "");

// Everything a command writes to standard output.
std::vector<uint8_t> commandOutput(const std::string& command);
std::string commandText(const std::string& command);

// The colour at (x, y) of a top-row-first RGB picture `Width` wide.
testsupport::Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y);

// Reads a PNG of Width x Height; false (and a failure) when it is not one.
bool readPicture(const std::string& path, std::vector<uint8_t>& rgb);

// A video's pictures as decoded, each with its time on the file's time line.
struct DecodedFrame {
    int64_t ms;
    std::vector<uint8_t> rgb;
};

// Every picture the video holds, in order, as it stores them (no frames made up or dropped to
// reach a constant rate).
std::vector<DecodedFrame> decodeVideo(const std::string& video);

// The picture a player shows at `ms`: the last one that starts at or before it.
const DecodedFrame* frameAt(const std::vector<DecodedFrame>& frames, int64_t ms);

// The mean difference of two pictures of the same size, per colour value.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The still that show-capture --at draws at `clockMs` at 60 fps in the pack at `dir`.
std::vector<uint8_t> still(const testsupport::TempDir& dir, uint32_t clockMs);

// What H.264 at the capture's quality leaves of a picture this small: the same picture differs
// by well under this, the frame before or after it in these ranges by far more.
constexpr double EncoderError = 2.0;

// `shown` is the picture `want` to the encoder's error, and, where `want` and `other` (a picture
// of a frame before or after it) differ, far nearer `want`. (At this size a sprite that moves by
// a pixel or two may be left where it was by the encoder: the cases change more than that.)
void expectShows(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& want,
                 const std::vector<uint8_t>& other);

} // namespace capturetest
