#include "show/Scenes.h"

#include "draw/Composite.h"
#include "draw/Quads.h"
#include "manifest/Manifest.h"
#include "show/Sound.h"

#include <GL/gl.h>

int32_t scene2CueDone = 0;
float scene3StartTime = 0.0f;
int32_t scene4FlickerCount = 0;
int32_t scene5CueDone = 0;
int32_t scene11FlickerCount = 0;
int32_t scene13BaseSet = 0;
int32_t scene15BaseSet = 0;
int32_t scene16BaseSet = 0;
int32_t scene18BaseSet = 0;

namespace {

constexpr int FormationSize = 320;
// Absolute show-clock times (ms) after which the two formations march, whatever scene time is.
constexpr uint32_t FirstFormationStart = 35000;
constexpr uint32_t SecondFormationStart = 40400;

// Tests a once-flag and sets it in the same step: true only the first time.
bool firstTime(int32_t& flag) {
    if (flag != 0) {
        return false;
    }
    flag = 1;
    return true;
}

// A flicker counter counts its scene's frames from 1, so the pictures go snow2, snow3, snow,
// snow2, ... in turn.
void drawSnowFlicker(int32_t counter) {
    drawFullScreenQuad(SlotSnow + counter % 3);
}

// Screen-space sprite offset (NDC units) of a formation that started at `start` ms: 0.21 a second.
float formationOffset(uint32_t now, uint32_t start) {
    return float(double(now - start) * double(0.00021f));
}

void drawParade(uint32_t now) {
    drawFullScreenQuad(SlotUnicycles);

    // Parade time grows by 0.07 a second from scene 3's first frame.
    const float t = float((double(now) - double(scene3StartTime)) * double(0.00007f));
    static const float lag[8] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
    for (float c : lag) {
        drawQuadAt(SlotUnicorn, t - c, -0.65f, 0.25f, 0.5f);
    }

    // Two bands of sprites scattered by the sine of whole radians, their lower edges on a wave
    // between -0.85 and -0.45: the first enters from the left, the second, 0.2 lower and
    // mirrored, from the right.
    if (now > FirstFormationStart) {
        const float shift = formationOffset(now, FirstFormationStart) - 2.0f;
        for (int i = 0; i < FormationSize; ++i) {
            const float wave = 0.3f * float(i);
            const float y = float(double(0.2f) * double(sinRadians(wave)) - double(0.65f));
            const float x = float(double(sinRadians(float(i))) + double(shift));
            drawQuadAt(SlotUnicorn, x, y, 0.25f, 0.5f);
        }
    }
    if (now > SecondFormationStart) {
        const float shift = 2.0f - formationOffset(now, SecondFormationStart);
        for (int j = 0; j < FormationSize; ++j) {
            const float wave = 0.3f * float(j);
            const float y = float(double(0.2f) * double(sinRadians(wave)) - double(0.65f) - 0.2);
            const float x = float(double(sinRadians(float(j))) + double(shift));
            drawQuadAt(SlotUnicorn, x, y, -0.25f, 0.5f);
        }
    }
}

// Scene 12's background: an opaque white, blended, full-screen quad. The catalogue has no picture
// for it, so texturing is off while it is drawn; afterwards the state is as a full-screen picture
// leaves it (blending and texturing on, colour white, both matrices as before).
void drawWhiteScreen() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
}

// The composite scenes: set the mode, and restart the phase on the first frame where `baseSet`
// is given.
void updateCompositeScene(int32_t mode, int32_t* baseSet, uint32_t now) {
    compositeMode = mode;
    if (baseSet != nullptr && firstTime(*baseSet)) {
        setCompositeBaseTime(now);
    }
}

void playCue(int cue) {
    playStream(SceneCues[cue].file);
}

} // namespace

void updateScene(int32_t scene, uint32_t now) {
    switch (scene) {
    case 2:
        if (firstTime(scene2CueDone)) {
            playCue(CueIntro);
        }
        break;
    case 3:
        // The start time doubles as the cue's once-flag: 0.0 means scene 3 has not drawn yet.
        if (scene3StartTime == 0.0f) {
            scene3StartTime = float(now);
            playCue(CueSoap);
        }
        break;
    case 4:
        scene4FlickerCount += 1;
        break;
    case 5:
        if (firstTime(scene5CueDone)) {
            playCue(CueKest);
        }
        break;
    case 11:
        scene11FlickerCount += 1;
        break;
    case 13:
        updateCompositeScene(0, &scene13BaseSet, now);
        break;
    case 14:
        // Goes on with the phase scene 13 started.
        updateCompositeScene(1, nullptr, now);
        break;
    case 15:
        updateCompositeScene(0, &scene15BaseSet, now);
        break;
    case 16:
        updateCompositeScene(1, &scene16BaseSet, now);
        break;
    case 17:
        // Goes on with the phase scene 16 started.
        updateCompositeScene(2, nullptr, now);
        break;
    case 18:
        updateCompositeScene(3, &scene18BaseSet, now);
        break;
    default:
        // The other scenes keep no state.
        break;
    }
}

void drawScene(int32_t scene, uint32_t now) {
    switch (scene) {
    case 0:
        drawFullScreenQuad(SlotZvq);
        break;
    case 1:
        drawFullScreenQuad(SlotLogo2);
        break;
    case 2:
        drawFullScreenQuad(SlotNewsLogo);
        break;
    case 3:
        drawParade(now);
        break;
    case 4:
        drawSnowFlicker(scene4FlickerCount);
        break;
    case 5:
        drawFullScreenQuad(SlotKestlog1);
        break;
    case 6:
        drawFullScreenQuad(SlotKestlog2);
        break;
    case 7:
        drawFullScreenQuad(SlotKestlog3);
        break;
    case 8:
        drawFullScreenQuad(SlotKestlog4);
        break;
    case 9:
        drawFullScreenQuad(SlotKestlog5);
        break;
    case 10:
        drawFullScreenQuad(SlotKestlog6);
        break;
    case 11:
        drawSnowFlicker(scene11FlickerCount);
        break;
    case 12:
        // A white flash of about half a second between the snow and the composite. The slides
        // Image1 to Image9 (slots 15 to 22) are loaded with the catalogue but not shown: the
        // scene is far shorter than their two-second steps.
        drawWhiteScreen();
        break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        // The mode and the phase are set by updateScene; the composite draws the whole frame.
        drawComposite(now);
        break;
    case 19:
        drawFullScreenQuad(SlotSunset);
        break;
    default:
        // Above 19 the timeline is over: the frame stays black.
        break;
    }
}

bool sceneIsStill(int32_t scene, uint32_t now) {
    switch (scene) {
    case 3:
    case 4:
    case 11:
        return false;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        return compositeIsStill(now);
    default:
        // A picture, the white flash, or nothing once the timeline is over.
        return true;
    }
}

void resetSceneState() {
    scene2CueDone = 0;
    scene3StartTime = 0.0f;
    scene4FlickerCount = 0;
    scene5CueDone = 0;
    scene11FlickerCount = 0;
    scene13BaseSet = 0;
    scene15BaseSet = 0;
    scene16BaseSet = 0;
    scene18BaseSet = 0;
    compositeMode = 0;
    compositeBaseTime = 0;
}
