/*
 * Draws textured quads in normalised device coordinates and wraps float sine and square root.
 * drawSlotQuad binds a catalogue slot and pushes both matrices to identity, so the caller's
 * transforms never move the quad, then restores them. drawQuadsAt sends a batch either to a drawer
 * the host set or to drawQuadAt, one quad at a time. drawFlippedQuad instead uses whatever
 * texture, matrices and state are current.
 */
#include "draw/Quads.h"

#include "textures/TextureLibrary.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Binds the slot, draws its picture with texel (0, 0) at (x0, y0) and the opposite corner at
// (x1, y1) in opaque white, with both matrices at identity for the quad and restored after it.
void drawSlotQuad(int slot, float x0, float y0, float x1, float y1) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureSlots[slot]);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y0, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x1, y1, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x0, y1, 0.0f);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Ending in modelview leaves later glTranslatef and glScalef calls acting on that matrix.
    glMatrixMode(GL_MODELVIEW);
}

QuadsDrawer quadsDrawer = nullptr;

} // namespace

void drawQuadsAt(const std::vector<SlotQuad>& quads) {
    // A drawer that has been set replaces the per-quad loop entirely.
    if (quadsDrawer) {
        quadsDrawer(quads);
        return;
    }
    for (const SlotQuad& q : quads) {
        drawQuadAt(q.slot, q.x, q.y, q.w, q.h);
    }
}

void setQuadsDrawer(QuadsDrawer drawer) {
    quadsDrawer = drawer;
}

void blendQuads() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawFullScreenQuad(int slot) {
    blendQuads();
    drawSlotQuad(slot, -1.0f, -1.0f, 1.0f, 1.0f);
}

// For example, x = -1, y = 0.5, w = 0.5, h = -0.5 gives corners (-1, 0.5) and (-0.5, 0), which
// puts texel row 0 at the top and mirrors the picture.
void drawQuadAt(int slot, float x, float y, float w, float h) {
    const float right = x + w;
    const float top = y + h;
    drawSlotQuad(slot, x, y, right, top);
}

void drawFlippedQuad() {
    glBegin(GL_QUADS);
    // t = 1 sits at the bottom edge, so a file whose first row is its top shows upright.
    glTexCoord2d(0.0, 1.0);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2d(1.0, 1.0);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2d(1.0, 0.0);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2d(0.0, 0.0);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

float sinDegrees(int degrees) {
    // Pi is 3.14159 here, so sinDegrees(180) is about 2.5e-6 rather than 0.
    const float radians = float(double(degrees) * double(3.14159f) / double(180.0f));
    return float(std::sin(double(radians)));
}

float sinRadians(float radians) {
    return float(std::sin(double(radians)));
}

float sinFloat(float radians) {
    return float(std::sin(double(radians)));
}

float sqrtFloat(float value) {
    return std::sqrt(value);
}
