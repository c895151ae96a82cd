#pragma once
// The fish tableau: a second whole-frame renderer with seven pictures of its own. Mode 0 pans the
// background for seven seconds under a bobbing fish; mode 1 rests the background and plays a timed
// sequence: a figure dropping in, timed appearances, and a shaking bang picture after 8 s. The
// mode is the shared compositeMode (values other than 0 and 1 draw a black frame); the sequence is
// timed from the first frame drawn in each mode, the bang's shake from compositeBaseTime.
#include <cstdint>

// OpenGL texture names; 0 until loadFishTextures has run. The files (FishPictures) are named
// without a folder and resolved against the working directory.
extern uint32_t omgponiesTexture;
extern uint32_t ossTexture;
extern uint32_t rulleTexture; // the background
extern uint32_t snillfiskTexture;
extern uint32_t flippfiskTexture;
extern uint32_t brakkoTexture;
extern uint32_t shotgunTexture;

// Show-clock milliseconds of the first frame drawn in the mode entered last; 0 until then.
extern uint32_t fishStartTime;
extern bool fishMode0Started;
extern bool fishMode1Started;

// Loads the seven pictures in the order above through loadTexture, which ends the process on a
// bad file. Needs a current context. Returns true.
bool loadFishTextures();
// Starts the current mode's sequence at show-clock time `now` (milliseconds) if this is the first
// frame drawn in it: the tableau's only state change.
void advanceFishTableau(uint32_t now);
// Draws the whole frame for `now`. It starts the mode itself where no advance has: a host that
// rebuilds the state by advancing along its frames without drawing gets the same pictures.
void drawFishTableau(uint32_t now);
// The tableau's start as at process start: neither mode started.
void resetFishTableau();
