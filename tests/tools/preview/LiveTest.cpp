// The preview's live parts in-process, on the show's runtime in a hidden window with the test
// pack and the offline sound layer: pictures reloaded into the textures the show draws, the files
// each scene shows, the overlay leaving the frames that follow untouched, and the sound placed
// where the clock says.
#include "LivePictures.h"
#include "Overlay.h"
#include "PlayHead.h"
#include "SceneFixture.h"
#include "SceneFiles.h"
#include "SoundFollower.h"
#include "Transport.h"

#include "SoundFixtures.h"
#include "platform/ShowClock.h"
#include "platform/SoundLayer.h"
#include "show/Show.h"
#include "textures/PictureProblem.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

namespace scenetest {
namespace {

std::vector<uint8_t> solidTga(Rgb colour) {
    return testsupport::makeTga(8, 8, 24, 2, testsupport::solidPixels(8, 8, 24, colour));
}

class Pictures : public ShowFixture {};

TEST_F(Pictures, AChangedFileShowsAndABadOneKeepsTheOldPictureAndIsNamed) {
    LivePictures pictures;
    EXPECT_TRUE(pictures.problems().empty());
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, pack("data/logo2.tga")));

    testsupport::writeBytes("data/logo2.tga", solidTga(Red));
    EXPECT_TRUE(pictures.reload("data/logo2.tga"));
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, Red));

    // Cut inside its pixels: the red stays, the line is show-assets check's.
    std::vector<uint8_t> cut = solidTga(Blue);
    cut.resize(100);
    testsupport::writeBytes("data/logo2.tga", cut);
    EXPECT_FALSE(pictures.reload("data/logo2.tga"));
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, Red));
    ASSERT_EQ(pictures.problems().size(), 1u);
    EXPECT_EQ(pictures.problems()[0].line,
              "data/logo2.tga: ends early: 100 of the 210 bytes it needs (the show stops with "
              "\"Could not read image data\")");

    testsupport::writeBytes("data/logo2.tga", solidTga(Blue));
    EXPECT_TRUE(pictures.reload("data/logo2.tga"));
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, Blue));
    EXPECT_TRUE(pictures.problems().empty());
    EXPECT_FALSE(pictures.reload("data/not-a-picture-of-the-show.tga"));
}

TEST_F(Pictures, ABadFileAtStartShowsTheCheckAndTheRestLoad) {
    std::filesystem::remove("data/light.tga");
    testsupport::writeBytes("data/zvq.tga", {0, 0, 2});
    LivePictures pictures;
    const std::vector<FileProblem> problems = pictures.problems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, "data/zvq.tga: ends early: 3 bytes, where a TGA file's header "
                                "alone is 18 (the show stops with \"Could not read file "
                                "header\")");
    EXPECT_EQ(problems[1].line,
              "data/light.tga: missing (the show stops with \"could not open texture file\")");
    // The placeholder's magenta and grey, and the good pictures as they are.
    const Frame zvq = seekAndDraw(1000, 60);
    EXPECT_TRUE(zvq.any(-1, 1, -1, 1, is(Magenta)));
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, pack("data/logo2.tga")));
}

// Calls swapIn, a frame at a time, until nothing is read or uploaded any more; what came in and
// how many calls it took.
std::vector<std::string> swapAll(LivePictures& pictures, size_t rowBytes, int* calls = nullptr,
                                 const std::function<void()>& eachFrame = {}) {
    std::vector<std::string> in;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int count = 0;
    while (pictures.busy() && std::chrono::steady_clock::now() < deadline) {
        for (std::string& file : pictures.swapIn(rowBytes)) {
            in.push_back(file);
        }
        ++count;
        if (eachFrame && pictures.busy()) {
            eachFrame();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(pictures.busy()) << "still reading or uploading after ten seconds";
    if (calls) {
        *calls = count;
    }
    return in;
}

// The picture in the texture the show draws for catalogue file `file`, RGBA, rows in file order.
std::vector<uint8_t> textureOf(const std::string& file, int width, int height) {
    const auto slot = std::find_if(std::begin(CataloguePictures), std::end(CataloguePictures),
                                   [&](const char* name) { return file == name; });
    glBindTexture(GL_TEXTURE_2D, textureSlots[slot - std::begin(CataloguePictures)]);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w != width || h != height) {
        ADD_FAILURE() << file << " is " << w << " x " << h;
        return {};
    }
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A picture whose every row differs, in one of a few hues; RGBA as the texture gives it back.
struct Striped {
    int width, height, bitsPerPixel, hue;
    Texel at(int column, int row) const {
        const int v = (row * 255) / std::max(1, height - 1);
        const Rgb hues[] = {{v, 0, 255 - v}, {255, v, column * 8 % 256}, {0, v, 255}};
        return Texel{hues[hue % 3], bitsPerPixel == 32 ? 255 - row % 200 : 255};
    }
    std::vector<uint8_t> file() const {
        return markedTga(width, height, bitsPerPixel, [this](int c, int r) { return at(c, r); });
    }
    std::vector<uint8_t> rgba() const {
        std::vector<uint8_t> out;
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const Texel t = at(c, r);
                out.insert(out.end(), {uint8_t(t.colour.r), uint8_t(t.colour.g),
                                       uint8_t(t.colour.b), uint8_t(t.alpha)});
            }
        }
        return out;
    }
};

