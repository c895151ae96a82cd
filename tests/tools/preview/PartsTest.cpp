// The preview's parts that need neither a window nor sound: the command line, where each key
// takes the clock, the loop and the end of the show, the timeline bar's pixels, and noticing
// changed files.
#include "FileWatch.h"
#include "PreviewOptions.h"
#include "Timeline.h"
#include "Transport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Puts the program name in front so the list reads like argv, with argv[0] first; `args` is a
// copy, so the caller's list is left as it was.
ParsedPreviewOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "show-preview");
    return parsePreviewOptions(int(args.size()), args.data());
}

// With no arguments: no folder, clock 0, playing, 60 fps, 1280 x 720 and no loop; the second call
// mixes "--opt value" and "--opt=value" forms, and the lone bare word becomes the folder.
TEST(PreviewOptions, DefaultsAndEveryOption) {
    const ParsedPreviewOptions none = parse({});
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.options.dir, "");
    EXPECT_EQ(none.options.startMs, 0u);
    EXPECT_FALSE(none.options.paused);
    EXPECT_EQ(none.options.fps, 60);
    EXPECT_EQ(none.options.width, 1280);
    EXPECT_EQ(none.options.height, 720);
    EXPECT_FALSE(none.options.loop);

    const ParsedPreviewOptions all = parse({"pack", "--start", "45000", "--paused", "--fps=24",
                                            "--size", "640x360", "--loop=17486:57362"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.options.dir, "pack");
    EXPECT_EQ(all.options.startMs, 45000u);
    EXPECT_TRUE(all.options.paused);
    EXPECT_EQ(all.options.fps, 24);
    EXPECT_EQ(all.options.width, 640);
    EXPECT_EQ(all.options.height, 360);
    EXPECT_TRUE(all.options.loop);
    EXPECT_EQ(all.options.loopFromMs, 17486u);
    EXPECT_EQ(all.options.loopToMs, 57362u);
    EXPECT_TRUE(parse({"--help"}).help);
}

