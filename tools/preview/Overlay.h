#pragma once
// What the preview draws over the show's frame when asked (O): the scene and the clock, the
// drawing rate, the files the scene shows, the files that are bad, and a timeline bar with the
// scene boundaries, the cues, the loop and the playhead. Without it, a bad file is still marked:
// a badge in the bottom left corner names it. Either is drawn after the frame and before
// the buffer swap, and every piece of GL state it touches is put back, so the frames that follow
// are drawn exactly as without it.
#include "Transport.h"

#include <cstdint>
#include <string>
#include <vector>

struct OverlayView {
    int scene = 0;
    uint32_t clockMs = 0;
    bool playing = false;
    bool muted = false;
    double framesPerSecond = -1; // frames drawn in the last second while playing; < 0: unknown
    LoopRange loop;
    std::vector<std::string> problems; // one line each, shown in red
    // The whole overlay; false: only the badge, when there are problems.
    bool panel = true;
};

// "MM:SS.mmm" for a clock value.
std::string clockText(uint32_t ms);
// The overlay's first line: "scene N · MM:SS.mmm" and what the transport does.
std::string statusLine(const OverlayView& view);
// The badge's lines for the problems' lines: the first problem whole (the file and why), wrapped
// at spaces into lines of at most `columns` characters, and "  +N more" when there are others.
// At most `maxLines` lines: only a problem that cannot fit in those is cut short, with "…".
// Empty when there is no problem.
std::vector<std::string> badgeLines(const std::vector<std::string>& problems, size_t columns,
                                    size_t maxLines);

class Overlay {
  public:
    Overlay() = default;
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Draws over the frame in a `width` x `height` drawable. Needs the GL context current.
    void draw(const OverlayView& view, int width, int height);

  private:
    // One line of text set in DejaVu Sans Mono and kept in a texture until its text changes.
    struct Line {
        std::string text;
        int pixelSize = 0;
        unsigned texture = 0;
        int width = 0;
        int height = 0;
        float originX = 0;
        float baselineY = 0;
    };
    // Sets `text` into `l` unless it holds it already.
    void set(Line& l, const std::string& text, int pixelSize);
    void drawLine(const Line& l, float x, float baseline, const float rgba[4]);
    // The text panel and the timeline bar.
    void drawPanel(const OverlayView& view, int width, int height);
    void drawBadge(const std::vector<std::string>& problems, int width, int height);
    // Characters of the mono face at `pixelSize` that fit across `pixels`.
    size_t columnsAcross(float pixels, int pixelSize);

    std::vector<Line> lines_;
    std::vector<Line> badge_;
    Line measure_; // ten digits, for the font's advance
};
