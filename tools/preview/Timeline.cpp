/*
 * Maps show-clock milliseconds to pixel columns of the overlay's timeline bar, and back, linearly
 * from bar.left at 0 to bar.right at ShowEndMs.
 */
#include "Timeline.h"

#include "Transport.h"

#include <algorithm>
#include <cmath>

// At 1280x720: margin 12, thickness 18, so left 12, right 1267, bottom 708, top 690, markTop 681.
TimelineBar timelineBarFor(int width, int height) {
    const int margin = std::max(6, height / 60);
    const int thickness = std::max(10, height / 40);
    TimelineBar bar;
    bar.left = margin;
    // Keeps right at least one past left, so timelineHit never divides by zero.
    bar.right = std::max(margin + 1, width - 1 - margin);
    bar.bottom = height - margin;
    bar.top = bar.bottom - thickness;
    bar.markTop = bar.top - thickness / 2;
    return bar;
}

int timelineColumn(const TimelineBar& bar, uint32_t ms) {
    const double at = double(std::min(ms, ShowEndMs)) / double(ShowEndMs);
    return bar.left + int(std::lround(at * double(bar.right - bar.left)));
}

bool timelineHit(const TimelineBar& bar, int x, int y, uint32_t& ms) {
    // Two pixels of slack at each end let a click just off the bar still hit 0 or the end.
    if (y < bar.markTop || y >= bar.bottom || x < bar.left - 2 || x > bar.right + 2) {
        return false;
    }
    const double at = double(x - bar.left) / double(bar.right - bar.left);
    ms = uint32_t(std::clamp<double>(std::round(at * double(ShowEndMs)), 0.0, double(ShowEndMs)));
    return true;
}
