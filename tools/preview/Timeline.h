#pragma once
// Where the overlay's timeline bar lies in the window and which clock value each of its pixels
// stands for. Pixels of the drawable, x to the right and y downwards from the top-left corner.
#include <cstdint>

struct TimelineBar {
    int left = 0;  // the pixel column of clock 0
    int right = 0; // the pixel column of the end of the show
    int top = 0;
    int bottom = 0; // the first row below the bar
    // Rows above the bar where the cue marks stand; a click there seeks too.
    int markTop = 0;
};

// The bar along the bottom of a `width` x `height` drawable, inset by a margin that grows with
// the window.
TimelineBar timelineBarFor(int width, int height);

// The pixel column of clock `ms` (0 to the end of the show).
int timelineColumn(const TimelineBar& bar, uint32_t ms);
// Whether (x, y) is on the bar or its marks, and if so the clock value it stands for, rounded to
// the nearest millisecond and held to 0 .. the end of the show.
bool timelineHit(const TimelineBar& bar, int x, int y, uint32_t& ms);
