// The timeline and the keys, driven through renderFrame and handleKey with a chosen clock.
#include "show/Show.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of advanceScene from startScene with the clock at now, and the scene and quit flag it
// must leave; name becomes the test's suffix.
struct AdvanceCase {
    const char* name;
    int32_t startScene;
    uint32_t now;
    int32_t expectScene;
    bool expectQuit;
};

class SceneAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(SceneAdvance, MovesAlongTheEndTimes) {
    const AdvanceCase& c = GetParam();
    ShowState show;
    show.currentScene = c.startScene;
    advanceScene(show, c.now);
    EXPECT_EQ(show.currentScene, c.expectScene);
    EXPECT_EQ(show.quitRequested, c.expectQuit);
}

// The first cases fix the boundary: with SceneEndTimes[0] at 7180, a clock equal to the end keeps
// scene 0 and 7181 moves to 1. A late clock may carry one call across several scenes, scene 20
// quits without moving, and any scene above 20 neither moves nor quits.
INSTANTIATE_TEST_SUITE_P(
    Timeline, SceneAdvance,
    ::testing::Values(AdvanceCase{"StartAtZero", 0, 0, 0, false},
                      AdvanceCase{"EqualToEndKeepsScene", 0, 7180, 0, false},
                      AdvanceCase{"OneMoreMillisecondMovesOn", 0, 7181, 1, false},
                      AdvanceCase{"LateFirstFramePassesSeveral", 0, 57363, 4, false},
                      AdvanceCase{"LongFrameStopsAtTheRightScene", 5, 100304, 10, false},
                      AdvanceCase{"EndOfScene19Keeps", 19, 165000, 19, false},
                      AdvanceCase{"PastTheLastEndQuits", 19, 165001, 20, true},
                      AdvanceCase{"VeryLateFirstFrameQuits", 0, 400000, 20, true},
                      AdvanceCase{"SkippedSceneRunsToItsOwnEnd", 7, 70000, 7, false},
                      AdvanceCase{"AtTwentyQuitsWithoutMoving", 20, 0, 20, true},
                      AdvanceCase{"AboveTwentyNeverMovesOrQuits", 21, 200000, 21, false}),
    [](const ::testing::TestParamInfo<AdvanceCase>& info) { return info.param.name; });

// The SceneAdvance cases rest on these bounds: strictly increasing end times, so one clock value
// settles on a single scene, with 7180 first and 165000 last.
TEST(Timeline, EndTimesAreIncreasingAndEndAt165000) {
    for (int i = 1; i < SceneCount; ++i) {
        EXPECT_LT(SceneEndTimes[i - 1], SceneEndTimes[i]) << "scene " << i;
    }
    EXPECT_EQ(SceneEndTimes[0], 7180u);
    EXPECT_EQ(SceneEndTimes[SceneCount - 1], 165000u);
}

// Key messages as the poll delivers them: key-down and key-up carry the same code.
struct KeyCase {
    const char* name;
    std::vector<int> keys;
    int32_t expectScene;
    bool expectQuit;
    // keyMessageCount after all keys: Enter and Space messages count, Esc and other codes do not.
    int32_t expectCount;
    std::string expectOutput; // "" or "clock" when Space printed a line
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

// A counted message acts only when it brings the count to an even number: {32, 13, 13} counts 1,
// 2, 3, so the first Enter moves scene 5 to 6 while the Space and the second Enter do nothing.
TEST_P(Keys, ActOnEverySecondCountedMessage) {
    const KeyCase& c = GetParam();
    ShowState show;
    show.currentScene = 5;
    testing::internal::CaptureStdout();
    for (int key : c.keys) {
        handleKey(show, key);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(show.currentScene, c.expectScene);
    EXPECT_EQ(show.quitRequested, c.expectQuit);
    EXPECT_EQ(show.keyMessageCount, c.expectCount);
    if (c.expectOutput.empty()) {
        EXPECT_EQ(out, "");
    } else {
        // One signed decimal and a newline per acting Space message.
        size_t lines = 0;
        for (char ch : out) {
            lines += ch == '\n';
        }
        // expectOutput holds the line count as text, so "1" means one acting Space printed one
        // line.
        EXPECT_EQ(std::to_string(lines), c.expectOutput) << out;
        // At least one digit must appear, whatever value the Space printed.
        EXPECT_NE(out.find_first_of("0123456789"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timeline, Keys,
    ::testing::Values(KeyCase{"EnterDownOnlyCounts", {13}, 5, false, 1, ""},
                      KeyCase{"EnterPressActsOnKeyUp", {13, 13}, 6, false, 2, ""},
                      KeyCase{"TwoEnterPresses", {13, 13, 13, 13}, 7, false, 4, ""},
                      KeyCase{"SpacePressPrintsOnce", {32, 32}, 5, false, 2, "1"},
                      KeyCase{"OddCountShiftsParity", {32, 13, 13}, 6, false, 3, ""},
                      KeyCase{"SpaceAfterOddEnterActsOnKeyDown", {13, 32}, 5, false, 2, "1"},
                      KeyCase{"EscQuitsWithoutCounting", {27}, 5, true, 0, ""},
                      KeyCase{"OtherKeysAndNothingDoNothing", {0, 65, 0, 97}, 5, false, 0, ""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Enter acts on its second message, taking scene 19 to 20; the quit comes only from the next
// advanceScene, which leaves the scene at 20.
TEST(Timeline, EnterInScene19EndsTheShowOnTheNextAdvance) {
    ShowState show;
    show.currentScene = 19;
    handleKey(show, 13);
    handleKey(show, 13);
    EXPECT_EQ(show.currentScene, 20);
    EXPECT_FALSE(show.quitRequested);
    advanceScene(show, 160000);
    EXPECT_TRUE(show.quitRequested);
    EXPECT_EQ(show.currentScene, 20);
}

// From 20 the skip still adds one, reaching a scene that, as the AboveTwenty case shows,
// advanceScene never moves or ends.
TEST(Timeline, SkipSceneHasNoBound) {
    ShowState show;
    show.currentScene = 20;
    skipScene(show);
    EXPECT_EQ(show.currentScene, 21);
}

} // namespace
