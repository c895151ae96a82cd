/*
 * Keeps the show state and the clock it stands at. rebuildAt replaces the state through seekShow
 * and marks it fresh, so playTo does not advance it until drawn() clears the mark.
 */
#include "PlayHead.h"

#include "show/FramePlan.h"
#include "show/Show.h"

#include <utility>

PlayHead::PlayHead(int fps, std::function<void(uint32_t now)> setClock, SoundSink sounds)
    : fps_(fps), setClock_(std::move(setClock)), sounds_(std::move(sounds)) {}

void PlayHead::rebuildAt(uint32_t ms) {
    state_ = seekShow(ms, fps_, setClock_, sounds_);
    setClock_(ms);
    now_ = ms;
    fresh_ = true;
}

bool PlayHead::playTo(uint32_t now) {
    if (fresh_) {
        return false;
    }
    setClock_(now);
    now_ = now;
    advanceFrame(state_, now, sounds_);
    return true;
}
