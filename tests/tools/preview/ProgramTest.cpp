// show-preview as a user runs it, on a private X server: the paused picture against
// show-capture's, the keys against the clock in the title, a picture changed on disk, bad files,
// and the sound it plays after a seek (SDL's disk audio driver).
#include "PreviewHarness.h"

#include "SoundFixtures.h"
#include "TestPack.h"
#include "TestSupport.h"
#include "Timeline.h"
#include "Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace previewtest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
}

// The default pack: CTest's fixture makes it once (SHOW_PREVIEW_PACK); run by hand, the suite
// makes its own.
class DefaultPack : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (const char* given = std::getenv("SHOW_PREVIEW_PACK")) {
            packDir = given;
            return;
        }
        own = new testsupport::TempDir();
        packDir = own->path();
        const std::string command =
            "timeout 300 '" SHOW_ASSETS_PATH "' generate '" + packDir + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() {
        delete own;
        own = nullptr;
    }
    static std::string packDir;
    static testsupport::TempDir* own;
    testsupport::TempDir out;
};
std::string DefaultPack::packDir;
testsupport::TempDir* DefaultPack::own = nullptr;

constexpr int Width = 320;
constexpr int Height = 180;

struct StillCase {
    const char* name;
    uint32_t atMs;
    int fps;
};

void PrintTo(const StillCase& c, std::ostream* os) {
    *os << c.atMs << " ms at " << c.fps << " fps";
}

class PausedPicture : public DefaultPack, public ::testing::WithParamInterface<StillCase> {};

// Started paused at T, the window shows what show-capture --at T draws at the same rate and size,
// pixel for pixel.
TEST_P(PausedPicture, IsTheCapturedStill) {
    const StillCase& c = GetParam();
    std::string error;
    const std::vector<uint8_t> still =
        captureStill(packDir, out.path(), c.atMs, Width, Height, c.fps, error);
    ASSERT_FALSE(still.empty()) << error;
    PreviewRun run({packDir,
                    {"--start", std::to_string(c.atMs), "--paused", "--fps", std::to_string(c.fps)},
                    Width,
                    Height,
                    {}});
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    const std::string title = titleFor(sceneAt(c.atMs), c.atMs);
    ASSERT_EQ(run.waitForTitle(title), title);
    // The title is set once the frame has been handed to the X server; give the server a moment
    // to have it in the window.
    PixelDifference d = compare(run.pixels(), still, Width);
    for (int tries = 0; d.count != 0 && tries < 50; ++tries) {
        sleepMs(20);
        d = compare(run.pixels(), still, Width);
    }
    EXPECT_EQ(d.count, 0u) << "first at (" << d.x << ", " << d.y << ")";
    EXPECT_EQ(run.errors(), "") << "the default pack has no bad file";
}

INSTANTIATE_TEST_SUITE_P(
    Preview, PausedPicture,
    ::testing::Values(
        StillCase{"FirstPicture", 0, 60}, StillCase{"Scene1Start", 7181, 60},
        StillCase{"Scene2StartsItsCue", 12982, 60}, StillCase{"ParadeFirstFrame", 17486, 60},
        StillCase{"FirstFormation", 38000, 60}, StillCase{"BothFormations", 45000, 60},
        StillCase{"SnowFlicker", 57700, 30}, StillCase{"SecondFlicker", 106000, 60},
        StillCase{"WhiteFlash", 106800, 60}, StillCase{"CompositePhaseStart", 107001, 60},
        StillCase{"CompositeShakingInScene14", 125017, 60},
        StillCase{"PhaseRestartInScene16", 141500, 60},
        StillCase{"FigureRisingInScene18", 149700, 24}, StillCase{"Sunset", 165000, 60}),
    [](const ::testing::TestParamInfo<StillCase>& info) { return std::string(info.param.name); });

