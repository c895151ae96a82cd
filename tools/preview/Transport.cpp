/*
 * Scene lookup, seek targets for the keys and the running clock. Transport keeps one anchor: the
 * show clock positionMs_ stood at real time anchorRealMs_, and while playing the clock is that
 * plus the real time since. play, pause and seek each move the anchor so that the clock carries on
 * from where it should.
 */
#include "Transport.h"

#include "show/FramePlan.h"

#include <algorithm>

int sceneAt(uint32_t ms) {
    for (int scene = 0; scene < SceneCount; ++scene) {
        // The comparison is <=, so a clock exactly on a scene's end time still belongs to that
        // scene.
        if (ms <= SceneEndTimes[scene]) {
            return scene;
        }
    }
    return SceneCount - 1;
}

uint32_t previousSceneStart(uint32_t ms) {
    return sceneStartMs(sceneAt(ms) - 1);
}

uint32_t nextSceneStart(uint32_t ms) {
    const int scene = sceneAt(ms);
    // In the last scene there is no next start, so the clock stays where it is.
    return scene + 1 < SceneCount ? sceneStartMs(scene + 1) : ms;
}

uint32_t shiftedClock(uint32_t ms, int64_t deltaMs) {
    return uint32_t(std::clamp<int64_t>(int64_t(ms) + deltaMs, 0, ShowEndMs));
}

uint32_t nextPlanFrame(uint32_t ms, int fps) {
    if (ms >= ShowEndMs) {
        return ShowEndMs;
    }
    // The search starts at ms + 1 so that a clock already on a frame moves to the next one. At 60
    // fps frames stand at 0, 16, 33, ...; from 16 it goes to 33.
    return std::min(frameClockMs(firstFrameAtOrAfter(ms + 1, fps), fps), ShowEndMs);
}

uint32_t previousPlanFrame(uint32_t ms, int fps) {
    if (ms == 0) {
        return 0;
    }
    // The frame before the first one at or after `ms` is the last one before it.
    return std::min(frameClockMs(firstFrameAtOrAfter(ms, fps) - 1, fps), ShowEndMs);
}

LoopRange sceneLoop(uint32_t ms) {
    const int scene = sceneAt(ms);
    return LoopRange{true, sceneStartMs(scene), SceneEndTimes[scene]};
}

Transport::Transport(uint32_t startMs, bool playing, uint64_t realMs)
    : positionMs_(startMs), anchorRealMs_(realMs), playing_(playing) {}

uint32_t Transport::clock(uint64_t realMs) const {
    // A real time at or before the anchor gives the anchored position rather than an unsigned
    // underflow.
    if (!playing_ || realMs <= anchorRealMs_) {
        return positionMs_;
    }
    return uint32_t(std::min<uint64_t>(positionMs_ + (realMs - anchorRealMs_), UINT32_MAX));
}

uint32_t Transport::tick(uint64_t realMs, Jump& jump) {
    jump = Jump::None;
    const uint32_t now = clock(realMs);
    if (!playing_) {
        return now;
    }
    // The loop is checked before the show's end, so a loop ending at ShowEndMs wraps instead of
    // pausing.
    if (loop_.on && now > loop_.toMs) {
        seek(loop_.fromMs, realMs);
        jump = Jump::Looped;
        return loop_.fromMs;
    }
    if (now > ShowEndMs) {
        seek(ShowEndMs, realMs);
        playing_ = false;
        jump = Jump::Ended;
        return ShowEndMs;
    }
    return now;
}

void Transport::play(uint64_t realMs) {
    // Already playing, the anchor is left alone: moving it without updating positionMs_ would
    // throw away the time played since.
    if (!playing_) {
        anchorRealMs_ = realMs;
        playing_ = true;
    }
}

void Transport::pause(uint64_t realMs) {
    // The clock is read before the anchor moves; in the other order the time played would be lost.
    positionMs_ = clock(realMs);
    anchorRealMs_ = realMs;
    playing_ = false;
}

void Transport::seek(uint32_t ms, uint64_t realMs) {
    // Leaves playing as it was, so a seek while playing carries on from ms at once.
    positionMs_ = std::min(ms, ShowEndMs);
    anchorRealMs_ = realMs;
}