// Each refusal repeats the option and the value as given, then the accepted range; 165000 is the
// end of the show, so a loop must also end inside it and start strictly before its end.
TEST(PreviewOptions, RefusesWithALineNamingTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--start", "165001"},
         "--start 165001: give a clock value in milliseconds, 0 to 165000 (the end of the show)"},
        {{"--start", "-5"},
         "--start -5: give a clock value in milliseconds, 0 to 165000 (the end of the show)"},
        {{"--fps", "0"}, "--fps 0: give a whole number of frames per second, 1 to 1000"},
        {{"--size", "640"}, "--size 640: give WIDTHxHEIGHT, each 64 to 16384"},
        {{"--size", "32x32"}, "--size 32x32: give WIDTHxHEIGHT, each 64 to 16384"},
        {{"--loop", "5000:5000"},
         "--loop 5000:5000: give FROM:TO in milliseconds, FROM before "
         "TO, 0 to 165000 (the end of the show)"},
        {{"--loop", "1:200000"},
         "--loop 1:200000: give FROM:TO in milliseconds, FROM before TO, "
         "0 to 165000 (the end of the show)"},
        {{"--start"}, "--start needs a value"},
        {{"--fast"}, "unknown option --fast"},
        {{"one", "two"}, "one folder only: one and two"},
    };
    for (const Case& c : cases) {
        const ParsedPreviewOptions parsed = parse(c.args);
        // The expected line is streamed so that a case which wrongly parses still names itself in
        // the failure.
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Where each key takes the clock.
struct KeyCase {
    const char* name;
    uint32_t (*go)(uint32_t);
    uint32_t from;
    uint32_t to;
};

// The cases show the shifted clock held to 0..165000: 164500 plus 1000 gives 165000, and 4000
// minus 10000 gives 0.
uint32_t oneSecondOn(uint32_t ms) {
    return shiftedClock(ms, 1000);
}
uint32_t tenSecondsBack(uint32_t ms) {
    return shiftedClock(ms, -10000);
}
uint32_t frameOn(uint32_t ms) {
    return nextPlanFrame(ms, 60);
}
uint32_t frameBack(uint32_t ms) {
    return previousPlanFrame(ms, 60);
}
// At 7 fps the plan frames the cases use fall at 142 and 285, and at 60 fps at 1000 and 1016; a
// clock between frames steps to the next or previous one, and the ends of the show stay put.
uint32_t frameOnAt7(uint32_t ms) {
    return nextPlanFrame(ms, 7);
}
uint32_t frameBackAt7(uint32_t ms) {
    return previousPlanFrame(ms, 7);
}

// Page Down goes to the next scene's first clock, with 57363 after scene 3; Page Up goes to the
// previous scene's first clock, not the current one's, and from scene 0 it stays at 0.
TEST(Transport, KeysTakeTheClockWhereTheyShould) {
    const KeyCase cases[] = {
        {"Right", oneSecondOn, 20000, 21000},
        {"Right near the end", oneSecondOn, 164500, 165000},
        {"Shift+Left", tenSecondsBack, 25000, 15000},
        {"Shift+Left near the start", tenSecondsBack, 4000, 0},
        {"Page Down in scene 3", nextSceneStart, 20000, 57363},
        {"Page Down on the last clock of scene 0", nextSceneStart, 7180, 7181},
        {"Page Down on the first clock of scene 1", nextSceneStart, 7181, 12982},
        {"Page Down in the last scene stays", nextSceneStart, 160000, 160000},
        {"Page Up in scene 5", previousSceneStart, 60000, 57363},
        {"Page Up in scene 1", previousSceneStart, 8000, 0},
        {"Page Up in scene 0", previousSceneStart, 3000, 0},
        {"period on a plan frame", frameOn, 1000, 1016},
        {"period between plan frames", frameOn, 1001, 1016},
        {"period at the end", frameOn, 165000, 165000},
        {"comma on a plan frame", frameBack, 1016, 1000},
        {"comma between plan frames", frameBack, 1015, 1000},
        {"comma at 0", frameBack, 0, 0},
        {"period at 7 fps", frameOnAt7, 142, 285},
        {"comma at 7 fps", frameBackAt7, 285, 142},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(c.go(c.from), c.to) << c.name;
    }
}

// End times are inclusive: SceneEndTimes[s] is still scene s, the next millisecond starts s + 1,
// and any clock past the end stays in scene 19; sceneLoop gives the whole span of the scene
// holding the clock.
TEST(Transport, SceneAtFollowsTheEndTimes) {
    EXPECT_EQ(sceneAt(0), 0);
    EXPECT_EQ(sceneAt(7180), 0);
    EXPECT_EQ(sceneAt(7181), 1);
    EXPECT_EQ(sceneAt(107000), 12);
    EXPECT_EQ(sceneAt(165000), 19);
    EXPECT_EQ(sceneAt(999999), 19);
    for (int scene = 0; scene < SceneCount; ++scene) {
        EXPECT_EQ(sceneAt(sceneStartMs(scene)), scene);
        EXPECT_EQ(sceneAt(SceneEndTimes[scene]), scene);
    }
    const LoopRange loop = sceneLoop(20000);
    EXPECT_TRUE(loop.on);
    EXPECT_EQ(loop.fromMs, 17486u);
    EXPECT_EQ(loop.toMs, 57362u);
}

TEST(Transport, RunsWithRealTimeOnlyWhilePlaying) {
    // The third argument is the wall time the transport starts from; while paused, tick returns
    // the held clock however far the wall time moves.
    Transport t(5000, false, 100000);
    Transport::Jump jump;
    EXPECT_EQ(t.tick(101000, jump), 5000u);
    t.play(101000);
    EXPECT_EQ(t.tick(101250, jump), 5250u);
    EXPECT_EQ(jump, Transport::Jump::None);
    t.pause(101500);
    EXPECT_EQ(t.tick(109000, jump), 5500u);
    t.play(110000);
    // Seeking while playing sets a new base, so 100 ms of wall time later the clock reads 40100.
    t.seek(40000, 110000);
    EXPECT_EQ(t.clock(110100), 40100u);
}

TEST(Transport, LoopGoesBackAndTheEndStops) {
    // Starting at 57000 at wall time 0, 362 ms later is exactly the loop's last clock 57362, with
    // no jump; one more millisecond goes back to 17486, keeps playing and runs on from there.
    Transport t(57000, true, 0);
    t.setLoop(sceneLoop(57000));
    Transport::Jump jump;
    EXPECT_EQ(t.tick(362, jump), 57362u);
    EXPECT_EQ(jump, Transport::Jump::None);
    EXPECT_EQ(t.tick(363, jump), 17486u);
    EXPECT_EQ(jump, Transport::Jump::Looped);
    EXPECT_TRUE(t.playing());
    EXPECT_EQ(t.tick(1363, jump), 18486u);

    // The end is reached without a jump: 164900 plus 100 is 165000; one more millisecond reports
    // Ended, stops playing, and later ticks keep 165000.
    Transport end(164900, true, 0);
    EXPECT_EQ(end.tick(100, jump), 165000u);
    EXPECT_EQ(jump, Transport::Jump::None);
    EXPECT_EQ(end.tick(101, jump), 165000u);
    EXPECT_EQ(jump, Transport::Jump::Ended);
    EXPECT_FALSE(end.playing());
    EXPECT_EQ(end.tick(5000, jump), 165000u);
}

TEST(Timeline, ColumnsAndClicksMeetAtBothEndsAndInBetween) {
    const TimelineBar bar = timelineBarFor(1280, 720);
    EXPECT_GT(bar.top, 360);
    EXPECT_LT(bar.bottom, 720);
    EXPECT_EQ(timelineColumn(bar, 0), bar.left);
    EXPECT_EQ(timelineColumn(bar, 165000), bar.right);
    uint32_t ms = 1;
    ASSERT_TRUE(timelineHit(bar, bar.left, bar.top, ms));
    EXPECT_EQ(ms, 0u);
    // A click two columns past the right edge still counts and is held to the end of the show.
    ASSERT_TRUE(timelineHit(bar, bar.right + 2, bar.bottom - 1, ms));
    EXPECT_EQ(ms, 165000u);
    // Every scene boundary's column clicks back to within one column's worth of it.
    const double perColumn = 165000.0 / double(bar.right - bar.left);
    for (uint32_t end : SceneEndTimes) {
        ASSERT_TRUE(timelineHit(bar, timelineColumn(bar, end), bar.markTop, ms));
        EXPECT_NEAR(double(ms), double(end), perColumn);
    }
    // The bar's bottom row is outside it, as is the row just above the marks.
    EXPECT_FALSE(timelineHit(bar, 640, bar.markTop - 1, ms)) << "above the marks";
    EXPECT_FALSE(timelineHit(bar, 640, bar.bottom, ms)) << "below the bar";
}

TEST(FileWatch, NoticesWritesRenamesRemovalsAndNewFiles) {
    testsupport::TempDir dir;
    const std::string a = dir.file("a.tga"), b = dir.file("b.tga"), c = dir.file("c.tga");
    testsupport::writeBytes(a, {1, 2, 3});
    testsupport::writeBytes(b, {1, 2, 3});
    // c does not exist yet; the first call is empty, so the state each path has when the watch is
    // built counts as unchanged.
    FileWatch watch({a, b, c});
    EXPECT_TRUE(watch.changed().empty());

    // The same size and, on a coarse clock, the same time: the size or time still changes
    // with this write, or the inode does with the rename below.
    testsupport::writeBytes(a, {1, 2, 3, 4});
    EXPECT_EQ(watch.changed(), std::vector<std::string>{a});
    // A change is reported by one call only; the next call starts from the state the last one saw.
    EXPECT_TRUE(watch.changed().empty()) << "each change once";

    testsupport::writeBytes(dir.file("new.tga"), {9, 9, 9});
    std::filesystem::rename(dir.file("new.tga"), b);
    std::filesystem::remove(a);
    testsupport::writeBytes(c, {7});
    // A replacement by rename, a removal and a new file are each reported, listed in the order the
    // paths were given to the watch, not the order the changes were made.
    EXPECT_EQ(watch.changed(), (std::vector<std::string>{a, b, c}));
}

} // namespace
