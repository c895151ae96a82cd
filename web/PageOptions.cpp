/*
 * Every parameter goes through one strict digit reader, and each parser writes its outputs only
 * after the whole text has passed. playingTitle formats a clock value into a fixed 64-byte buffer.
 */
#include "PageOptions.h"

#include <cstdio>

namespace {
// Plain decimal digits up to `max`, nothing else (no sign, space or exponent).
bool parseDigits(const std::string& text, size_t begin, size_t end, uint64_t max, uint64_t& value) {
    if (begin >= end) {
        return false;
    }
    value = 0;
    // Leading zeros pass: "007" reads as 7.
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + uint64_t(c - '0');
        // Checking after each digit stops an over-long value at the first digit that passes `max`,
        // so the running value never wraps.
        if (value > max) {
            return false;
        }
    }
    return true;
}
} // namespace

bool parseClockMs(const std::string& text, uint32_t& ms) {
    uint64_t value = 0;
    if (!parseDigits(text, 0, text.size(), UINT32_MAX, value)) {
        return false;
    }
    ms = uint32_t(value);
    return true;
}

bool parseCanvasSize(const std::string& text, int& width, int& height) {
    constexpr uint64_t Largest = 16384;
    const size_t x = text.find('x');
    uint64_t w = 0;
    uint64_t h = 0;
    // The text is split at its first 'x'. "640x480" gives 640 and 480. "x480" fails on the empty
    // width, "0x5" fails the zero check, and "640x480x2" fails because 'x' is not a digit.
    if (x == std::string::npos || !parseDigits(text, 0, x, Largest, w) ||
        !parseDigits(text, x + 1, text.size(), Largest, h) || w == 0 || h == 0) {
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

bool parseAspect(const std::string& text, int& width, int& height) {
    // The word "fill" stores 0:0, but a literal "0:0" is refused by the zero check below.
    if (text == "fill") {
        width = 0;
        height = 0;
        return true;
    }
    constexpr uint64_t Largest = 16384;
    const size_t colon = text.find(':');
    uint64_t w = 0;
    uint64_t h = 0;
    if (colon == std::string::npos || !parseDigits(text, 0, colon, Largest, w) ||
        !parseDigits(text, colon + 1, text.size(), Largest, h) || w == 0 || h == 0) {
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

std::string playingTitle(int32_t scene, uint32_t clockMs) {
    char text[64];
    // Minutes are not wrapped at 60: 3725042 ms gives 62 minutes, 5 seconds and 42 milliseconds,
    // shown as "62:05.042".
    std::snprintf(text, sizeof text, "scene %d \xC2\xB7 %02u:%02u.%03u", int(scene),
                  unsigned(clockMs / 60000), unsigned(clockMs / 1000 % 60),
                  unsigned(clockMs % 1000));
    return text;
}
