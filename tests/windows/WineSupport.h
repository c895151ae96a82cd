#pragma once
// Running the Windows programs from scripts/windows under Wine, as a Windows user meets them, on
// a private X server: child processes with their standard streams in files, the Wine prefix and
// environment shared by a suite, windows found and keys pressed through the X server.
//
// Every Wine run goes through coreutils' timeout, with Wine's debugger off, so a crash or a hang
// ends in seconds. The Wine prefix is made once per build folder and shared by the suites, which
// CTest runs one at a time.
#include "ShowProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace winetest {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The archive's folder as scripts/windows staged it: the programs, the default pack, the fonts.
const std::string ProgramDir = SHOW_WINDOWS_DIR;
inline std::string windowsProgram(const std::string& exe) {
    return ProgramDir + "/" + exe;
}

// What a finished process gave. `status` is the exit status, -1 when it was killed by a signal.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A child process in a process group of its own, its standard output and error going into files.
class Child {
  public:
    // Runs `argv` in `dir`.
    Child(const std::vector<std::string>& argv, const std::string& dir);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running();

    // The next line of standard output, its line end included, or "" if none came within
    // `patience`.
    std::string readLine(milliseconds patience);

    // Waits at most `limit` for the process to end (killing it then, a test failure) and collects
    // what it wrote that readLine has not taken.
    Outcome finish(milliseconds limit);

  private:
    void reap(bool block);

    testsupport::TempDir files_;
    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    size_t read_ = 0;
};

// Runs a short command to its end (at most `limit`): its status and standard streams.
Outcome run(const std::vector<std::string>& argv, const std::string& dir = ".",
            milliseconds limit = seconds(60));

// `argv` under Wine (`wine` and the arguments) with `env` (NAME=value each) added, killed after a
// minute at the latest.
std::vector<std::string> underWine(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env = {});

// A Windows program writes its lines in text mode, ending them with a carriage return and a
// line feed; otherwise they must read as the Linux programs'.
std::string windowsLines(const std::string& linuxText);

// The DLLs a Windows program imports, in lower case.
std::vector<std::string> importedDlls(const std::string& exe);

// A suite's private X server, Wine prefix and environment. Everything the suite starts inherits
// them: the Windows programs pick their own video driver, not the tests' offscreen one, and each
// run names its audio driver.
class WineSuite : public ::testing::Test {
  protected:
    static constexpr int ScreenWidth = 640;
    static constexpr int ScreenHeight = 480;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The X windows that `xdotool search --onlyvisible` finds with `how` ("--class", "--name")
    // and `pattern`, found within `patience` while `child` runs: none if it ended first.
    static std::vector<std::string> waitForWindows(Child& child, const std::string& how,
                                                   const std::string& pattern,
                                                   milliseconds patience = seconds(30));
    // The visible X windows that `xdotool search` finds now.
    static std::vector<std::string> visibleWindows(const std::string& how,
                                                   const std::string& pattern);
    static std::string windowName(const std::string& window);
    // "WIDTHxHEIGHT+X+Y" of an X window.
    static std::string windowGeometry(const std::string& window);

    // Key presses (a key-down and a key-up each) through the X server, as from a keyboard; to
    // `window` when given, else to the one that has the focus.
    static void press(const std::vector<std::string>& keys, const std::string& window = "");

    static testsupport::PrivateDisplay* display_;
};

} // namespace winetest
