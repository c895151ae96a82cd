#pragma once
// Where a picture is opaque, or clear, however a linear filter samples it: for a software
// renderer, a picture drawn over others hides them exactly where it is opaque, and is not seen
// where it is clear; neither need be drawn there.
#include <cstdint>
#include <vector>

struct OpaqueRun {
    int32_t first; // texel column
    int32_t end;   // one past the last
};

struct OpaqueRuns {
    int32_t width = 0;
    int32_t height = 0;
    // For each texel row v, in upload order: the columns u whose every texel from u - 2 to u + 3,
    // in rows v - 2 to v + 3, is inside the picture and of full alpha. A linear sample whose
    // footprint starts within two texels of (u, v) is then of full alpha.
    std::vector<std::vector<OpaqueRun>> rows;
    // The same for alpha 0, where a sample is surely clear and blending it changes nothing;
    // counted round the edges, as repeat wrapping samples there. A run from column 0, or to the
    // last, holds on past that edge of the quad.
    std::vector<std::vector<OpaqueRun>> clear;
};

// `pixels` as the texture is specified: rows in upload order, 3 bytes a texel (opaque) or 4
// (alpha last).
OpaqueRuns findOpaqueRuns(uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                          const uint8_t* pixels);
