// Display surface over SDL2: one window, one OpenGL compatibility context current on the main
// thread until the process ends. Nothing here is ever torn down; process exit takes it all.
#include "platform/Display.h"

#include "platform/SdlCommon.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <initializer_list>

namespace {
SDL_Window* displayWindow = nullptr;
SDL_GLContext displayGLContext = nullptr;
bool closeRequested = false;

void initVideo() {
    startSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The poll takes one event a frame, so only events that a window of the show's own would be
    // sent may queue: SDL's text input (on by default) would put a text event between a key's
    // down and up, and a press and release within one frame would then be read on frames 1 and 3.
    SDL_StopTextInput();
    for (Uint32 type : {SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_TEXTEDITING_EXT, SDL_KEYMAPCHANGED,
                        SDL_CLIPBOARDUPDATE, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED}) {
        SDL_EventState(type, SDL_IGNORE);
    }
}

void openWindow(int x, int y, int width, int height, Uint32 flags) {
    // Keep the desktop's resolution and compositor as they are while the show runs.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    initVideo();
    requestShowPixelFormat();
    // The window has no border to show its title; the task bar and the window switcher do.
    displayWindow = SDL_CreateWindow("show", x, y, width, height,
                                     flags | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    closeRequested = false;
    displayGLContext = SDL_GL_CreateContext(displayWindow);
    SDL_GL_MakeCurrent(displayWindow, displayGLContext);
    // The context's first viewport is the drawable at creation time; set it from the drawable
    // explicitly so a high-DPI screen is covered whole, not only its point-sized corner.
    glViewport(0, 0, displayWidth(), displayHeight());
}
} // namespace

void createDisplay() {
    initVideo();
    SDL_DisplayMode mode{};
    int width = 640;
    int height = 480;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    openWindow(0, 0, width, height,
               SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN);
    SDL_ShowCursor(SDL_DISABLE);
}

void createHiddenDisplay(int width, int height) {
    openWindow(0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
}

int pollDisplayKey() {
    SDL_Event event;
    if (!SDL_PollEvent(&event)) {
        return 0;
    }
    // A close request arrives as the window's close event, then a quit event when it was the last
    // window; either counts. With SDL's signal handlers off, no signal becomes a quit event.
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        closeRequested = true;
        return 0;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return 0;
    }
    SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_KP_ENTER) {
        return 13;
    }
    return static_cast<int>(key);
}

bool displayCloseRequested() {
    return closeRequested;
}

bool displayIsOpen() {
    return displayWindow != nullptr;
}

void presentDisplay() {
    if (displayWindow) {
        // A window system's swap hands the frame to the renderer itself; the offscreen driver's
        // swap on its pbuffer does nothing, and a software renderer then keeps every frame's
        // commands queued: memory grows without bound and frames fall ever further behind the
        // clock. Flushing first makes each frame be drawn on every driver.
        glFlush();
        SDL_GL_SwapWindow(displayWindow);
    }
}

int displayWidth() {
    int width = 0;
    int height = 0;
    if (displayWindow) {
        SDL_GL_GetDrawableSize(displayWindow, &width, &height);
    }
    return width;
}

int displayHeight() {
    int width = 0;
    int height = 0;
    if (displayWindow) {
        SDL_GL_GetDrawableSize(displayWindow, &width, &height);
    }
    return height;
}

void pushDisplayKeyEvent(int keyCode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = keyCode;
    if (displayWindow) {
        event.key.windowID = SDL_GetWindowID(displayWindow);
    }
    SDL_PushEvent(&event);
}

void pushDisplayKeyPress(int keyCode) {
    pushDisplayKeyEvent(keyCode, true);
    if (keyCode >= ' ' && keyCode < 127 && SDL_GetEventState(SDL_TEXTINPUT) == SDL_ENABLE) {
        // What SDL's keyboard adds between the two for a key that types, while text events are
        // wanted.
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = char(keyCode);
        if (displayWindow) {
            text.text.windowID = SDL_GetWindowID(displayWindow);
        }
        SDL_PushEvent(&text);
    }
    pushDisplayKeyEvent(keyCode, false);
}

void pushDisplayCloseEvent() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    if (displayWindow) {
        event.window.windowID = SDL_GetWindowID(displayWindow);
    }
    SDL_PushEvent(&event);
}

void pushDisplayOtherEvent() {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 3;
    SDL_PushEvent(&event);
}
