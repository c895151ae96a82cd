// The whole show headless, on the default pack, as a machine without a screen runs it: on SDL's
// offscreen driver it keeps real time and ends by itself once its timeline is over, between 165
// and 175 s after it starts, with status 0. Prints its resident memory as it plays and its peak.
// Takes three minutes: CTest labels it slow, and scripts/test runs it alone after the others.
#include "ShowProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

// The process's resident memory in MiB from /proc, or -1 once it is gone.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

TEST(ShowHeadless, PlaysInRealTimeAndEndsByItself) {
    TempDir pack;
    {
        Child generate = startChild({SHOW_ASSETS_PATH, "generate", pack.path()}, "");
        ASSERT_EQ(finishChild(generate), 0) << "show-assets generate failed";
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const auto begin = Clock::now();
    Child show = startChild({SHOW_BINARY}, pack.path());
    // Resident memory every 15 s of the run, and the status and peak when it ends.
    std::vector<std::pair<int, double>> samples;
    int status = 0;
    rusage usage{};
    int nextSample = 15;
    bool stopped = false;
    for (;;) {
        const pid_t ended = wait4(show.pid, &status, WNOHANG, &usage);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (ended == show.pid) {
            break;
        }
        if (seconds > 200) {
            kill(show.pid, SIGKILL);
            wait4(show.pid, &status, 0, &usage);
            stopped = true;
            break;
        }
        if (seconds >= nextSample) {
            samples.emplace_back(nextSample, residentMiB(show.pid));
            nextSample += 15;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    close(show.out);

    std::string line = "resident memory (MiB) by seconds into the run:";
    for (const auto& [at, mib] : samples) {
        char text[48];
        std::snprintf(text, sizeof text, " %d s %.0f,", at, mib);
        line += text;
    }
    const double peakMiB = usage.ru_maxrss / 1024.0; // ru_maxrss is in KiB on Linux
    std::printf("%s peak %.0f MiB; %s after %.1f s\n", line.c_str(), peakMiB,
                stopped ? "stopped" : "ended", seconds);
    RecordProperty("peak_rss_mib", std::to_string(peakMiB));
    RecordProperty("wall_seconds", std::to_string(seconds));

    ASSERT_FALSE(stopped) << "still running after 200 s: stopped";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_GE(seconds, 165.0);
    EXPECT_LE(seconds, 175.0) << "frames fell behind the clock";
}

} // namespace
