#pragma once
// The window of a tool that shows the show at a desk rather than on the show's own full-screen
// surface (the preview): resizable, titled, full screen on request, with an OpenGL context made
// as the show's (double-buffered RGB 8-8-8, compatibility profile, no depth, stencil, alpha or
// accumulation buffer requested) and events that keep their modifiers and positions. One window a
// process; the show's display (Display.h) is another backend and is not touched here.
#include <string>

// The keys a tool acts on; every other key is Other.
enum class PreviewKey {
    Other,
    Escape,
    Space,
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    Comma,
    Period,
    L,
    F,
    M,
    O,
};

struct PreviewEvent {
    enum class Kind {
        Key,    // a key went down (or repeats while held)
        Click,  // the left mouse button went down
        Resize, // the drawable changed size
        Close,  // the window's close button, or the session asks the program to end
        Expose, // the window must be drawn again
    };
    Kind kind = Kind::Expose;
    PreviewKey key = PreviewKey::Other;
    bool shift = false;  // either Shift key held (Key, Click)
    bool repeat = false; // a key held down repeating (Key)
    // Click: the pixel of the drawable under the pointer, from its top-left corner. Resize: the
    // drawable's new size.
    int x = 0;
    int y = 0;
};

// Opens the window, `width` x `height` in screen units (the drawable may have more pixels on a
// high-DPI screen), centred, with the context current and buffer swaps tied to the display's
// refresh where the driver allows. False, with `error` set, if the window or the context cannot
// be made.
bool openPreviewWindow(int width, int height, const std::string& title, std::string& error);

// The title, UTF-8.
void setPreviewWindowTitle(const std::string& title);

// Full screen at the desktop's resolution (on) or back to the window (off).
void setPreviewFullScreen(bool on);
bool previewFullScreen();

// The drawable's size in pixels.
void previewDrawableSize(int& width, int& height);

// Takes the next event: at once when one is pending, else waits up to `waitMs` milliseconds
// (0: does not wait). False when none came.
bool nextPreviewEvent(PreviewEvent& event, int waitMs);

// Shows the frame drawn (the buffer swap).
void presentPreviewWindow();
