/*
 * Draws the preview's overlay with fixed-function GL: either a panel of text lines over a timeline
 * bar, or only a red badge of problems along the bottom left. Each text line is set by
 * art::setText into an alpha texture and cached in a Line, which is only set again when its text
 * or pixel size changes. lines_ holds the panel's lines, badge_ the badge's, and measure_ ten
 * digits used to find the mono face's advance. draw saves all GL state and matrices, sets a y-down
 * pixel projection, calls drawPanel or drawBadge, then restores everything. Wrapping and cutting
 * count UTF-8 characters, not bytes.
 */
#include "Overlay.h"

#include "SceneFiles.h"
#include "Text.h"
#include "Timeline.h"

#include "manifest/Manifest.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

const float White[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float Grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
const float Red[4] = {1.0f, 0.35f, 0.3f, 1.0f};
const float Shadow[4] = {0.0f, 0.0f, 0.0f, 0.9f};

// Untextured quad in the current projection; it relies on GL_TEXTURE_2D being off, which draw sets
// and drawLine puts back after each line.
void fillRect(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

std::string join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        // Two spaces between parts and none before the first: {"a.png", "b.png"} gives "a.png
        // b.png".
        text += (text.empty() ? "" : "  ") + part;
    }
    return text;
}

// Characters in UTF-8 `s`: bytes past the first of a character do not count.
size_t length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The first `n` characters of UTF-8 `s`.
std::string firstCharacters(const std::string& s, size_t n) {
    size_t at = 0;
    for (size_t count = 0; at < s.size(); ++at) {
        // Stops on the lead byte of character `n` (counted from 0), so the substring ends just
        // before it; when `n` reaches past the end, `at` runs to s.size() and the whole of `s` is
        // returned.
        if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && count++ == n) {
            break;
        }
    }
    return s.substr(0, at);
}

// Splits `text` into lines of at most `columns` characters, at spaces where it can.
std::vector<std::string> wrapped(const std::string& text, size_t columns) {
    std::vector<std::string> lines;
    std::string rest = text;
    // The `columns > 8` guard returns the text whole, as one line, for very narrow widths; without
    // it the four-space indent of each continuation could keep the rest from ever getting shorter.
    while (length(rest) > columns && columns > 8) {
        // The byte where the columns run out, then the last space before it.
        size_t cut = 0;
        // The loop ends after the lead byte of character columns+1, so the decrement below leaves
        // `cut` on that byte: with columns 10, rest.substr(0, cut) is exactly ten characters, even
        // when the tenth is multi-byte.
        for (size_t n = 0; cut < rest.size() && n <= columns; ++cut) {
            n += (static_cast<unsigned char>(rest[cut]) & 0xC0) != 0x80 ? 1 : 0;
        }
        --cut;
        const size_t space = rest.rfind(' ', cut);
        // A space in the first half would leave a very short line, so the break then falls at the
        // column limit instead: with columns 20 and the only space at byte 1, the line is cut at
        // byte 20.
        const size_t at = space != std::string::npos && space > cut / 2 ? space : cut;
        lines.push_back(rest.substr(0, at));
        // The space at the break is dropped; the four-space indent counts against the next line's
        // columns.
        rest = "    " + rest.substr(rest[at] == ' ' ? at + 1 : at);
    }
    lines.push_back(rest);
    return lines;
}

} // namespace

