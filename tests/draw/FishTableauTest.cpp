// The fish tableau rendered headless from the test pack's plain-coloured pictures: every frame is
// compared, pixel by pixel, with the layers painted in order at the places where they must land,
// at the thresholds of the sequence; then how the start time follows the modes, and the OpenGL
// state a frame leaves behind.
#include "draw/FishTableau.h"

#include "draw/Composite.h"
#include "textures/TextureLibrary.h"

#include "TestPack.h"
#include "TestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::Rgb;

constexpr int Size = 120;
// One pixel spans 2 / 120 ≈ 0.0167 in normalised device coordinates, since the screen runs from -1
// to 1 across 120 pixels.
constexpr double Pixel = 2.0 / Size;

// Where one layer lands, in normalised device coordinates; drawn in list order.
struct Layer {
    // The file name is passed to testsupport::testPackColour to get the layer's single expected
    // colour, and it is printed in failure reports; the four edges count as inside.
    const char* picture;
    double x0, x1, y0, y1;
};

// Moves a layer without resizing it; PanStart uses it to move each resting layer 0.9 to the right.
Layer shifted(Layer l, double dx, double dy) {
    return {l.picture, l.x0 + dx, l.x1 + dx, l.y0 + dy, l.y1 + dy};
}

// The resting frame of mode 1, and of mode 0 from 7000 ms on. `bob` is the fish's rise,
// 0.03 * sin(e / 1000 ms), worked out by hand in each case below.
const Layer Background{"rulle.tga", -1.98, 1.62, -1, 1};
const Layer Oss{"oss.tga", -1.62, -0.54, -0.6, 0.6};
// The x span and the height of 1.2 are fixed and only y moves with bob; flippfisk.tga replaces the
// default picture from 5001 ms in mode 1.
Layer fish(double bob, const char* picture = "snillfisk.tga") {
    return {picture, 0.27, 1.35, -1.08 + bob, 0.12 + bob};
}
// Before 1000 ms in mode 1 the cases keep this x span and raise y by 1.2 per remaining second,
// e.g. 0.72 .. 1.92 at e = 0 (wholly off screen) and 0.12 .. 1.32 at e = 500.
const Layer BrakkoAtRest{"brakko.tga", -0.4752, 0.2808, -0.48, 0.72};
const Layer Omgponies{"omgponies.tga", 0.1296, 0.5832, 0.36, 0.84};
const Layer Shotgun{"shotgun.tga", -0.0972, 0.3564, 0.072, 0.408};
// The bang at phase time 0: centred with half-size 0.8; BangShakesOnThePhaseTime shows it moved
// and grown at 52 ms.
const Layer BangStill{"data/bang.tga", -0.8, 0.8, -0.8, 0.8};

// With no layers top() always returns -1, so every compared pixel must be black.
const std::vector<Layer> Black = {};

