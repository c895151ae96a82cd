// The play position that the device callback publishes and any thread reads: a reader gets the
// whole of one record, never parts of two, while the callback writes on; what a record holds
// follows the callback's bursts and the stream's play position requests; and the frame playing
// now is read from it within what the burst held.
#include "platform/SoundPlace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

TEST(SoundPlaceTest, AReaderNeverGetsPartsOfTwoRecordsWhileTheCallbackWrites) {
    SoundPlace place;
    std::atomic<bool> done{false};
    // Record k: every field a different multiple of k, so that one from another record shows.
    std::thread callback([&] {
        for (uint32_t k = 1; !done.load(std::memory_order_relaxed); ++k) {
            place.noteMixed(k, k, 3 * int64_t(k), 5 * int64_t(k), 7 * int64_t(k));
            place.publish(k);
        }
    });
    // Until the reads have met 2000 records that the callback had moved on from, or twenty seconds
    // on a machine too busy to run both at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    uint32_t last = 0;
    int64_t reads = 0, torn = 0, backwards = 0, moved = 0;
    while (moved < 2000 && (reads % 1024 != 0 || std::chrono::steady_clock::now() < deadline)) {
        const SoundPlace::Mixed mixed = place.read();
        ++reads;
        const int64_t k = mixed.request;
        if (k == 0) {
            continue; // nothing published yet
        }
        if (mixed.from != 3 * k || mixed.count != 5 * k || mixed.playNs != 7 * k) {
            if (torn++ == 0) {
                ADD_FAILURE() << "record " << k << " read with from " << mixed.from << ", count "
                              << mixed.count << ", time " << mixed.playNs;
            }
        }
        backwards += mixed.request < last ? 1 : 0;
        moved += mixed.request != last ? 1 : 0;
        last = mixed.request;
    }
    done.store(true);
    callback.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(backwards, 0) << "a later read gave an older record";
    if (moved <= 100) {
        GTEST_SKIP() << "the reads met only " << moved
                     << " records in the writer's run: too few to tell anything";
    }
}

TEST(SoundPlaceTest, ARecordFollowsTheBurstAndTheRequest) {
    SoundPlace place;
    EXPECT_EQ(place.read().playNs, -1) << "never mixed";

    // Two calls of one burst: their frames add up from the first call's frame and time.
    place.noteMixed(1, 0, 100, 1024, 5000);
    place.publish(1);
    place.noteMixed(1, 0, 1124, 1024, 9000);
    place.publish(1);
    SoundPlace::Mixed mixed = place.read();
    EXPECT_EQ(mixed.request, 0u);
    EXPECT_EQ(mixed.from, 100);
    EXPECT_EQ(mixed.count, 2048);
    EXPECT_EQ(mixed.playNs, 5000);

    // A new request within the burst starts again at its own place.
    place.noteMixed(1, 1, 44100, 512, 13000);
    place.publish(1);
    mixed = place.read();
    EXPECT_EQ(mixed.request, 1u);
    EXPECT_EQ(mixed.from, 44100);
    EXPECT_EQ(mixed.count, 512);
    EXPECT_EQ(mixed.playNs, 13000);

    // A new burst starts again too.
    place.noteMixed(2, 1, 50000, 1024, 80000);
    place.publish(2);
    mixed = place.read();
    EXPECT_EQ(mixed.from, 50000);
    EXPECT_EQ(mixed.count, 1024);
    EXPECT_EQ(mixed.playNs, 80000);
}

TEST(SoundPlaceTest, TheFramePlayingNowIsWithinWhatTheBurstHeld) {
    // 1000 frames from frame 500, the first played at 1 s, at 1000 Hz.
    SoundPlace::Mixed mixed;
    mixed.from = 500;
    mixed.count = 1000;
    mixed.playNs = 1000000000;
    struct Case {
        int64_t nowNs;
        int64_t frame;
    };
    const Case cases[] = {
        {0, 500},           // before the burst began: its first frame
        {1000000000, 500},  // as it begins
        {1250000000, 750},  // a quarter of a second on
        {1999999999, 1499}, // the last frame it held
        {3000000000, 1500}, // long after: no further than the end of what it held
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SoundPlace::frameAt(mixed, c.nowNs, 1000), c.frame) << "at " << c.nowNs << " ns";
    }
}

} // namespace
