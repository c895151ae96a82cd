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
} // namespace

OpaqueRuns findOpaqueRuns(uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                          const uint8_t* pixels) {
    OpaqueRuns runs;
    runs.width = int32_t(width);
    runs.height = int32_t(height);
    runs.rows.resize(height);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        return runs; // a layout not known here: nothing is surely opaque
    }
    const size_t w = width;
    const size_t h = height;
    const size_t bytes = bitsPerPixel / 8;
    // Full alpha per texel, then eroded along rows, then along columns.
    std::vector<uint8_t> full(w * h, 0);
    for (size_t y = 0; y < h; ++y) {
        std::vector<uint8_t> row(w);
        for (size_t x = 0; x < w; ++x) {
            row[x] = bytes < 4 || pixels[(y * w + x) * bytes + 3] == 255;
        }
        const std::vector<uint8_t> eroded = erode(row);
        std::copy(eroded.begin(), eroded.end(), full.begin() + std::ptrdiff_t(y * w));
    }
    std::vector<uint8_t> column(h);
    for (size_t x = 0; x < w; ++x) {
        for (size_t y = 0; y < h; ++y) {
            column[y] = full[y * w + x];
        }
        const std::vector<uint8_t> eroded = erode(column);
        for (size_t y = 0; y < h; ++y) {
            full[y * w + x] = eroded[y];
        }
    }
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = &full[y * w];
        for (size_t x = 0; x < w;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const size_t first = x;
            while (x < w && row[x]) {
                ++x;
            }
            runs.rows[y].push_back(OpaqueRun{int32_t(first), int32_t(x)});
        }
    }
    return runs;
}
