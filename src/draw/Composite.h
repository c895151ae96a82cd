#pragma once
// The light-and-shadow composite: draws the whole frame in one of four modes from four pictures
// of its own, timed from the start of its current phase.
#include "manifest/Manifest.h"

#include <cstdint>

// The composite's state, which the scenes set and the composite and the fish tableau read.
struct CompositeState {
    int32_t compositeMode = 0;      // 0 to 3; anything else draws a black frame
    uint32_t compositeBaseTime = 0; // show-clock milliseconds of the current phase's first frame
};

// OpenGL texture names of the composite's pictures, by CompositePicture; 0 until loaded.
extern uint32_t compositeTextures[CompositePictureCount];

// Loads the four pictures in CompositePicture order through loadTexture, which ends the process
// on a bad file. Needs a current context. Returns true.
bool loadCompositeTextures();
void setCompositeBaseTime(CompositeState& composite, uint32_t now);
// Draws the whole frame for the composite's mode at show-clock time `now` (milliseconds), each
// mode's pictures as CompositeModePictures lists them: the first as the back layer, the second,
// if any, in front of it.
void drawComposite(const CompositeState& composite, uint32_t now);
// Seconds since the phase began: the difference on the unsigned clock, divided in double, rounded
// to float.
float compositePhaseSeconds(const CompositeState& composite, uint32_t now);
// True when the current mode draws the same picture at `now` as at any later time of the same
// phase: modes 0 and 2, any mode outside 0 to 3 (black), and mode 3 once the figure is at rest.
bool compositeIsStill(const CompositeState& composite, uint32_t now);
