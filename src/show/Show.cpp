#include "show/Show.h"

#include "draw/Composite.h"
#include "draw/FishTableau.h"
#include "platform/ShowClock.h"
#include "show/Scenes.h"
#include "show/Sound.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>
#include <cstdio>

uint32_t showTimeMs = 0;
int32_t currentScene = 0;
bool quitRequested = false;
int32_t keyMessageCount = 0;
int lastMessage = 0;

void requestQuit() {
    quitRequested = true;
}

void skipScene() {
    currentScene += 1;
}

void advanceScene(uint32_t now) {
    for (int i = 1; i <= SceneCount; ++i) {
        if (currentScene == i - 1 && SceneEndTimes[currentScene] < now) {
            currentScene += 1;
        }
        if (currentScene == SceneCount) {
            requestQuit();
        }
    }
}

namespace {
// Opaque black, and both matrices to identity with the modelview one current. Nothing else is
// reset: blending and texturing stay as the last frame left them.
void clearFrame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
} // namespace

void advanceFrame(uint32_t now) {
    advanceScene(now);
    updateScene(currentScene, now);
}

void drawFrame(uint32_t now) {
    clearFrame();
    drawScene(currentScene, now);
}

void renderFrame(uint32_t now) {
    clearFrame();
    advanceFrame(now);
    drawScene(currentScene, now);
}

namespace {
// Enter and Space share one counter and act on every second message either of them counts, so a
// press acts on its key-up.
bool countKeyMessage() {
    int32_t counted = keyMessageCount;
    keyMessageCount += 1;
    return counted % 2 != 0;
}
} // namespace

void handleKey(int keyCode) {
    if (keyCode == 27) {
        requestQuit();
    }
    if (keyCode == 13 && countKeyMessage()) {
        skipScene();
    }
    if (keyCode == 32 && countKeyMessage()) {
        std::printf("%i\n", static_cast<int>(readShowClock()));
        std::fflush(stdout);
    }
}

bool startShow(const std::function<bool()>& openDisplay, bool fishPictures) {
    initSound();
    playStream(MusicFile);
    if (!openDisplay()) {
        return false;
    }
    loadCatalogueTextures();
    loadCompositeTextures();
    if (fishPictures) {
        loadFishTextures();
    }
    return true;
}

void resetShow() {
    resetTimeline();
    resetSceneState();
    resetFishTableau();
}

void resetTimeline() {
    showTimeMs = 0;
    currentScene = 0;
    quitRequested = false;
    keyMessageCount = 0;
    lastMessage = 0;
}
