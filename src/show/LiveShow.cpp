#include "show/LiveShow.h"

#include "platform/Display.h"
#include "platform/ShowClock.h"
#include "show/Show.h"

void pollInput() {
    lastMessage = pollDisplayKey();
    handleKey(lastMessage);
    // A request from the window manager to close the window ends the show as Esc does.
    if (displayCloseRequested()) {
        requestQuit();
    }
}

void showFrame() {
    showTimeMs = readShowClock();
    renderFrame(showTimeMs);
    pollInput();
    presentDisplay();
}

int showMain() {
    startShow([] {
        createDisplay();
        return true;
    });
    while (!quitRequested) {
        showFrame();
    }
    return 0;
}