// The overlay goes over the picture and, hidden again, leaves it as it was.
TEST_F(DefaultPack, OverlayShownThenHiddenLeavesThePicture) {
    std::string error;
    const std::vector<uint8_t> still =
        captureStill(packDir, out.path(), 45000, Width, Height, 60, error);
    ASSERT_FALSE(still.empty()) << error;
    PreviewRun run({packDir, {"--start", "45000", "--paused"}, Width, Height, {}});
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    run.key("o");
    const auto shown = Clock::now();
    while (compare(run.pixels(), still, Width).count == 0 &&
           Clock::now() - shown < std::chrono::seconds(5)) {
        sleepMs(20);
    }
    EXPECT_GT(compare(run.pixels(), still, Width).count, size_t(Width * 10)) << "no overlay";
    run.key("o");
    const auto hidden = Clock::now();
    while (compare(run.pixels(), still, Width).count != 0 &&
           Clock::now() - hidden < std::chrono::seconds(5)) {
        sleepMs(20);
    }
    EXPECT_EQ(compare(run.pixels(), still, Width).count, 0u);
}

// The small test pack in a folder of the test's own, which it may change.
class SmallPack : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeTestPack(dir.path()); }
    PreviewSetup setup(std::vector<std::string> args) {
        return PreviewSetup{dir.path(), std::move(args), Width, Height, {}};
    }
    testsupport::TempDir dir;
};

struct KeyStep {
    const char* keys;
    uint32_t ms; // the clock the title must show after them
};

TEST_F(SmallPack, KeysLandOnTheirClockValues) {
    PreviewRun run(setup({"--start", "20000", "--paused"}));
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    ASSERT_EQ(run.title(), titleFor(3, 20000));
    const KeyStep steps[] = {
        {"Right", 21000},
        {"shift+Right", 31000},
        {"Left", 30000},
        {"shift+Left", 20000},
        {"Next", 57363},
        {"Next", 58001},
        {"Prior", 57363},
        {"Prior", 17486},
        {"Home", 0},
        {"period", 16},
        {"period", 33},
        {"comma", 16},
        {"Left", 0},
        {"Prior", 0},
        {"shift+Left", 0},
        {"End Next Right", 8181}, // End is no key of the preview's; Next and Right are
    };
    for (const KeyStep& s : steps) {
        run.key(s.keys);
        EXPECT_EQ(run.waitForTitle(titleFor(sceneAt(s.ms), s.ms)), titleFor(sceneAt(s.ms), s.ms))
            << s.keys;
    }
    // A click on the timeline seeks once the overlay shows it.
    const TimelineBar bar = timelineBarFor(Width, Height);
    const int x = timelineColumn(bar, 100000);
    run.click(x, (bar.top + bar.bottom) / 2);
    sleepMs(300);
    EXPECT_EQ(run.title(), titleFor(sceneAt(8181), 8181)) << "no overlay, no timeline";
    run.key("o");
    run.click(x, (bar.top + bar.bottom) / 2);
    uint32_t expected = 0;
    ASSERT_TRUE(timelineHit(bar, x, (bar.top + bar.bottom) / 2, expected));
    EXPECT_EQ(run.waitForTitle(titleFor(sceneAt(expected), expected)),
              titleFor(sceneAt(expected), expected));
    run.key("Escape");
    EXPECT_EQ(run.waitForExit(), 0);
}

TEST_F(SmallPack, SpacePlaysAndPausesAndPlayingStopsAtTheEnd) {
    PreviewRun run(setup({"--start", "164000", "--paused"}));
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    sleepMs(300);
    EXPECT_EQ(run.title(), titleFor(19, 164000)) << "paused, the clock stands";
    run.key("space");
    // About a second of playing takes it to the end, where it stops.
    EXPECT_EQ(run.waitForTitle(titleFor(19, 165000), 10), titleFor(19, 165000));
    sleepMs(300);
    EXPECT_EQ(run.title(), titleFor(19, 165000));
    EXPECT_TRUE(run.running());
    run.key("Home");
    EXPECT_EQ(run.waitForTitle(titleFor(0, 0)), titleFor(0, 0));
    run.key("space");
    sleepMs(500);
    run.key("space");
    sleepMs(100);
    const std::string paused = run.title();
    EXPECT_NE(paused, titleFor(0, 0)) << "playing moved the clock";
    sleepMs(300);
    EXPECT_EQ(run.title(), paused) << "paused again, it stands";
}

// The colour at the middle of the window.
testsupport::Rgb middle(const std::vector<uint8_t>& rgb) {
    const size_t i = (size_t(Height / 2) * Width + Width / 2) * 3;
    return rgb.size() > i + 2 ? testsupport::Rgb{rgb[i], rgb[i + 1], rgb[i + 2]}
                              : testsupport::Rgb{-1, -1, -1};
}