// A changed file read on a worker: nothing changes on screen until the frame loop takes it in;
// a bad one keeps the picture and is named; written twice before the loop looks, the second
// version is the one that shows.
TEST_F(Pictures, AFileReadOnTheSideShowsOnceSwappedInAndABadOneIsNamed) {
    LivePictures pictures;
    const Frame before = seekAndDraw(8000, 60);
    EXPECT_FALSE(pictures.reloadLater("data/not-a-picture-of-the-show.tga"));
    EXPECT_FALSE(pictures.busy());

    testsupport::writeBytes("data/logo2.tga", solidTga(Red));
    ASSERT_TRUE(pictures.reloadLater("data/logo2.tga"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(seekAndDraw(8000, 60) == before) << "changed before the frame loop took it in";
    EXPECT_EQ(swapAll(pictures, LivePictures::DefaultRowBytes),
              std::vector<std::string>{"data/logo2.tga"});
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, Red));

    std::vector<uint8_t> cut = solidTga(Blue);
    cut.resize(100);
    testsupport::writeBytes("data/logo2.tga", cut);
    ASSERT_TRUE(pictures.reloadLater("data/logo2.tga"));
    EXPECT_TRUE(swapAll(pictures, LivePictures::DefaultRowBytes).empty());
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, Red));
    ASSERT_EQ(pictures.problems().size(), 1u);
    // In show-assets check's words, as a file read in the frame is named.
    EXPECT_EQ(pictures.problems()[0].line,
              describeBadPicture("data/logo2.tga", "data/logo2.tga", tga::Failure::ImageData));
    EXPECT_EQ(pictures.problems()[0].line.rfind("data/logo2.tga: ends early", 0), 0u);

    testsupport::writeBytes("data/logo2.tga", solidTga(Green));
    ASSERT_TRUE(pictures.reloadLater("data/logo2.tga"));
    testsupport::writeBytes("data/logo2.tga", solidTga(Blue));
    ASSERT_TRUE(pictures.reloadLater("data/logo2.tga"));
    EXPECT_EQ(swapAll(pictures, LivePictures::DefaultRowBytes),
              std::vector<std::string>{"data/logo2.tga"});
    EXPECT_TRUE(shows(seekAndDraw(8000, 60), 0, 0, Blue));
    EXPECT_TRUE(pictures.problems().empty());
}

// A picture larger than a frame's share goes in a band of rows a frame, into a texture the show
// does not draw yet: every frame before the last band is the old picture, and the picture that
// shows is the file's, row for row.
TEST_F(Pictures, ALargePictureGoesInABandAFrameAndShowsOnlyWhole) {
    LivePictures pictures;
    const Frame before = seekAndDraw(8000, 60);
    const Striped picture{16, 16, 24, 0};
    testsupport::writeBytes("data/logo2.tga", picture.file());
    ASSERT_TRUE(pictures.reloadLater("data/logo2.tga"));
    int calls = 0;
    int unchanged = 0;
    // Four rows a frame.
    const std::vector<std::string> in = swapAll(pictures, 16 * 3 * 4, &calls, [&] {
        EXPECT_TRUE(seekAndDraw(8000, 60) == before) << "a picture not yet whole shows";
        ++unchanged;
    });
    EXPECT_EQ(in, std::vector<std::string>{"data/logo2.tga"});
    // Its storage, then four bands.
    EXPECT_GE(calls, 5);
    EXPECT_GE(unchanged, 4);
    EXPECT_EQ(textureOf("data/logo2.tga", 16, 16), picture.rgba());
    EXPECT_FALSE(seekAndDraw(8000, 60) == before);
}

