// The preview's sound against SDL's disk driver in real time, which keeps a pace of its own:
// paced by sleeps, it runs a little slow or fast of the clock, and far slower on a busy machine.
// The sound follower must keep the music on the clock over a minute of play, putting it back now
// and then rather than every frame. The music's frames carry their own number, so each block the
// driver writes says which frame of the music went out at that moment.
#include "SoundFollower.h"

#include "SoundFixtures.h"
#include "TestSupport.h"
#include "platform/SoundLayer.h"
#include "platform/SoundMixerProbe.h"
#include "show/Sound.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int Rate = 44100;
constexpr long Wrap = 32000;
// The follower looks once a frame, on a clock of whole milliseconds: how much further than 40 ms
// the music can drift before it is seen and put back.
constexpr double LookSlackMs = 3;

// Frame f carries 1 + f % Wrap on the left and 1 + f / Wrap on the right; silence is 0.
std::vector<int16_t> numbered(long frames) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * 2);
    for (long f = 0; f < frames; ++f) {
        samples.push_back(int16_t(1 + f % Wrap));
        samples.push_back(int16_t(1 + f / Wrap));
    }
    return samples;
}

long long fileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? (long long)status.st_size : -1;
}

// A block the driver wrote: its frames in the output, and the clock between the last look that
// did not see it and the look that did.
struct Block {
    long first;
    long end;
    double notYetMs;
    double clockMs;
};

TEST(MusicOnTheClock, AfterAMinuteOfPlayOnTheDiskDriverItIsWithin40Ms) {
    testsupport::TempDir dir;
    const std::string music = dir.file("music.wav");
    soundfixtures::writeWav16(music, Rate, 2, numbered(long(Rate) * 70));
    const std::string heard = dir.file("heard.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_TRUE(openSoundDevice()) << "error " << FSOUND_GetError();

    constexpr uint32_t PlayMs = 60000;
    constexpr uint32_t WatchMs = 2000; // the blocks of the last two seconds are looked at
    std::vector<Block> blocks;
    int updates = 0;
    int resyncs = 0;
    {
        SoundFollower follower({music}, true);
        follower.waitForSurveys();
        follower.setStarted({{music, 0}});
        const auto start = std::chrono::steady_clock::now();
        auto clockMs = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                .count();
        };
        follower.jump(0, true);
        // A frame every 16 ms as the preview draws them, and the output looked at every
        // millisecond; the blocks of the last seconds are kept.
        double nextFrame = 16;
        long long size = fileSize(heard);
        double lastLook = clockMs();
        for (double now = clockMs(); now < PlayMs; now = clockMs()) {
            if (now >= nextFrame) {
                follower.update(uint32_t(now), true);
                ++updates;
                nextFrame += 16;
            }
            const long long grown = fileSize(heard);
            const double looked = clockMs();
            if (now >= PlayMs - WatchMs && grown > size) {
                blocks.push_back(Block{long(size / 4), long(grown / 4), lastLook, looked});
            }
            size = grown;
            lastLook = looked;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        resyncs = follower.resyncs();
    }
    soundLayerShutdown();

    const std::vector<int16_t> out = soundfixtures::readDiskOutput(heard);
    double worst = 0;
    int measured = 0;
    int late = 0;
    int coarse = 0;
    double settledAfter = -1; // the clock until which blocks follow a stall of the device
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        // A block written late (more than one and a half of its own length after the one
        // before): the device stood still, which the follower can only see afterwards. It and the
        // blocks of the next 150 ms show the device, not the follower.
        const double lengthMs = double(b.end - b.first) * 1000.0 / Rate;
        if (k > 0 && b.clockMs - blocks[k - 1].clockMs > 1.5 * lengthMs) {
            settledAfter = b.clockMs + 150;
        }
        if (b.clockMs <= settledAfter) {
            ++late;
            continue;
        }
        if (b.clockMs - b.notYetMs > 5) {
            ++coarse; // the test itself was held up: when it was written is not known closely
            continue;
        }
        // The driver writes through a buffered file, which grows by more than a period at a
        // time, when the last of them is written: that one went out as the file grew. Its first
        // frame that sounds gives the music's frame at its start.
        const long period = long(soundMixerPeriodFrames());
        for (long i = std::max(b.first, b.end - period); i < b.end; ++i) {
            const int16_t low = out.at(size_t(i) * 2);
            const int16_t high = out.at(size_t(i) * 2 + 1);
            if (low <= 0 || high <= 0) {
                continue;
            }
            const long frame = long(low - 1) + long(high - 1) * Wrap - (i - (b.end - period));
            // Written between the two looks: off the clock by no less than the nearer of the two.
            const double placeMs = double(frame) * 1000.0 / Rate;
            const double off = placeMs < b.notYetMs  ? b.notYetMs - placeMs
                               : placeMs > b.clockMs ? placeMs - b.clockMs
                                                     : 0.0;
            worst = std::max(worst, off);
            EXPECT_LE(off, 40.0 + LookSlackMs)
                << "written between " << b.notYetMs << " and " << b.clockMs << " ms, the music at "
                << placeMs << " ms";
            ++measured;
            break;
        }
    }
    std::printf("%d blocks measured, worst %.1f ms off the clock (left out: %d after the device "
                "stood still, %d seen late); %d re-syncs in %d frames\n",
                measured, worst, late, coarse, resyncs, updates);
    EXPECT_GE(measured, 10) << "too few blocks of music in the last seconds";
    EXPECT_LT(resyncs, updates / 4) << "put back nearly every frame";
}

} // namespace
