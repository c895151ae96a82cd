// show-capture as a user runs it, on the small test pack: the frames, the sound track and the
// pictures it writes, and how it fails.
#include "CaptureRunner.h"
#include "PngFile.h"
#include "TestPack.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;
using testsupport::Rgb;
using testsupport::testPackColour;

namespace {

using namespace capturetest;

// A picture of the parade in scene 3 at this size has the unicorn sprites near the bottom (the
// parade runs at y = -0.65 to -0.15, rows 52 to 74 from the top) and only the background above.
void expectParadeAtTheBottom(const std::vector<uint8_t>& rgb, int spriteColumn, int tolerance) {
    const Rgb background = testPackColour("data/unicycles_background.tga");
    const Rgb unicorn = testPackColour("data/unibrowed_unicorn_on_unicycle.tga");
    Rgb low = pixelAt(rgb, Width, spriteColumn, 63);
    Rgb high = pixelAt(rgb, Width, spriteColumn, 20);
    EXPECT_TRUE(testsupport::near(low, unicorn, tolerance)) << "row 63: " << describe(low);
    EXPECT_TRUE(testsupport::near(high, background, tolerance)) << "row 20: " << describe(high);
}

// One video around the start of scene 3, at 60 fps: frames 1038 to 1073 (clock 17300 to 17883).
// Scene 3 begins on frame 1050, the first past 17485 ms, at clock 17500, and its first frame
// starts data/soap.wav (330 Hz, 0.3 s): 200 ms into the video. Scene 2 before it is one picture
// at rest, so the video holds it from 0 to 200 ms; the parade moves on every frame.
class VideoCapture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pack_ = new testsupport::TempDir();
        testsupport::writeTestPack(pack_->path());
        run_ = new CaptureRun(
            capture(pack_->path(), "--out clip.mp4 --size 160x90 --from 17300 --to 17900"));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete pack_;
    }
    void SetUp() override { ASSERT_EQ(run_->status, 0) << run_->err; }
    static std::string video() { return pack_->file("clip.mp4"); }

    static testsupport::TempDir* pack_;
    static CaptureRun* run_;
};
testsupport::TempDir* VideoCapture::pack_ = nullptr;
CaptureRun* VideoCapture::run_ = nullptr;

TEST_F(VideoCapture, HoldsEachPictureFromItsFrameUntilTheNextAndSoundAsLongAsTheFrames) {
    auto out = commandOutput("ffprobe -v error -show_entries "
                             "stream=codec_type,codec_name,width,height,pix_fmt,duration,"
                             "sample_rate,channels -of compact '" +
                             video() + "'");
    std::string text(out.begin(), out.end());
    // One line a stream; the fields in ffprobe's order.
    EXPECT_NE(text.find("codec_name=h264|codec_type=video|width=160|height=90|pix_fmt=yuv420p|"
                        "duration=0.600000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("codec_type=audio|sample_rate=44100|channels=2|duration=0.600000\n"),
              std::string::npos)
        << text;
    // Scene 2's picture is held from the first frame to scene 3's first (17500 ms); from there
    // each picture starts on a frame of the plan, floor(n * 1000 / 60) ms, less the first
    // frame's 17300, and lasts until the next picture that differs from it.
    const std::vector<DecodedFrame> frames = decodeVideo(video());
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].ms, 0);
    EXPECT_EQ(frames[1].ms, 200);
    for (size_t k = 1; k < frames.size(); ++k) {
        const int64_t clock = 17300 + frames[k].ms;
        const int64_t n = (clock * 60 + 999) / 1000;
        EXPECT_EQ(n * 1000 / 60, clock) << "picture " << k << " is off the frame plan";
        EXPECT_GT(frames[k].ms, frames[k - 1].ms);
    }
    EXPECT_LE(frames.back().ms, 583);
}

TEST_F(VideoCapture, SceneChangesOnItsFirstFrameWithRowsTopFirst) {
    const std::vector<DecodedFrame> frames = decodeVideo(video());
    ASSERT_GE(frames.size(), 2u);
    // Held from 0 (clock 17300) to the cut: scene 2, the full-screen news logo.
    Rgb last2 = pixelAt(frameAt(frames, 183)->rgb, Width, 20, 63);
    EXPECT_TRUE(testsupport::near(last2, testPackColour("data/newslogo.tga"), 8))
        << describe(last2);
    // From 200 ms (clock 17500) scene 3: the parade's leading sprites at the left, x -0.6 to
    // -0.35 (columns 32 to 52).
    ASSERT_EQ(frames[1].ms, 200);
    expectParadeAtTheBottom(frames[1].rgb, 42, 8);
}

