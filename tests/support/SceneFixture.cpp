/*
 * Reads the rendered frame back in normalised device coordinates, builds colour matchers and
 * marked pictures, and runs the show under a clock that a test sets frame by frame. Frame keeps
 * the bytes of a Size x Size grab; toPixel maps NDC to pixels and pixelEdge maps pixel indices
 * back to NDC edges, so every scan reports an edge to within PixelNdc. ShowFixture::SetUp must run
 * first, writing the pack, entering its folder, restarting sound and loading textures before
 * installing fixtureClock; frame and seekAndDraw then set clockNow before the show reads it.
 */
#include "SceneFixture.h"

#include "draw/Composite.h"
#include "show/Sound.h"
#include "platform/ShowClock.h"
#include "platform/SoundLayer.h"
#include "show/Scenes.h"
#include "show/FramePlan.h"
#include "show/Show.h"
#include "textures/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scenetest {

namespace {

// What the show clock reads while a test runs: the value of the frame being rendered.
uint32_t clockNow = 0;

// Installed as the show clock in SetUp; returns whatever frame, seekAndDraw or resetShowState last
// stored.
uint32_t fixtureClock() {
    return clockNow;
}

// Floors NDC -1 .. 1 onto pixels 0 .. Size - 1: with Size 160, x = 0 gives 1 * 0.5 * 160 = 80, and
// x = 1 gives 160, clamped to 159 so the far border stays in range.
int toPixel(float ndc) {
    return std::clamp(int(std::floor((ndc + 1.0f) * 0.5f * Size)), 0, Size - 1);
}

// The NDC of pixel px's low side: pixelEdge(80) is 0 and pixelEdge(160) is 1, the far side of the
// last pixel.
float pixelEdge(int px) {
    return float(px) * 2.0f / Size - 1.0f;
}

} // namespace

Rgb pack(const std::string& picture) {
    return testsupport::testPackColour(picture);
}

Match is(Rgb colour) {
    return [colour](Rgb got) { return testsupport::near(got, colour, 8); };
}

// Compares squared distances; strictly nearer, so a pixel exactly half-way does not match.
Match nearer(Rgb a, Rgb b) {
    auto distance = [](Rgb p, Rgb q) {
        return (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
    };
    return [a, b, distance](Rgb got) { return distance(got, b) < distance(got, a); };
}

::testing::AssertionResult shows(const Frame& frame, float x, float y, Rgb colour) {
    const Rgb got = frame.at(x, y);
    if (is(colour)(got)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "at (" << x << ", " << y << ") got " << testsupport::describe(got) << ", want "
           << testsupport::describe(colour);
}

// Texels go row by row from row 0 as r, g, b and, only at 32 bits, alpha; bpp is bitsPerPixel / 8,
// so 24 gives 3 bytes and 32 gives 4.
std::vector<uint8_t> markedTga(int width, int height, int bitsPerPixel,
                               const std::function<Texel(int, int)>& texel) {
    const int bpp = bitsPerPixel / 8;
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(width) * height * bpp);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            Texel t = texel(column, row);
            rgba.push_back(uint8_t(t.colour.r));
            rgba.push_back(uint8_t(t.colour.g));
            rgba.push_back(uint8_t(t.colour.b));
            if (bpp == 4) {
                rgba.push_back(uint8_t(t.alpha));
            }
        }
    }
    return testsupport::makeTga(width, height, bitsPerPixel, 2, rgba);
}

Frame Frame::grab() {
    Frame f;
    f.rgb_ = testsupport::readFramebuffer(Size, Size);
    return f;
}