// Compares every pixel with the colour of the topmost layer over its centre (black where none
// is), leaving out pixels within 1.5 pixels of a layer edge, where filtering and rasterisation
// may go either way.
::testing::AssertionResult looksLike(const std::vector<Layer>& layers) {
    // Pixel row py is read as y = (py + 0.5) * Pixel - 1, so the first row of the buffer is taken
    // as the bottom of the screen.
    const std::vector<uint8_t> rgb = testsupport::readFramebuffer(Size, Size);
    // Returns the index of the last listed layer that holds the point, which is the one drawn on
    // top, or -1 where no layer does.
    auto top = [&](double x, double y) {
        int found = -1;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& l = layers[i];
            if (x >= l.x0 && x <= l.x1 && y >= l.y0 && y <= l.y1) {
                found = int(i);
            }
        }
        return found;
    };
    // A pixel is skipped when a point 0.025 away on either axis has a different top layer; e.g. in
    // PanStart the oss layer starts at -0.72, so the pixel centred at -0.7083 is skipped because
    // top(-0.7333) is the background.
    const double margin = 1.5 * Pixel;
    int wrong = 0;
    std::ostringstream report;
    for (int py = 0; py < Size; ++py) {
        for (int px = 0; px < Size; ++px) {
            const double x = (px + 0.5) * Pixel - 1, y = (py + 0.5) * Pixel - 1;
            const int want = top(x, y);
            if (top(x - margin, y) != want || top(x + margin, y) != want ||
                top(x, y - margin) != want || top(x, y + margin) != want) {
                continue;
            }
            // Each picture in the test pack has one plain colour, so a single expected colour per
            // pixel is enough; it must match within a tolerance of 8.
            const Rgb wantColour =
                want < 0 ? Rgb{0, 0, 0} : testsupport::testPackColour(layers[size_t(want)].picture);
            // Three bytes per pixel, rows of Size pixels one after another.
            const size_t i = (size_t(py) * Size + size_t(px)) * 3;
            const Rgb got{rgb[i], rgb[i + 1], rgb[i + 2]};
            if (!testsupport::near(got, wantColour, 8)) {
                // All differing pixels are counted, but only the first five are described, which
                // keeps the report short.
                if (++wrong <= 5) {
                    report << "\n  at (" << x << ", " << y << ") got " << testsupport::describe(got)
                           << ", want " << (want < 0 ? "black" : layers[size_t(want)].picture);
                }
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report.str();
}

class FishTableau : public ::testing::Test {
  protected:
    // The GL context has to exist before any texture is loaded; the pack is written to a temporary
    // directory and made the working directory so relative names such as "data/bang.tga" resolve,
    // and loading must finish here because that directory and the chdir end with this function.
    static void SetUpTestSuite() {
        testsupport::ensureGlContext(Size, Size);
        testsupport::TempDir dir;
        testsupport::writeTestPack(dir.path());
        testsupport::ScopedChdir inPack(dir.path());
        loadFishTextures();
        // The tableau draws its bang from the composite's texture slot, so that slot has to be
        // filled here as well.
        compositeTextures[CompositeBang] = loadTexture("data/bang.tga");
    }

    // The tableau's state and the composite's as at process start.
    void SetUp() override {
        // Both states start empty for each test; LeavesTheLastLayersTextureBound calls SetUp
        // itself to reset them between its cases.
        tableau = FishTableauState{};
        composite = CompositeState{};
    }

    // The tableau takes the mode from the composite state, so tests switch modes only through
    // compositeMode.
    void draw(int32_t mode, uint32_t now) {
        composite.compositeMode = mode;
        drawFishTableau(tableau, composite, now);
    }

    FishTableauState tableau;
    CompositeState composite;
};

// ---- Where the layers land ---------------------------------------------------------------------

struct TableauCase {
    // Used as the test name suffix and by PrintTo.
    const char* name;
    int32_t mode;
    uint32_t e;       // tableau time of the checked frame
    uint32_t phaseMs; // composite phase time of the checked frame
    std::vector<Layer> layers;
};

// Lets gtest name a failing case by its name alone instead of dumping the struct's bytes.
void PrintTo(const TableauCase& c, std::ostream* os) {
    *os << c.name;
}

class Tableau : public FishTableau, public ::testing::WithParamInterface<TableauCase> {};

TEST_P(Tableau, DrawsTheLayersInPlace) {
    const TableauCase& c = GetParam();
    const uint32_t start = 100000;
    // Chosen so the checked frame's phase time is phaseMs; e.g. BangShakesOnThePhaseTime gives
    // base 100000 + 8001 - 52 = 107949, and now 108001 minus that is 52.
    composite.compositeBaseTime = start + c.e - c.phaseMs;
    // When e is 0 this first frame is already the checked one, so a second frame would be
    // redundant.
    draw(c.mode, start); // the mode's first frame takes the start time
    if (c.e != 0) {
        draw(c.mode, start + c.e);
    }
    // The later frame must not move the start time.
    EXPECT_EQ(tableau.fishStartTime, start);
    EXPECT_TRUE(looksLike(c.layers));
}

// Mode 0 at e = 0 lies 0.72 to the right of its resting place (1.8 * 0.4 against 1.8 * -0.1).
const Layer PanStart[] = {shifted(Background, 0.9, 0), shifted(Oss, 0.9, 0),
                          shifted(fish(0), 0.9, 0)};

// bob = 0.03 * sin(e / 1000); e.g. 0.03 * sin(3.5) = -0.0105, 0.03 * sin(7) = 0.0197 and 0.03 *
// sin(20) = 0.0274; around 7000 ms the resting layout is expected on both sides.
INSTANTIATE_TEST_SUITE_P(
    Mode0, Tableau,
    ::testing::Values(TableauCase{"PanStart", 0, 0, 0, {PanStart[0], PanStart[1], PanStart[2]}},
                      // Half-way through the pan: 0.45 left of the start.
                      TableauCase{"PanHalfWay",
                                  0,
                                  3500,
                                  0,
                                  {shifted(PanStart[0], -0.45, 0), shifted(PanStart[1], -0.45, 0),
                                   shifted(fish(-0.0105), 0.45, 0)}},
                      TableauCase{"JustBeforeRest", 0, 6999, 0, {Background, Oss, fish(0.0197)}},
                      TableauCase{"AtRest", 0, 7000, 0, {Background, Oss, fish(0.0197)}},
                      TableauCase{"JustAfterRest", 0, 7001, 0, {Background, Oss, fish(0.0197)}},
                      TableauCase{"LongAfter", 0, 20000, 0, {Background, Oss, fish(0.0274)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each threshold is checked on both sides 1 ms apart: ponies from 3001 until 6000, flipped fish
// from 5001, shotgun from 6001, bang from 8001; bob is e.g. 0.03 * sin(0.5) = 0.0144, 0.03 *
// sin(5) = -0.0288 and 0.03 * sin(8) = 0.0297.
INSTANTIATE_TEST_SUITE_P(
    Mode1, Tableau,
    ::testing::Values(
        TableauCase{"FigureAboveTheScreen",
                    1,
                    0,
                    0,
                    {Background, Oss, fish(0), {"brakko.tga", -0.4752, 0.2808, 0.72, 1.92}}},
        TableauCase{"FigureHalfWayDown",
                    1,
                    500,
                    0,
                    {Background, Oss, fish(0.0144), {"brakko.tga", -0.4752, 0.2808, 0.12, 1.32}}},
        TableauCase{"FigureJustBeforeRest",
                    1,
                    999,
                    0,
                    {Background, Oss, fish(0.0252), shifted(BrakkoAtRest, 0, 0.0012)}},
        TableauCase{"FigureAtRest", 1, 1000, 0, {Background, Oss, fish(0.0252), BrakkoAtRest}},
        TableauCase{"FigureStaysAtRest", 1, 1001, 0, {Background, Oss, fish(0.0253), BrakkoAtRest}},
        TableauCase{"NoPoniesAt3000", 1, 3000, 0, {Background, Oss, fish(0.0042), BrakkoAtRest}},
        TableauCase{
            "PoniesFrom3001", 1, 3001, 0, {Background, Oss, fish(0.0042), BrakkoAtRest, Omgponies}},
        TableauCase{"StillTheFishAt5000",
                    1,
                    5000,
                    0,
                    {Background, Oss, fish(-0.0288), BrakkoAtRest, Omgponies}},
        TableauCase{"FlippedFishFrom5001",
                    1,
                    5001,
                    0,
                    {Background, Oss, fish(-0.0288, "flippfisk.tga"), BrakkoAtRest, Omgponies}},
        TableauCase{"NeitherPoniesNorShotgunAt6000",
                    1,
                    6000,
                    0,
                    {Background, Oss, fish(-0.0084, "flippfisk.tga"), BrakkoAtRest}},
        TableauCase{"ShotgunFrom6001",
                    1,
                    6001,
                    0,
                    {Background, Oss, fish(-0.0084, "flippfisk.tga"), BrakkoAtRest, Shotgun}},
        TableauCase{"NoBangAt8000",
                    1,
                    8000,
                    0,
                    {Background, Oss, fish(0.0297, "flippfisk.tga"), BrakkoAtRest, Shotgun}},
        TableauCase{
            "BangFrom8001",
            1,
            8001,
            0,
            {Background, Oss, fish(0.0297, "flippfisk.tga"), BrakkoAtRest, Shotgun, BangStill}},
        // t = 0.052 s: shifted by -0.05 * sin(1.56) = -0.05, half-size 0.8 + 0.2 * sin(0.52) =
        // 0.8994.
        TableauCase{"BangShakesOnThePhaseTime",
                    1,
                    8001,
                    52,
                    {Background,
                     Oss,
                     fish(0.0297, "flippfisk.tga"),
                     BrakkoAtRest,
                     Shotgun,
                     {"data/bang.tga", -0.9494, 0.8494, -0.8994, 0.8994}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The start time and the modes --------------------------------------------------------------

TEST_F(FishTableau, OtherModesDrawBlackAndLeaveTheStartTimeAlone) {
    for (int32_t mode : {2, 3, -1}) {
        // Set beforehand so that any write by these modes would show.
        tableau.fishStartTime = 1234;
        draw(mode, 50000);
        EXPECT_TRUE(looksLike(Black)) << "mode " << mode;
        EXPECT_EQ(tableau.fishStartTime, 1234u);
        EXPECT_FALSE(tableau.fishMode0Started);
        EXPECT_FALSE(tableau.fishMode1Started);
    }
}

TEST_F(FishTableau, Mode1AfterMode0StartsFromItsOwnFirstFrame) {
    // These mode 0 frames set the start time to 10000; the mode 1 frame then takes it over as
    // 20000 and draws its own e = 0 frame.
    draw(0, 10000);
    draw(0, 15000);
    draw(1, 20000);
    EXPECT_EQ(tableau.fishStartTime, 20000u);
    EXPECT_TRUE(looksLike({Background, Oss, fish(0), {"brakko.tga", -0.4752, 0.2808, 0.72, 1.92}}));
}

TEST_F(FishTableau, ModesDrawnAgainDoNotRestart) {
    draw(1, 10000);
    draw(2, 12000);
    composite.compositeBaseTime = 19000;
    // Mode 2 in between does not reset the start, so e = 9000 is past every threshold, with bob
    // 0.03 * sin(9) = 0.0124 and phase time 0 for a still bang.
    draw(1, 19000); // e = 9000: the final picture at once
    EXPECT_TRUE(looksLike(
        {Background, Oss, fish(0.0124, "flippfisk.tga"), BrakkoAtRest, Shotgun, BangStill}));

    // Mode 0 entered now takes the start time over; mode 1 then counts from it (e = 500).
    draw(0, 20000);
    // Mode 0 entered again restarts the pan from its starting offset.
    EXPECT_TRUE(looksLike({PanStart[0], PanStart[1], PanStart[2]}));
    draw(1, 20500);
    EXPECT_EQ(tableau.fishStartTime, 20000u);
    EXPECT_TRUE(
        looksLike({Background, Oss, fish(0.0144), {"brakko.tga", -0.4752, 0.2808, 0.12, 1.32}}));
}

TEST_F(FishTableau, Mode0AfterMode1IsTimedFromMode1sStart) {
    // Mode 0 sets the start to 0, then mode 1's first frame resets it to 10000.
    draw(0, 0);
    draw(1, 10000);
    draw(0, 13500); // e = 3500 from mode 1's start, not 13500 from mode 0's
    EXPECT_TRUE(looksLike({shifted(PanStart[0], -0.45, 0), shifted(PanStart[1], -0.45, 0),
                           shifted(fish(-0.0105), 0.45, 0)}));
}

TEST_F(FishTableau, NewPhaseRestartsTheShakeButNotTheSequence) {
    draw(1, 10000);
    // With start 10000, the frame at 18052 has e = 8052 and phase time 52, so the bang is shaken
    // as in BangShakesOnThePhaseTime.
    composite.compositeBaseTime = 18000;
    draw(1, 18052);
    const Layer shaken{"data/bang.tga", -0.9494, 0.8494, -0.8994, 0.8994};
    const std::vector<Layer> under = {Background, Oss, fish(0.0297, "flippfisk.tga"), BrakkoAtRest,
                                      Shotgun};
    std::vector<Layer> want = under;
    want.push_back(shaken);
    EXPECT_TRUE(looksLike(want));

    // Same frame time with phase time 0: the bang is still again while e and the start time stay
    // as they were.
    composite.compositeBaseTime = 18052;
    draw(1, 18052);
    want = under;
    want.push_back(BangStill);
    EXPECT_TRUE(looksLike(want));
    EXPECT_EQ(tableau.fishStartTime, 10000u);
}

// ---- What a frame leaves behind ----------------------------------------------------------------

TEST_F(FishTableau, LeavesTheLastLayersTextureBound) {
    struct {
        int32_t mode;
        uint32_t e;
        // A pointer into the texture array, read only after the suite has loaded the textures.
        const uint32_t* texture;
    } cases[] = {
        {0, 0, &fishTextures[FishSnillfisk]},
        {1, 0, &fishTextures[FishBrakko]},
        {1, 5001, &fishTextures[FishOmgponies]},
        // bound from 3001 ms on, also where no longer drawn
        {1, 6000, &fishTextures[FishOmgponies]},
        {1, 6001, &fishTextures[FishShotgun]},
        {1, 8001, &compositeTextures[CompositeBang]},
    };
    for (const auto& c : cases) {
        SetUp();
        // The first frame sets the start time to 1000 so that the second frame has tableau time e;
        // with e = 0 both frames fall at the same time.
        draw(c.mode, 1000);
        draw(c.mode, 1000 + c.e);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), *c.texture) << "mode " << c.mode << ", e " << c.e;
    }
}

TEST_F(FishTableau, SetsUpItsOwnMatricesAndSwitches) {
    // The hostile state is set again before each mode, so each mode is checked for setting it up
    // itself.
    for (int32_t mode : {2, 1, 0}) {
        // What an earlier renderer might leave.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 5, -5, 5, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.5f, 0.5f, 0);
        // Leaves the texture matrix current, so the frame must choose the modelview and projection
        // matrices itself.
        glMatrixMode(GL_TEXTURE);
        glEnable(GL_CULL_FACE);
        // Culling front and back faces would discard every quad, so a whole frame proves culling
        // was turned off.
        glCullFace(GL_FRONT_AND_BACK);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);

        draw(mode, 2000);
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_MODELVIEW) << "mode " << mode;
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        for (int i = 0; i < 16; ++i) {
            // Only entries 0, 5, 10 and 15, the diagonal, are 1: the projection must be identity.
            EXPECT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << "mode " << mode << ", " << i;
        }
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Mode 0's frame is whole even though the earlier state would have culled or moved it.
    EXPECT_TRUE(looksLike({PanStart[0], PanStart[1], PanStart[2]}));
    // The GL context is shared by the whole suite, so the default cull face is restored for later
    // tests.
    glCullFace(GL_BACK);
}

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(FishTableau, LoadsSevenTexturesOfTheirOwn) {
    // The set drops duplicates, so a size of 7 means seven different names, and no count of 0
    // means none is GL's zero name.
    const std::set<uint32_t> names(std::begin(fishTextures), std::end(fishTextures));
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(names.count(0), 0u);
}

using FishTableauDeathTest = FishTableau;

TEST_F(FishTableauDeathTest, MissingPictureEndsTheProcessWithTheReadersReport) {
    // The threadsafe style runs the test again in a fresh process, so the dying loader does not
    // take this process with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    testsupport::writeTestPack(dir.path());
    // With brakko.tga gone, loadFishTextures must end the process, and its error output must
    // contain the reader's message.
    std::filesystem::remove(dir.file("brakko.tga"));
    testsupport::ScopedChdir inPack(dir.path());
    EXPECT_DEATH(loadFishTextures(), "could not open texture file");
}

} // namespace
