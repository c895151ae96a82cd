// Drawing that leaves out hidden pixels gives the frame that drawing every quad whole gives, bit
// for bit, in a hidden window; and what it leaves out.
#include "HiddenPixels.h"
#include "textures/TextureLibrary.h"

#include "TestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int Width = 160;
constexpr int Height = 90;

constexpr int Disc = 0;       // 32 bits: an opaque disc, a half-transparent ring, clear outside
constexpr int Solid = 1;      // 24 bits: opaque everywhere
constexpr int Almost = 2;     // 32 bits: alpha 254 everywhere, which hides nothing
constexpr int Background = 3; // 24 bits
constexpr int Dot = 4;        // 32 bits: a small disc in the middle, clear round it

// A picture whose colours change texel by texel, so a quad drawn a texel off shows.
std::vector<uint8_t> picture(int width, int height, int bitsPerPixel,
                             const std::function<int(int, int)>& alpha) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.insert(out.end(), {uint8_t(x * 255 / width), uint8_t(y * 255 / height),
                                   uint8_t((x * 7 + y * 13) % 256)});
            if (bitsPerPixel == 32) {
                out.push_back(uint8_t(alpha(x, y)));
            }
        }
    }
    return out;
}

long area(const PixelBox& b) {
    return b.empty() ? 0 : long(b.x1 - b.x0) * long(b.y1 - b.y0);
}

long area(const std::vector<PixelBox>& boxes) {
    long sum = 0;
    for (const PixelBox& b : boxes) {
        sum += area(b);
    }
    return sum;
}

// A pile like the parade's: `count` quads at places no pixel grid lines up with, some mirrored,
// some partly off screen.
std::vector<SlotQuad> pile(int count, uint32_t firstState, const std::vector<int>& slots) {
    std::vector<SlotQuad> quads;
    uint32_t state = firstState;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float x = float(next() * 2.6 - 1.4);
        const float y = float(next() * 2.2 - 1.3);
        const float w = float((next() < 0.3 ? -1.0 : 1.0) * (0.2 + next() * 0.3));
        const float h = float((next() < 0.2 ? -1.0 : 1.0) * (0.3 + next() * 0.4));
        quads.push_back(SlotQuad{slots[size_t(i) % slots.size()], x, y, w, h});
    }
    return quads;
}

class HiddenPixels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testsupport::ensureGlContext(Width, Height);
        keepOpaqueRuns(true);
        testsupport::TempDir dir;
        const auto load = [&dir](int slot, int width, int height, int bitsPerPixel,
                                 const std::function<int(int, int)>& alpha) {
            const std::string f = dir.file(std::to_string(slot) + ".tga");
            testsupport::writeBytes(
                f, testsupport::makeTga(width, height, bitsPerPixel, 2,
                                        picture(width, height, bitsPerPixel, alpha)));
            textureSlots[slot] = loadTexture(f);
        };
        load(Disc, 64, 64, 32, [](int x, int y) {
            const double r = std::hypot(x - 31.5, y - 31.5);
            return r < 24.0 ? 255 : r < 28.0 ? 128 : 0;
        });
        load(Solid, 32, 16, 24, [](int, int) { return 255; });
        load(Almost, 32, 32, 32, [](int, int) { return 254; });
        load(Background, 16, 16, 24, [](int, int) { return 255; });
        load(Dot, 64, 64, 32, [](int x, int y) {
            const double r = std::hypot(x - 31.5, y - 31.5);
            return r < 10.0 ? 255 : r < 12.0 ? 128 : 0;
        });
    }

    // The background full screen, then the quads through `drawer`; the frame read back.
    static std::vector<uint8_t> frame(const std::vector<SlotQuad>& quads, QuadsDrawer drawer) {
        glViewport(0, 0, Width, Height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawFullScreenQuad(Background);
        setQuadsDrawer(drawer);
        drawQuadsAt(quads);
        setQuadsDrawer(nullptr);
        return testsupport::readFramebuffer(Width, Height);
    }
};

