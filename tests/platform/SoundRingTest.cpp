// The ring between a stream's worker and the device callback: every frame written comes out once,
// in order, added onto what the mix holds, however the reads and writes fall across its wrap;
// skipping drops frames and never goes back.
#include "platform/SoundRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

// Frame i of the test sound: left i, right -i (exact in a float up to 2^24).
void fillFrames(std::vector<float>& out, uint64_t first, size_t count) {
    out.resize(count * 2);
    for (size_t f = 0; f < count; ++f) {
        out[f * 2] = float(first + f);
        out[f * 2 + 1] = -float(first + f);
    }
}

TEST(SoundRingTest, FramesComeOutInOrderAcrossTheWrapAddedOntoTheMix) {
    constexpr size_t Capacity = 5;
    SoundRing ring(Capacity);
    // Writes and reads of sizes that put the wrap inside a copy, at its edge and nowhere.
    struct Step {
        size_t write;
        size_t read;
    };
    const Step steps[] = {{3, 2}, {4, 6}, {5, 1}, {0, 3}, {2, 3}, {5, 5}, {4, 2}, {3, 5}};
    uint64_t written = 0, read = 0;
    std::vector<float> frames;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "after " << written << " written, " << read << " read");
        ASSERT_EQ(ring.writable(), Capacity - (written - read));
        ASSERT_LE(step.write, ring.writable());
        fillFrames(frames, written, step.write);
        ring.write(frames.data(), step.write);
        written += step.write;
        ASSERT_EQ(ring.readable(), written - read);
        ASSERT_EQ(ring.writtenPosition(), written);

        // The mix already holds 0.5 on every sample, and the frames past what the ring has stay so.
        std::vector<float> mix(step.read * 2 + 2, 0.5f);
        const size_t expected = std::min<uint64_t>(step.read, written - read);
        ASSERT_EQ(ring.mixInto(mix.data(), step.read), expected);
        for (size_t f = 0; f < step.read + 1; ++f) {
            const bool had = f < expected;
            EXPECT_EQ(mix[f * 2], had ? float(read + f) + 0.5f : 0.5f) << "frame " << f;
            EXPECT_EQ(mix[f * 2 + 1], had ? -float(read + f) + 0.5f : 0.5f) << "frame " << f;
        }
        read += expected;
        ASSERT_EQ(ring.readPosition(), read);
    }
}

TEST(SoundRingTest, SkippingDropsWhatWasNotMixedAndNeverGoesBack) {
    SoundRing ring(4);
    std::vector<float> frames;
    fillFrames(frames, 0, 4);
    ring.write(frames.data(), 4);
    ring.skipTo(3);
    EXPECT_EQ(ring.readable(), 1u);
    EXPECT_EQ(ring.writable(), 3u) << "the dropped frames' room is free again";
    ring.skipTo(1);
    EXPECT_EQ(ring.readPosition(), 3u) << "an older position leaves the ring as it was";
    fillFrames(frames, 4, 3);
    ring.write(frames.data(), 3);
    std::vector<float> mix(8, 0.0f);
    ASSERT_EQ(ring.mixInto(mix.data(), 4), 4u);
    EXPECT_EQ(mix, (std::vector<float>{3, -3, 4, -4, 5, -5, 6, -6}));
}

// The worker and the callback at once, on a ring far smaller than the sound, so that it wraps
// tens of thousands of times with writes and reads of every size.
TEST(SoundRingTest, AWriterAndAReaderOnTwoThreadsPassEveryFrameOnceInOrder) {
    constexpr size_t Capacity = 7;
    constexpr uint64_t Total = 1 << 18;
    SoundRing ring(Capacity);
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        std::mt19937 random(1);
        std::vector<float> frames;
        uint64_t written = 0;
        while (written < Total) {
            const size_t room = ring.writable();
            if (room == 0) {
                std::this_thread::yield();
                continue;
            }
            const size_t count = std::min<uint64_t>(1 + random() % room, Total - written);
            fillFrames(frames, written, count);
            ring.write(frames.data(), count);
            written += count;
        }
        writerDone.store(true);
    });
    std::mt19937 random(2);
    std::vector<float> mix;
    uint64_t read = 0;
    bool wrong = false;
    // Until every frame is out, or the writer has finished and the ring has nothing more.
    while (read < Total && !(writerDone.load() && ring.readable() == 0)) {
        const size_t want = 1 + random() % (Capacity + 2);
        mix.assign(want * 2, 0.0f);
        const size_t got = ring.mixInto(mix.data(), want);
        if (got == 0) {
            std::this_thread::yield();
        }
        for (size_t f = 0; f < want && !wrong; ++f) {
            const float left = f < got ? float(read + f) : 0.0f;
            if (mix[f * 2] != left || mix[f * 2 + 1] != -left) {
                ADD_FAILURE() << "frame " << f << " of a read of " << got << " at " << read
                              << " came out as " << mix[f * 2] << ", " << mix[f * 2 + 1];
                wrong = true;
            }
        }
        read += got;
    }
    writer.join();
    EXPECT_EQ(read, Total);
}

} // namespace
