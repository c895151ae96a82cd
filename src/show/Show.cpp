#include "show/Show.h"

#include "draw/Composite.h"
#include "draw/FishTableau.h"
#include "platform/ShowClock.h"
#include "show/Scenes.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>
#include <cstdio>

void requestQuit(ShowState& show) {
    show.quitRequested = true;
}

void skipScene(ShowState& show) {
    show.currentScene += 1;
}

void advanceScene(ShowState& show, uint32_t now) {
    for (int i = 1; i <= SceneCount; ++i) {
        if (show.currentScene == i - 1 && SceneEndTimes[show.currentScene] < now) {
            show.currentScene += 1;
        }
        if (show.currentScene == SceneCount) {
            requestQuit(show);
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

void advanceFrame(ShowState& show, uint32_t now, const SoundSink& sounds,
                  const SceneEntry* scenes) {
    show.showTimeMs = now;
    advanceScene(show, now);
    updateScene(show, show.currentScene, now, sounds, scenes);
}

void drawFrame(const ShowState& show, const SceneEntry* scenes) {
    clearFrame();
    drawScene(show, show.currentScene, show.showTimeMs, scenes);
}

void renderFrame(ShowState& show, uint32_t now, const SoundSink& sounds) {
    clearFrame();
    advanceFrame(show, now, sounds);
    drawScene(show, show.currentScene, now);
}

namespace {
// Enter and Space share one counter and act on every second message either of them counts, so a
// press acts on its key-up.
bool countKeyMessage(ShowState& show) {
    int32_t counted = show.keyMessageCount;
    show.keyMessageCount += 1;
    return counted % 2 != 0;
}
} // namespace

void handleKey(ShowState& show, int keyCode) {
    if (keyCode == 27) {
        requestQuit(show);
    }
    if (keyCode == 13 && countKeyMessage(show)) {
        skipScene(show);
    }
    if (keyCode == 32 && countKeyMessage(show)) {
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
