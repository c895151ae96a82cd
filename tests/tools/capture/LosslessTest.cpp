// The archivist's captures: a lossless video whose pictures decode to the frames drawn, bit for
// bit, at either rate, with a sound track of the samples the show plays; and checksums that
// ffmpeg's framemd5 reproduces from the video or from the PNG frames.
#include "CaptureRunner.h"
#include "TestPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

using namespace capturetest;

// 57200 to 58600 ms at 60 fps: frames 3432 to 3515, the parade's end, the snow flicker (another
// picture every frame from 3442) and scene 5's picture at rest from frame 3481 to the end.
constexpr int FirstFrame = 3432;
constexpr int FrameCount = 84;
const std::string Range = " --size 160x90 --from 57200 --to 58600";

int64_t videoMs(int n) {
    return int64_t(n) * 1000 / 60 - 57200;
}

class Lossless : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeTestPack(pack_.path()); }
    // Runs show-capture with `args` and the range; the test stops if it fails.
    void run(const std::string& args) {
        const CaptureRun r = capture(pack_.path(), args + Range);
        ASSERT_EQ(r.status, 0) << args << "\n" << r.err;
    }
    std::vector<uint8_t> frame(int n) {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        std::vector<uint8_t> rgb;
        readPicture(pack_.file(name), rgb);
        return rgb;
    }
    std::string text(const std::string& name) {
        const std::vector<uint8_t> bytes = testsupport::readBytes(pack_.file(name));
        return std::string(bytes.begin(), bytes.end());
    }
    std::string framemd5(const std::string& input) {
        return commandText("cd '" + pack_.path() + "' && ffmpeg -nostdin -v error " + input +
                           " -map 0:v -pix_fmt rgb24 -f framemd5 -");
    }
    testsupport::TempDir pack_;
};

TEST_F(Lossless, VariableRateShowsEveryFrameBitForBit) {
    ASSERT_NO_FATAL_FAILURE(run("--frames frames"));
    ASSERT_NO_FATAL_FAILURE(run("--lossless --out vfr.mkv"));
    EXPECT_EQ(commandText("ffprobe -v error -show_entries stream=codec_name,pix_fmt,sample_fmt "
                          "-of csv=p=0 '" +
                          pack_.file("vfr.mkv") + "'"),
              "ffv1,bgr0\nflac,s16\n");
    const std::vector<DecodedFrame> pictures = decodeVideo(pack_.file("vfr.mkv"));
    size_t changes = 0;
    std::vector<uint8_t> before;
    for (int n = FirstFrame; n < FirstFrame + FrameCount; ++n) {
        const std::vector<uint8_t> drawn = frame(n);
        changes += drawn != before;
        before = drawn;
        const DecodedFrame* shown = frameAt(pictures, videoMs(n));
        ASSERT_NE(shown, nullptr) << "frame " << n;
        EXPECT_TRUE(shown->rgb == drawn) << "frame " << n << " differs from its PNG";
    }
    // Each picture once, and the one at rest stored again at 1000 ms and on the last frame.
    EXPECT_EQ(pictures.size(), changes + 2);
}

TEST_F(Lossless, ConstantRateHasEveryFrameBitForBit) {
    ASSERT_NO_FATAL_FAILURE(run("--frames frames"));
    ASSERT_NO_FATAL_FAILURE(run("--lossless --cfr --out cfr.mkv"));
    const std::vector<DecodedFrame> pictures = decodeVideo(pack_.file("cfr.mkv"));
    ASSERT_EQ(pictures.size(), size_t(FrameCount));
    for (int k = 0; k < FrameCount; ++k) {
        EXPECT_TRUE(pictures[size_t(k)].rgb == frame(FirstFrame + k))
            << "frame " << FirstFrame + k << " differs from its PNG";
    }
}

// The lines of a framemd5 text without its header, each cut to the columns `keep` (0-based).
std::vector<std::string> columns(const std::string& text, std::vector<int> keep) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ',')) {
            fields.push_back(field.substr(field.find_first_not_of(' ')));
        }
        std::string kept;
        for (int k : keep) {
            kept += (k < int(fields.size()) ? fields[size_t(k)] : "?") + " ";
        }
        lines.push_back(kept);
    }
    return lines;
}

