// What the page's address asks of the show: each parameter read, each bad value refused with a
// line, and the title while the show plays.
#include "PageOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Each parameter name readPageOptions asks for is looked up in the map; a name the map lacks
// answers false, and that parameter keeps its default.
PageOptions optionsFrom(const std::map<std::string, std::string>& query) {
    return readPageOptions([&query](const char* name, std::string& value) {
        auto it = query.find(name);
        if (it == query.end()) {
            return false;
        }
        value = it->second;
        return true;
    });
}

TEST(PageOptions, NoParametersPlayInRealTimeAt16To9) {
    PageOptions o = optionsFrom({});
    EXPECT_EQ(o.stepMs, 0u);
    EXPECT_FALSE(o.still);
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(o.height, 0);
    EXPECT_EQ(o.aspectWidth, 16);
    EXPECT_EQ(o.aspectHeight, 9);
    EXPECT_TRUE(o.problems.empty());
}

TEST(PageOptions, ReadsStepStillSizeAndAspect) {
    // An "at" of 0 still sets still, so a still frame is marked by the flag, not by a nonzero
    // atMs.
    PageOptions o =
        optionsFrom({{"step", "250"}, {"at", "0"}, {"size", "320x180"}, {"aspect", "4:3"}});
    EXPECT_EQ(o.stepMs, 250u);
    EXPECT_TRUE(o.still);
    EXPECT_EQ(o.atMs, 0u);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 180);
    EXPECT_EQ(o.aspectWidth, 4);
    EXPECT_EQ(o.aspectHeight, 3);
    EXPECT_TRUE(o.problems.empty());

    // "fill" is its own accepted value, given as a 0:0 aspect rather than as a problem.
    PageOptions fill = optionsFrom({{"aspect", "fill"}});
    EXPECT_EQ(fill.aspectWidth, 0);
    EXPECT_EQ(fill.aspectHeight, 0);
    EXPECT_TRUE(fill.problems.empty());
}

TEST(PageOptions, StillFramesReachTheEndOfTheShowAndNoFurther) {
    // ShowEndMs is the last clock value accepted; one more, 165001, is refused with the line below
    // and leaves still false.
    PageOptions last = optionsFrom({{"at", std::to_string(ShowEndMs)}});
    EXPECT_TRUE(last.still);
    EXPECT_EQ(last.atMs, ShowEndMs);
    EXPECT_TRUE(last.problems.empty());

    PageOptions past = optionsFrom({{"at", std::to_string(ShowEndMs + 1)}});
    EXPECT_FALSE(past.still);
    ASSERT_EQ(past.problems.size(), 1u);
    EXPECT_EQ(past.problems[0], "at=165001: give a clock value in milliseconds, 0 to 165000 (the "
                                "end of the show)");
}

TEST(PageOptions, RefusesBadValuesEachWithALine) {
    struct Case {
        const char* name;
        const char* value;
    };
    // Each case sets one bad parameter alone, so every field must keep its default and exactly one
    // problem must be listed. "4294967296" is one past the unsigned 32-bit range, and "16385x1" is
    // one past the widest size accepted below.
    const Case cases[] = {
        {"step", "0"},        {"step", "-5"},    {"step", "12ms"},    {"step", ""},
        {"at", "4294967296"}, {"at", "1e3"},     {"at", " 100"},      {"size", "320"},
        {"size", "0x180"},    {"size", "320x"},  {"size", "16385x1"}, {"size", "320x180x2"},
        {"size", "-320x180"}, {"aspect", "4x3"}, {"aspect", "0:9"},   {"aspect", "16:"},
        {"aspect", "Fill"},   {"aspect", ""},    {"at", "200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        PageOptions o = optionsFrom({{c.name, c.value}});
        EXPECT_EQ(o.stepMs, 0u);
        EXPECT_FALSE(o.still);
        EXPECT_EQ(o.width, 0);
        EXPECT_EQ(o.height, 0);
        EXPECT_EQ(o.aspectWidth, 16);
        EXPECT_EQ(o.aspectHeight, 9);
        ASSERT_EQ(o.problems.size(), 1u);
        // Finding the prefix at position 0 proves the problem line begins with "name=value: ".
        EXPECT_EQ(o.problems[0].rfind(std::string(c.name) + "=" + c.value + ": ", 0), 0u)
            << o.problems[0];
    }
}

TEST(PageOptions, ClockValuesReachTheWholeUnsignedRange) {
    uint32_t ms = 0;
    // parseClockMs alone takes the whole unsigned range, so the at=200000 refusal above comes from
    // readPageOptions' check against the show's end.
    ASSERT_TRUE(parseClockMs("4294967295", ms));
    EXPECT_EQ(ms, 4294967295u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(parseCanvasSize("16384x1", width, height));
    EXPECT_EQ(width, 16384);
    EXPECT_EQ(height, 1);
}

TEST(PageOptions, TitleGivesSceneMinutesSecondsAndMilliseconds) {
    struct Case {
        int32_t scene;
        uint32_t clockMs;
        const char* title;
    };
    // Minutes are not wrapped into hours: 6000000 ms divided by 60000 gives 100 minutes with
    // nothing left over, so the title reads "100:00.000". Scene and clock are printed as given,
    // even past the show's end.
    const Case cases[] = {
        {0, 0, "scene 0 \xC2\xB7 00:00.000"},        {2, 13000, "scene 2 \xC2\xB7 00:13.000"},
        {19, 165000, "scene 19 \xC2\xB7 02:45.000"}, {20, 165001, "scene 20 \xC2\xB7 02:45.001"},
        {3, 59999, "scene 3 \xC2\xB7 00:59.999"},    {0, 6000000, "scene 0 \xC2\xB7 100:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playingTitle(c.scene, c.clockMs), c.title);
    }
}

} // namespace
