#pragma once
// What each of the twenty scenes does, given the frame's show-clock value, as its row of a scene
// table says: the show's table (Scenes in the manifest) or an edit of it.
#include "manifest/Manifest.h"
#include "show/ShowState.h"
#include "show/Sound.h"

#include <cstdint>

// A frame of a scene is two steps. updateScene runs its first-frame actions (cues, which go to
// `sounds`, start times, composite phase restarts) and moves its per-frame state (flicker
// counters, composite mode), in show.scenes[scene] and show.composite; drawScene then draws it
// from that state and `now` alone, changing nothing but GL. A host can so rebuild the state at
// any clock value by updating along its frames without drawing them. A scene's first frame is
// the first frame on which it is updated; each scene has at most one. Scene numbers outside the
// table do nothing and draw nothing.
void updateScene(ShowState& show, int32_t scene, uint32_t now, const SoundSink& sounds,
                 const SceneEntry* scenes = Scenes);
void drawScene(const ShowState& show, int32_t scene, uint32_t now,
               const SceneEntry* scenes = Scenes);

// True when drawScene(show, scene, now), after updateScene, draws what it drew on the scene's
// frame before at any clock value that is also still: the picture depends neither on the clock
// nor on state that moves from frame to frame. Only meaningful for a frame that is not its
// scene's first.
bool sceneIsStill(const ShowState& show, int32_t scene, uint32_t now,
                  const SceneEntry* scenes = Scenes);
