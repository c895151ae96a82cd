// The built show, run as a user runs it, in a folder whose scene 3 cue is missing: it must play on
// until scene 3 starts and then stop with the sound layer's error line and status 1.
//
// Where Xvfb and xdotool are installed the show runs on a private X display and three Enter
// presses bring scene 3 on within a second or two; elsewhere it runs on the offscreen driver and
// reaches scene 3 by the clock, after 17.5 s.
#include "ShowProcess.h"
#include "TestPack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace testsupport;

class ShowRun : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::writeTestPack(dir.path());
        std::filesystem::remove(dir.file("data/soap.wav"));
    }
    testsupport::TempDir dir;
};

TEST_F(ShowRun, MissingCueStopsTheShowWhenScene3Starts) {
    const auto begin = Clock::now();
    std::string out;
    int status = -1;
    if (onPath("Xvfb") && onPath("xdotool")) {
        PrivateDisplay display;
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        Child show = startChild({SHOW_BINARY}, dir.path(), display.name());
        // Key presses go to the window under the pointer, the show's once it is mapped.
        const std::vector<std::string> findWindow = {"xdotool", "search", "--onlyvisible", "--pid",
                                                     std::to_string(show.pid)};
        while (runOn(display.name(), findWindow) != 0) {
            ASSERT_TRUE(running(show)) << "the show ended before its window opened";
            ASSERT_LT(Clock::now() - begin, std::chrono::seconds(15)) << "no window";
            std::this_thread::sleep_for(milliseconds(50));
        }
        // Each press is a key-down that counts and a key-up that skips a scene.
        for (int press = 1; press <= 2; ++press) {
            ASSERT_EQ(runOn(display.name(), {"xdotool", "key", "Return"}), 0);
            std::this_thread::sleep_for(milliseconds(300));
            ASSERT_TRUE(running(show)) << "the show ended in scene " << press;
        }
        ASSERT_EQ(runOn(display.name(), {"xdotool", "key", "Return"}), 0);
        status = finishChild(show, &out);
        EXPECT_LT(Clock::now() - begin, milliseconds(17485))
            << "scene 3 came by the clock: the key presses did not reach the show";
    } else {
        Child show = startChild({SHOW_BINARY}, dir.path());
        status = finishChild(show, &out);
        // Scene 3 starts on the first frame past 17485 ms of the show's own clock, which
        // starts after ours.
        EXPECT_GE(Clock::now() - begin, milliseconds(17485));
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: File not found\n");
}

} // namespace