TEST_F(VideoCapture, SoundTrackHoldsTheCueFromTheFrameThatStartedIt) {
    auto bytes =
        commandOutput("ffmpeg -v error -i '" + video() + "' -map 0:a:0 -f f32le -ac 2 -ar 44100 -");
    // The left channel; the cues play alike on both.
    std::vector<float> s(bytes.size() / sizeof(float) / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        std::memcpy(&s[i], &bytes[i * 2 * sizeof(float)], sizeof(float));
    }
    // 0.6 s, give or take the encoder's last block.
    ASSERT_GT(s.size(), 26000u);

    size_t onset = 0;
    while (onset < s.size() && std::fabs(s[onset]) < 0.05f) {
        ++onset;
    }
    // The cue begins at clock 17500: 8820 samples after the range's first frame.
    EXPECT_NEAR(double(onset), 8820.0, 90.0) << "onset sample";

    // Within the cue: the sine of data/soap.wav, 330 Hz at amplitude 0.2.
    int crossings = 0;
    float peak = 0;
    for (size_t i = 9261; i < 21609; ++i) { // 210 to 490 ms
        if ((s[i - 1] < 0) != (s[i] < 0)) {
            ++crossings;
        }
        peak = std::max(peak, std::fabs(s[i]));
    }
    const double hz = crossings / 2.0 / 0.28;
    EXPECT_NEAR(hz, 330.0, 8.0);
    EXPECT_NEAR(peak, 0.2, 0.03);

    // Silence before the cue (the 2 s music ended long ago) and after its 0.3 s.
    auto loudest = [&](size_t from, size_t to) {
        float m = 0;
        for (size_t i = from; i < to && i < s.size(); ++i) {
            m = std::max(m, std::fabs(s[i]));
        }
        return m;
    };
    EXPECT_LT(loudest(0, 8500), 0.02f);
    EXPECT_LT(loudest(22500, 26000), 0.02f);
}

// Variable and constant rate against the stills: the end of the parade, the snow flicker (another
// picture on every frame, scene 4 from 57366 ms) and scene 5's picture at rest (from 58016 ms, held
// to the end of the range), 57200 to 58600 ms at 60 fps.
class RateCapture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pack_ = new testsupport::TempDir();
        testsupport::writeTestPack(pack_->path());
        const std::string range = " --size 160x90 --from 57200 --to 58600";
        variable_ = new CaptureRun(capture(pack_->path(), "--out vfr.mp4" + range));
        constant_ = new CaptureRun(capture(pack_->path(), "--cfr --out cfr.mkv" + range));
    }
    static void TearDownTestSuite() {
        delete variable_;
        delete constant_;
        delete pack_;
    }
    void SetUp() override {
        ASSERT_EQ(variable_->status, 0) << variable_->err;
        ASSERT_EQ(constant_->status, 0) << constant_->err;
    }
    static testsupport::TempDir* pack_;
    static CaptureRun* variable_;
    static CaptureRun* constant_;
};
testsupport::TempDir* RateCapture::pack_ = nullptr;
CaptureRun* RateCapture::variable_ = nullptr;
CaptureRun* RateCapture::constant_ = nullptr;

struct TimeCase {
    const char* name;
    int64_t videoMs;  // a time on the video's time line
    uint32_t atMs;    // the still it must show then
    uint32_t otherMs; // a still of a neighbouring frame, which it must not show
};

