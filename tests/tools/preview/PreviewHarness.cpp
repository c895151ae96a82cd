/*
 * Runs show-preview and show-capture as child processes and inspects the preview through the X
 * protocol. PreviewRun's constructor starts a private display, launches the preview on it under
 * `timeout`, and opens its own X connection. Later calls find the preview's window and cache it,
 * then read its title and pixels or send it keys, clicks, a close request or a resize. `running`,
 * `waitForExit` and the destructor share `status_`, so a child is reaped and ended at most once.
 */
#include "PreviewHarness.h"

#include "PngFile.h"
#include "ShowProcess.h"
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace previewtest {

namespace {

using Clock = std::chrono::steady_clock;

// Starts argv with `env` added and `display` as DISPLAY; standard error to `errFile` (or kept),
// standard output dropped. The process's id.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& display, const std::string& dir, const std::string& errFile) {
    // In the parent this returns the child's id at once, or -1 if fork failed; everything below
    // runs only in the child.
    const int pid = fork();
    if (pid != 0) {
        return pid;
    }
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
        // The tests' environment picks the offscreen driver; the preview needs the X server.
        unsetenv("SDL_VIDEODRIVER");
    }
    // No sound card wanted unless the test names a driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Applied after the defaults above, so a test's entries can override them, as
    // SDL_AUDIODRIVER=disk does; putenv keeps the pointer itself, hence the copy.
    for (const std::string& e : env) {
        putenv(strdup(e.c_str()));
    }
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    if (!errFile.empty()) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
    }
    // The exit codes follow the shell's: 126 when the folder cannot be entered, 127 when the
    // program cannot be run.
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
        _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Ends `pid` (asking first) and reaps it; its wait status.
int endProcess(int pid) {
    int status = 0;
    // A child that has already ended is only reaped, not signalled.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        return status;
    }
    kill(pid, SIGTERM);
    // It gets about two seconds (100 tries, 20 ms apart) to end after SIGTERM before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// Reads a window property as raw bytes, or "" if the atom was never interned, the request fails or
// there is no data; for a format-8 property such as a UTF8_STRING each item is one byte.
std::string property(Display* x, Window w, const char* name, Atom type) {
    Atom atom = XInternAtom(x, name, True);
    if (atom == None) {
        return "";
    }
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, atom, 0, 1024, False, type, &actual, &format, &items, &after,
                           &data) != Success ||
        !data) {
        return "";
    }
    std::string text(reinterpret_cast<char*>(data), items * size_t(format / 8));
    XFree(data);
    return text;
}

