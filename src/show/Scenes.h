#pragma once
// What each of the twenty scenes draws, given the frame's show-clock value.
#include <cstdint>

// Per-scene state, set at process start and changed only on its scene's frames. A scene's first
// frame is the first frame on which it is updated; each scene has at most one.
extern int32_t scene2CueDone;       // scene 2 has started its cue
extern float scene3StartTime;       // show clock of scene 3's first frame; 0.0 until then
extern int32_t scene4FlickerCount;  // frames drawn by scene 4
extern int32_t scene5CueDone;       // scene 5 has started its cue
extern int32_t scene11FlickerCount; // frames drawn by scene 11
extern int32_t scene13BaseSet;      // scenes 13, 15, 16 and 18 have restarted the composite phase
extern int32_t scene15BaseSet;
extern int32_t scene16BaseSet;
extern int32_t scene18BaseSet;

// A frame of a scene is two steps. updateScene runs its first-frame actions (cues, start times,
// composite phase restarts) and moves its per-frame state (flicker counters, composite mode);
// drawScene then draws it from that state and `now` alone, changing nothing but GL. A host can so
// rebuild the state at any clock value by updating along its frames without drawing them. Scene
// numbers above 19 do nothing and draw nothing.
void updateScene(int32_t scene, uint32_t now);
void drawScene(int32_t scene, uint32_t now);

// True when drawScene(scene, now), after updateScene, draws what it drew on the scene's frame
// before at any clock value that is also still: the picture depends neither on the clock nor on
// state that moves from frame to frame. Only meaningful for a frame that is not its scene's first.
bool sceneIsStill(int32_t scene, uint32_t now);

// The scene state, and the composite's mode and phase, as at process start.
void resetSceneState();