class VideoAtTime : public RateCapture, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(VideoAtTime, ShowsTheStillOfThatTime) {
    const TimeCase& c = GetParam();
    const std::vector<uint8_t> want = still(*pack_, c.atMs);
    const std::vector<uint8_t> other = still(*pack_, c.otherMs);
    const std::vector<DecodedFrame> frames = decodeVideo(pack_->file("vfr.mp4"));
    const DecodedFrame* shown = frameAt(frames, c.videoMs);
    ASSERT_NE(shown, nullptr);
    SCOPED_TRACE("the picture from " + std::to_string(shown->ms) + " ms");
    expectShows(shown->rgb, want, other);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, VideoAtTime,
    ::testing::Values(
        // The flicker's first frame (3442) and its second (3443), each against the other.
        TimeCase{"FirstFlickerFrame", 166, 57366, 57383},
        TimeCase{"SecondFlickerFrame", 183, 57383, 57366},
        // Between two frames of the flicker: the earlier one is still shown.
        TimeCase{"BetweenFlickerFrames", 190, 57383, 57400},
        // Scene 5's picture held from 816 ms: shown at any time of the hold, as the still of
        // that very time; the flicker's last frame is the picture before it.
        TimeCase{"HeldPictureEarly", 900, 58100, 58000},
        TimeCase{"HeldPictureLate", 1390, 58590, 58000}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

TEST_F(RateCapture, VariableRateHasEachFlickerFrameAndHoldsTheLastPicture) {
    const std::vector<DecodedFrame> frames = decodeVideo(pack_->file("vfr.mp4"));
    // The flicker shows another picture on each of its 39 frames (3442 to 3480), each at its
    // own clock value; then scene 5's picture, from frame 3481, is held to the range's end,
    // stored again on the first frame of the second second (3492, 1000 ms) and on the last frame
    // (3515, 1383 ms).
    std::vector<int64_t> expected;
    for (int64_t n = 3442; n <= 3481; ++n) {
        expected.push_back(n * 1000 / 60 - 57200);
    }
    expected.push_back(1000);
    expected.push_back(1383);
    std::vector<int64_t> times;
    for (const DecodedFrame& f : frames) {
        if (f.ms >= 166) {
            times.push_back(f.ms);
        }
    }
    EXPECT_EQ(times, expected);
    auto out = commandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=duration "
                             "-of csv=p=0 '" +
                             pack_->file("vfr.mp4") + "'");
    EXPECT_EQ(std::string(out.begin(), out.end()), "1.400000\n");
}

TEST_F(RateCapture, ConstantRateHasEveryFrameShowingWhatTheVariableRateShowsThen) {
    const std::vector<DecodedFrame> variable = decodeVideo(pack_->file("vfr.mp4"));
    const std::vector<DecodedFrame> constant = decodeVideo(pack_->file("cfr.mkv"));
    // Frames 3432 to 3515, where the variable-rate video has fewer.
    ASSERT_EQ(constant.size(), 84u);
    EXPECT_LT(variable.size(), 84u);
    for (size_t k = 0; k < constant.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(3432 + k));
        // Frame k at k / 60 s from the first (Matroska keeps whole milliseconds).
        EXPECT_NEAR(double(constant[k].ms - constant[0].ms), double(k) * 1000.0 / 60.0, 1.0);
        const int64_t clock = int64_t(3432 + k) * 1000 / 60;
        const DecodedFrame* shown = frameAt(variable, clock - 57200);
        ASSERT_NE(shown, nullptr);
        EXPECT_LT(meanDifference(constant[k].rgb, shown->rgb), EncoderError);
    }
}

// PNG frames around the start of scene 4 at 30 fps, whose snow flicker shows a different picture
// on every frame: frames 1719 and 1720 are scene 3; scene 4 begins on frame 1721 (57366 ms).
class PictureCapture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pack_ = new testsupport::TempDir();
        testsupport::writeTestPack(pack_->path());
        run_ = new CaptureRun(capture(
            pack_->path(), "--frames frames --fps 30 --size 160x90 --from 57300 --to 57500"));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete pack_;
    }
    void SetUp() override { ASSERT_EQ(run_->status, 0) << run_->err; }
    static std::string frame(int n) {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        return pack_->file(name);
    }

    static testsupport::TempDir* pack_;
    static CaptureRun* run_;
};
testsupport::TempDir* PictureCapture::pack_ = nullptr;
CaptureRun* PictureCapture::run_ = nullptr;

TEST_F(PictureCapture, WritesTheRangesFramesByNumber) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pack_->file("frames"))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-001719.png", "frame-001720.png",
                                               "frame-001721.png", "frame-001722.png",
                                               "frame-001723.png", "frame-001724.png"}));

    std::vector<uint8_t> rgb;
    ASSERT_TRUE(readPicture(frame(1719), rgb));
    // Clock 57300: the parade's last sprite stands at x 0.786 to 1 (columns 143 to 159).
    expectParadeAtTheBottom(rgb, 152, 3);
    // The flicker counts its own frames: snow2, snow3, snow, snow2.
    const char* flicker[] = {"data/snow2.tga", "data/snow3.tga", "data/snow.tga", "data/snow2.tga"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(readPicture(frame(1721 + k), rgb));
        Rgb c = pixelAt(rgb, Width, 80, 45);
        EXPECT_TRUE(testsupport::near(c, testPackColour(flicker[k]))) << k << ": " << describe(c);
    }
}

