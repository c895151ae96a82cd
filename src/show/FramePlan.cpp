/*
 * Rebuilds the show's state at a clock value by advancing, without drawing, along its frame plan.
 */
#include "show/FramePlan.h"

#include "show/Show.h"

ShowState seekShow(uint32_t atMs, int fps, const std::function<void(uint32_t now)>& setClock,
                   const SoundSink& sounds) {
    ShowState show;
    const int64_t before = firstFrameAtOrAfter(atMs, fps);
    for (int64_t n = 0; n <= before; ++n) {
        // At 30 fps and 50 ms, before is 2, so the advances run at 0, 33 and 50.
        const uint32_t now = n < before ? frameClockMs(n, fps) : atMs;
        setClock(now);
        advanceFrame(show, now, sounds);
    }
    return show;
}
