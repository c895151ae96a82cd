#include "draw/Composite.h"

#include "draw/Quads.h"
#include "manifest/Manifest.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>

uint32_t compositeTextures[CompositePictureCount] = {};

namespace {

// The composite quad squeezed into the band y = -1 .. 0.3, image t = 0 at its top edge.
void drawFigureQuad() {
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2d(1, 1);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2d(1, 0);
    glVertex3f(1.0f, 0.3f, 0.0f);
    glTexCoord2d(0, 0);
    glVertex3f(-1.0f, 0.3f, 0.0f);
    glEnd();
}

// Whether mode 3 still moves its figure at phase time t: it rises for the first 1.5 s.
bool figureRising(float t) {
    return double(t) - double(1.5f) < 0.0;
}

// The texture of the mode's `layer`th picture (0 the back, 1 the front).
uint32_t layerTexture(uint32_t mode, int layer) {
    return compositeTextures[CompositeModePictures[mode][layer]];
}

} // namespace

bool loadCompositeTextures() {
    // Each name is stored before the next load, so a failing file leaves the earlier ones set.
    for (int picture = 0; picture < CompositePictureCount; ++picture) {
        compositeTextures[picture] = loadTexture(CompositePictures[picture]);
    }
    return true;
}

float compositePhaseSeconds(const CompositeState& composite, uint32_t now) {
    // The base is never later than now, so the unsigned difference does not wrap.
    return float(double(now - composite.compositeBaseTime) / double(1000.0f));
}

bool compositeIsStill(const CompositeState& composite, uint32_t now) {
    const uint32_t mode = uint32_t(composite.compositeMode);
    if (mode == 1) {
        return false;
    }
    return mode != 3 || !figureRising(compositePhaseSeconds(composite, now));
}

void setCompositeBaseTime(CompositeState& composite, uint32_t now) {
    composite.compositeBaseTime = now;
}

void drawComposite(const CompositeState& composite, uint32_t now) {
    // The composite owns the whole frame: whatever was drawn before it is discarded.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float t = compositePhaseSeconds(composite, now);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    // Unsigned, so that negative modes count as too large: the frame stays black.
    const uint32_t mode = uint32_t(composite.compositeMode);
    if (mode > 3) {
        return;
    }

    if (mode == 0 || mode == 1) {
        // The light layer, enlarged so that its edges lie off screen.
        glScalef(1.1f, 1.1f, 1.1f);
        if (mode == 1) {
            const float shake = 80.0f * t;
            glTranslatef(0.05f * sinFloat(shake), 0.0f, 0.0f);
        }
        glBindTexture(GL_TEXTURE_2D, layerTexture(mode, 0));
        drawFlippedQuad();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        if (mode == 0) {
            return;
        }
        // Take the shake back so that the bang layer stays centred, then pulse it.
        const float shake = 80.0f * t;
        glTranslatef(-0.05f * sinFloat(shake), 0.0f, 0.0f);
        const float pulse = 10.0f * t;
        const float s = 0.7f + 0.2f * sinFloat(pulse);
        glScalef(s, s, s);
        glBindTexture(GL_TEXTURE_2D, layerTexture(mode, 1));
        drawFlippedQuad();
        return;
    }

    glBindTexture(GL_TEXTURE_2D, layerTexture(mode, 0));
    drawFlippedQuad();
    if (mode == 2) {
        return;
    }
    // The figure rises from 1.5 below its rest place at one unit a second, then stays.
    if (figureRising(t)) {
        glTranslatef(0.0f, t - 1.5f, 0.0f);
    }
    glBindTexture(GL_TEXTURE_2D, layerTexture(mode, 1));
    drawFigureQuad();
}
