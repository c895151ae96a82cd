#pragma once
// The live host: the show's frame step on a display that takes messages and presents, for the
// show itself and for the page. The display is the program's backend (platform/Display.h).
#include "show/ShowState.h"

// Takes at most one window message and acts on its key code; once the window has been asked to
// close, requests the quit as Esc does.
void pollInput(ShowState& show);

// The live show's frame step: reads the clock, renders the frame with its cues played, takes one
// message and presents. Hosts with a loop of their own (a blocking loop, a browser's animation
// frames) call it until quitRequested is set.
void showFrame(ShowState& show);

// The show: start-up on the full-screen display, then frames of `show` (a fresh state, as at
// process start) until the quit is requested. Returns 0.
int showMain(ShowState& show);
