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
    const ShowState playedState = show;

    // The seek starts from a fresh state of its own, whatever the fixture's holds.
    soundLayerClearStartedStreams();
    const Frame sought = seekAndDraw(c.atMs, c.fps);
    EXPECT_EQ(show.currentScene, playedState.currentScene);
    EXPECT_EQ(show.scenes[4].flickerCount, playedState.scenes[4].flickerCount);
    EXPECT_EQ(show.scenes[11].flickerCount, playedState.scenes[11].flickerCount);
    EXPECT_EQ(show.composite.compositeBaseTime, playedState.composite.compositeBaseTime);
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