TEST_F(Lossless, ChecksumsAreWhatFfmpegsFramemd5GivesOfTheFramesAndTheVideo) {
    ASSERT_NO_FATAL_FAILURE(run("--frames frames --checksums frames.framemd5"));
    ASSERT_NO_FATAL_FAILURE(run("--lossless --cfr --out cfr.mkv --checksums cfr.framemd5"));
    ASSERT_NO_FATAL_FAILURE(run("--lossless --out vfr.mkv --checksums vfr.framemd5"));
    const std::string frames = text("frames.framemd5");
    // The PNGs read at the capture's rate from the range's first number, and the constant-rate
    // video: the same text, line for line, header and all.
    EXPECT_EQ(frames, framemd5("-framerate 60 -start_number " + std::to_string(FirstFrame) +
                               " -i frames/frame-%06d.png"));
    EXPECT_EQ(text("cfr.framemd5"), frames);
    EXPECT_EQ(framemd5("-i cfr.mkv"), frames);
    EXPECT_EQ(columns(frames, {5}).size(), size_t(FrameCount));
    // The variable-rate video: a line a picture stored, at its time in milliseconds (ffmpeg
    // prints its own guess of each picture's duration), the MD5s those of the frames' lines.
    const std::string vfr = text("vfr.framemd5");
    EXPECT_EQ(columns(vfr, {2, 4, 5}),
              columns(framemd5("-i vfr.mkv -enc_time_base:v -1"), {2, 4, 5}));
    const std::vector<std::string> frameSums = columns(frames, {5});
    const std::vector<std::string> vfrLines = columns(vfr, {2, 3, 5});
    size_t changes = 0;
    for (size_t k = 0; k < frameSums.size(); ++k) {
        changes += k == 0 || frameSums[k] != frameSums[k - 1];
    }
    // Each picture once, and the one at rest stored again at 1000 ms and on the last frame.
    ASSERT_EQ(vfrLines.size(), changes + 2);
    int64_t end = 0;
    for (const std::string& line : vfrLines) {
        int64_t pts = 0, duration = 0;
        char md5[33] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%ld %ld %32s", &pts, &duration, md5), 3) << line;
        EXPECT_EQ(pts, end) << "each picture starts where the one before it ends";
        end = pts + duration;
        int n = FirstFrame;
        while (n + 1 < FirstFrame + FrameCount && videoMs(n + 1) <= pts) {
            ++n;
        }
        EXPECT_EQ(videoMs(n), pts) << "a picture off the frame plan";
        EXPECT_EQ(frameSums[size_t(n - FirstFrame)], std::string(md5) + " ") << "frame " << n;
    }
    EXPECT_EQ(end, 1400) << "the last picture lasts to the range's end";
}

// 17300 to 17900 ms: the cue data/soap.wav (16-bit, 0.3 s) starts at 17500 ms, 8820 samples in.
TEST_F(Lossless, SoundIsTheShowsSamplesExactly) {
    const CaptureRun r =
        capture(pack_.path(), "--lossless --out cue.mkv --size 160x90 --from 17300 --to 17900");
    ASSERT_EQ(r.status, 0) << r.err;
    auto samples = [&](const std::string& input) {
        const std::vector<uint8_t> bytes = commandOutput(
            "ffmpeg -nostdin -v error -i '" + pack_.file(input) + "' -map 0:a -f s16le -");
        std::vector<int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    };
    const std::vector<int16_t> track = samples("cue.mkv");
    const std::vector<int16_t> cue = samples("data/soap.wav");
    ASSERT_EQ(track.size(), 2u * 26460u); // 0.6 s, stereo
    ASSERT_FALSE(cue.empty());
    const size_t onset = 2 * 8820;
    for (size_t i = 0; i < track.size(); ++i) {
        const int16_t want = i >= onset && i - onset < cue.size() ? cue[i - onset] : 0;
        ASSERT_EQ(track[i], want) << "sample " << i / 2 << (i % 2 ? " right" : " left");
    }
}

} // namespace