std::string clockText(uint32_t ms) {
    char text[32];
    // Minutes do not wrap at an hour: 3723456 ms gives "62:03.456".
    std::snprintf(text, sizeof text, "%02u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

std::string statusLine(const OverlayView& view) {
    std::string text = "scene " + std::to_string(view.scene) + " \u00b7 " + clockText(view.clockMs);
    if (!view.playing) {
        text += "  paused";
    } else if (view.framesPerSecond >= 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "  %.0f fps", view.framesPerSecond);
        text += rate;
    }
    if (view.muted) {
        text += "  muted";
    }
    if (view.loop.on) {
        text += "  loop " + clockText(view.loop.fromMs) + "\u2013" + clockText(view.loop.toMs);
    }
    return text;
}

std::vector<std::string> badgeLines(const std::vector<std::string>& problems, size_t columns,
                                    size_t maxLines) {
    if (problems.empty() || maxLines == 0) {
        return {};
    }
    // Only the first problem is wrapped and shown; the others are reduced to a count.
    std::vector<std::string> lines = wrapped(problems.front(), columns);
    const std::string more =
        problems.size() > 1 ? "  +" + std::to_string(problems.size() - 1) + " more" : "";
    // The count joins the last line when it fits there; otherwise it goes on a line of its own
    // without its two leading spaces.
    if (!more.empty()) {
        if (length(lines.back()) + length(more) <= columns) {
            lines.back() += more;
        } else {
            lines.push_back(more.substr(2));
        }
    }
    // The length check matters because `wrapped` returns over-long text whole when columns is 8 or
    // less.
    const bool fits = lines.size() <= maxLines &&
                      std::all_of(lines.begin(), lines.end(),
                                  [&](const auto& l) { return length(l) <= columns; });
    if (fits) {
        return lines;
    }
    // Too little room for the whole of it (a tiny window): as much as fits, and the count where
    // there is room for it.
    lines.resize(std::min(lines.size(), maxLines));
    std::string& last = lines.back();
    const std::string tail = length(more) + 4 <= columns ? more : "";
    // One column is kept free for the ellipsis. With columns 30 and three problems, more is "  +2
    // more" (9 characters), so the tail is kept and keep is 20: the last line becomes 20
    // characters, "…", then the count, 30 in all.
    const size_t keep = columns > length(tail) ? columns - length(tail) - 1 : 0;
    last = firstCharacters(last, std::min(length(last), keep)) + "\u2026" + tail;
    return lines;
}

Overlay::~Overlay() {
    // Gathers measure_ and the badge lines into lines_ so that one loop frees every texture; a
    // texture name of 0 means it was never created.
    lines_.push_back(measure_);
    lines_.insert(lines_.end(), badge_.begin(), badge_.end());
    for (Line& l : lines_) {
        if (l.texture != 0) {
            glDeleteTextures(1, &l.texture);
        }
    }
}

void Overlay::set(Line& l, const std::string& text, int pixelSize) {
    // Cache hit: no GL work at all. A resized window changes the pixel size and so sets the line
    // again.
    if (l.texture != 0 && l.text == text && l.pixelSize == pixelSize) {
        return;
    }
    art::TextStyle style;
    style.face = art::FontFace::Mono;
    style.pixelSize = float(pixelSize);
    style.margin = 1; // room for the shadow
    const art::TextMask mask = art::setText(text, style);
    std::vector<uint8_t> alpha(size_t(mask.width) * size_t(mask.height));
    for (size_t i = 0; i < alpha.size(); ++i) {
        // Coverage is read as width × height values, one per pixel, and clamped to 0..1 before
        // being scaled to 8-bit alpha: 0.5 becomes 128.
        alpha[i] = uint8_t(std::lround(std::clamp(mask.coverage[i], 0.0f, 1.0f) * 255.0f));
    }
    if (l.texture == 0) {
        glGenTextures(1, &l.texture);
    }
    glBindTexture(GL_TEXTURE_2D, l.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Rows are `width` bytes with no padding to four; draw's glPushClientAttrib puts this
    // pixel-store setting back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Empty text still gets a 1×1 texture, uploaded without data so its contents are undefined;
    // drawLine skips it because its width is 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, std::max(mask.width, 1), std::max(mask.height, 1), 0,
                 GL_ALPHA, GL_UNSIGNED_BYTE, alpha.empty() ? nullptr : alpha.data());
    l.text = text;
    l.pixelSize = pixelSize;
    l.width = mask.width;
    l.height = mask.height;
    l.originX = mask.originX;
    l.baselineY = mask.baselineY;
}

void Overlay::drawLine(const Line& l, float x, float baseline, const float rgba[4]) {
    if (l.width == 0) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, l.texture);
    // Rows top first: texture row 0 at the top of the quad.
    const float x0 = std::round(x - l.originX);
    // Whole-pixel positions keep the nearest-filtered texels one-to-one with screen pixels;
    // originX and baselineY place the mask relative to the pen position.
    const float y0 = std::round(baseline - l.baselineY);
    // The shadow pass comes first, so the coloured text lands on top; the 1-pixel margin set in
    // `set` leaves room for the offset.
    for (int pass = 0; pass < 2; ++pass) {
        // A dark copy one pixel down and to the right keeps the text legible on any picture.
        const float d = pass == 0 ? 1.0f : 0.0f;
        const float* c = pass == 0 ? Shadow : rgba;
        glColor4f(c[0], c[1], c[2], c[3]);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(x0 + d, y0 + d);
        glTexCoord2f(1, 0);
        glVertex2f(x0 + d + float(l.width), y0 + d);
        glTexCoord2f(1, 1);
        glVertex2f(x0 + d + float(l.width), y0 + d + float(l.height));
        glTexCoord2f(0, 1);
        glVertex2f(x0 + d, y0 + d + float(l.height));
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
}

size_t Overlay::columnsAcross(float pixels, int pixelSize) {
    // The face's letters are all as wide as the digit 0 is.
    set(measure_, "0000000000", pixelSize);
    // Subtracts the two margin pixels and divides by the ten digits: a width of 72 gives an
    // advance of 7, so 500 pixels hold 71 columns.
    const float advance = std::max(1.0f, float(measure_.width - 2) / 10.0f);
    return size_t(std::max(0.0f, pixels / advance));
}

void Overlay::draw(const OverlayView& view, int width, int height) {
    // Nothing is drawn for a zero-sized drawable, or when the panel is off and there is no problem
    // to badge.
    if (width <= 0 || height <= 0 || (!view.panel && view.problems.empty())) {
        return;
    }
    // Saves the enables, blend mode, viewport, texture environment and pixel store; the matrix
    // stacks are pushed separately below, because attribute bits do not cover them. Everything is
    // popped in reverse order at the end.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Drawable pixels, y downwards.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // MODULATE multiplies the alpha texture by glColor, so one texture draws both the black shadow
    // and the coloured text.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    if (view.panel) {
        drawPanel(view, width, height);
    } else {
        drawBadge(view.problems, width, height);
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

void Overlay::drawBadge(const std::vector<std::string>& problems, int width, int height) {
    // Smaller than the panel's text, along the bottom, where the timeline bar is when the overlay
    // shows; it grows upwards, to a third of the height at most, to hold the whole reason.
    const int size = std::clamp(height / 45, 10, 20);
    const float margin = float(std::max(4, height / 90));
    const float pad = std::round(float(size) * 0.3f);
    const float lineHeight = std::round(float(size) * 1.35f);
    const size_t rows = size_t(std::max(1.0f, (float(height) / 3 - margin - pad) / lineHeight));
    // Two thirds of the width, or the whole width where the reason would not fit in those rows.
    const float across = float(width) - 2 * margin - 2 * pad;
    size_t columns = columnsAcross(std::min(float(width) * 2 / 3, across), size);
    // `SIZE_MAX` counts the lines the reason needs uncut; only when they exceed the rows does the
    // badge widen to the whole width.
    if (badgeLines(problems, columns, SIZE_MAX).size() > rows) {
        columns = columnsAcross(across, size);
    }
    const std::vector<std::string> texts = badgeLines(problems, columns, rows);
    badge_.resize(texts.size());
    float badgeWidth = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        set(badge_[i], texts[i], size);
        badgeWidth = std::max(badgeWidth, float(badge_[i].width));
    }
    const float bottom = float(height) - margin;
    // The badge grows upwards from a fixed bottom, one lineHeight per line plus the pad.
    const float top = bottom - lineHeight * float(texts.size()) - pad;
    fillRect(margin, top, margin + badgeWidth + 2 * pad, bottom, 0.0f, 0.0f, 0.0f, 0.6f);
    for (size_t i = 0; i < texts.size(); ++i) {
        drawLine(badge_[i], margin + pad, top + pad * 0.5f + lineHeight * float(i) + float(size),
                 Red);
    }
}

void Overlay::drawPanel(const OverlayView& view, int width, int height) {
    // The text panel, top left.
    const int size = std::clamp(height / 36, 11, 28);
    const float margin = float(std::max(6, height / 60));
    const float lineHeight = std::round(float(size) * 1.35f);
    std::vector<std::pair<std::string, const float*>> texts;
    texts.emplace_back(statusLine(view), White);
    const std::vector<std::string> pictures = scenePictureFiles(view.scene);
    texts.emplace_back(pictures.empty() ? "shows: white (no picture)" : "shows: " + join(pictures),
                       Grey);
    const std::string cue = sceneCueFile(view.scene);
    if (!cue.empty()) {
        texts.emplace_back("starts: " + cue, Grey);
    }
    // Long lines (a bad file's reason) wrap within the window.
    const size_t columns = columnsAcross(float(width) - 3 * margin, size);
    for (const std::string& problem : view.problems) {
        for (const std::string& part : wrapped(problem, columns)) {
            texts.emplace_back(part, Red);
        }
    }
    // lines_ only ever grows, so the textures of lines beyond the current count stay cached for
    // the next time they are needed.
    if (lines_.size() < texts.size()) {
        lines_.resize(texts.size());
    }
    float panelWidth = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        set(lines_[i], texts[i].first, size);
        panelWidth = std::max(panelWidth, float(lines_[i].width));
    }
    // The backdrop reaches half a margin beyond the text on every side.
    fillRect(margin * 0.5f, margin * 0.5f, margin * 1.5f + panelWidth,
             margin + lineHeight * float(texts.size()) + margin * 0.5f, 0.0f, 0.0f, 0.0f, 0.55f);
    for (size_t i = 0; i < texts.size(); ++i) {
        const float baseline = margin + lineHeight * float(i) + float(size);
        drawLine(lines_[i], margin, baseline, texts[i].second);
    }

    // The timeline bar along the bottom.
    const TimelineBar bar = timelineBarFor(width, height);
    const float top = float(bar.top);
    const float bottom = float(bar.bottom);
    // The backdrop starts at markTop, so the cue marks standing above the bar sit on it too.
    fillRect(float(bar.left) - 2, float(bar.markTop) - 2, float(bar.right) + 3, bottom + 2, 0, 0, 0,
             0.8f);
    for (int scene = 0; scene < SceneCount; ++scene) {
        const float x0 = float(timelineColumn(bar, sceneStartMs(scene)));
        // The +1 makes a scene's fill take in the column of its own end.
        const float x1 = float(timelineColumn(bar, SceneEndTimes[scene])) + 1;
        if (scene == view.scene) {
            fillRect(x0, top, x1, bottom, 0.35f, 0.6f, 0.95f, 1.0f);
        } else {
            const float shade = scene % 2 == 0 ? 0.32f : 0.5f;
            fillRect(x0, top, x1, bottom, shade, shade, shade, 1.0f);
        }
    }
    if (view.loop.on) {
        // The loop is a translucent yellow drawn over the scene fills but under the boundaries,
        // cue marks and playhead.
        fillRect(float(timelineColumn(bar, view.loop.fromMs)), top,
                 float(timelineColumn(bar, view.loop.toMs)) + 1, bottom, 1.0f, 0.85f, 0.2f, 0.45f);
    }
    // The twenty boundaries: the end of each scene, the last one the end of the show.
    for (int scene = 0; scene < SceneCount; ++scene) {
        const float x = float(timelineColumn(bar, SceneEndTimes[scene]));
        fillRect(x, top, x + 1, bottom, 0, 0, 0, 1);
    }
    // The cues, standing above the bar at the first clock of their scenes.
    for (const SceneCue& c : SceneCues) {
        const float x = float(timelineColumn(bar, sceneStartMs(c.scene)));
        fillRect(x - 1, float(bar.markTop), x + 2, bottom, 1.0f, 0.85f, 0.2f, 1);
    }
    const float at = float(timelineColumn(bar, view.clockMs));
    // The playhead is drawn last, 3 pixels wide, so it stays on top of everything and reaches 2
    // pixels past the bar.
    fillRect(at - 1, float(bar.markTop) - 2, at + 2, bottom + 2, 1, 1, 1, 1);
}