TEST_F(HiddenPixels, FramesAreThoseOfEveryQuadDrawnWhole) {
    struct Case {
        const char* name;
        std::vector<SlotQuad> quads;
        bool leavesOut; // a pile deep enough that a tenth of its pixels or more are left out
    };
    const Case cases[] = {
        {"a deep pile of discs", pile(300, 1, {Disc}), true},
        {"discs, solid and almost opaque pictures in turn", pile(200, 2, {Disc, Solid, Almost}),
         true},
        {"solid pictures then discs on them",
         [] {
             std::vector<SlotQuad> q = pile(60, 3, {Solid});
             const std::vector<SlotQuad> top = pile(60, 4, {Disc});
             q.insert(q.end(), top.begin(), top.end());
             return q;
         }(),
         false},
        {"a lone quad", {SlotQuad{Disc, -0.3f, -0.4f, 0.55f, 0.7f}}, false},
        {"a quad off screen last",
         {SlotQuad{Solid, -1.0f, -1.0f, 2.0f, 2.0f}, SlotQuad{Disc, 1.5f, 0.0f, 0.3f, 0.3f}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> whole = frame(c.quads, nullptr);
        const std::vector<uint8_t> culled = frame(c.quads, drawQuadsSkippingHidden);
        size_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            differing += whole[i] != culled[i];
        }
        EXPECT_EQ(differing, 0u) << "bytes that differ, of " << whole.size();

        // What the plan left out; the boxes of one quad never overlap, or a pixel would be
        // blended twice.
        const std::vector<std::vector<PixelBox>> boxes = visibleBoxes(c.quads, Width, Height);
        long drawn = 0;
        for (const std::vector<PixelBox>& own : boxes) {
            drawn += area(own);
            for (size_t a = 0; a < own.size(); ++a) {
                for (size_t b = a + 1; b < own.size(); ++b) {
                    EXPECT_TRUE(own[a].y1 <= own[b].y0 || own[b].y1 <= own[a].y0);
                }
            }
        }
        long wholeArea = 0;
        for (const SlotQuad& q : c.quads) {
            wholeArea += area(visibleBoxes({q}, Width, Height)[0]);
        }
        if (c.leavesOut) {
            EXPECT_LT(drawn, wholeArea * 9 / 10);
        }

        // The state drawing every quad leaves: the last quad's picture bound, no scissor.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(uint32_t(bound), textureSlots[c.quads.back().slot]);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

TEST_F(HiddenPixels, AQuadIsLeftOutWhereALaterOneIsSurelyOpaque) {
    const SlotQuad under{Disc, -0.5f, -0.5f, 0.5f, 0.5f};
    const SlotQuad over{Solid, -0.7f, -0.7f, 0.9f, 0.9f}; // covers `under` with room to spare
    const SlotQuad almost{Almost, -0.7f, -0.7f, 0.9f, 0.9f};
    const SlotQuad away{Solid, 0.5f, 0.5f, 0.3f, 0.3f};
    const SlotQuad offScreen{Solid, 1.2f, -0.5f, 0.5f, 0.5f};
    const long underWhole = area(visibleBoxes({under}, Width, Height)[0]);
    ASSERT_GT(underWhole, 0);

    struct Case {
        const char* name;
        std::vector<SlotQuad> quads;
        size_t index;    // of `under` (or the quad looked at)
        long underDrawn; // of its pixels; -1: some but not all
    };
    const Case cases[] = {
        {"under a solid picture", {under, over}, 0, 0},
        {"under one of alpha 254", {under, almost}, 0, underWhole},
        {"the solid one drawn first", {over, under}, 1, underWhole},
        {"beside it", {under, away}, 0, underWhole},
        {"under a solid picture, then more", {under, over, away}, 0, 0},
        {"off screen", {offScreen, over}, 0, 0},
        {"partly under", {under, SlotQuad{Solid, -0.7f, -0.7f, 0.9f, 0.55f}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<PixelBox>> boxes = visibleBoxes(c.quads, Width, Height);
        const long drawn = area(boxes[c.index]);
        if (c.underDrawn < 0) {
            EXPECT_GT(drawn, 0);
            EXPECT_LT(drawn, underWhole);
        } else {
            EXPECT_EQ(drawn, c.underDrawn);
        }
        // The last quad is never hidden.
        const SlotQuad& last = c.quads.back();
        EXPECT_EQ(area(boxes.back()), area(visibleBoxes({last}, Width, Height)[0]));
    }
}

TEST_F(HiddenPixels, APicturesClearPartsAreLeftOut) {
    // A small disc in a quad over most of the window: strips with nothing but clear texels are
    // not drawn, the others are narrower than the quad, and the disc is drawn the same.
    const SlotQuad dot{Dot, -0.6f, -0.9f, 1.2f, 1.8f};
    const SlotQuad solid{Solid, -0.6f, -0.9f, 1.2f, 1.8f};
    const std::vector<PixelBox> dotBoxes = visibleBoxes({dot}, Width, Height)[0];
    const std::vector<PixelBox> solidBoxes = visibleBoxes({solid}, Width, Height)[0];
    // Nothing of the solid one is left out: its strips are drawn as one box.
    ASSERT_EQ(solidBoxes.size(), 1u);
    ASSERT_FALSE(dotBoxes.empty());
    int rows = 0;
    for (const PixelBox& b : dotBoxes) {
        EXPECT_LT(b.x1 - b.x0, solidBoxes[0].x1 - solidBoxes[0].x0);
        rows += b.y1 - b.y0;
    }
    EXPECT_LT(rows, solidBoxes[0].y1 - solidBoxes[0].y0);
    EXPECT_LT(area(dotBoxes), area(solidBoxes) / 2);
    EXPECT_EQ(frame({dot}, nullptr), frame({dot}, drawQuadsSkippingHidden));
}

} // namespace