// One picture after another in the same file, of the same size (whose storage the last one left
// is used again) and of another size and depth: each shows as its file has it.
TEST_F(Pictures, PicturesOfOneSizeAndAnotherEachShowAsTheirFileHasThem) {
    LivePictures pictures;
    const Striped versions[] = {{16, 16, 24, 0}, {16, 16, 24, 1}, {16, 16, 24, 2},
                                {8, 32, 32, 0},  {8, 32, 32, 1},  {16, 16, 24, 0}};
    for (const Striped& v : versions) {
        SCOPED_TRACE(std::to_string(v.width) + " x " + std::to_string(v.height) + " at " +
                     std::to_string(v.bitsPerPixel) + ", hue " + std::to_string(v.hue));
        testsupport::writeBytes("data/logo2.tga", v.file());
        ASSERT_TRUE(pictures.reloadLater("data/logo2.tga"));
        // Two rows a frame, so that a band lands where an earlier picture's rows were.
        EXPECT_EQ(swapAll(pictures, size_t(v.width) * size_t(v.bitsPerPixel / 8) * 2),
                  std::vector<std::string>{"data/logo2.tga"});
        EXPECT_EQ(textureOf("data/logo2.tga", v.width, v.height), v.rgba());
    }
}

// Each scene's frames depend on the files listed for it and on no other picture. Three frames
// in a row of each scene, so that the snow flicker shows each of its pictures once.
TEST_F(Pictures, EachSceneShowsExactlyTheFilesListedForIt) {
    LivePictures pictures;
    const uint32_t clocks[SceneCount] = {3000,   10000,  15000,  45000,  57700,  60000,  67000,
                                         75000,  85000,  90000,  98000,  104000, 106800, 115000,
                                         125017, 135000, 143000, 147000, 155700, 160000};
    int colour = 0;
    auto repaint = [&](const std::string& file) {
        // Colours none of the test pack's pictures has, a new one each time.
        ++colour;
        testsupport::writeBytes(file, solidTga(Rgb{(colour * 37) % 256, 255, (colour * 91) % 256}));
        ASSERT_TRUE(pictures.reload(file));
    };
    auto threeFrames = [&](uint32_t at) {
        std::vector<Frame> frames;
        for (int k = 0; k < 3; ++k) {
            frames.push_back(seekAndDraw(at, 60));
            at = nextPlanFrame(at, 60);
        }
        return frames;
    };
    for (int scene = 0; scene < SceneCount; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        ASSERT_EQ(sceneAt(clocks[scene]), scene);
        ASSERT_EQ(sceneAt(nextPlanFrame(nextPlanFrame(clocks[scene], 60), 60)), scene);
        const std::vector<std::string> listed = scenePictureFiles(scene);
        const std::vector<Frame> before = threeFrames(clocks[scene]);
        for (const std::string& file : LivePictures::files()) {
            if (std::find(listed.begin(), listed.end(), file) == listed.end()) {
                repaint(file);
            }
        }
        EXPECT_TRUE(threeFrames(clocks[scene]) == before) << "an unlisted picture shows";
        for (const std::string& file : listed) {
            const std::vector<Frame> was = threeFrames(clocks[scene]);
            repaint(file);
            EXPECT_FALSE(threeFrames(clocks[scene]) == was) << file << " does not show";
        }
    }
}

class Playing : public ShowFixture {
  protected:
    // The state drawn as it stands, at the head's clock.
    Frame drawn(PlayHead& head) {
        drawFrame(head.state());
        head.drawn();
        return Frame::grab();
    }
};

// A seek while playing, then the transport's clock a millisecond on in the same pass: the frame
// is the paused one at the seek's clock, in every scene whose picture moves from frame to frame.
TEST_F(Playing, AFrameAfterASeekIsThePausedPictureAtItsClock) {
    PlayHead head(
        60, [](uint32_t) {}, playNothing);
    for (uint32_t at : {57700u, 106000u, 45000u, 125017u, 149700u}) {
        SCOPED_TRACE(at);
        head.rebuildAt(at - 3000);
        drawn(head);
        for (uint32_t t = at - 2000; t < at; t += 17) {
            ASSERT_TRUE(head.playTo(t));
            drawn(head);
        }
        head.rebuildAt(at);
        EXPECT_FALSE(head.playTo(at + 1));
        const Frame afterSeek = drawn(head);
        EXPECT_EQ(head.now(), at);
        EXPECT_TRUE(afterSeek == seekAndDraw(at, 60));
    }
}

