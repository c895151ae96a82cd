#pragma once
// The show's runtime: the scene timeline and its keys, the frame step that every host drives, and
// the start-up that every host shares. A host owns its loop and its clock; the show owns none.
// Nothing here takes messages or presents: the live host's loop does (show/LiveShow.h), so a host
// that draws offscreen or in a window of its own links no display it does not use.
#include "manifest/Manifest.h"

#include <cstdint>
#include <functional>

extern uint32_t showTimeMs;     // the clock value of the frame in progress
extern int32_t currentScene;    // 0 to 19 name a scene, 20 ends the show; only grows
extern bool quitRequested;      // set by Esc or by the end of the timeline; never cleared
extern int32_t keyMessageCount; // key messages counted by Enter and Space together
extern int lastMessage;         // key code of the last message taken (0 for none or another kind)

void requestQuit();
void skipScene();

// Moves currentScene past every scene whose end time is before `now`, requesting the quit at 20.
void advanceScene(uint32_t now);

// The two halves of a frame at show-clock time `now`. advanceFrame moves the timeline and runs
// the current scene's state changes (first-frame cues, start times, flicker counters, composite
// mode and phase). drawFrame clears to black, resets both matrices and draws the current scene;
// it changes nothing but GL. Advancing along a run's frames without drawing them leaves the show
// in the state the run would have reached.
void advanceFrame(uint32_t now);
void drawFrame(uint32_t now);
// One frame's work in the show's own order: clear, both matrices to identity, advance, draw.
// Every pixel is what advanceFrame followed by drawFrame gives.
void renderFrame(uint32_t now);

// Acts on one key code: Esc quits, Enter skips a scene and Space prints the clock, the last two on
// every second message that either counts.
void handleKey(int keyCode);
// Start-up, the same for every host: the sound device, the music, the display, the catalogue and
// the composite pictures, and the fish tableau's pictures where `fishPictures` is set. Each step
// ends the process on its own failure. `openDisplay` makes the host's display with a current GL
// context; when it returns false, start-up stops there and so does this, returning false.
bool startShow(const std::function<bool()>& openDisplay, bool fishPictures = false);

// The timeline's state as at process start: clock value, scene, quit flag, key count.
void resetTimeline();
// Everything a run changes, as at process start: the timeline, the scenes' state, the composite's
// mode and phase and the fish tableau's start. Loaded pictures and the sound layer stay as they
// are. A host that plays the show again, or rebuilds the state at another clock value by
// advancing from 0, starts here.
void resetShow();
