#pragma once

// The show's only window and its OpenGL context. Results of the windowing calls are not
// examined: if something cannot be made, start-up goes on as if it had been.

// Opens a borderless, always-on-top window covering the primary display at its current
// resolution from (0, 0), makes a double-buffered RGB 8-8-8 compatibility context current
// (no depth, stencil, alpha or accumulation buffer requested) and hides the cursor.
void createDisplay();

// The same context on a hidden window of the given size, for tests and offline capture.
void createHiddenDisplay(int width, int height);

// Takes at most one pending event without waiting. Returns 27, 13 or 32 for Esc, Enter (either)
// and Space on key-down and key-up, the key's own code for other keys, 0 for any other event
// and when nothing is pending. A close request taken here also sets displayCloseRequested.
int pollDisplayKey();

// True once pollDisplayKey has taken a request to close the window (the window manager's close
// button or Alt-F4, a close message); it stays true until a display is made again. The request
// itself closes nothing: the host decides what it means, and the show ends as on Esc.
bool displayCloseRequested();

// Whether a display has been made (and so whether there is anything to present on).
bool displayIsOpen();
// The present: the frame drawn so far is handed to the renderer and the buffers are swapped, on
// every driver, including those with nothing to show it on. Nothing happens without a display.
void presentDisplay();

// Size of the drawable in pixels (may exceed the window size on high-DPI screens).
int displayWidth();
int displayHeight();

// Test hooks: put a key-down (down = true) or key-up event for `keyCode`, an event of another
// kind, or a request to close the window, into the event queue.
void pushDisplayKeyEvent(int keyCode, bool down);
// A whole press of `keyCode` as a keyboard delivers it: key-down, the text it types if any, key-up.
void pushDisplayKeyPress(int keyCode);
void pushDisplayOtherEvent();
void pushDisplayCloseEvent();
