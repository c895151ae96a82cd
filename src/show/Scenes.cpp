#include "show/Scenes.h"

#include "draw/Composite.h"
#include "draw/Quads.h"
#include "manifest/Manifest.h"

#include <GL/gl.h>

#include <vector>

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
// second, ... in turn. The remainder is taken on the signed counter, which never goes below 0.
void drawFlicker(const SceneEntry& entry, int32_t counter) {
    drawFullScreenQuad(entry.slots[counter % 3]);
}

// Screen-space sprite offset (NDC units) of a formation that started at `start` ms: 0.21 a second.
float formationOffset(uint32_t now, uint32_t start) {
    return float(double(now - start) * double(0.00021f));
}

// `background` full screen, then every sprite from `sprite`, the parade timed from `start`, the
// show clock of its scene's first frame.
void drawParade(int background, int sprite, float start, uint32_t now) {
    // The background full screen as drawFullScreenQuad draws it (-1 + 2 is 1 exactly), first of
    // the quads, so that a drawer may leave out what the sprites hide of it.
    blendQuads();
    std::vector<SlotQuad> quads;
    quads.reserve(9 + 2 * FormationSize);
    quads.push_back(SlotQuad{background, -1.0f, -1.0f, 2.0f, 2.0f});

    // Parade time grows by 0.07 a second from the scene's first frame.
    const float t = float((double(now) - double(start)) * double(0.00007f));
    static const float lag[8] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
    for (float c : lag) {
        quads.push_back(SlotQuad{sprite, t - c, -0.65f, 0.25f, 0.5f});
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
            quads.push_back(SlotQuad{sprite, x, y, 0.25f, 0.5f});
        }
    }
    if (now > SecondFormationStart) {
        const float shift = 2.0f - formationOffset(now, SecondFormationStart);
        for (int j = 0; j < FormationSize; ++j) {
            const float wave = 0.3f * float(j);
            const float y = float(double(0.2f) * double(sinRadians(wave)) - double(0.65f) - 0.2);
            const float x = float(double(sinRadians(float(j))) + double(shift));
            quads.push_back(SlotQuad{sprite, x, y, -0.25f, 0.5f});
        }
    }
    drawQuadsAt(quads);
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

bool onTimeline(int32_t scene) {
    return scene >= 0 && scene < SceneCount;
}

} // namespace

void updateScene(ShowState& show, int32_t scene, uint32_t now, const SoundSink& sounds,
                 const SceneEntry* scenes) {
    if (!onTimeline(scene)) {
        return;
    }
    const SceneEntry& entry = scenes[scene];
    SceneState& own = show.scenes[scene];
    switch (entry.draws) {
    case SceneDraws::Parade:
        // 0.0 means the parade has not drawn yet; its start doubles as its cue's once-flag.
        if (own.startTime == 0.0f) {
            own.startTime = float(now);
            if (entry.cue != NoCue) {
                sounds(CueFiles[entry.cue], now);
            }
        }
        return;
    case SceneDraws::Flicker:
        own.flickerCount += 1;
        break;
    case SceneDraws::Composite:
        show.composite.compositeMode = entry.compositeMode;
        if (entry.restartsPhase && firstTime(own.baseSet)) {
            setCompositeBaseTime(show.composite, now);
        }
        break;
    case SceneDraws::Picture:
    case SceneDraws::WhiteFlash:
        break;
    }
    if (entry.cue != NoCue && firstTime(own.cueDone)) {
        sounds(CueFiles[entry.cue], now);
    }
}

void drawScene(const ShowState& show, int32_t scene, uint32_t now, const SceneEntry* scenes) {
    if (!onTimeline(scene)) {
        // Past the last scene the timeline is over: the frame stays black.
        return;
    }
    const SceneEntry& entry = scenes[scene];
    const SceneState& own = show.scenes[scene];
    switch (entry.draws) {
    case SceneDraws::Picture:
        drawFullScreenQuad(entry.slots[0]);
        break;
    case SceneDraws::Parade:
        drawParade(entry.slots[0], entry.slots[1], own.startTime, now);
        break;
    case SceneDraws::Flicker:
        drawFlicker(entry, own.flickerCount);
        break;
    case SceneDraws::WhiteFlash:
        drawWhiteScreen();
        break;
    case SceneDraws::Composite:
        // The mode and the phase are set by updateScene; the composite draws the whole frame.
        drawComposite(show.composite, now);
        break;
    }
}

bool sceneIsStill(const ShowState& show, int32_t scene, uint32_t now, const SceneEntry* scenes) {
    if (!onTimeline(scene)) {
        return true;
    }
    switch (scenes[scene].draws) {
    case SceneDraws::Parade:
    case SceneDraws::Flicker:
        return false;
    case SceneDraws::Composite:
        return compositeIsStill(show.composite, now);
    case SceneDraws::Picture:
    case SceneDraws::WhiteFlash:
        break;
    }
    return true;
}
