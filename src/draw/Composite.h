#pragma once
// The light-and-shadow composite: draws the whole frame in one of four modes from four pictures
// of its own, timed from compositeBaseTime.
#include <cstdint>

extern int32_t compositeMode;      // 0 to 3; anything else draws a black frame
extern uint32_t compositeBaseTime; // show-clock milliseconds of the current phase's first frame

extern uint32_t bangTexture;
extern uint32_t darkTexture;
extern uint32_t lightTexture;
extern uint32_t womanfrontTexture;

bool loadCompositeTextures();
// Loads the one picture `picture` (a CompositePicture) as loadCompositeTextures does it, for a
// host that gets its pictures one at a time (the page, as they arrive).
void loadCompositePicture(int picture);
void setCompositeBaseTime(uint32_t now);
// Draws the whole frame for the current mode at show-clock time `now` (milliseconds).
void drawComposite(uint32_t now);
// Seconds since the phase began: the difference on the unsigned clock, divided in double, rounded
// to float.
float compositePhaseSeconds(uint32_t now);
// True when the current mode draws the same picture at `now` as at any later time of the same
// phase: modes 0 and 2, any mode outside 0 to 3 (black), and mode 3 once the figure is at rest.
bool compositeIsStill(uint32_t now);
