#pragma once
// What a page host needs of the browser display beyond Display.h. The display is the page's
// element with id "canvas"; its WebGL context stays current for the life of the page.

// The shape of the picture on the page: `aspectWidth`:`aspectHeight` (16:9, 4:3) makes the canvas
// the largest box of that shape that the window holds, centred, with the page's background in the
// bars beside or above it; 0:0 (the default) stretches it over the whole window, as the desktop
// window covers the screen whatever its shape. Call before createWebDisplay.
void setWebDisplayShape(int aspectWidth, int aspectHeight);

// Makes the canvas's context current. `width` x `height` pixels fixes the drawing buffer and the
// canvas's size on the page; 0 x 0 sizes it by the window and the shape at the screen's pixel
// density, and fitWebDisplay keeps it so. With `keepDrawing` the drawing buffer survives
// presenting, so that a page (or a test) can read back what was drawn. createDisplay() is
// createWebDisplay(0, 0, false).
void createWebDisplay(int width, int height, bool keepDrawing);

// Follows a window that changed size (or went full screen): the canvas is placed again, and the
// drawing buffer and the GL viewport are set to its size on the page. Does nothing for a fixed
// size. Called before a frame is drawn.
void fitWebDisplay();

// Whether Esc, Enter and Space reach pollDisplayKey. Keys are dropped while not accepted; turning
// acceptance on empties the queue and swallows the key-up of every key held at that moment (the
// press that started the show is not a message to it).
void acceptWebDisplayKeys(bool accept);
