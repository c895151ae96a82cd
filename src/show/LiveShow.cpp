#include "show/LiveShow.h"

#include "platform/Display.h"
#include "platform/ShowClock.h"
#include "show/Show.h"

void pollInput(ShowState& show) {
    show.lastMessage = pollDisplayKey();
    handleKey(show, show.lastMessage);
    // A request from the window manager to close the window ends the show as Esc does.
    if (displayCloseRequested()) {
        requestQuit(show);
    }
}

void showFrame(ShowState& show) {
    renderFrame(show, readShowClock(), playLive);
    pollInput(show);
    presentDisplay();
}

int showMain(ShowState& show) {
    startShow([] {
        createDisplay();
        return true;
    });
    while (!show.quitRequested) {
        showFrame(show);
    }
    return 0;
}
