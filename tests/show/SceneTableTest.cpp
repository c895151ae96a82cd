// The scene logic driven by tables other than the show's: whatever row a cue, a phase restart or
// a flicker is put on, each scene keeps its own state and acts on its own first frame. Every run
// goes from the start along whole frames, as a run of the show does.
#include "SceneFixture.h"

#include "manifest/Manifest.h"
#include "show/Scenes.h"
#include "show/Show.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {
namespace {

using Table = std::array<SceneEntry, SceneCount>;

Table showTable() {
    Table table;
    std::copy(std::begin(Scenes), std::end(Scenes), table.begin());
    return table;
}

// The show's table without any cue or phase restart.
Table bareTable() {
    Table table = showTable();
    for (SceneEntry& entry : table) {
        entry.cue = NoCue;
        entry.restartsPhase = false;
    }
    return table;
}

// Clock values of a run at 50 frames a second, from 0 to past the end of the show.
std::vector<uint32_t> runClocks() {
    std::vector<uint32_t> clocks;
    for (uint32_t now = 0; now <= ShowEndMs + 20; now += 20) {
        clocks.push_back(now);
    }
    return clocks;
}

// The first clock value of the run at which `scene` is current.
uint32_t firstFrameOf(int scene) {
    for (uint32_t now : runClocks()) {
        if (now >= sceneStartMs(scene)) {
            return now;
        }
    }
    return 0;
}

using Noted = std::vector<std::pair<std::string, uint32_t>>;

// Advances a fresh state along the whole run on `table`, noting the cues; `each` is called after
// every frame's advance.
template <typename Each> Noted runOn(const Table& table, ShowState& show, Each each) {
    Noted noted;
    const SoundSink note = [&noted](const char* file, uint32_t now) {
        noted.emplace_back(file, now);
    };
    for (uint32_t now : runClocks()) {
        advanceFrame(show, now, note, table.data());
        each(now);
    }
    return noted;
}

TEST(SceneTable, ACueOnAnySceneStartsOnceOnThatScenesFirstFrame) {
    for (int scene = 0; scene < SceneCount; ++scene) {
        SCOPED_TRACE("cue on scene " + std::to_string(scene));
        Table table = bareTable();
        table[scene].cue = CueKest;
        ShowState show;
        const Noted noted = runOn(table, show, [](uint32_t) {});
        EXPECT_EQ(noted, (Noted{{CueFiles[CueKest], firstFrameOf(scene)}}));
        EXPECT_TRUE(show.quitRequested);
    }
}

TEST(SceneTable, CuesOnSeveralScenesEachStartOnTheirOwnScene) {
    Table table = bareTable();
    table[0].cue = CueSoap;
    table[7].cue = CueKest;
    table[17].cue = CueIntro;
    ShowState show;
    const Noted noted = runOn(table, show, [](uint32_t) {});
    EXPECT_EQ(noted, (Noted{{CueFiles[CueSoap], 0},
                            {CueFiles[CueKest], firstFrameOf(7)},
                            {CueFiles[CueIntro], firstFrameOf(17)}}));
}

// The composite's phase: restarted on the first frame of the one composite scene that says so,
// and carried on by every composite scene after it.
TEST(SceneTable, APhaseRestartOnAnyCompositeSceneTimesTheCompositeFromIt) {
    for (int scene = 0; scene < SceneCount; ++scene) {
        if (Scenes[scene].draws != SceneDraws::Composite) {
            continue;
        }
        SCOPED_TRACE("phase restart on scene " + std::to_string(scene));
        Table table = bareTable();
        table[scene].restartsPhase = true;
        ShowState show;
        runOn(table, show, [&show, scene](uint32_t now) {
            const uint32_t want = show.currentScene >= scene ? firstFrameOf(scene) : 0;
            ASSERT_EQ(show.composite.compositeBaseTime, want) << "clock " << now;
        });
        for (int other = 0; other < SceneCount; ++other) {
            EXPECT_EQ(show.scenes[other].baseSet, other == scene ? 1 : 0) << "scene " << other;
        }
    }
}

// A flicker row anywhere counts that scene's own frames and shows its three pictures in turn,
// second, third, first, ... from its first frame; the show's two flicker scenes keep counting
// their own.
class FlickerAnywhere : public ShowFixture {};

TEST_F(FlickerAnywhere, CountsItsOwnFramesAndShowsItsPicturesInTurn) {
    Table table = showTable();
    const int moved = 8;
    table[moved] = Scenes[4];
    const std::vector<uint32_t> frames = {sceneStartMs(moved), sceneStartMs(moved) + 1,
                                          sceneStartMs(moved) + 2, sceneStartMs(moved) + 3};
    const char* const want[] = {"data/snow2.tga", "data/snow3.tga", "data/snow.tga",
                                "data/snow2.tga"};
    // Into the show's own first flicker scene first, then the moved one.
    for (uint32_t now : {sceneStartMs(4), sceneStartMs(4) + 1}) {
        advanceFrame(show, now, playNothing, table.data());
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        advanceFrame(show, frames[i], playNothing, table.data());
        drawFrame(show, table.data());
        EXPECT_TRUE(shows(Frame::grab(), 0, 0, pack(want[i]))) << "frame " << i;
    }
    EXPECT_EQ(show.scenes[4].flickerCount, 2);
    EXPECT_EQ(show.scenes[moved].flickerCount, 4);
    EXPECT_EQ(show.scenes[11].flickerCount, 0);
}

// The table's pictures are what a scene draws: a picture row pointed at another slot shows it.
TEST_F(FlickerAnywhere, APictureRowDrawsTheSlotItNames) {
    Table table = showTable();
    table[0].slots[0] = SlotSunset;
    advanceFrame(show, 100, playNothing, table.data());
    drawFrame(show, table.data());
    EXPECT_TRUE(shows(Frame::grab(), 0, 0, pack("data/solnedgang.tga")));
}

} // namespace
} // namespace scenetest
