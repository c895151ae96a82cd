// The built show on a private X display, ended the ways a user ends a program: Ctrl-C and kill
// end the process at once, as they end any console program; the window manager's close request
// and Esc end the show after the frame in progress, with status 0. Each must take effect within a
// second of being sent, while the show is in its frame loop.
#include "ShowProcess.h"
#include "TestPack.h"

// GoogleTest before Xlib, whose macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A connection to the private display, for finding the show's window and messaging it.
class XConnection {
  public:
    explicit XConnection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~XConnection() {
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* get() const { return display_; }

  private:
    Display* display_;
};

// The mapped top-level window that process `pid` has said is its own (_NET_WM_PID), or None.
Window windowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return None;
    }
    for (unsigned int i = 0; i < count && found == None; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &value) == Success &&
            value != nullptr) {
            XWindowAttributes attributes;
            if (items == 1 && format == 32 && pid_t(*reinterpret_cast<long*>(value)) == pid &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(value);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// What a window manager sends when the user closes a window (its close button, Alt-F4): a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, to a window that takes part in that
// protocol. Destroying the window (as `xdotool windowclose` does) or asking a window manager to
// close it (_NET_CLOSE_WINDOW, with no window manager here) is something else.
::testing::AssertionResult sendCloseRequest(Display* display, Window window) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* taken = nullptr;
    int count = 0;
    bool takesPart = false;
    if (XGetWMProtocols(display, window, &taken, &count)) {
        for (int i = 0; i < count; ++i) {
            takesPart = takesPart || taken[i] == deleteWindow;
        }
        XFree(taken);
    }
    if (!takesPart) {
        return ::testing::AssertionFailure() << "the window does not take WM_DELETE_WINDOW";
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event)) {
        return ::testing::AssertionFailure() << "XSendEvent failed";
    }
    XFlush(display);
    return ::testing::AssertionSuccess();
}

// One line from the child's output, waiting at most `limit`; empty when none came.
std::string readLine(const Child& child, milliseconds limit) {
    const auto end = Clock::now() + limit;
    std::string line;
    char c;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        pollfd ready{child.out, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, int(left)) != 1 || read(child.out, &c, 1) != 1) {
            return "";
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

struct Ending {
    const char* name;
    // Sends the ending to the show, whose window is `window`.
    std::function<::testing::AssertionResult(Display*, Window, pid_t)> send;
    int signal; // the signal that ends the process, or 0 for an exit with status 0
};

::testing::AssertionResult sendSignal(pid_t pid, int signal) {
    if (kill(pid, signal) != 0) {
        return ::testing::AssertionFailure() << "kill failed";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pressKey(const std::string& display, const std::string& key) {
    if (runOn(display, {"xdotool", "key", key}) != 0) {
        return ::testing::AssertionFailure() << "xdotool key " << key << " failed";
    }
    return ::testing::AssertionSuccess();
}

class ShowEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(onPath("Xvfb") && onPath("xdotool"))
            << "needs Xvfb and xdotool (scripts/deps test installs them)";
        writeTestPack(dir.path());
    }

    // Starts the show on `display`, waits for its window and for its frame loop to answer Space
    // with the clock line, and returns the child and its window through the arguments.
    void startInLoop(const std::string& display, Display* x, Child& show, Window& window) {
        show = startChild({SHOW_BINARY}, dir.path(), display);
        const auto begin = Clock::now();
        window = None;
        while ((window = windowOf(x, show.pid)) == None) {
            ASSERT_TRUE(running(show)) << "the show ended before its window opened";
            ASSERT_LT(Clock::now() - begin, std::chrono::seconds(15)) << "no window";
            std::this_thread::sleep_for(milliseconds(20));
        }
        // Borderless, it has no title bar; the title names it in window lists.
        char* title = nullptr;
        ASSERT_TRUE(XFetchName(x, window, &title) && title) << "an untitled window";
        EXPECT_STREQ(title, "show");
        XFree(title);
        // Space acts on its key-up and prints the clock from inside the frame loop.
        for (int tries = 0;; ++tries) {
            ASSERT_TRUE(pressKey(display, "space"));
            if (!readLine(show, milliseconds(2000)).empty()) {
                break;
            }
            ASSERT_LT(tries, 5) << "the show does not answer Space";
        }
    }

    TempDir dir;
};

TEST_F(ShowEnd, EachEndingTakesEffectWithinASecond) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    XConnection x(display.name());
    ASSERT_NE(x.get(), nullptr) << "cannot connect to " << display.name();
    const std::string name = display.name();
    const Ending endings[] = {
        {"Ctrl-C (SIGINT)", [](Display*, Window, pid_t pid) { return sendSignal(pid, SIGINT); },
         SIGINT},
        {"kill (SIGTERM)", [](Display*, Window, pid_t pid) { return sendSignal(pid, SIGTERM); },
         SIGTERM},
        {"close request (WM_DELETE_WINDOW)",
         [](Display* d, Window w, pid_t) { return sendCloseRequest(d, w); }, 0},
        {"Esc", [&name](Display*, Window, pid_t) { return pressKey(name, "Escape"); }, 0},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Child show;
        Window window = None;
        startInLoop(name, x.get(), show, window);
        if (HasFatalFailure()) {
            kill(show.pid, SIGKILL);
            finishChild(show);
            return;
        }
        EXPECT_TRUE(ending.send(x.get(), window, show.pid));
        const std::optional<int> status = waitForChild(show, milliseconds(1000));
        if (!status) {
            ADD_FAILURE() << "still running a second after the ending was sent";
            kill(show.pid, SIGKILL);
            finishChild(show);
            continue;
        }
        close(show.out);
        if (ending.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == ending.signal)
                << "wait status " << *status;
        } else {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "wait status " << *status;
        }
    }
}

} // namespace