// Once drawn, playing advances a frame at a time again: the flicker moves on at every frame.
TEST_F(Playing, AfterTheFrameAtTheSeekEveryFrameAdvances) {
    PlayHead head(
        60, [](uint32_t) {}, playNothing);
    head.rebuildAt(57700);
    const Frame first = drawn(head);
    ASSERT_TRUE(head.playTo(57701));
    const Frame second = drawn(head);
    ASSERT_TRUE(head.playTo(57702));
    const Frame third = drawn(head);
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(second == third);
    EXPECT_FALSE(first == third);
    EXPECT_EQ(head.now(), 57702u);
}

TEST(SceneFiles, CuesAreTheManifestsOnTheirScenes) {
    EXPECT_EQ(sceneCueFile(2), "data/intro.wav");
    EXPECT_EQ(sceneCueFile(3), "data/soap.wav");
    EXPECT_EQ(sceneCueFile(5), "data/kest.wav");
    EXPECT_EQ(sceneCueFile(4), "");
}

class OverlayOnFrames : public ShowFixture {};

// Drawn over one frame, the overlay is on screen; the frames after it are as if it never was.
TEST_F(OverlayOnFrames, LeavesNoTraceInTheNextFrame) {
    Overlay overlay;
    for (uint32_t at : {45000u, 57700u, 125017u, 106800u}) {
        SCOPED_TRACE(at);
        const Frame plain = seekAndDraw(at, 60);
        const Frame again = seekAndDraw(at, 60);
        ASSERT_TRUE(plain == again);
        OverlayView view;
        view.scene = sceneAt(at);
        view.clockMs = at;
        view.problems = {"data/zvq.tga: missing (could not open texture file)"};
        view.loop = sceneLoop(at);
        overlay.draw(view, Size, Size);
        EXPECT_FALSE(Frame::grab() == plain) << "the overlay drew nothing";
        EXPECT_TRUE(seekAndDraw(at, 60) == plain);
    }
}

