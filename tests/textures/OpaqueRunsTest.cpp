// Where a picture is opaque, or clear, under any linear sample near a texel: two texels of slack
// before a column or row, three after, none outside the picture.
#include "textures/OpaqueRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Texel {
    int x, y, alpha;
};

// Every byte starts at 255, so each channel and the alpha are full; only the 32-bit cases pass
// changed texels, where byte 3 of a pixel is its alpha.
std::vector<uint8_t> picture(int width, int height, int bitsPerPixel, std::vector<Texel> changed) {
    const int bytes = bitsPerPixel / 8;
    std::vector<uint8_t> pixels(size_t(width * height * bytes), 255);
    for (const Texel& t : changed) {
        // For texel (8, 6) in a 16-wide, 32-bit picture this writes byte (6 * 16 + 8) * 4 + 3 =
        // 419.
        pixels[size_t((t.y * width + t.x) * bytes + 3)] = uint8_t(t.alpha);
    }
    return pixels;
}

// A line a row: its opaque runs, then after "/" its clear ones, if any.
std::string describe(const OpaqueRuns& runs) {
    std::string out;
    // The rows of opaque runs and of clear runs must match one to one; the size guard below then
    // keeps a mismatch from reading past the clear runs.
    EXPECT_EQ(runs.rows.size(), runs.clear.size());
    for (size_t v = 0; v < runs.rows.size(); ++v) {
        out += std::to_string(v) + ":";
        for (const OpaqueRun& r : runs.rows[v]) {
            out += " " + std::to_string(r.first) + "-" + std::to_string(r.end);
        }
        if (v < runs.clear.size() && !runs.clear[v].empty()) {
            out += " /";
            for (const OpaqueRun& r : runs.clear[v]) {
                out += " " + std::to_string(r.first) + "-" + std::to_string(r.end);
            }
        }
        out += "\n";
    }
    return out;
}

// Alpha 0 over columns 4 to 11, rows 3 to 9, of a 16 x 12 picture.
std::vector<Texel> clearBlock() {
    std::vector<Texel> texels;
    for (int y = 3; y <= 9; ++y) {
        for (int x = 4; x <= 11; ++x) {
            texels.push_back(Texel{x, y, 0});
        }
    }
    return texels;
}

TEST(OpaqueRuns, KeepTwoTexelsBeforeAndThreeAfterAnyOtherAlphaOrTheEdge) {
    struct Case {
        const char* name;
        int width, height, bitsPerPixel;
        std::vector<Texel> changed;
        std::string want;
    };
    // Each run's end is one past its last texel. In a 12 x 8 opaque picture, columns 0 and 1 fall
    // before and 9 to 11 after, giving 2-9; rows 2 to 4 likewise. In the clear block, columns 6 to
    // 8 and rows 5 and 6 lie far enough inside to be surely clear.
    const Case cases[] = {
        {"24 bits: opaque all through, but for the edges",
         12,
         8,
         24,
         {},
         "0:\n1:\n2: 2-9\n3: 2-9\n4: 2-9\n5:\n6:\n7:\n"},
        {"32 bits, full alpha", 12, 8, 32, {}, "0:\n1:\n2: 2-9\n3: 2-9\n4: 2-9\n5:\n6:\n7:\n"},
        {"one texel of alpha 254 splits the runs around it",
         16,
         12,
         32,
         {{8, 6, 254}},
         "0:\n1:\n2: 2-13\n3: 2-5 11-13\n4: 2-5 11-13\n5: 2-5 11-13\n6: 2-5 11-13\n7: 2-5 11-13\n"
         "8: 2-5 11-13\n9:\n10:\n11:\n"},
        {"transparent at a corner",
         12,
         8,
         32,
         {{0, 0, 0}},
         "0:\n1:\n2: 3-9\n3: 2-9\n4: 2-9\n5:\n6:\n7:\n"},
        {"a clear block: clear in its middle, nothing opaque within reach of it", 16, 12, 32,
         clearBlock(), "0:\n1:\n2:\n3:\n4:\n5: / 6-9\n6: / 6-9\n7:\n8:\n9:\n10:\n11:\n"},
        {"too small to hold any", 5, 5, 24, {}, "0:\n1:\n2:\n3:\n4:\n"},
        {"16 bits: a layout not known, nothing surely opaque",
         8,
         8,
         16,
         {},
         "0:\n1:\n2:\n3:\n4:\n5:\n6:\n7:\n"},
    };
    // SCOPED_TRACE puts the case's name on every failure inside this pass of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> pixels = picture(c.width, c.height, c.bitsPerPixel, c.changed);
        // The depth is passed as given, so the 16-bit case reaches the layout the reader does not
        // know.
        const OpaqueRuns runs = findOpaqueRuns(uint32_t(c.bitsPerPixel), uint32_t(c.width),
                                               uint32_t(c.height), pixels.data());
        EXPECT_EQ(runs.width, c.width);
        EXPECT_EQ(runs.height, c.height);
        EXPECT_EQ(describe(runs), c.want);
    }
}

} // namespace
