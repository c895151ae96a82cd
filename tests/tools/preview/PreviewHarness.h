#pragma once
// show-preview run as a user runs it, on a private X server (Xvfb) of exactly the window's size,
// so the window covers the screen and takes the keys. The test reads the window's title and
// pixels from the X server and presses keys with xdotool. Every process runs under `timeout`, and
// everything started is ended when the run goes out of scope.
#include "ShowProcess.h"
#include "TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace previewtest {

struct PreviewSetup {
    std::string dir;               // the folder that holds data/
    std::vector<std::string> args; // after the program name
    int width = 320;
    int height = 180;
    std::vector<std::string> env; // NAME=value, added to the child's environment
};

class PreviewRun {
  public:
    explicit PreviewRun(const PreviewSetup& setup);
    ~PreviewRun();
    PreviewRun(const PreviewRun&) = delete;
    PreviewRun& operator=(const PreviewRun&) = delete;

    // Waits for the preview's window to have its first frame drawn: its title names a scene.
    bool waitForWindow(int seconds = 30);
    // The window's title, UTF-8; empty when there is no window.
    std::string title();
    // Waits up to `seconds` for the title to be `expected`; the last title seen.
    std::string waitForTitle(const std::string& expected, double seconds = 5);
    // The window's pixels, RGB, top row first.
    std::vector<uint8_t> pixels();
    // xdotool key KEYS (e.g. "Right", "shift+Right", "Next", "period"; several with spaces).
    void key(const std::string& keys);
    // A left click at pixel (x, y) of the window.
    void click(int x, int y);
    // What a window manager sends when the window's close button is pressed.
    void pressCloseButton();
    // Resizes the window, as a user dragging its corner would.
    void resize(int width, int height);

    bool running();
    // What the preview wrote on standard error so far.
    std::string errors() const;
    // Waits for the preview to end by itself; its exit status, or -1 if it had to be killed.
    int waitForExit(double seconds = 10);

    int width() const { return setup_.width; }
    int height() const { return setup_.height; }
    const std::string& display() const { return server_.name(); }

  private:
    unsigned long window();
    int runOnDisplay(const std::vector<std::string>& argv);

    PreviewSetup setup_;
    testsupport::PrivateDisplay server_;
    testsupport::TempDir own_; // standard error's file, kept out of the pack's folder
    std::string errFile_;
    int pid_ = -1;
    int status_ = -1;
    void* x_ = nullptr; // Display*
    unsigned long window_ = 0;
};

// show-capture --at `ms` --size WxH --fps `fps` run in `dir`, its picture written in `outDir`:
// RGB top row first; empty on failure (with `error` set).
std::vector<uint8_t> captureStill(const std::string& dir, const std::string& outDir, uint32_t ms,
                                  int width, int height, int fps, std::string& error);

// "scene N · MM:SS.mmm", the title the preview gives a clock value.
std::string titleFor(int scene, uint32_t ms);

// Where two pictures of the same size differ: the count of differing pixels, and the first one.
struct PixelDifference {
    size_t count = 0;
    int x = -1;
    int y = -1;
};
PixelDifference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width);

} // namespace previewtest
