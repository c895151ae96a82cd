#include "HiddenPixels.h"

#include "textures/TextureLibrary.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A quad is drawn in strips of this many rows, each inside the box of its pixels still needed:
// finer strips leave out more pixels and cost more draws (of 16, 32 and 64, 32 drew the parade
// fastest at 1280x720).
constexpr int StripRows = 32;

constexpr long MergeSlack = 600;

long area(const PixelBox& b) {
    return b.empty() ? 0 : long(b.x1 - b.x0) * long(b.y1 - b.y0);
}

// Pixels [first, end) of a row.
struct Span {
    int first, end;
};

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

// The last 0 of bytes that are 0 or 1, in row[begin, end); -1 if none. Covered stretches are
// long, so they are passed over eight bytes at a time.
int lastZero(const uint8_t* row, int begin, int end) {
    constexpr uint64_t AllSet = 0x0101010101010101ull;
    int x = end;
    while (x - begin >= 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, row + x - 8, 8);
        if (eight != AllSet) {
            break;
        }
        x -= 8;
    }
    for (--x; x >= begin; --x) {
        if (row[x] == 0) {
            return x;
        }
    }
    return -1;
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

    // Widens `found` to hold the pixels of row y from x0 to x1 not yet covered, but for those
    // in `gaps` (sorted, apart).
    void widen(PixelBox& found, int y, int x0, int x1, const std::vector<Span>& gaps) const {
        const uint8_t* row = &bytes_[size_t(y) * size_t(width_)];
        // The pieces of [x0, x1) between the gaps.
        int first = -1;
        int from = x0;
        for (size_t g = 0; g <= gaps.size() && first < 0; ++g) {
            const int to = g < gaps.size() ? std::min(gaps[g].first, x1) : x1;
            if (from < to) {
                if (const void* zero = std::memchr(row + from, 0, size_t(to - from))) {
                    first = int(static_cast<const uint8_t*>(zero) - row);
                }
            }
            if (g < gaps.size()) {
                from = std::max(from, gaps[g].end);
            }
        }
        if (first < 0) {
            return;
        }
        int last = -1;
        int to = x1;
        for (size_t g = gaps.size() + 1; g-- > 0 && last < 0;) {
            const int begin = g > 0 ? std::max(gaps[g - 1].end, first) : first;
            last = lastZero(row, begin, to);
            if (g > 0) {
                to = std::min(to, gaps[g - 1].first);
            }
        }
        found.x0 = std::min(found.x0, first);
        found.x1 = std::max(found.x1, last + 1);
        found.y0 = std::min(found.y0, y);
        found.y1 = std::max(found.y1, y + 1);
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

// The texel row under the centres of pixel row y, or -1 off the picture; `around`: the row it
// wraps to, for any y (off the quad nothing is drawn, whatever the row).
int texelRow(const WindowQuad& w, const OpaqueRuns& runs, int y, bool around = false) {
    const double row =
        std::floor((double(y) + 0.5 - w.ya) * double(runs.height) / (w.yb - w.ya) - 0.5);
    if (around) {
        const double wrapped = row - std::floor(row / double(runs.height)) * double(runs.height);
        return std::min(int(wrapped), runs.height - 1);
    }
    return row < 0.0 || row >= double(runs.height) ? -1 : int(row);
}

// Calls span(first, end) for the pixels of a row whose centre falls on one of `runs` (columns of
// the texel row under it), less one pixel at each end of each; with `pastEdges`, a run from the
// first column or to the last holds on past that edge of the quad.
template <typename Visit>
void forEachPixelSpan(const WindowQuad& w, const OpaqueRuns& picture,
                      const std::vector<OpaqueRun>& runs, bool pastEdges, Visit span) {
    const double pixelsPerColumn = (w.xb - w.xa) / double(picture.width);
    // Far past either edge, on the side of column 0 and on the other.
    const double beforeFirst = w.xb > w.xa ? -1e9 : 1e9;
    for (const OpaqueRun& run : runs) {
        // The pixel whose centre samples at texel u lies at xa + (u + 0.5) * pixelsPerColumn
        // - 0.5; the run's columns are those from `first` up to `end`.
        double a = w.xa + (double(run.first) + 0.5) * pixelsPerColumn - 0.5;
        double b = w.xa + (double(run.end) + 0.5) * pixelsPerColumn - 0.5;
        if (pastEdges && run.first == 0) {
            a = beforeFirst;
        }
        if (pastEdges && run.end == picture.width) {
            b = -beforeFirst;
        }
        const int first = int(std::ceil(std::min(a, b))) + 1;
        const int end = int(std::floor(std::max(a, b)));
        if (first < end) {
            span(first, end);
        }
    }
}

// Too small to say anything of its pixels.
bool tiny(const WindowQuad& w) {
    return std::abs(w.xb - w.xa) < 3.0 || std::abs(w.yb - w.ya) < 3.0;
}

// Marks the pixels whose sample of the picture is surely of full alpha.
void coverOpaquePixels(const WindowQuad& w, const OpaqueRuns& picture, Coverage& coverage) {
    if (tiny(w)) {
        return;
    }
    const PixelBox box = w.pixels();
    for (int y = box.y0; y < box.y1; ++y) {
        const int row = texelRow(w, picture, y);
        if (row >= 0) {
            forEachPixelSpan(w, picture, picture.rows[size_t(row)], false,
                             [&](int first, int end) { coverage.cover(y, first, end); });
        }
    }
}

// The smallest box holding every pixel of `strip` (within the viewport) that no later quad
// covers and where the quad's own sample is not surely clear; empty if there is none.
PixelBox neededBox(const PixelBox& strip, const WindowQuad& w, const OpaqueRuns* picture,
                   const Coverage& coverage) {
    PixelBox found{strip.x1, strip.y1, strip.x0, strip.y0};
    std::vector<Span> gaps;
    for (int y = strip.y0; y < strip.y1; ++y) {
        gaps.clear();
        const int row = picture && picture->width > 0 && picture->height > 0 && !tiny(w)
                            ? texelRow(w, *picture, y, true)
                            : -1;
        if (row >= 0 && size_t(row) < picture->clear.size()) {
            forEachPixelSpan(w, *picture, picture->clear[size_t(row)], true,
                             [&](int first, int end) {
                                 gaps.push_back(Span{first, end});
                             });
            // A mirrored quad meets its runs right to left.
            if (w.xb < w.xa) {
                std::reverse(gaps.begin(), gaps.end());
            }
        }
        coverage.widen(found, y, strip.x0, strip.x1, gaps);
    }
    return found;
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
        const OpaqueRuns* runs = opaqueRunsOf(textureSlots[quads[i].slot]);
        for (int y = all.y0; y < all.y1; y += StripRows) {
            const PixelBox b = neededBox(
                PixelBox{all.x0, y, all.x1, std::min(y + StripRows, all.y1)}, w, runs, coverage);
            if (b.empty()) {
                continue;
            }
            // Two strips' boxes that differ little are drawn as one: a draw costs about as
            // much as shading MergeSlack pixels.
            if (!boxes[i].empty()) {
                PixelBox& before = boxes[i].back();
                const PixelBox both{std::min(before.x0, b.x0), before.y0, std::max(before.x1, b.x1),
                                    b.y1};
                if (before.y1 == b.y0 && area(both) <= area(before) + area(b) + MergeSlack) {
                    before = both;
                    continue;
                }
            }
            boxes[i].push_back(b);
        }
        // A quad with nothing left to draw has no opaque pixel that is not covered already.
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
