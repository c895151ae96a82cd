#include "PreviewFrame.h"

#include "show/Show.h"

#include <GL/gl.h>

void drawPreviewFrame(const ShowState& show, int width, int height, Overlay* overlay,
                      const OverlayView& view) {
    // The show sets no viewport of its own: a resized window needs it here.
    glViewport(0, 0, width, height);
    drawFrame(show);
    if (overlay) {
        overlay->draw(view, width, height);
    }
}
