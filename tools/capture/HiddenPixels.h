#pragma once
// Quads drawn without the pixels later quads paint over: llvmpipe shades every pixel of every
// quad, and the parade's sprites lie tens deep. The frames are the same to the bit: a quad's
// sample of full alpha, blended, keeps nothing of what was under it.
#include "draw/Quads.h"

#include <vector>

// Whole pixels of the viewport, first row at the bottom: [x0, x1) by [y0, y1).
struct PixelBox {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// For each quad, the boxes to draw it in: strips of its rows, each cut to the pixels that no
// later quad surely paints with full alpha; none for a quad wholly hidden. "Surely" needs the
// quad's texture's opaque runs (keepOpaqueRuns from before its upload); without them a quad
// hides nothing.
std::vector<std::vector<PixelBox>> visibleBoxes(const std::vector<SlotQuad>& quads, int width,
                                                int height);

// For setQuadsDrawer: each quad inside its visible boxes.
void drawQuadsSkippingHidden(const std::vector<SlotQuad>& quads);