// Windows come and go while the test looks (SDL makes and drops a window of its own while it
// sets up the context): a request about one that has gone fails, and the test goes on. The
// default handler would end the test process and leave its children running.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The _NET_WM_PID of `w`, or -1 when the atom does not exist or the window lacks a single-item
// CARDINAL value.
long windowPid(Display* x, Window w) {
    Atom atom = XInternAtom(x, "_NET_WM_PID", True);
    if (atom == None) {
        return -1;
    }
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(x, w, atom, 0, 1, False, XA_CARDINAL, &actual, &format, &items, &after,
                           &data) == Success &&
        data && items == 1) {
        pid = long(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

} // namespace

PreviewRun::PreviewRun(const PreviewSetup& setup)
    : setup_(setup), server_(setup.width, setup.height) {
    // Set before the early return, so `errors()` works even when no server could be started; in
    // that case `pid_` stays -1 and every query below returns empty.
    errFile_ = own_.file("stderr.txt");
    if (server_.name().empty()) {
        return;
    }
    std::vector<std::string> argv = {"timeout", "120", SHOW_PREVIEW_PATH};
    argv.insert(argv.end(), setup.args.begin(), setup.args.end());
    // A `--size` from the test is left alone; otherwise the window is made the server's size.
    if (std::find(setup.args.begin(), setup.args.end(), "--size") == setup.args.end()) {
        argv.push_back("--size");
        argv.push_back(std::to_string(setup.width) + "x" + std::to_string(setup.height));
    }
    pid_ = spawn(argv, setup.env, server_.name(), setup.dir, errFile_);
    // The handler is process-wide and is set before the connection is opened, so every request on
    // `x_` uses it.
    XSetErrorHandler(ignoreXError);
    x_ = XOpenDisplay(server_.name().c_str());
}

PreviewRun::~PreviewRun() {
    // Only a child not yet reaped is ended; `running` and `waitForExit` set `status_` once they
    // reap it.
    if (pid_ > 0 && status_ < 0) {
        endProcess(pid_);
    }
    if (x_) {
        XCloseDisplay(static_cast<Display*>(x_));
    }
}

unsigned long PreviewRun::window() {
    Display* x = static_cast<Display*>(x_);
    if (!x || pid_ <= 0) {
        return 0;
    }
    // Once found, the window is cached for the run; a result of 0 is not cached, so the next call
    // searches again.
    if (window_ != 0) {
        return window_;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        return 0;
    }
    // Stops at the first viewable top-level window that carries a process id.
    for (unsigned int i = 0; i < count && window_ == 0; ++i) {
        XWindowAttributes attributes;
        // `timeout` is the child; the preview is its child in turn, so any window of the
        // server's clients that is mapped is the preview's (the test starts nothing else there).
        if (XGetWindowAttributes(x, children[i], &attributes) &&
            attributes.map_state == IsViewable && windowPid(x, children[i]) > 0) {
            window_ = children[i];
        }
    }
    if (children) {
        XFree(children);
    }
    return window_;
}

bool PreviewRun::waitForWindow(int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        // A title starting "scene " marks the first drawn frame; a preview that has ended returns
        // false at once instead of waiting out the deadline.
        if (window() != 0 && title().rfind("scene ", 0) == 0) {
            return true;
        }
        if (!running()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string PreviewRun::title() {
    Display* x = static_cast<Display*>(x_);
    const Window w = window();
    if (!x || w == 0) {
        return "";
    }
    // Makes the server handle every request sent so far before the property is read.
    XSync(x, False);
    return property(x, w, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False));
}

std::string PreviewRun::waitForTitle(const std::string& expected, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::string seen = title();
    // Polls every 20 ms and returns the last title even when it never matched, so a failing
    // assertion shows what was there.
    while (seen != expected && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = title();
    }
    return seen;
}

std::vector<uint8_t> PreviewRun::pixels() {
    Display* x = static_cast<Display*>(x_);
    const Window w = window();
    std::vector<uint8_t> rgb;
    if (!x || w == 0) {
        return rgb;
    }
    XSync(x, False);
    // Reads `setup_`'s size, which `resize` updates; a failed read, such as of a window that has
    // gone, gives an empty vector.
    XImage* image =
        XGetImage(x, w, 0, 0, unsigned(setup_.width), unsigned(setup_.height), AllPlanes, ZPixmap);
    if (!image) {
        return rgb;
    }
    rgb.resize(size_t(setup_.width) * size_t(setup_.height) * 3);
    for (int y = 0; y < setup_.height; ++y) {
        for (int px = 0; px < setup_.width; ++px) {
            const unsigned long p = XGetPixel(image, px, y);
            uint8_t* out = &rgb[(size_t(y) * size_t(setup_.width) + size_t(px)) * 3];
            // Each channel is masked and then shifted into one byte, which holds when the masks
            // are 0xff0000, 0xff00 and 0xff.
            out[0] = uint8_t((p & image->red_mask) >> 16);
            out[1] = uint8_t((p & image->green_mask) >> 8);
            out[2] = uint8_t(p & image->blue_mask);
        }
    }
    XDestroyImage(image);
    return rgb;
}

int PreviewRun::runOnDisplay(const std::vector<std::string>& argv) {
    std::vector<std::string> full = {"timeout", "20"};
    full.insert(full.end(), argv.begin(), argv.end());
    // Blocks until the command ends, within its 20-second timeout; standard error is kept. The
    // result is the exit code, or -1 if the command was killed by a signal.
    const int pid = spawn(full, {}, server_.name(), "", "");
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PreviewRun::key(const std::string& keys) {
    std::vector<std::string> argv = {"xdotool", "key"};
    size_t start = 0;
    while (start < keys.size()) {
        // A missing space gives npos, clamped to the end; runs of spaces add no empty key, so "End
        // Next" gives "End" and "Next".
        const size_t end = std::min(keys.find(' ', start), keys.size());
        if (end > start) {
            argv.push_back(keys.substr(start, end - start));
        }
        start = end + 1;
    }
    runOnDisplay(argv);
}

void PreviewRun::click(int x, int y) {
    // Coordinates are relative to the preview's window, whose id xdotool takes in decimal.
    runOnDisplay({"xdotool", "mousemove", "--window", std::to_string(window()), std::to_string(x),
                  std::to_string(y), "click", "1"});
}

void PreviewRun::pressCloseButton() {
    Display* x = static_cast<Display*>(x_);
    const Window w = window();
    if (!x || w == 0) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent with an empty event mask, so the event goes to the client that made the window.
    XSendEvent(x, w, False, NoEventMask, &event);
    XFlush(x);
}

void PreviewRun::resize(int width, int height) {
    Display* x = static_cast<Display*>(x_);
    const Window w = window();
    if (!x || w == 0) {
        return;
    }
    XResizeWindow(x, w, unsigned(width), unsigned(height));
    XFlush(x);
    // Recorded at once without waiting for the server, so the next `pixels` reads at the new size.
    setup_.width = width;
    setup_.height = height;
}

bool PreviewRun::running() {
    if (pid_ <= 0 || status_ >= 0) {
        return false;
    }
    int status = 0;
    // A child killed by a signal is recorded as 128 plus the signal number, as shells report it.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::string PreviewRun::errors() const {
    const std::vector<uint8_t> bytes = testsupport::readBytes(errFile_);
    return std::string(bytes.begin(), bytes.end());
}

int PreviewRun::waitForExit(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (running() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (running()) {
        endProcess(pid_);
        // Marks the child as reaped, so `running` returns false and the destructor does not end it
        // again.
        status_ = 999;
        return -1;
    }
    return status_;
}

std::vector<uint8_t> captureStill(const std::string& dir, const std::string& outDir, uint32_t ms,
                                  int width, int height, int fps, std::string& error) {
    const std::string png = outDir + "/still-" + std::to_string(ms) + ".png";
    const std::vector<std::string> argv = {"timeout",
                                           "120",
                                           SHOW_CAPTURE_PATH,
                                           "--at",
                                           std::to_string(ms),
                                           "--size",
                                           std::to_string(width) + "x" + std::to_string(height),
                                           "--fps",
                                           std::to_string(fps),
                                           "--out",
                                           png};
    // An empty display name leaves DISPLAY as it is; standard error goes to a file in `outDir`.
    const int pid = spawn(argv, {}, "", dir, outDir + "/capture-stderr.txt");
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !readPng(png, w, h, rgb, error)) {
        // A message from `readPng` is kept; only a failure without one gets the generic text.
        if (error.empty()) {
            error = "show-capture failed";
        }
        return {};
    }
    return rgb;
}

std::string titleFor(int scene, uint32_t ms) {
    char clock[32];
    // 125017 ms gives 125017/60000 = 2 minutes, 125 % 60 = 5 seconds and 17 ms, so "02:05.017".
    std::snprintf(clock, sizeof clock, "%02u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
    // The middle dot is written as an escape in a narrow literal so that it matches the UTF-8
    // title the preview sets.
    return "scene " + std::to_string(scene) + " \u00b7 " + clock;
}

PixelDifference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    PixelDifference d;
    if (a.size() != b.size()) {
        // Pictures of different sizes count as all different and keep the position at (-1, -1);
        // two empty pictures give a count of 0.
        d.count = size_t(-1);
        return d;
    }
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
            if (d.count++ == 0) {
                // Byte offset 975 at width 320 is pixel 325, so the first difference is at (5, 1).
                d.x = int((i / 3) % size_t(width));
                d.y = int((i / 3) / size_t(width));
            }
        }
    }
    return d;
}

} // namespace previewtest
