#pragma once
// Running the built show (or any program) as a user does, in a child process: its standard output
// on a pipe, on the tests' headless drivers or on a private X display.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Whether `program` is an executable file in one of PATH's folders.
bool onPath(const std::string& program);

// A child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts `argv` in `dir` (none: this process's folder) with `display` as DISPLAY (none: left as
// it is) and, when `display` is set, with SDL's own choice of video driver rather than the tests'
// offscreen one.
Child startChild(const std::vector<std::string>& argv, const std::string& dir,
                 const std::string& display = "");

// Reads the child's standard output to its end, then waits for the child. Its exit status, or -1
// when it did not exit normally.
int finishChild(Child& child, std::string* out = nullptr);

// Whether the child has not ended yet.
bool running(const Child& child);

// Waits up to `limit` for the child to end and returns its wait status (for WIFEXITED and the
// like); nothing when it is still running then. Its output pipe stays open.
std::optional<int> waitForChild(const Child& child, std::chrono::milliseconds limit);

// Runs a short command on `display`, returning its exit status.
int runOn(const std::string& display, const std::vector<std::string>& argv);

// A private X server (Xvfb, `width` x `height` at 24 bits) for one test, on the first free
// display number; ended when this goes, and by `timeout` after five minutes whatever happens to
// the test. Its own output goes nowhere.
class PrivateDisplay {
  public:
    explicit PrivateDisplay(int width = 320, int height = 240);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

} // namespace testsupport
