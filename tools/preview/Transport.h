#pragma once
// The preview's transport: where the show clock stands, whether it runs, and where each key
// takes it. Clock values are show-clock milliseconds; real times are milliseconds of a monotonic
// clock, passed in so that nothing here reads a clock.
#include "manifest/Manifest.h"

#include <cstdint>

// The scene that the timeline shows at clock `ms`, as a run from 0 reaches it: the first whose
// end time is not before `ms`; the last scene beyond the end.
int sceneAt(uint32_t ms);
// Page Up: the start of the scene before the one at `ms` (0 in scene 0). Page Down: the start
// of the scene after it; in the last scene `ms` itself.
uint32_t previousSceneStart(uint32_t ms);
uint32_t nextSceneStart(uint32_t ms);
// `ms` moved by `deltaMs`, held to 0 .. ShowEndMs.
uint32_t shiftedClock(uint32_t ms, int64_t deltaMs);
// The frame plan's clock values (frame n at floor(n * 1000 / fps)) just after and just before
// `ms`, held to 0 .. ShowEndMs.
uint32_t nextPlanFrame(uint32_t ms, int fps);
uint32_t previousPlanFrame(uint32_t ms, int fps);

// A clock range that playing repeats, both ends included.
struct LoopRange {
    bool on = false;
    uint32_t fromMs = 0;
    uint32_t toMs = 0;
};
// The loop over the scene at `ms`.
LoopRange sceneLoop(uint32_t ms);

class Transport {
  public:
    Transport(uint32_t startMs, bool playing, uint64_t realMs);

    // What a tick had to do besides moving on.
    enum class Jump {
        None,
        Looped, // passed the loop's end: back at its start, still playing
        Ended,  // passed the end of the show: held at ShowEndMs, paused
    };
    // The clock at real time `realMs`: while playing, where it was set plus the real time since;
    // past the loop's end it goes back to the loop's start, past the show's end it stops there.
    uint32_t tick(uint64_t realMs, Jump& jump);
    // The clock without moving anything (playing or not).
    uint32_t clock(uint64_t realMs) const;

    bool playing() const { return playing_; }
    void play(uint64_t realMs);
    void pause(uint64_t realMs);
    void seek(uint32_t ms, uint64_t realMs);

    const LoopRange& loop() const { return loop_; }
    void setLoop(const LoopRange& loop) { loop_ = loop; }

  private:
    uint32_t positionMs_; // the clock at anchorRealMs_
    uint64_t anchorRealMs_;
    bool playing_;
    LoopRange loop_;
};
