// Display surface in a browser: the page's canvas with a WebGL context driven through emscripten's
// fixed-function emulation, and the window's key events. The browser presents the canvas when the
// animation-frame callback returns, so the buffer swap has nothing to do.
#include "platform/Display.h"
#include "platform/DisplayWeb.h"

#include <GL/gl.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>

// GlWeb.js: starts the fixed-function emulation on the current context.
extern "C" void showGlStarted();

namespace {
const char* const CanvasTarget = "#canvas";

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
bool fixedSize = false;
int bufferWidth = 0; // drawing buffer, pixels
int bufferHeight = 0;
int shapeWidth = 0; // the picture's shape, 0:0 for the window's own
int shapeHeight = 0;
double placed[4] = {-1, -1, -1, -1}; // the canvas's box on the page, CSS pixels

// Key messages waiting for pollDisplayKey, oldest first: the key code of each key-down (auto-repeat
// included) and key-up, as the window saw them.
std::deque<int> keyQueue;
bool acceptingKeys = false;
// DOM key codes held down now, and those whose key-up must not reach the show.
std::set<unsigned long> keysHeld;
std::set<unsigned long> swallowKeyUp;
// A page has no window of its own to close: closing the tab ends everything at once. Only the
// test hook asks.
bool closeRequested = false;

// The show's codes: Esc 27, Enter 13 (the keypad's too), Space 32; any other key its DOM key code,
// which is never one of those three.
int showKeyCode(const EmscriptenKeyboardEvent& e) {
    if (std::strcmp(e.key, "Escape") == 0) {
        return 27;
    }
    if (std::strcmp(e.key, "Enter") == 0 || std::strcmp(e.code, "NumpadEnter") == 0) {
        return 13;
    }
    if (std::strcmp(e.key, " ") == 0 || std::strcmp(e.code, "Space") == 0) {
        return 32;
    }
    const int code = int(e.keyCode);
    return code == 27 || code == 13 || code == 32 ? 0 : code;
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    if (down) {
        keysHeld.insert(e->keyCode);
    } else {
        keysHeld.erase(e->keyCode);
        if (swallowKeyUp.erase(e->keyCode) > 0) {
            return EM_FALSE;
        }
    }
    if (!acceptingKeys) {
        return EM_FALSE;
    }
    const int code = showKeyCode(*e);
    if (code != 0) {
        keyQueue.push_back(code);
    }
    // The show's keys are its own: Space must not scroll the page, Enter must not press a button.
    return code == 27 || code == 13 || code == 32 ? EM_TRUE : EM_FALSE;
}

void setViewport() {
    glViewport(0, 0, bufferWidth, bufferHeight);
}

// Sizes and places the canvas: the largest box of the shape that the window holds, centred (the
// whole window without a shape). Gives its size in CSS pixels.
void placeCanvas(double& cssWidth, double& cssHeight) {
    const double windowWidth = EM_ASM_DOUBLE({ return window.innerWidth; });
    const double windowHeight = EM_ASM_DOUBLE({ return window.innerHeight; });
    cssWidth = windowWidth;
    cssHeight = windowHeight;
    if (shapeWidth > 0 && shapeHeight > 0) {
        cssWidth = std::min(windowWidth, windowHeight * shapeWidth / shapeHeight);
        cssHeight = cssWidth * shapeHeight / shapeWidth;
    }
    const double box[4] = {cssWidth, cssHeight, (windowWidth - cssWidth) / 2,
                           (windowHeight - cssHeight) / 2};
    if (std::equal(box, box + 4, placed)) {
        return;
    }
    std::copy(box, box + 4, placed);
    EM_ASM(
        {
            var canvas = document.getElementById('canvas');
            if (!canvas)
                return;
            canvas.style.position = 'absolute';
            canvas.style.width = $0 + 'px';
            canvas.style.height = $1 + 'px';
            canvas.style.left = $2 + 'px';
            canvas.style.top = $3 + 'px';
        },
        box[0], box[1], box[2], box[3]);
}

// The canvas's box times the screen's pixel density, at least one pixel each way.
void windowBufferSize(int& width, int& height) {
    double cssWidth = 0;
    double cssHeight = 0;
    placeCanvas(cssWidth, cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = int(std::lround(cssWidth * ratio));
    height = int(std::lround(cssHeight * ratio));
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
}
} // namespace

void setWebDisplayShape(int aspectWidth, int aspectHeight) {
    const bool given = aspectWidth > 0 && aspectHeight > 0;
    shapeWidth = given ? aspectWidth : 0;
    shapeHeight = given ? aspectHeight : 0;
}

void createWebDisplay(int width, int height, bool keepDrawing) {
    fixedSize = width > 0 && height > 0;
    if (fixedSize) {
        bufferWidth = width;
        bufferHeight = height;
        emscripten_set_element_css_size(CanvasTarget, width, height);
    } else {
        windowBufferSize(bufferWidth, bufferHeight);
    }
    emscripten_set_canvas_element_size(CanvasTarget, bufferWidth, bufferHeight);

    // RGB with 8 bits a channel, nothing else: no alpha, depth, stencil or multisampling, as the
    // desktop context asks for.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = keepDrawing ? EM_TRUE : EM_FALSE;
    // WebGL 2 takes pictures of any size with repeat wrapping, as desktop GL does; WebGL 1 only
    // powers of two.
    attributes.majorVersion = 2;
    context = emscripten_webgl_create_context(CanvasTarget, &attributes);
    if (context <= 0) {
        attributes.majorVersion = 1;
        context = emscripten_webgl_create_context(CanvasTarget, &attributes);
    }
    if (context <= 0) {
        // Nothing could be drawn, and the emulation cannot start without a context: say so.
        std::fprintf(stderr, "Display: this browser gives the page no WebGL context\n");
        std::abort();
    }
    emscripten_webgl_make_context_current(context);
    // The emulation starts itself only for contexts that the runtime makes; this one is the page's.
    showGlStarted();
    setViewport();

    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
}

void createDisplay() {
    createWebDisplay(0, 0, false);
}

void createHiddenDisplay(int width, int height) {
    createWebDisplay(width, height, true);
    EM_ASM({
        var canvas = document.getElementById('canvas');
        if (canvas)
            canvas.style.visibility = 'hidden';
    });
}

void fitWebDisplay() {
    if (fixedSize || context <= 0) {
        return;
    }
    int width = 0;
    int height = 0;
    windowBufferSize(width, height);
    if (width != bufferWidth || height != bufferHeight) {
        bufferWidth = width;
        bufferHeight = height;
        emscripten_set_canvas_element_size(CanvasTarget, width, height);
        setViewport();
    }
}

void acceptWebDisplayKeys(bool accept) {
    if (accept && !acceptingKeys) {
        // A new run: no message of the last one carries over, nor its request to close. The key
        // that started the run is the page's gesture, as a launch is on the desktop, not a
        // message to the show: its key-up is dropped, so the shared Enter/Space count starts at
        // 0 as every run's does.
        keyQueue.clear();
        swallowKeyUp = keysHeld;
        closeRequested = false;
    }
    acceptingKeys = accept;
}

int pollDisplayKey() {
    if (keyQueue.empty()) {
        return 0;
    }
    const int code = keyQueue.front();
    keyQueue.pop_front();
    return code;
}

bool displayCloseRequested() {
    return closeRequested;
}

bool displayIsOpen() {
    return context > 0;
}

// The browser shows the canvas once the animation frame's callback returns.
void presentDisplay() {}

int displayWidth() {
    return context > 0 ? bufferWidth : 0;
}

int displayHeight() {
    return context > 0 ? bufferHeight : 0;
}

// The page's own controls (a phone has no keys): a button's press as the key's key-down and
// key-up, through the same queue as the keyboard's, while the show takes keys.
extern "C" EMSCRIPTEN_KEEPALIVE void showDisplayKeyMessage(int keyCode) {
    if (acceptingKeys) {
        keyQueue.push_back(keyCode);
    }
}

void pushDisplayKeyEvent(int keyCode, bool) {
    keyQueue.push_back(keyCode);
}

void pushDisplayKeyPress(int keyCode) {
    // The page takes key-down and key-up events only: typing makes nothing between them.
    keyQueue.push_back(keyCode);
    keyQueue.push_back(keyCode);
}

void pushDisplayCloseEvent() {
    closeRequested = true;
}

void pushDisplayOtherEvent() {
    // Another kind of event reads as key code 0, as a frame with none does.
    keyQueue.push_back(0);
}
