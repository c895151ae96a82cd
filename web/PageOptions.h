#pragma once
// What the page's address asks of the show, and the page title while it plays. Plain C++ with no
// browser in it, so that the native tests cover it.
#include "manifest/Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

struct PageOptions {
    // ?step=MS: the show clock advances by MS milliseconds per animation frame (1 or more);
    // 0 runs it on the page's real time from the start gesture.
    uint32_t stepMs = 0;
    // ?at=MS: draw the one frame that the show draws at clock MS (0 to the end of the show), with
    // the state advanced along a 60 fps frame plan, and stop.
    bool still = false;
    uint32_t atMs = 0;
    // &size=WxH: a canvas of W x H pixels; 0 x 0 sizes it by the window.
    int width = 0;
    int height = 0;
    // &aspect=W:H: the picture's shape in the window, with bars beside or above it (16:9 unless
    // given, the shape the pictures are made for); aspect=fill, 0:0, stretches it over the whole
    // window as the desktop window covers the screen.
    int aspectWidth = 16;
    int aspectHeight = 9;
    // One line per parameter that was given but could not be read. The page refuses to run on
    // such an address, as the desktop tools refuse a bad argument.
    std::vector<std::string> problems;
};

// Reads the parameters' values as the address gives them; `lookup(name, value)` says whether the
// address has the parameter `name` and sets its value.
template <typename Lookup> PageOptions readPageOptions(Lookup lookup);

// A whole number of milliseconds from 0 to 4294967295 in plain decimal digits.
bool parseClockMs(const std::string& text, uint32_t& ms);
// "WxH" with W and H from 1 to 16384 (larger than any browser's canvas).
bool parseCanvasSize(const std::string& text, int& width, int& height);
// "W:H" with W and H from 1 to 16384, or "fill" (0:0).
bool parseAspect(const std::string& text, int& width, int& height);

// "scene N · MM:SS.mmm": the scene index and the show clock in minutes, seconds and milliseconds.
std::string playingTitle(int32_t scene, uint32_t clockMs);

template <typename Lookup> PageOptions readPageOptions(Lookup lookup) {
    PageOptions o;
    std::string value;
    if (lookup("step", value)) {
        uint32_t step = 0;
        if (parseClockMs(value, step) && step > 0) {
            o.stepMs = step;
        } else {
            o.problems.push_back("step=" + value + ": not a whole number of milliseconds above 0");
        }
    }
    if (lookup("at", value)) {
        uint32_t at = 0;
        if (parseClockMs(value, at) && at <= ShowEndMs) {
            o.still = true;
            o.atMs = at;
        } else {
            o.problems.push_back("at=" + value + ": give a clock value in milliseconds, 0 to " +
                                 std::to_string(ShowEndMs) + " (the end of the show)");
        }
    }
    if (lookup("size", value) && !parseCanvasSize(value, o.width, o.height)) {
        o.problems.push_back("size=" + value + ": not WxH pixels, each 1 to 16384");
    }
    if (lookup("aspect", value) && !parseAspect(value, o.aspectWidth, o.aspectHeight)) {
        o.problems.push_back("aspect=" + value + ": not W:H (16:9, 4:3) or fill");
    }
    return o;
}
