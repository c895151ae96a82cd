#pragma once
// One frame of the preview as it goes to the window: the show's picture at the drawable's size
// and, when shown, the overlay over it. The advance is the caller's (the show's advanceFrame while
// playing, a rebuild after a seek).
#include "Overlay.h"

#include "show/ShowState.h"

// Sets the viewport to the `width` x `height` drawable, draws the show's frame for `show` at its
// clock, and the overlay when `overlay` is given. Needs the GL context current; the buffer swap
// is the caller's.
void drawPreviewFrame(const ShowState& show, int width, int height, Overlay* overlay,
                      const OverlayView& view);
