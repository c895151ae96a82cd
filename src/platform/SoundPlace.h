#pragma once
// Private to the live sound layer: where a playing stream is in its sound, for
// soundStreamPlayingMs. The device callback notes what it mixes of the stream and, once a call's
// output is done, publishes that under a sequence count: odd while it writes. A reader on any
// thread takes the record without a lock and reads again when the count has moved, so it never
// gets half of one record and half of the next, and the callback never waits for it.
#include <atomic>
#include <chrono>
#include <cstdint>

// Nanoseconds on the steady clock, the clock of every time that the live layer keeps.
inline int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class SoundPlace {
  public:
    // What the callback mixed of the stream in its latest burst of calls (calls that follow one
    // another at once, whose frames the device plays in a row): `count` frames from frame `from`
    // of the sound, in answer to play position request `request`, the first of them played at
    // steady time `playNs` (-1: never).
    struct Mixed {
        uint32_t request = 0;
        int64_t from = 0;
        int64_t count = 0;
        int64_t playNs = -1;
    };

    // The callback's side: `count` frames mixed in burst `burst` (counted from 1) for `request`,
    // the first of them frame `from` of the sound, played at `playNs`. A new burst or a new
    // request starts the record again.
    void noteMixed(uint64_t burst, uint32_t request, int64_t from, int64_t count, int64_t playNs);
    // The callback's side, once a call's output is mixed: makes what burst `burst` has mixed of
    // the stream so far readable; nothing when the stream had none of it.
    void publish(uint64_t burst);

    // Any thread: the latest record published.
    Mixed read() const;

    // The frame of the sound that the device plays at steady time `nowNs`: the burst's frames go
    // out one after another from when it started, and no further than what it held.
    static int64_t frameAt(const Mixed& mixed, int64_t nowNs, int rate);

  private:
    // The callback's own: the burst being noted (0: none yet) and what it has mixed.
    uint64_t burst_ = 0;
    Mixed noted_;

    std::atomic<uint32_t> seq_{0};
    std::atomic<uint32_t> request_{0};
    std::atomic<int64_t> from_{0};
    std::atomic<int64_t> count_{0};
    std::atomic<int64_t> playNs_{-1};
};