// With the overlay hidden, a bad file is still marked: a badge along the bottom left, and only
// while there is a problem.
TEST_F(OverlayOnFrames, TheBadgeAloneMarksABadFileInTheBottomLeftCorner) {
    Overlay overlay;
    const Frame plain = seekAndDraw(45000, 60);
    OverlayView view;
    view.panel = false;
    overlay.draw(view, Size, Size);
    EXPECT_TRUE(Frame::grab() == plain) << "a badge without a problem";

    view.problems = {"data/zvq.tga: missing (could not open texture file)"};
    overlay.draw(view, Size, Size);
    const Frame marked = Frame::grab();
    int changed = 0;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            if (!testsupport::near(marked.pixel(x, y), plain.pixel(x, y), 0)) {
                ++changed;
                // Rows from the bottom (y = 0 is the bottom row): the badge grows upwards to
                // hold the whole reason, a third of the height at most.
                EXPECT_LT(y, Size / 3) << "at (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_GT(changed, 100) << "no badge";
    EXPECT_TRUE(seekAndDraw(45000, 60) == plain);
}

// The badge: the first problem whole, wrapped at spaces, and how many more there are; cut short
// only where a tiny window cannot hold it.
TEST(OverlayText, TheBadgeNamesTheFirstBadFileWhollyAndCountsTheOthers) {
    const std::string missing = "data/zvq.tga: missing (could not open texture file)"; // 51
    const std::string cut = "data/logo2.tga: Could not read image data (8 x 8, 24 bits a pixel)";
    const std::string accented = "data/\u00e9t\u00e9.tga: missing"; // 21 characters, 23 bytes
    using Lines = std::vector<std::string>;
    struct Case {
        std::vector<std::string> problems;
        size_t columns;
        size_t rows;
        Lines badge;
    };
    const Case cases[] = {
        {{}, 80, 3, {}},
        {{missing}, 80, 3, {missing}},
        {{missing}, 51, 1, {missing}},
        {{missing}, 30, 3, {"data/zvq.tga: missing (could", "    not open texture file)"}},
        {{missing, cut}, 80, 3, {missing + "  +1 more"}},
        // The count goes on a line of its own where the last one has no room for it.
        {{cut, missing, missing},
         40,
         4,
         {"data/logo2.tga: Could not read image", "    data (8 x 8, 24 bits a pixel)", "+2 more"}},
        {{accented}, 21, 1, {accented}},
        // Only where the rows or the columns cannot hold it is it cut short.
        {{missing}, 30, 1, {"data/zvq.tga: missing (could\u2026"}},
        {{missing, cut}, 30, 1, {"data/zvq.tga: missin\u2026  +1 more"}},
        {{accented}, 8, 3, {"data/\u00e9t\u2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.problems.size()) + " problems in " +
                     std::to_string(c.columns) + " columns, " + std::to_string(c.rows) + " rows");
        EXPECT_EQ(badgeLines(c.problems, c.columns, c.rows), c.badge);
    }
    // A reason as the kit words it, at the preview's usual width: every word of it is there.
    const std::string reason = "data/unibrowed_unicorn_on_unicycle.tga: Could not read image data "
                               "(1024 x 512, 24 bits a pixel: 4982 bytes of pixels where 1572864 "
                               "are needed)";
    const Lines lines = badgeLines({reason}, 60, 10);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 60u) << line;
        joined += (joined.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
    }
    EXPECT_EQ(joined, reason);
}

TEST(OverlayText, StatusLineSaysWhereTheTransportIs) {
    OverlayView view;
    view.scene = 3;
    view.clockMs = 45007;
    EXPECT_EQ(statusLine(view), "scene 3 \u00b7 00:45.007  paused");
    view.playing = true;
    view.framesPerSecond = 59.6;
    view.muted = true;
    view.loop = sceneLoop(45007);
    EXPECT_EQ(statusLine(view),
              "scene 3 \u00b7 00:45.007  60 fps  muted  loop 00:17.486\u201300:57.362");
    EXPECT_EQ(clockText(165000), "02:45.000");
}

// The sound follower against the offline layer, whose channels are held on the show clock: what
// it starts, from where, and what it stops.
uint32_t followerClock = 0;
uint32_t readFollowerClock() {
    return followerClock;
}

class Following : public ::testing::Test {
  protected:
    void SetUp() override {
        soundfixtures::writeWav16(dir.file("music.wav"), 44100, 2,
                                  soundfixtures::sine16(44100, 2, 44100 * 10, 220.0, 0.2));
        soundfixtures::writeWav16(dir.file("cue.wav"), 44100, 2,
                                  soundfixtures::sine16(44100, 2, 44100, 440.0, 0.2));
        soundLayerShutdown();
        ASSERT_TRUE(FSOUND_Init(44100, 4, 0));
        setShowClockSource(readFollowerClock);
    }
    void TearDown() override {
        setShowClockSource(nullptr);
        soundLayerShutdown();
    }
    // The follower at clock `now`.
    void jump(SoundFollower& f, uint32_t now, bool audible) {
        followerClock = now;
        f.jump(now, audible);
    }
    static std::vector<std::pair<std::string, uint32_t>> playing(const SoundFollower& f) {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const SoundFollower::Playing& p : f.playing()) {
            out.emplace_back(std::filesystem::path(p.file).filename().string(), p.fromMs);
        }
        return out;
    }
    static std::vector<std::pair<std::string, uint32_t>> starts() {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const StartedStream& s : soundLayerStartedStreams()) {
            out.emplace_back(std::filesystem::path(s.fileName).filename().string(), s.positionMs);
        }
        return out;
    }
    using Heard = std::vector<std::pair<std::string, uint32_t>>;
    testsupport::TempDir dir;
};

TEST_F(Following, EverySoundStartedByTheClockPlaysFromItsPlace) {
    SoundFollower f({dir.file("music.wav"), dir.file("cue.wav")}, true);
    f.waitForSurveys();
    f.setStarted({{dir.file("music.wav"), 0}, {dir.file("cue.wav"), 1000}});
    jump(f, 1500, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 1500}, {"cue.wav", 500}}));
    EXPECT_EQ(starts(), (Heard{{"music.wav", 1500}, {"cue.wav", 500}}));

    // Past the cue's one second: the cue stops, the music goes on from its new place on the
    // stream it has.
    jump(f, 2500, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 2500}}));
    EXPECT_EQ(starts().size(), 2u);

    // Back into the cue: it plays again from there, on a new stream.
    jump(f, 1200, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 1200}, {"cue.wav", 200}}));
    EXPECT_EQ(starts().back(), (std::pair<std::string, uint32_t>{"cue.wav", 200}));

    // Paused: nothing plays; playing again puts everything back in place.
    jump(f, 1300, false);
    EXPECT_TRUE(playing(f).empty());
    jump(f, 1300, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 1300}, {"cue.wav", 300}}));

    // A rebuild before the cue's scene: only the music is left.
    f.setStarted({{dir.file("music.wav"), 0}});
    jump(f, 900, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 900}}));
}

