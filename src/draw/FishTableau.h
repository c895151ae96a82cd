#pragma once
// The fish tableau: a second whole-frame renderer with seven pictures of its own. Mode 0 pans the
// background for seven seconds under a bobbing fish; mode 1 rests the background and plays a timed
// sequence: a figure dropping in, timed appearances, and a shaking bang picture after 8 s. The
// mode is the shared compositeMode (values other than 0 and 1 draw a black frame); the sequence is
// timed from the first frame drawn in each mode, the bang's shake from compositeBaseTime.
#include "draw/Composite.h"
#include "manifest/Manifest.h"

#include <cstdint>

// OpenGL texture names of the tableau's pictures, by FishPicture; 0 until loadFishTextures has
// run. The files (FishPictures) are named without a folder and resolved against the working
// directory. rulle.tga is the background.
extern uint32_t fishTextures[FishPictureCount];

// The tableau's state: the show clock of the first frame drawn in the mode entered last (0 until
// then), and which modes have started.
struct FishTableauState {
    uint32_t fishStartTime = 0;
    bool fishMode0Started = false;
    bool fishMode1Started = false;
};

// Loads the seven pictures in the order above through loadTexture, which ends the process on a
// bad file. Needs a current context. Returns true.
bool loadFishTextures();
// Starts the composite's current mode's sequence at show-clock time `now` (milliseconds) if this
// is the first frame drawn in it: the tableau's only state change.
void advanceFishTableau(FishTableauState& fish, const CompositeState& composite, uint32_t now);
// Draws the whole frame for `now`. It starts the mode itself where no advance has: a host that
// rebuilds the state by advancing along its frames without drawing gets the same pictures.
void drawFishTableau(FishTableauState& fish, const CompositeState& composite, uint32_t now);
