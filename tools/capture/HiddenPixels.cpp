#include "HiddenPixels.h"

#include "textures/TextureLibrary.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A quad is drawn in strips of this many rows, each inside the box of its pixels still needed:
// finer strips leave out more pixels and cost more draws (32: a third of the parade's pixels
// in 1700 draws a frame at 1280x720).
constexpr int StripRows = 32;

// Where a quad lands in the viewport: texture s = 0 at xa, 1 at xb; t = 0 at ya, 1 at yb.
struct WindowQuad {
    double xa, xb, ya, yb;

    // Every pixel the quad can touch, with one to spare on each side.
    PixelBox pixels() const {
        return PixelBox{int(std::floor(std::min(xa, xb))) - 1,
                        int(std::floor(std::min(ya, yb))) - 1, int(std::ceil(std::max(xa, xb))) + 1,
                        int(std::ceil(std::max(ya, yb))) + 1};
    }
};

WindowQuad placeQuad(const SlotQuad& q, int width, int height) {
    // The corners as drawQuadAt computes them, then the viewport transform.
    const float right = q.x + q.w;
    const float top = q.y + q.h;
    const double halfW = double(width) / 2.0;
    const double halfH = double(height) / 2.0;
    return WindowQuad{(double(q.x) + 1.0) * halfW, (double(right) + 1.0) * halfW,
                      (double(q.y) + 1.0) * halfH, (double(top) + 1.0) * halfH};
}

// One byte a pixel: set where a quad drawn later paints with full alpha.
class Coverage {
  public:
    void reset(int width, int height) {
        width_ = width;
        height_ = height;
        bytes_.assign(size_t(width) * size_t(height), 0);
    }

    PixelBox clip(const PixelBox& b) const {
        return PixelBox{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, width_),
                        std::min(b.y1, height_)};
    }

    // The smallest box holding every pixel of `box` (clipped) not yet covered; empty if none.
    PixelBox uncovered(PixelBox box) const {
        box = clip(box);
        PixelBox found{box.x1, box.y1, box.x0, box.y0};
        if (box.empty()) {
            return found;
        }
        for (int y = box.y0; y < box.y1; ++y) {
            const uint8_t* row = &bytes_[size_t(y) * size_t(width_)];
            const void* first = std::memchr(row + box.x0, 0, size_t(box.x1 - box.x0));
            if (!first) {
                continue;
            }
            int last = box.x1 - 1;
            while (row[last] != 0) {
                --last;
            }
            found.x0 = std::min(found.x0, int(static_cast<const uint8_t*>(first) - row));
            found.x1 = std::max(found.x1, last + 1);
            found.y0 = std::min(found.y0, y);
            found.y1 = std::max(found.y1, y + 1);
        }
        return found;
    }

    void cover(int y, int x0, int x1) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_);
        if (y >= 0 && y < height_ && x0 < x1) {
            std::memset(&bytes_[size_t(y) * size_t(width_) + size_t(x0)], 1, size_t(x1 - x0));
        }
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_;
};

// Marks the pixels whose sample of the picture is surely of full alpha: in each pixel row, the
// pixels whose centre falls on an opaque run of the texel row under it, less one at each end.
void coverOpaquePixels(const WindowQuad& w, const OpaqueRuns& runs, Coverage& coverage) {
    if (std::abs(w.xb - w.xa) < 3.0 || std::abs(w.yb - w.ya) < 3.0) {
        return;
    }
    const double rowsPerPixel = double(runs.height) / (w.yb - w.ya);
    const double pixelsPerColumn = (w.xb - w.xa) / double(runs.width);
    const PixelBox box = w.pixels();
    for (int y = box.y0; y < box.y1; ++y) {
        const double row = std::floor((double(y) + 0.5 - w.ya) * rowsPerPixel - 0.5);
        if (row < 0.0 || row >= double(runs.height)) {
            continue;
        }
        for (const OpaqueRun& run : runs.rows[size_t(row)]) {
            // The pixel whose centre samples at texel u lies at xa + (u + 0.5) * pixelsPerColumn
            // - 0.5; the run's columns are those from `first` up to `end`.
            const double a = w.xa + (double(run.first) + 0.5) * pixelsPerColumn - 0.5;
            const double b = w.xa + (double(run.end) + 0.5) * pixelsPerColumn - 0.5;
            coverage.cover(y, int(std::ceil(std::min(a, b))) + 1, int(std::floor(std::max(a, b))));
        }
    }
}

} // namespace

std::vector<std::vector<PixelBox>> visibleBoxes(const std::vector<SlotQuad>& quads, int width,
                                                int height) {
    static Coverage coverage;
    coverage.reset(width, height);
    std::vector<std::vector<PixelBox>> boxes(quads.size());
    // From the last quad back: each is needed only where no later one paints over it.
    for (size_t i = quads.size(); i-- > 0;) {
        const WindowQuad w = placeQuad(quads[i], width, height);
        const PixelBox all = coverage.clip(w.pixels());
        for (int y = all.y0; y < all.y1; y += StripRows) {
            const PixelBox b =
                coverage.uncovered(PixelBox{all.x0, y, all.x1, std::min(y + StripRows, all.y1)});
            if (!b.empty()) {
                boxes[i].push_back(b);
            }
        }
        const OpaqueRuns* runs = opaqueRunsOf(textureSlots[quads[i].slot]);
        // A quad wholly hidden paints nothing that is not painted over already.
        if (!boxes[i].empty() && runs && runs->width > 0 && runs->height > 0) {
            coverOpaquePixels(w, *runs, coverage);
        }
    }
    return boxes;
}

void drawQuadsSkippingHidden(const std::vector<SlotQuad>& quads) {
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    if (quads.empty() || view[2] <= 0 || view[3] <= 0) {
        for (const SlotQuad& q : quads) {
            drawQuadAt(q.slot, q.x, q.y, q.w, q.h);
        }
        return;
    }
    const std::vector<std::vector<PixelBox>> boxes = visibleBoxes(quads, view[2], view[3]);
    // Scissoring keeps llvmpipe on its fast path for blended textured quads; a depth buffer
    // would not, and its general path rounds differently.
    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < quads.size(); ++i) {
        const SlotQuad& q = quads[i];
        for (const PixelBox& b : boxes[i]) {
            glScissor(view[0] + b.x0, view[1] + b.y0, b.x1 - b.x0, b.y1 - b.y0);
            drawQuadAt(q.slot, q.x, q.y, q.w, q.h);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    // The state the last quad leaves, drawn or not.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureSlots[quads.back().slot]);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