TEST_F(Following, ACueStartedWhilePlayingPlaysFromItsStart) {
    SoundFollower f({dir.file("music.wav"), dir.file("cue.wav")}, true);
    f.waitForSurveys();
    f.setStarted({{dir.file("music.wav"), 0}});
    jump(f, 4000, true);
    followerClock = 4016;
    f.add({dir.file("cue.wav"), 4016});
    f.update(4016, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 4000}, {"cue.wav", 0}}));
    // Not started twice by later frames.
    f.update(4033, true);
    EXPECT_EQ(starts().size(), 2u);
    // Nothing starts while not audible.
    f.add({dir.file("cue.wav"), 4050});
    f.update(4050, false);
    EXPECT_EQ(starts().size(), 2u);
}

// The offline layer's streams run on its own clock (followerClock), the follower's on the
// preview's (`now`): a device that runs slow or fast is one whose clock steps otherwise than the
// preview's. Drift is counted from how late the sound was when it first sounded, or from the
// clock once it has been put back on it; past 40 ms the sound is put back on the preview's clock.
TEST_F(Following, ASoundThatDriftsFromTheClockIsPutBackOnIt) {
    struct Case {
        const char* name;
        int deviceMsPerFrame; // while the preview's clock moves 16 ms a frame
        int startLagMs;       // how late the sound is at the first frame
        std::vector<int> resyncFrames;
    };
    const Case cases[] = {
        {"in step, late by a device's latency", 16, 30, {}},
        {"slow", 15, 10, {42}},
        {"fast", 17, 0, {42}},
        {"started far too late", 16, 150, {1}},
        {"slow and started far too late", 15, 150, {1, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh layer: the last case's stream holds its channel on the clock.
        soundLayerShutdown();
        ASSERT_TRUE(FSOUND_Init(44100, 4, 0));
        SoundFollower f({dir.file("music.wav")}, true);
        f.waitForSurveys();
        f.setStarted({{dir.file("music.wav"), 0}});
        jump(f, 1000, true);
        uint32_t now = 1000;
        uint32_t device = 1000 - uint32_t(c.startLagMs);
        std::vector<int> resyncs;
        for (int frame = 1; frame <= 60; ++frame) {
            now += 16;
            device += uint32_t(c.deviceMsPerFrame);
            followerClock = device;
            const int before = f.resyncs();
            f.update(now, true);
            if (f.resyncs() != before) {
                resyncs.push_back(frame);
                // Put where the preview's clock is.
                EXPECT_EQ(playing(f), (Heard{{"music.wav", now}}));
            }
        }
        EXPECT_EQ(resyncs, c.resyncFrames);
    }
    // Not audible: nothing is measured, nothing put back.
    SoundFollower f({dir.file("music.wav")}, true);
    f.waitForSurveys();
    f.setStarted({{dir.file("music.wav"), 0}});
    jump(f, 1000, false);
    followerClock = 5000;
    f.update(1000, false);
    EXPECT_EQ(f.resyncs(), 0);
}

TEST_F(Following, ABadSoundIsNamedAndPlaysOnceItsFileIsGood) {
    const std::string missing = dir.file("later.wav");
    SoundFollower f({dir.file("music.wav"), missing}, true);
    f.waitForSurveys();
    const std::vector<FileProblem> problems = f.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line,
              missing + ": missing (the show stops with \"Error: File not found\")");
    f.setStarted({{dir.file("music.wav"), 0}, {missing, 100}});
    jump(f, 600, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 600}}));

    std::filesystem::copy_file(dir.file("cue.wav"), missing);
    f.fileChanged(missing);
    f.waitForSurveys();
    EXPECT_TRUE(f.problems().empty());
    followerClock = 700;
    f.update(700, true);
    EXPECT_EQ(playing(f), (Heard{{"music.wav", 600}, {"later.wav", 600}}));
}

TEST_F(Following, WithoutADeviceNothingPlaysButBadFilesAreStillNamed) {
    SoundFollower f({dir.file("music.wav"), dir.file("none.wav")}, false);
    f.waitForSurveys();
    f.setStarted({{dir.file("music.wav"), 0}});
    jump(f, 600, true);
    EXPECT_TRUE(playing(f).empty());
    EXPECT_EQ(f.problems().size(), 1u);
}

} // namespace
} // namespace scenetest