std::vector<uint8_t> solidTga(testsupport::Rgb colour) {
    return testsupport::makeTga(8, 8, 24, 2, testsupport::solidPixels(8, 8, 24, colour));
}

// Waits up to `seconds` for the middle of the window to show `colour`; the time it took, or a
// negative value.
double secondsUntil(PreviewRun& run, testsupport::Rgb colour, double seconds) {
    const auto start = Clock::now();
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (testsupport::near(middle(run.pixels()), colour)) {
            return elapsed;
        }
        if (elapsed > seconds) {
            return -1;
        }
        sleepMs(10);
    }
}

TEST_F(SmallPack, APictureReplacedOnDiskShowsWithinASecond) {
    PreviewRun run(setup({"--start", "8000", "--paused"}));
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    ASSERT_GE(secondsUntil(run, testsupport::testPackColour("data/logo2.tga"), 5), 0);

    // Written beside it and renamed over it, as editors save.
    testsupport::writeBytes(dir.file("data/logo2.tga.new"), solidTga({250, 10, 10}));
    fs::rename(dir.file("data/logo2.tga.new"), dir.file("data/logo2.tga"));
    const double renamed = secondsUntil(run, {250, 10, 10}, 5);
    EXPECT_GE(renamed, 0) << "never shown";
    EXPECT_LT(renamed, 1.0);

    // Written in place.
    testsupport::writeBytes(dir.file("data/logo2.tga"), solidTga({10, 250, 10}));
    const double inPlace = secondsUntil(run, {10, 250, 10}, 5);
    EXPECT_GE(inPlace, 0) << "never shown";
    EXPECT_LT(inPlace, 1.0);
    EXPECT_TRUE(run.running());
}

// The rows, from the top, where `a` and `b` differ; empty when they are the same.
std::set<int> rowsThatDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::set<int> rows;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            rows.insert(int(i / 3 / Width));
        }
    }
    return rows;
}