Rgb Frame::pixel(int px, int py) const {
    // rgb_ is row-major with three bytes a pixel: (px 2, py 1) starts at (160 + 2) * 3 = 486.
    const size_t i = (size_t(py) * Size + size_t(px)) * 3;
    return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

Rgb Frame::at(float x, float y) const {
    return pixel(toPixel(x), toPixel(y));
}

// The end pixel is tested before giving up, so both ends are inclusive. Scanning right from -1, a
// first match at pixel 100 gives 100 * 2 / 160 - 1 = 0.25.
float Frame::edgeAlongRow(float y, float from, float to, const Match& match) const {
    const int py = toPixel(y);
    const int step = to >= from ? 1 : -1;
    for (int px = toPixel(from);; px += step) {
        if (match(pixel(px, py))) {
            return step > 0 ? pixelEdge(px) : pixelEdge(px + 1);
        }
        if (px == toPixel(to)) {
            return std::numeric_limits<float>::quiet_NaN();
        }
    }
}

float Frame::edgeAlongColumn(float x, float from, float to, const Match& match) const {
    const int px = toPixel(x);
    const int step = to >= from ? 1 : -1;
    for (int py = toPixel(from);; py += step) {
        if (match(pixel(px, py))) {
            return step > 0 ? pixelEdge(py) : pixelEdge(py + 1);
        }
        if (py == toPixel(to)) {
            return std::numeric_limits<float>::quiet_NaN();
        }
    }
}

bool Frame::any(float x0, float x1, float y0, float y1, const Match& match) const {
    for (int py = toPixel(y0); py <= toPixel(y1); ++py) {
        for (int px = toPixel(x0); px <= toPixel(x1); ++px) {
            if (match(pixel(px, py))) {
                return true;
            }
        }
    }
    return false;
}

// Columns go from the right, each searched upwards, so the first hit already lies in the rightmost
// matching column.
float Frame::rightmost(float x0, float x1, float y0, float y1, const Match& match) const {
    for (int px = toPixel(x1); px >= toPixel(x0); --px) {
        for (int py = toPixel(y0); py <= toPixel(y1); ++py) {
            if (match(pixel(px, py))) {
                return pixelEdge(px + 1);
            }
        }
    }
    return std::numeric_limits<float>::quiet_NaN();
}

// Rows go from y1 downwards, so the first matching row is the highest.
float Frame::topmost(float x0, float x1, float y0, float y1, const Match& match) const {
    for (int py = toPixel(y1); py >= toPixel(y0); --py) {
        for (int px = toPixel(x0); px <= toPixel(x1); ++px) {
            if (match(pixel(px, py))) {
                return pixelEdge(py + 1);
            }
        }
    }
    return std::numeric_limits<float>::quiet_NaN();
}

// The pack is written before the marked pictures overwrite their files, and the working directory
// moves into the folder before sound and textures are set up.
void ShowFixture::SetUp() {
    testsupport::ensureGlContext(Size, Size);
    testsupport::writeTestPack(dir.path());
    for (const auto& [name, bytes] : marked_) {
        testsupport::writeBytes(dir.file(name), bytes);
    }
    chdir_ = std::make_unique<testsupport::ScopedChdir>(dir.path());
    // A fresh sound layer: no channels held by the cues of an earlier test.
    soundLayerShutdown();
    initSound();
    loadCatalogueTextures();
    loadCompositeTextures();
    // The clock source goes in before resetShowState zeroes the value it reads.
    setShowClockSource(fixtureClock);
    resetShowState();
}

void ShowFixture::TearDown() {
    // The clock source is removed before leaving the folder, so nothing later reads this fixture's
    // clock.
    setShowClockSource(nullptr);
    chdir_.reset();
}

void ShowFixture::resetShowState() {
    show = ShowState{};
    // Clearing the recorded streams lets a test see only its own cues; textures and the open
    // device stay.
    soundLayerClearStartedStreams();
    clockNow = 0;
}

Frame ShowFixture::seekAndDraw(uint32_t now, int fps) {
    // seekShow calls the lambda with each frame time of its plan, so the clock reads that frame
    // while its cues start live; only the final state is drawn.
    show = seekShow(
        now, fps, [](uint32_t at) { clockNow = at; }, playLive);
    drawFrame(show);
    return Frame::grab();
}

Frame ShowFixture::frame(uint32_t now) {
    // Set before renderFrame so the clock and the frame's cues both see now.
    clockNow = now;
    renderFrame(show, now, playLive);
    return Frame::grab();
}

} // namespace scenetest
