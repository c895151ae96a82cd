#pragma once
// The show's runtime: the scene timeline and its keys, the frame step that every host drives, and
// the start-up that every host shares. A host owns its loop, its clock and the show's state (one
// ShowState value); the show owns none. Nothing here takes messages or presents: the live host's
// loop does (show/LiveShow.h), so a host that draws offscreen or in a window of its own links no
// display it does not use.
#include "manifest/Manifest.h"
#include "show/ShowState.h"
#include "show/Sound.h"

#include <cstdint>
#include <functional>

void requestQuit(ShowState& show);
void skipScene(ShowState& show);

// Moves currentScene past every scene whose end time is before `now`, requesting the quit at 20.
void advanceScene(ShowState& show, uint32_t now);

// The two halves of a frame at show-clock time `now`. advanceFrame makes `now` the frame's clock
// (showTimeMs), moves the timeline and runs the current scene's state changes (first-frame cues,
// which go to `sounds`, start times, flicker counters, composite mode and phase) as the scene
// table `scenes` says. drawFrame clears to black, resets both matrices and draws the current
// scene at the frame's clock; it changes nothing but GL. Advancing along a run's frames without
// drawing them leaves the show in the state the run would have reached. Any table of SceneCount
// rows plays; the show's is the manifest's.
void advanceFrame(ShowState& show, uint32_t now, const SoundSink& sounds,
                  const SceneEntry* scenes = Scenes);
void drawFrame(const ShowState& show, const SceneEntry* scenes = Scenes);
// One frame's work in the show's own order: clear, both matrices to identity, advance, draw.
// Every pixel is what advanceFrame followed by drawFrame gives.
void renderFrame(ShowState& show, uint32_t now, const SoundSink& sounds);

// Acts on one key code: Esc quits, Enter skips a scene and Space prints the clock, the last two on
// every second message that either counts.
void handleKey(ShowState& show, int keyCode);
// Start-up, the same for every host: the sound device, the music, the display, the catalogue and
// the composite pictures, and the fish tableau's pictures where `fishPictures` is set. Each step
// ends the process on its own failure. `openDisplay` makes the host's display with a current GL
// context; when it returns false, start-up stops there and so does this, returning false.
bool startShow(const std::function<bool()>& openDisplay, bool fishPictures = false);
