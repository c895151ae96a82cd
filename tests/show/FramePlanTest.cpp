// Rebuilding the show's state at a clock value by advancing along a frame plan without drawing:
// the frame drawn afterwards, and the cues started on the way, are those of a run that drew every
// frame of the plan.
#include "SceneFixture.h"

#include "platform/SoundLayer.h"
#include "show/FramePlan.h"
#include "show/Scenes.h"
#include "show/Show.h"

namespace scenetest {
namespace {

struct SeekCase {
    const char* name;
    uint32_t atMs;
    int fps;
};

class Seek : public ShowFixture, public ::testing::WithParamInterface<SeekCase> {};

std::vector<std::pair<std::string, uint32_t>> cuesStarted() {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const StartedStream& s : soundLayerStartedStreams()) {
        out.emplace_back(s.fileName, s.clockMs);
    }
    return out;
}

TEST_P(Seek, GivesTheFrameAndTheCuesOfARunThatDrewEveryFrame) {
    const SeekCase& c = GetParam();
    // The run: every frame of the plan drawn, then the frame at the clock asked for.
    const int64_t before = firstFrameAtOrAfter(c.atMs, c.fps);
    for (int64_t n = 0; n < before; ++n) {
        frame(frameClockMs(n, c.fps));
    }
    const Frame played = frame(c.atMs);
    const auto playedCues = cuesStarted();
    const int32_t playedScene = currentScene;
    const int32_t playedFlicker = scene4FlickerCount + scene11FlickerCount;

    // The same state left behind on purpose, so the seek must put it back itself.
    soundLayerClearStartedStreams();
    const Frame sought = seekAndDraw(c.atMs, c.fps);
    EXPECT_EQ(currentScene, playedScene);
    EXPECT_EQ(scene4FlickerCount + scene11FlickerCount, playedFlicker);
    EXPECT_EQ(cuesStarted(), playedCues);
    EXPECT_TRUE(sought == played);
}

INSTANTIATE_TEST_SUITE_P(Show, Seek,
                         ::testing::Values(SeekCase{"FirstFrame", 0, 60},
                                           SeekCase{"ParadeWithBothFormations", 45000, 60},
                                           SeekCase{"SnowFlickerOnAnOddFrame", 57700, 30},
                                           SeekCase{"SecondFlicker", 106000, 60},
                                           SeekCase{"CompositeShakingInScene14", 125017, 60},
                                           SeekCase{"FigureRisingInScene18", 156700, 24},
                                           SeekCase{"BetweenPlanFrames", 130005, 7},
                                           SeekCase{"AfterTheEnd", 166000, 2}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace scenetest
