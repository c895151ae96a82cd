/*
 * Starts commands as child processes, each in its own process group with standard output and error
 * written to files in a temporary folder, and reads those files back by polling. A Child's pid,
 * reaped flag, exit status and read offset are shared by its methods: readLine moves the offset
 * forward, finish returns the rest, and every wait goes through reap. run wraps a Child for
 * one-shot commands, and underWine builds the env/timeout/wine command line. WineSuite sets the
 * display and Wine environment once per suite, before any test starts a child, so every child
 * inherits them. Its window helpers run xdotool through run.
 */
#include "WineSupport.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace winetest {

namespace fs = std::filesystem;

namespace {

// Reads the whole file on every call, so each poll sees everything the child has written so far.
std::string text(const std::string& path) {
    std::vector<uint8_t> bytes = testsupport::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Empty lines are dropped: "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            out.push_back(line);
        }
    }
    return out;
}

// Wine's own windows: the desktop, and a debugger that would wait for a person on a crash, off;
// so are its sound drivers, so that the Windows side has no sound device whatever the host has.
const char* const WineDllOverrides =
    "mscoree,mshtml=;winedbg.exe=d;winealsa.drv,winepulse.drv,wineoss.drv=d";

} // namespace

// outPath_ and errPath_ can use files_ because files_ is declared before them and so is
// constructed first.
Child::Child(const std::vector<std::string>& argv, const std::string& dir)
    : outPath_(files_.file("out")), errPath_(files_.file("err")) {
    pid_ = fork();
    if (pid_ == 0) {
        // A new group led by the child lets kill(-pid_) also reach what it starts, such as timeout
        // and wine.
        setpgid(0, 0);
        // Exit status 126 marks a failure before exec, and 127 a failed exec, so a test sees
        // either one as a nonzero status.
        if (chdir(dir.c_str()) != 0 || !std::freopen(outPath_.c_str(), "w", stdout) ||
            !std::freopen(errPath_.c_str(), "w", stderr)) {
            _exit(126);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        // execvp searches PATH for a bare name such as "wine" or "xdotool".
        execvp(args[0], args.data());
        _exit(127);
    }
}

Child::~Child() {
    if (running()) {
        // Kills the whole group, then waits so that no zombie is left behind.
        kill(-pid_, SIGKILL);
        reap(true);
    }
}

bool Child::running() {
    reap(false);
    return !reaped_;
}

std::string Child::readLine(milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const std::string out = text(outPath_);
        // The search starts at read_, so lines already returned are skipped. With "ab\ncd" and
        // read_ = 0, the call returns "ab\n" and sets read_ to 3. "cd" has no line end yet, so it
        // is only returned once one arrives.
        size_t end = out.find('\n', read_);
        if (end != std::string::npos) {
            std::string line = out.substr(read_, end + 1 - read_);
            read_ = end + 1;
            return line;
        }
        if (Clock::now() > deadline) {
            return "";
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
}

Outcome Child::finish(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // A process killed here leaves status_ at -1, because it did not exit normally.
    while (running()) {
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "still running after " << limit.count() << " ms: killed";
            kill(-pid_, SIGKILL);
            reap(true);
            break;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    Outcome o;
    o.status = status_;
    // Only the output after the last readLine is returned; standard error is returned whole.
    o.out = text(outPath_).substr(read_);
    o.err = text(errPath_);
    return o;
}

void Child::reap(bool block) {
    if (reaped_ || pid_ <= 0) {
        return;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so reaped_ only becomes true after a
    // real exit.
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_) {
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

Outcome run(const std::vector<std::string>& argv, const std::string& dir, milliseconds limit) {
    Child child(argv, dir);
    return child.finish(limit);
}

std::vector<std::string> underWine(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env) {
    std::vector<std::string> out = {"env"};
    out.insert(out.end(), env.begin(), env.end());
    // timeout sends SIGTERM after 60 s and SIGKILL 5 s later.
    out.insert(out.end(), {"timeout", "-k", "5", "60", "wine"});
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// "a\nb\n" becomes "a\r\nb\r\n".
std::string windowsLines(const std::string& linuxText) {
    std::string out;
    for (char c : linuxText) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::vector<std::string> importedDlls(const std::string& exe) {
    // objdump -p lists each import as a line containing "DLL Name: ".
    Outcome dump = run({"x86_64-w64-mingw32-objdump", "-p", exe});
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::vector<std::string> imported;
    const std::string key = "DLL Name: ";
    for (const std::string& line : lines(dump.out)) {
        size_t at = line.find(key);
        if (at != std::string::npos) {
            std::string dll = line.substr(at + key.size());
            std::transform(dll.begin(), dll.end(), dll.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            imported.push_back(dll);
        }
    }
    return imported;
}

testsupport::PrivateDisplay* WineSuite::display_ = nullptr;

void WineSuite::SetUpTestSuite() {
    // The display is started before DISPLAY is set, so every child forked afterwards inherits its
    // name.
    display_ = new testsupport::PrivateDisplay(ScreenWidth, ScreenHeight);
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("WINEPREFIX", WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", WineDllOverrides, 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    // A prefix without system.reg is created. wineserver -w then waits for Wine's server to end,
    // so the prefix is complete before the first test runs.
    if (!fs::exists(fs::path(WINE_PREFIX) / "system.reg")) {
        run({"timeout", "-k", "5", "180", "wine", "wineboot", "-i"}, ".", seconds(200));
        run({"timeout", "-k", "5", "60", "wineserver", "-w"}, ".", seconds(70));
    }
}

void WineSuite::TearDownTestSuite() {
    // Ends the prefix's server and anything of Wine's still running in it.
    run({"timeout", "-k", "5", "30", "wineserver", "-k"}, ".", seconds(40));
    delete display_;
    display_ = nullptr;
}

void WineSuite::SetUp() {
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(fs::exists(fs::path(WINE_PREFIX) / "system.reg")) << "no Wine prefix";
}

std::vector<std::string> WineSuite::visibleWindows(const std::string& how,
                                                   const std::string& pattern) {
    return lines(run({"timeout", "10", "xdotool", "search", "--onlyvisible", how, pattern}).out);
}

std::vector<std::string> WineSuite::waitForWindows(Child& child, const std::string& how,
                                                   const std::string& pattern,
                                                   milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    // Gives up at once if the child ends, rather than waiting out the whole patience.
    while (child.running() && Clock::now() < deadline) {
        std::vector<std::string> found = visibleWindows(how, pattern);
        if (!found.empty()) {
            return found;
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    return {};
}

std::string WineSuite::windowName(const std::string& window) {
    // xdotool ends the name with a line feed, which is dropped.
    std::string name = run({"timeout", "10", "xdotool", "getwindowname", window}).out;
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

std::string WineSuite::windowGeometry(const std::string& window) {
    Outcome shell = run({"timeout", "10", "xdotool", "getwindowgeometry", "--shell", window});
    // Takes the text after "KEY=" up to the line's end, so "WIDTH=640\n" gives "640". A missing
    // key gives "?".
    auto field = [&](const std::string& key) {
        size_t at = shell.out.find(key + "=");
        return at == std::string::npos
                   ? std::string("?")
                   : shell.out.substr(at + key.size() + 1,
                                      shell.out.find('\n', at) - at - key.size() - 1);
    };
    return field("WIDTH") + "x" + field("HEIGHT") + "+" + field("X") + "+" + field("Y");
}

void WineSuite::press(const std::vector<std::string>& keys, const std::string& window) {
    // xdotool waits 40 ms between keys.
    std::vector<std::string> argv = {"timeout", "20", "xdotool", "key", "--delay", "40"};
    if (!window.empty()) {
        argv.insert(argv.end(), {"--window", window});
    }
    argv.insert(argv.end(), keys.begin(), keys.end());
    ASSERT_EQ(run(argv).status, 0);
}

} // namespace winetest
