#pragma once
// A frame plan: a host that draws at a fixed rate of `fps` frames a second draws frame n at
// show-clock value floor(n * 1000 / fps) ms, in exact integer arithmetic, so every run and every
// machine gives the same clock values. Hosts that rebuild the show's state at some clock value
// (show-capture --at, a preview that seeks, a page asked for one frame) advance along such a plan.
#include "show/ShowState.h"
#include "show/Sound.h"

#include <cstdint>
#include <functional>

// Show-clock milliseconds of frame n.
inline uint32_t frameClockMs(int64_t n, int fps) {
    return static_cast<uint32_t>(n * 1000 / fps);
}

// The first frame whose clock is at or after `ms`: floor(n * 1000 / fps) >= ms exactly when
// n * 1000 >= ms * fps.
inline int64_t firstFrameAtOrAfter(uint32_t ms, int fps) {
    return (int64_t(ms) * fps + 999) / 1000;
}

// The state the show reaches at clock value `atMs` when it runs at `fps`: from process start (a
// fresh ShowState), advanceFrame at every clock value of the plan before `atMs`, then at `atMs`
// itself. Nothing is drawn. `setClock(now)` is called before each advance so that the host's
// clock reads the frame's value (the sound layer stamps a stream with it); the cues go to
// `sounds`: nowhere for a host that only wants the state, to the host's own player or record
// otherwise.
ShowState seekShow(uint32_t atMs, int fps, const std::function<void(uint32_t now)>& setClock,
                   const SoundSink& sounds = playNothing);