struct StillCase {
    const char* name;
    int fps;
    uint32_t atMs;
    const char* picture; // the snow picture the flicker shows then
    int sameAsFrame;     // the --frames picture at 30 fps it must equal, or -1
};

class StillAt : public PictureCapture, public ::testing::WithParamInterface<StillCase> {};

TEST_P(StillAt, IsTheFrameTheShowDrawsAfterTheFramesBeforeIt) {
    const StillCase& c = GetParam();
    const std::string out = std::string(c.name) + ".png";
    CaptureRun run =
        capture(pack_->path(), "--at " + std::to_string(c.atMs) + " --fps " +
                                   std::to_string(c.fps) + " --size 160x90 --out " + out);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> still;
    ASSERT_TRUE(readPicture(pack_->file(out), still));
    Rgb centre = pixelAt(still, Width, 80, 45);
    EXPECT_TRUE(testsupport::near(centre, testPackColour(c.picture))) << describe(centre);
    if (c.sameAsFrame >= 0) {
        std::vector<uint8_t> inRange;
        ASSERT_TRUE(readPicture(frame(c.sameAsFrame), inRange));
        EXPECT_TRUE(still == inRange) << "differs from frame " << c.sameAsFrame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Capture, StillAt,
    ::testing::Values(
        // On the 30 fps grid: the third frame of scene 4.
        StillCase{"ThirdFlickerFrame", 30, 57433, "data/snow.tga", 1723},
        // Between grid frames: three frames of scene 4 before it, so it is the fourth.
        StillCase{"BetweenFrames", 30, 57450, "data/snow2.tga", -1},
        // At 60 fps four frames of scene 4 (57366 to 57416 ms) come before 57433.
        StillCase{"OtherRateOtherCount", 60, 57433, "data/snow3.tga", -1}),
    [](const ::testing::TestParamInfo<StillCase>& info) { return info.param.name; });

struct FailureCase {
    const char* name;
    const char* removed; // a file of the pack to delete first, or ""
    const char* broken;  // a file of the pack to spoil (see below), or ""
    const char* args;
    const char* env;
    int status;
    const char* messagePart;
};

class CaptureFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CaptureFailure, StopsWithAMessageNamingTheCause) {
    const FailureCase& c = GetParam();
    testsupport::TempDir pack;
    testsupport::writeTestPack(pack.path());
    if (*c.removed) {
        fs::remove(pack.file(c.removed));
    }
    if (*c.broken) {
        // A picture cut short after its header, or a sound that is no sound.
        std::vector<uint8_t> bytes = testsupport::readBytes(pack.file(c.broken));
        bytes = fs::path(c.broken).extension() == ".tga"
                    ? std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)
                    : std::vector<uint8_t>(4000, 0x5a);
        testsupport::writeBytes(pack.file(c.broken), bytes);
    }
    CaptureRun run = capture(pack.path(), c.args, c.env);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
    // Nothing is left behind: no output and no temporary files.
    for (const auto& entry : fs::directory_iterator(pack.path())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "data" || name == "capture-output.txt" ||
                    name.find(".tga") != std::string::npos)
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureFailure,
    ::testing::Values(
        FailureCase{"MissingCueOfAReachedScene", "data/soap.wav", "",
                    "--out v.mp4 --size 160x90 --from 17000 --to 17600", "", 1,
                    "missing data/soap.wav"},
        // Present but no sound or no picture: named before any frame, where the show would stop
        // in the middle of them with a line that names no file.
        FailureCase{"BrokenCueIsNamedBeforeTheFrames", "", "data/soap.wav",
                    "--out v.mp4 --size 160x90 --from 17000 --to 17600", "", 1,
                    "show-capture: the show would stop at data/soap.wav: not a sound file"},
        FailureCase{"PictureCutShortIsNamed", "", "data/unicycles_background.tga",
                    "--at 100 --size 160x90 --out a.png", "", 1,
                    "show-capture: the show would stop at data/unicycles_background.tga: "},
        FailureCase{"MissingPicture", "data/unicycles_background.tga", "",
                    "--at 100 --size 160x90 --out a.png", "", 1,
                    "missing data/unicycles_background.tga"},
        FailureCase{"MissingMusic", "data/fast.mp3", "", "--frames f --to 100 --size 160x90", "", 1,
                    "missing data/fast.mp3"},
        // No program is run: a PATH without ffmpeg is fine.
        FailureCase{"ContainerRefusesH264", "", "", "--out v.webm --size 160x90 --to 100",
                    "PATH=/nonexistent", 1, "webm container cannot hold H.264"},
        FailureCase{"ChecksumsInAMissingFolder", "", "",
                    "--frames f --to 100 --size 160x90 --checksums nowhere/f.framemd5", "", 1,
                    "no folder nowhere for --checksums"},
        FailureCase{"NoContainerForTheName", "", "", "--out v.unknown --size 160x90 --to 100", "",
                    1, "cannot tell a video container"},
        FailureCase{"FaultyOption", "", "", "--out v.mp4 --fps sixty", "", 2, "--fps sixty"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(Capture, CueOfASceneOutsideTheRangeIsNotNeeded) {
    testsupport::TempDir pack;
    testsupport::writeTestPack(pack.path());
    fs::remove(pack.file("data/soap.wav"));
    // Scene 3 starts after 17485 ms: a still at 17485 never reaches its cue.
    CaptureRun run = capture(pack.path(), "--at 17485 --fps 10 --size 160x90 --out a.png");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(readPicture(pack.file("a.png"), rgb));
    Rgb c = pixelAt(rgb, Width, 80, 45);
    EXPECT_TRUE(testsupport::near(c, testPackColour("data/newslogo.tga"))) << describe(c);
}

// The fish tableau instead of the timeline: its sequence counts from the capture's first frame
// (clock 0), and the bang's shake from compositeBaseTime, 0 here.
struct FishCase {
    const char* name;
    int mode;
    uint32_t atMs;
    float x, y;          // a point of the screen, -1 to 1 with y upwards
    const char* picture; // the picture that covers it then
};

class FishCapture : public ::testing::TestWithParam<FishCase> {
  protected:
    static void SetUpTestSuite() {
        pack_ = new testsupport::TempDir();
        testsupport::writeTestPack(pack_->path());
    }
    static void TearDownTestSuite() { delete pack_; }
    static testsupport::TempDir* pack_;
};
testsupport::TempDir* FishCapture::pack_ = nullptr;

TEST_P(FishCapture, ShowsTheTableausLayersOnTime) {
    const FishCase& c = GetParam();
    const std::string out = std::string(c.name) + ".png";
    CaptureRun run =
        capture(pack_->path(), "--fish " + std::to_string(c.mode) + " --at " +
                                   std::to_string(c.atMs) + " --fps 30 --size 160x90 --out " + out);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(readPicture(pack_->file(out), rgb));
    const int px = int((c.x + 1) / 2 * Width);
    const int row = int((1 - c.y) / 2 * Height);
    Rgb got = pixelAt(rgb, Width, px, row);
    EXPECT_TRUE(testsupport::near(got, testPackColour(c.picture))) << describe(got);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, FishCapture,
    ::testing::Values(
        // Mode 0 starts with the second picture over the centre and the fish off screen...
        FishCase{"PanStart", 0, 0, 0.0f, 0.0f, "oss.tga"},
        // ... and after its seven-second pan the centre is background and the fish is in view.
        FishCase{"PanOverBackground", 0, 7500, 0.0f, 0.0f, "rulle.tga"},
        FishCase{"PanOverFish", 0, 7500, 0.8f, -0.5f, "snillfisk.tga"},
        FishCase{"PoniesBetween3And6Seconds", 1, 4000, 0.35f, 0.6f, "omgponies.tga"},
        FishCase{"OtherFishAfter5Seconds", 1, 5500, 0.8f, -0.5f, "flippfisk.tga"},
        FishCase{"BangAfter8Seconds", 1, 9000, 0.0f, 0.0f, "data/bang.tga"}),
    [](const ::testing::TestParamInfo<FishCase>& info) { return info.param.name; });

} // namespace
