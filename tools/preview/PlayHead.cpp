#include "PlayHead.h"

#include "show/FramePlan.h"
#include "show/Show.h"

#include <utility>

PlayHead::PlayHead(int fps, std::function<void(uint32_t now)> setClock)
    : fps_(fps), setClock_(std::move(setClock)) {}

void PlayHead::rebuildAt(uint32_t ms) {
    seekShow(ms, fps_, setClock_);
    setClock_(ms);
    now_ = ms;
    fresh_ = true;
}

bool PlayHead::playTo(uint32_t now) {
    if (fresh_) {
        return false;
    }
    setClock_(now);
    showTimeMs = now;
    now_ = now;
    advanceFrame(now);
    return true;
}
