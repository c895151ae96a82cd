/*
 * Publishes a stream's mixed frames to other threads through a sequence lock. The callback builds
 * a record with noteMixed during a burst, then publish copies it into atomics while the count is
 * odd. read retries until it sees the same even count before and after its loads, and frameAt
 * turns a record into the frame playing now.
 */
#include "platform/SoundPlace.h"

#include <algorithm>
#include <thread>

void SoundPlace::noteMixed(uint64_t burst, uint32_t request, int64_t from, int64_t count,
                           int64_t playNs) {
    // A new burst or request restarts the record at `from`; later calls in the same burst only add
    // to `count`, keeping the first `from` and `playNs`.
    if (burst_ != burst || noted_.request != request) {
        burst_ = burst;
        noted_.request = request;
        noted_.from = from;
        noted_.count = 0;
        noted_.playNs = playNs;
    }
    noted_.count += count;
}

void SoundPlace::publish(uint64_t burst) {
    // Nothing noted in this burst: the previous record stays published.
    if (burst_ != burst) {
        return;
    }
    const uint32_t seq = seq_.load(std::memory_order_relaxed);
    seq_.store(seq + 1, std::memory_order_relaxed);
    // Orders the odd count before the field stores.
    std::atomic_thread_fence(std::memory_order_release);
    request_.store(noted_.request, std::memory_order_relaxed);
    from_.store(noted_.from, std::memory_order_relaxed);
    count_.store(noted_.count, std::memory_order_relaxed);
    playNs_.store(noted_.playNs, std::memory_order_relaxed);
    seq_.store(seq + 2, std::memory_order_release);
}

SoundPlace::Mixed SoundPlace::read() const {
    Mixed mixed;
    for (;;) {
        const uint32_t seq = seq_.load(std::memory_order_acquire);
        if (seq & 1) {
            std::this_thread::yield();
            continue;
        }
        mixed.request = request_.load(std::memory_order_relaxed);
        mixed.from = from_.load(std::memory_order_relaxed);
        mixed.count = count_.load(std::memory_order_relaxed);
        mixed.playNs = playNs_.load(std::memory_order_relaxed);
        // Keeps the field loads before the recheck; an unchanged count means no publish overlapped
        // them.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq_.load(std::memory_order_relaxed) == seq) {
            return mixed;
        }
    }
}

int64_t SoundPlace::frameAt(const Mixed& mixed, int64_t nowNs, int rate) {
    // At 44100 Hz, 0.5 s after `playNs` gives 22050; with from 1000 and count 1024 the result is
    // clamped to 2024. Before `playNs` it gives `from`.
    const int64_t since = (nowNs - mixed.playNs) * rate / 1000000000;
    return mixed.from + std::min(std::max<int64_t>(since, 0), mixed.count);
}
