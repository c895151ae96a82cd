#pragma once
// Everything a run of the show changes, in one value. A value-initialised ShowState is the show
// at process start; a host that plays again, seeks or looks a frame ahead makes a fresh one or
// copies the one it has. Loaded pictures and the sound device are not part of it: they are made
// once at start-up and stay.
#include "draw/Composite.h"
#include "draw/FishTableau.h"
#include "manifest/Manifest.h"

#include <cstdint>

// What one scene keeps from frame to frame. Which fields a scene uses follows from its row of the
// scene table: a scene that starts a cue has its once-flag, the parade its start time (which is
// also its cue's once-flag), a flicker scene its counter, a composite scene that restarts the
// phase its once-flag. Scene 2's cueDone is thus the show's scene2CueDone, scene 3's startTime
// its scene3StartTime, scene 4's flickerCount its scene4FlickerCount, scene 13's baseSet its
// scene13BaseSet, and so on. A scene's state changes only on its own frames.
struct SceneState {
    int32_t cueDone = 0;      // its cue has started
    float startTime = 0.0f;   // show clock of its first frame, as a float; 0.0 until then
    int32_t flickerCount = 0; // frames it has drawn, counted before each is drawn
    int32_t baseSet = 0;      // it has restarted the composite's phase
};

struct ShowState {
    uint32_t showTimeMs = 0;     // the clock value of the frame in progress
    int32_t currentScene = 0;    // 0 to 19 name a scene, 20 ends the show; only grows
    bool quitRequested = false;  // set by Esc or by the end of the timeline; never cleared
    int32_t keyMessageCount = 0; // key messages counted by Enter and Space together
    int lastMessage = 0;         // key code of the last message taken (0 for none or another kind)
    SceneState scenes[SceneCount];
    CompositeState composite; // the composite's mode and phase, which the scenes set
    FishTableauState fish;    // the fish tableau's start, which no scene of the timeline moves
};
