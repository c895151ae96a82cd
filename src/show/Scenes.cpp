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

// A flicker counter counts its scene's frames from 1, so the pictures go second, third, first,
// second, ... in turn. The remainder is taken on the signed counter.
void drawFlicker(const SceneEntry& entry, int32_t counter) {
    drawFullScreenQuad(entry.slots[0] + counter % 3);
}

// Screen-space sprite offset (NDC units) of a formation that started at `start` ms: 0.21 a second.
float formationOffset(uint32_t now, uint32_t start) {
    return float(double(now - start) * double(0.00021f));
}

// `background` full screen, then every sprite from `sprite`.
void drawParade(int background, int sprite, uint32_t now) {
    drawFullScreenQuad(background);

    // Parade time grows by 0.07 a second from scene 3's first frame.
    const float t = float((double(now) - double(scene3StartTime)) * double(0.00007f));
    static const float lag[8] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
    for (float c : lag) {
        drawQuadAt(sprite, t - c, -0.65f, 0.25f, 0.5f);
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
            drawQuadAt(sprite, x, y, 0.25f, 0.5f);
        }
    }
    if (now > SecondFormationStart) {
        const float shift = 2.0f - formationOffset(now, SecondFormationStart);
        for (int j = 0; j < FormationSize; ++j) {
            const float wave = 0.3f * float(j);
            const float y = float(double(0.2f) * double(sinRadians(wave)) - double(0.65f) - 0.2);
            const float x = float(double(sinRadians(float(j))) + double(shift));
            drawQuadAt(sprite, x, y, -0.25f, 0.5f);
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

// The state each scene keeps, by the scene that owns it: its cue's once-flag, its flicker counter,
// its phase restart's once-flag. The parade's start time doubles as its cue's once-flag.
struct SceneState {
    int32_t* cueDone = nullptr;
    int32_t* flickerCount = nullptr;
    int32_t* baseSet = nullptr;
};

SceneState stateOf(int32_t scene) {
    switch (scene) {
    case 2:
        return {&scene2CueDone, nullptr, nullptr};
    case 4:
        return {nullptr, &scene4FlickerCount, nullptr};
    case 5:
        return {&scene5CueDone, nullptr, nullptr};
    case 11:
        return {nullptr, &scene11FlickerCount, nullptr};
    case 13:
        return {nullptr, nullptr, &scene13BaseSet};
    case 15:
        return {nullptr, nullptr, &scene15BaseSet};
    case 16:
        return {nullptr, nullptr, &scene16BaseSet};
    case 18:
        return {nullptr, nullptr, &scene18BaseSet};
    default:
        return {};
    }
}

bool onTimeline(int32_t scene) {
    return scene >= 0 && scene < SceneCount;
}

} // namespace

void updateScene(int32_t scene, uint32_t now) {
    if (!onTimeline(scene)) {
        return;
    }
    const SceneEntry& entry = Scenes[scene];
    const SceneState state = stateOf(scene);
    switch (entry.draws) {
    case SceneDraws::Parade:
        // 0.0 means the parade has not drawn yet.
        if (scene3StartTime == 0.0f) {
            scene3StartTime = float(now);
            playStream(CueFiles[entry.cue]);
        }
        return;
    case SceneDraws::Flicker:
        *state.flickerCount += 1;
        break;
    case SceneDraws::Composite:
        compositeMode = entry.compositeMode;
        if (entry.restartsPhase && firstTime(*state.baseSet)) {
            setCompositeBaseTime(now);
        }
        break;
    case SceneDraws::Picture:
    case SceneDraws::WhiteFlash:
        break;
    }
    if (entry.cue != NoCue && firstTime(*state.cueDone)) {
        playStream(CueFiles[entry.cue]);
    }
}

void drawScene(int32_t scene, uint32_t now) {
    if (!onTimeline(scene)) {
        // Past the last scene the timeline is over: the frame stays black.
        return;
    }
    const SceneEntry& entry = Scenes[scene];
    switch (entry.draws) {
    case SceneDraws::Picture:
        drawFullScreenQuad(entry.slots[0]);
        break;
    case SceneDraws::Parade:
        drawParade(entry.slots[0], entry.slots[1], now);
        break;
    case SceneDraws::Flicker:
        drawFlicker(entry, *stateOf(scene).flickerCount);
        break;
    case SceneDraws::WhiteFlash:
        drawWhiteScreen();
        break;
    case SceneDraws::Composite:
        // The mode and the phase are set by updateScene; the composite draws the whole frame.
        drawComposite(now);
        break;
    }
}

bool sceneIsStill(int32_t scene, uint32_t now) {
    if (!onTimeline(scene)) {
        return true;
    }
    switch (Scenes[scene].draws) {
    case SceneDraws::Parade:
    case SceneDraws::Flicker:
        return false;
    case SceneDraws::Composite:
        return compositeIsStill(now);
    case SceneDraws::Picture:
    case SceneDraws::WhiteFlash:
        break;
    }
    return true;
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
