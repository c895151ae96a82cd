#include "textures/OpaqueRuns.h"

#include <algorithm>
#include <cstddef>

namespace {
// The texels from u - 2 to u + 3 (or rows v - 2 to v + 3): a footprint's two texels, with two
// more on each side for where in its pixel the renderer takes the sample and for rounding.
constexpr int32_t Before = 2;
constexpr int32_t After = 3;

// out[i] is true when in[i - Before .. i + After] are all true and inside.
std::vector<uint8_t> erode(const std::vector<uint8_t>& in) {
    const int32_t n = int32_t(in.size());
    std::vector<uint8_t> out(in.size(), 0);
    int32_t lastFalse = -1;
    for (int32_t k = 0; k < n; ++k) {
        if (!in[size_t(k)]) {
            lastFalse = k;
        }
        const int32_t i = k - After; // the one whose window ends at k
        if (i - Before >= 0 && lastFalse < i - Before) {
            out[size_t(i)] = 1;
        }
    }
    return out;
}

// out[i] is true when in[i - Before .. i + After] are all true, counted round the ends: a
// repeating texture's samples at its edge take texels from the opposite one.
std::vector<uint8_t> erodeAround(const std::vector<uint8_t>& in) {
    const int32_t n = int32_t(in.size());
    std::vector<uint8_t> out(in.size(), 0);
    for (int32_t i = 0; i < n; ++i) {
        bool all = true;
        for (int32_t k = -Before; k <= After && all; ++k) {
            all = in[size_t(((i + k) % n + n) % n)] != 0;
        }
        out[size_t(i)] = all;
    }
    return out;
}

// The runs of texels whose window from u - Before to u + After, rows likewise, is all `wanted`:
// inside the picture, or counted round its edges (`around`).
std::vector<std::vector<OpaqueRun>> findRuns(size_t w, size_t h, size_t bytes,
                                             const uint8_t* pixels,
                                             bool (*wanted)(const uint8_t* texel, size_t bytes),
                                             bool around) {
    const auto erodeLine = around ? erodeAround : erode;
    std::vector<uint8_t> all(w * h, 0);
    std::vector<uint8_t> row(w);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            row[x] = wanted(&pixels[(y * w + x) * bytes], bytes);
        }
        const std::vector<uint8_t> eroded = erodeLine(row);
        std::copy(eroded.begin(), eroded.end(), all.begin() + std::ptrdiff_t(y * w));
    }
    std::vector<uint8_t> column(h);
    for (size_t x = 0; x < w; ++x) {
        for (size_t y = 0; y < h; ++y) {
            column[y] = all[y * w + x];
        }
        const std::vector<uint8_t> eroded = erodeLine(column);
        for (size_t y = 0; y < h; ++y) {
            all[y * w + x] = eroded[y];
        }
    }
    std::vector<std::vector<OpaqueRun>> runs(h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* marks = &all[y * w];
        for (size_t x = 0; x < w;) {
            if (!marks[x]) {
                ++x;
                continue;
            }
            const size_t first = x;
            while (x < w && marks[x]) {
                ++x;
            }
            runs[y].push_back(OpaqueRun{int32_t(first), int32_t(x)});
        }
    }
    return runs;
}
} // namespace

OpaqueRuns findOpaqueRuns(uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                          const uint8_t* pixels) {
    OpaqueRuns runs;
    runs.width = int32_t(width);
    runs.height = int32_t(height);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        // A layout not known here: nothing is surely opaque or clear.
        runs.rows.resize(height);
        runs.clear.resize(height);
        return runs;
    }
    const size_t bytes = bitsPerPixel / 8;
    runs.rows = findRuns(
        width, height, bytes, pixels,
        [](const uint8_t* texel, size_t n) { return n < 4 || texel[3] == 255; }, false);
    runs.clear = findRuns(
        width, height, bytes, pixels,
        [](const uint8_t* texel, size_t n) { return n == 4 && texel[3] == 0; }, true);
    return runs;
}