TEST_F(SmallPack, ATruncatedPictureIsNamedAndTheOldOneStays) {
    PreviewRun run(setup({"--start", "8000", "--paused"}));
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    const testsupport::Rgb logo = testsupport::testPackColour("data/logo2.tga");
    ASSERT_GE(secondsUntil(run, logo, 5), 0);
    const std::vector<uint8_t> good = run.pixels();

    const std::vector<uint8_t> original = testsupport::readBytes(dir.file("data/logo2.tga"));
    std::vector<uint8_t> cut = original;
    cut.resize(100);
    testsupport::writeBytes(dir.file("data/logo2.tga"), cut);
    const std::string line = "show-preview: data/logo2.tga: ends early: 100 of the 210 bytes it "
                             "needs (the show stops with \"Could not read image data\")\n";
    const auto start = Clock::now();
    while (run.errors().find(line) == std::string::npos &&
           Clock::now() - start < std::chrono::seconds(5)) {
        sleepMs(20);
    }
    EXPECT_NE(run.errors().find(line), std::string::npos) << run.errors();
    EXPECT_TRUE(run.running());
    EXPECT_TRUE(testsupport::near(middle(run.pixels()), logo)) << "the old picture stays";
    // With the overlay hidden, a badge along the bottom names it; the rest is as it was.
    std::set<int> badge;
    for (int tries = 0; badge.empty() && tries < 100; ++tries) {
        badge = rowsThatDiffer(run.pixels(), good);
        sleepMs(20);
    }
    ASSERT_FALSE(badge.empty()) << "no badge";
    // It grows upwards to hold the whole reason: a third of the height at most.
    EXPECT_GE(*badge.begin(), Height * 2 / 3) << "the badge reaches row " << *badge.begin();
    // Still answering keys.
    run.key("Right");
    EXPECT_EQ(run.waitForTitle(titleFor(1, 9000)), titleFor(1, 9000));

    testsupport::writeBytes(dir.file("data/logo2.tga"), solidTga({20, 20, 240}));
    EXPECT_GE(secondsUntil(run, {20, 20, 240}, 5), 0);
    sleepMs(100);
    EXPECT_NE(run.errors().find("show-preview: data/logo2.tga: good again\n"), std::string::npos)
        << run.errors();
    // Good again as it first was: the badge is gone with the problem.
    testsupport::writeBytes(dir.file("data/logo2.tga"), original);
    std::set<int> left = rowsThatDiffer(run.pixels(), good);
    for (int tries = 0; !left.empty() && tries < 250; ++tries) {
        sleepMs(20);
        left = rowsThatDiffer(run.pixels(), good);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " rows differ, the first " << *left.begin();
}

TEST_F(SmallPack, BadFilesAtStartAreNamedAndTheShowGoesOn) {
    std::vector<uint8_t> cut = testsupport::readBytes(dir.file("data/zvq.tga"));
    cut.resize(30);
    testsupport::writeBytes(dir.file("data/zvq.tga"), cut);
    fs::remove(dir.file("data/kest.wav"));
    // Playing through scene 5's first frame, where the show would stop on the missing cue.
    PreviewRun run(setup({"--start", "57700"}));
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    const auto start = Clock::now();
    while (run.title().rfind("scene 5 ", 0) != 0 &&
           Clock::now() - start < std::chrono::seconds(10)) {
        sleepMs(20);
    }
    EXPECT_EQ(run.title().substr(0, 8), "scene 5 ");
    sleepMs(1000);
    EXPECT_TRUE(run.running());
    const std::string errors = run.errors();
    EXPECT_NE(errors.find("show-preview: data/zvq.tga: ends early: 30 of the 210 bytes it needs "
                          "(the show stops with \"Could not read image data\")\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("show-preview: data/kest.wav: missing (the show stops with "
                          "\"Error: File not found\")\n"),
              std::string::npos)
        << errors;
}

TEST(Program, WithoutADisplaySaysSoAndEnds) {
    testsupport::TempDir dir;
    testsupport::writeTestPack(dir.path());
    const std::string command = "cd '" + dir.path() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                                "SDL_AUDIODRIVER=dummy timeout 60 '" SHOW_PREVIEW_PATH "' 2>'" +
                                dir.file("err.txt") + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::vector<uint8_t> err = testsupport::readBytes(dir.file("err.txt"));
    EXPECT_NE(std::string(err.begin(), err.end())
                  .find("show-preview: no display to open a window on (DISPLAY and "
                        "WAYLAND_DISPLAY are not set); xvfb-run runs it on a virtual one\n"),
              std::string::npos);
}

TEST(Program, WithoutADataFolderSaysSoAndEnds) {
    testsupport::TempDir empty;
    PreviewRun run({empty.path(), {}, Width, Height, {}});
    EXPECT_EQ(run.waitForExit(), 1);
    EXPECT_NE(run.errors().find("show-preview: no data folder in "), std::string::npos)
        << run.errors();
}

// Sound after seeks. The music's frames carry their own number on the left channel and the cues'
// on the right, so the disk driver's output says which frame of which sound was heard when.
constexpr int Rate = 44100;
constexpr int Wrap = 32000;

std::vector<int16_t> numbered(long frames, bool left) {
    std::vector<int16_t> samples;
    for (long f = 0; f < frames; ++f) {
        const int16_t n = int16_t(1 + f % Wrap);
        samples.push_back(left ? n : 0);
        samples.push_back(left ? 0 : n);
    }
    return samples;
}

// Where a channel's numbering restarts: the sound frame (modulo Wrap) of the first frame of each
// stretch, and the stretch's length. Silence does not end a stretch; a jump does.
struct Stretch {
    long first;
    long frames;
};
std::vector<Stretch> stretches(const std::vector<int16_t>& out, int channel) {
    std::vector<Stretch> found;
    long last = -1;
    for (size_t i = size_t(channel); i < out.size(); i += 2) {
        if (out[i] == 0) {
            continue;
        }
        const long frame = long(out[i]) - 1;
        if (last >= 0 && frame == (last + 1) % Wrap) {
            found.back().frames += 1;
        } else {
            found.push_back(Stretch{frame, 1});
        }
        last = frame;
    }
    return found;
}

// The stretches as the preview placed them: one that begins a little ahead of where the one before
// it ended (by half a second at most) is the sound put back on the clock after a slow device let
// it fall behind, and counts as part of the one before, unless it begins at one of `placed`.
std::vector<Stretch> placements(const std::vector<Stretch>& found,
                                const std::vector<long>& placed) {
    std::vector<Stretch> out;
    for (const Stretch& s : found) {
        if (!out.empty() && std::find(placed.begin(), placed.end(), s.first) == placed.end()) {
            const long ahead =
                ((s.first - (out.back().first + out.back().frames)) % Wrap + Wrap) % Wrap;
            if (ahead > 0 && ahead <= Rate / 2) {
                out.back().frames += s.frames;
                continue;
            }
        }
        out.push_back(s);
    }
    return out;
}

std::string describe(const std::vector<Stretch>& found) {
    std::string text;
    for (const Stretch& s : found) {
        text += "[" + std::to_string(s.first) + " +" + std::to_string(s.frames) + "] ";
    }
    return text;
}

long placeOf(uint32_t ms) {
    return long(int64_t(ms) * Rate / 1000 % Wrap);
}

TEST_F(SmallPack, SoundPlaysFromTheClockAfterEachSeekAndStopsWhenPaused) {
    // A WAV under the music's name: the sound layer goes by what is in a file, not by its name.
    soundfixtures::writeWav16(dir.file("data/fast.mp3"), Rate, 2, numbered(Rate * 30, true));
    for (const char* cue : {"data/intro.wav", "data/soap.wav", "data/kest.wav"}) {
        soundfixtures::writeWav16(dir.file(cue), Rate, 2, numbered(Rate * 3, false));
    }
    PreviewSetup s = setup({"--start", "12000", "--paused"});
    s.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("heard.raw")};
    {
        PreviewRun run(s);
        ASSERT_TRUE(run.waitForWindow()) << run.errors();
        sleepMs(300);
        run.key("space"); // plays from 12000; scene 2's cue starts about a second later
        sleepMs(1600);
        run.key("Next"); // 17486, scene 3's first frame: its cue from its start, scene 2's is over
        sleepMs(1000);
        run.key("Prior"); // 12982, scene 2's first frame: its cue again from its start
        sleepMs(1000);
        run.key("space");
        sleepMs(600);
        run.key("Escape");
        ASSERT_EQ(run.waitForExit(), 0) << run.errors();
    }
    const std::vector<int16_t> heard = soundfixtures::readDiskOutput(dir.file("heard.raw"));
    const std::vector<Stretch> music =
        placements(stretches(heard, 0), {placeOf(12000), placeOf(17486), placeOf(12982)});
    ASSERT_EQ(music.size(), 3u) << describe(stretches(heard, 0));
    EXPECT_EQ(music[0].first, placeOf(12000));
    EXPECT_EQ(music[1].first, placeOf(17486));
    EXPECT_EQ(music[2].first, placeOf(12982));
    const std::vector<Stretch> cues = placements(stretches(heard, 1), {0});
    ASSERT_EQ(cues.size(), 3u) << describe(stretches(heard, 1));
    for (const Stretch& cue : cues) {
        EXPECT_EQ(cue.first, 0) << describe(cues);
        EXPECT_GT(cue.frames, Rate / 4) << describe(cues);
    }
    for (const Stretch& m : music) {
        EXPECT_GT(m.frames, Rate / 2) << describe(music);
    }
    // Paused: silence to the end.
    size_t lastSound = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
        if (heard[i] != 0) {
            lastSound = i;
        }
    }
    EXPECT_GT(heard.size() - lastSound, size_t(Rate / 4) * 2) << "still sounding when paused";
}

} // namespace

namespace {

TEST_F(SmallPack, TheCloseButtonEndsIt) {
    PreviewRun run(setup({"--start", "3000"}));
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    run.pressCloseButton();
    EXPECT_EQ(run.waitForExit(), 0);
}

// Made smaller, the window shows the whole picture at its new size: the still that show-capture
// draws at that size.
TEST_F(DefaultPack, AResizedWindowShowsThePictureAtItsNewSize) {
    PreviewRun run({packDir, {"--start", "45000", "--paused"}, Width, Height, {}});
    ASSERT_TRUE(run.waitForWindow()) << run.errors();
    run.resize(160, 90);
    std::string error;
    const std::vector<uint8_t> still = captureStill(packDir, out.path(), 45000, 160, 90, 60, error);
    ASSERT_FALSE(still.empty()) << error;
    PixelDifference d = compare(run.pixels(), still, 160);
    for (int tries = 0; d.count != 0 && tries < 100; ++tries) {
        sleepMs(20);
        d = compare(run.pixels(), still, 160);
    }
    EXPECT_EQ(d.count, 0u) << "first at (" << d.x << ", " << d.y << ")";
}

} // namespace
