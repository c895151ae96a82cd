// The preview's window over SDL2. Made and used on the main thread; process exit takes it.
#include "platform/PreviewWindow.h"

#include "platform/SdlCommon.h"

#include <SDL.h>

namespace {
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;

PreviewKey keyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
        return PreviewKey::Escape;
    case SDLK_SPACE:
        return PreviewKey::Space;
    case SDLK_LEFT:
        return PreviewKey::Left;
    case SDLK_RIGHT:
        return PreviewKey::Right;
    case SDLK_PAGEUP:
        return PreviewKey::PageUp;
    case SDLK_PAGEDOWN:
        return PreviewKey::PageDown;
    case SDLK_HOME:
        return PreviewKey::Home;
    case SDLK_COMMA:
        return PreviewKey::Comma;
    case SDLK_PERIOD:
        return PreviewKey::Period;
    case SDLK_l:
        return PreviewKey::L;
    case SDLK_f:
        return PreviewKey::F;
    case SDLK_m:
        return PreviewKey::M;
    case SDLK_o:
        return PreviewKey::O;
    default:
        return PreviewKey::Other;
    }
}

// Window coordinates (screen units) to drawable pixels.
void toDrawable(int x, int y, int& px, int& py) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    px = ww > 0 ? int(int64_t(x) * dw / ww) : x;
    py = wh > 0 ? int(int64_t(y) * dh / wh) : y;
}

// Turns an SDL event into one of ours; false for events a preview has no use for.
bool translate(const SDL_Event& e, PreviewEvent& out) {
    out = PreviewEvent{};
    switch (e.type) {
    case SDL_QUIT:
        out.kind = PreviewEvent::Kind::Close;
        return true;
    case SDL_KEYDOWN:
        out.kind = PreviewEvent::Kind::Key;
        out.key = keyOf(e.key.keysym.sym);
        out.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        out.repeat = e.key.repeat != 0;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        out.kind = PreviewEvent::Kind::Click;
        out.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        toDrawable(e.button.x, e.button.y, out.x, out.y);
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = PreviewEvent::Kind::Close;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = PreviewEvent::Kind::Resize;
            SDL_GL_GetDrawableSize(window, &out.x, &out.y);
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            out.kind = PreviewEvent::Kind::Expose;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}
} // namespace

bool openPreviewWindow(int width, int height, const std::string& title, std::string& error) {
    // A window among others: leave the desktop's compositor on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (startSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // With no display SDL falls back to a driver that shows nothing; a preview nobody can see
    // is no use unless that driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                "xvfb-run runs it on a virtual one";
        return false;
    }
    requestShowPixelFormat();
    window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot make an OpenGL context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Adaptive where offered, else plain: a preview has no need to draw faster than the screen.
    if (SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    }
    return true;
}

void setPreviewWindowTitle(const std::string& title) {
    if (window) {
        SDL_SetWindowTitle(window, title.c_str());
    }
}

void setPreviewFullScreen(bool on) {
    if (window) {
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool previewFullScreen() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void previewDrawableSize(int& width, int& height) {
    width = 0;
    height = 0;
    if (window) {
        SDL_GL_GetDrawableSize(window, &width, &height);
    }
}

bool nextPreviewEvent(PreviewEvent& event, int waitMs) {
    SDL_Event e;
    // Events a preview does not use are skipped without ending the wait early.
    const Uint32 deadline = SDL_GetTicks() + Uint32(waitMs > 0 ? waitMs : 0);
    for (;;) {
        const int left = int(deadline - SDL_GetTicks());
        const bool got =
            waitMs > 0 && left > 0 ? SDL_WaitEventTimeout(&e, left) != 0 : SDL_PollEvent(&e) != 0;
        if (!got) {
            return false;
        }
        if (translate(e, event)) {
            return true;
        }
    }
}

void presentPreviewWindow() {
    if (window) {
        SDL_GL_SwapWindow(window);
    }
}
