// The Windows build of the show (show.exe from scripts/windows), as a Windows user meets it, run
// under Wine on a private X server in a folder holding the small test pack: the DLLs it needs,
// its resources, the full-screen window, the keys, the console lines, the reports on bad assets
// (held against the Linux build's, run on the same folders), and the music as SDL's disk audio
// driver receives it.
//
// Every Wine run goes through coreutils' timeout, with Wine's debugger off, so a crash or a hang
// ends in seconds. The Wine prefix is made once per build folder and shared by the tests, which
// CTest runs one at a time.
#include "ShowProcess.h"
#include "SoundFixtures.h"
#include "TestPack.h"
#include "TestSupport.h"

#include "manifest/Manifest.h"
#include "platform/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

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
    Child(const std::vector<std::string>& argv, const std::string& dir)
        : outPath_(files_.file("out")), errPath_(files_.file("err")) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (chdir(dir.c_str()) != 0 || !std::freopen(outPath_.c_str(), "w", stdout) ||
                !std::freopen(errPath_.c_str(), "w", stderr)) {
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
    }
    ~Child() {
        if (running()) {
            kill(-pid_, SIGKILL);
            reap(true);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running() {
        reap(false);
        return !reaped_;
    }

    // The next line of standard output, its line end included, or "" if none came within
    // `patience`.
    std::string readLine(milliseconds patience) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            const std::string out = text(outPath_);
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

    // Waits at most `limit` for the process to end (killing it then) and collects what it wrote
    // that readLine has not taken.
    Outcome finish(milliseconds limit) {
        const auto deadline = Clock::now() + limit;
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
        o.out = text(outPath_).substr(read_);
        o.err = text(errPath_);
        return o;
    }

  private:
    static std::string text(const std::string& path) {
        std::vector<uint8_t> bytes = testsupport::readBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    void reap(bool block) {
        if (reaped_ || pid_ <= 0) {
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }

    testsupport::TempDir files_;
    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    size_t read_ = 0;
};

// Runs a short command to its end (at most `limit`): its status and standard output.
Outcome run(const std::vector<std::string>& argv, const std::string& dir = ".",
            milliseconds limit = seconds(60)) {
    Child child(argv, dir);
    return child.finish(limit);
}

using testsupport::PrivateDisplay;

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
const std::string WineWindowClass = "show.exe";

// Wine's own windows: the desktop, and a debugger that would wait for a person on a crash, off;
// so are its sound drivers, so that the Windows side has no sound device whatever the host has.
const char* const WineDllOverrides =
    "mscoree,mshtml=;winedbg.exe=d;winealsa.drv,winepulse.drv,wineoss.drv=d";

class WineShow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        display_ = new PrivateDisplay(ScreenWidth, ScreenHeight);
        // Everything the suite starts inherits these: the Windows program picks its own video
        // driver, not the tests' offscreen one, and each run names its audio driver.
        setenv("DISPLAY", display_->name().c_str(), 1);
        setenv("WINEPREFIX", WINE_PREFIX, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", WineDllOverrides, 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        if (!fs::exists(fs::path(WINE_PREFIX) / "system.reg")) {
            run({"timeout", "-k", "5", "180", "wine", "wineboot", "-i"}, ".", seconds(200));
            run({"timeout", "-k", "5", "60", "wineserver", "-w"}, ".", seconds(70));
        }
    }
    static void TearDownTestSuite() {
        // Ends the prefix's server and anything of Wine's still running in it.
        run({"timeout", "-k", "5", "30", "wineserver", "-k"}, ".", seconds(40));
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(fs::exists(fs::path(WINE_PREFIX) / "system.reg")) << "no Wine prefix";
        testsupport::writeTestPack(dir_.path());
    }

    // The show under Wine in the pack's folder, with `env` (NAME=value each) added; killed after
    // a minute at the latest.
    std::unique_ptr<Child> startShow(const std::vector<std::string>& env) {
        std::vector<std::string> argv = {"env"};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.insert(argv.end(), {"timeout", "-k", "5", "60", "wine", SHOW_WINDOWS_EXE});
        return std::make_unique<Child>(argv, dir_.path());
    }

    // The X window of the running show, once it is mapped: "" if the show ended first or no
    // window came within 30 s.
    static std::string waitForWindow(Child& show) {
        const auto deadline = Clock::now() + seconds(30);
        while (show.running() && Clock::now() < deadline) {
            Outcome found = run({"timeout", "10", "xdotool", "search", "--onlyvisible", "--class",
                                 WineWindowClass});
            if (found.status == 0) {
                std::istringstream lines(found.out);
                std::string id;
                std::getline(lines, id);
                return id;
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
        return "";
    }

    // Key presses (a key-down and a key-up each) through the X server, as from a keyboard.
    static void press(const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"timeout", "20", "xdotool", "key", "--delay", "40"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(run(argv).status, 0);
    }

    testsupport::TempDir dir_;
    static PrivateDisplay* display_;
};
PrivateDisplay* WineShow::display_ = nullptr;

// A Windows program writes its lines in text mode, ending them with a carriage return and a
// line feed; otherwise they must read as the Linux show's.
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

// ------------------------------------------------------------------------------------------------

TEST(WindowsProgram, NeedsNoDllBeyondWindowsOwn) {
    Outcome dump = run({"x86_64-w64-mingw32-objdump", "-p", SHOW_WINDOWS_EXE});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // What Windows itself ships; the compiler's runtime (libstdc++, libgcc, winpthread), SDL2,
    // libsndfile and libmpg123 must be linked in.
    const std::set<std::string> windowsOwn = {
        "advapi32.dll", "gdi32.dll",    "imm32.dll",    "kernel32.dll", "msvcrt.dll",
        "ole32.dll",    "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shell32.dll",
        "shlwapi.dll",  "user32.dll",   "version.dll",  "winmm.dll"};
    std::set<std::string> imported;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string key = "DLL Name: ";
        size_t at = line.find(key);
        if (at != std::string::npos) {
            std::string dll = line.substr(at + key.size());
            std::transform(dll.begin(), dll.end(), dll.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            imported.insert(dll);
        }
    }
    EXPECT_TRUE(imported.count("opengl32.dll")) << "not the show: it draws with OpenGL";
    for (const std::string& dll : imported) {
        EXPECT_TRUE(windowsOwn.count(dll)) << dll << " is not part of Windows";
    }
}

TEST(WindowsProgram, CarriesItsIconVersionAndDpiAwareManifest) {
    Outcome dump = run({"x86_64-w64-mingw32-objdump", "-p", SHOW_WINDOWS_EXE});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The resource directory's first level lists the resource types by number.
    const size_t table = dump.out.find("The .rsrc Resource Directory section:");
    ASSERT_NE(table, std::string::npos) << "no resources";
    std::set<int> types;
    std::istringstream lines(dump.out.substr(table));
    std::string heading;
    std::getline(lines, heading);
    const std::regex typeEntry(R"(^[0-9a-f]{3}   Entry: ID: 0x([0-9a-f]+),)");
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        std::smatch m;
        if (std::regex_search(line, m, typeEntry)) {
            types.insert(std::stoi(m[1].str(), nullptr, 16));
        }
    }
    EXPECT_TRUE(types.count(3) && types.count(14)) << "no icon";
    EXPECT_TRUE(types.count(16)) << "no version information";
    ASSERT_TRUE(types.count(24)) << "no manifest";
    // Without the declaration Windows stretches the window of a program that is not DPI aware,
    // and reports the screen smaller than it is, at any scaling above 100 %.
    std::vector<uint8_t> bytes = testsupport::readBytes(SHOW_WINDOWS_EXE);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
}

TEST_F(WineShow, CoversTheScreenPrintsTheClockOnSpaceAndEndsOnEsc) {
    const auto started = Clock::now();
    std::unique_ptr<Child> show = startShow({"SDL_AUDIODRIVER=dummy"});
    const std::string window = waitForWindow(*show);
    ASSERT_FALSE(window.empty()) << "no window; the show said: " << show->finish(seconds(10)).err;

    Outcome geometry = run({"xdotool", "getwindowgeometry", "--shell", window});
    EXPECT_NE(geometry.out.find("X=0\nY=0\n"), std::string::npos) << geometry.out;
    EXPECT_NE(geometry.out.find("WIDTH=" + std::to_string(ScreenWidth) + "\n" +
                                "HEIGHT=" + std::to_string(ScreenHeight) + "\n"),
              std::string::npos)
        << geometry.out;

    // The line must arrive while the show runs. (On Windows standard output into a file or a
    // pipe is fully buffered, so the show flushes each line; the Wine here passes lines on even
    // without that, so this cannot tell a missing flush.)
    press({"space"});
    const std::string line = show->readLine(seconds(5));
    const auto printedBy = Clock::now() - started;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"((\d+)\r\n)"))) << "[" << line << "]";
    EXPECT_LE(std::stol(m[1].str()), std::chrono::duration_cast<milliseconds>(printedBy).count())
        << "the clock counts from the show's start, after ours";
    EXPECT_TRUE(show->running());

    press({"Escape"});
    const auto escaped = Clock::now();
    Outcome o = show->finish(seconds(20));
    EXPECT_LT(Clock::now() - escaped, seconds(3)) << "Esc did not end the show at once";
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST_F(WineShow, TwentyEnterPressesEndTheShowWithStatus0) {
    std::unique_ptr<Child> show = startShow({"SDL_AUDIODRIVER=dummy"});
    ASSERT_FALSE(waitForWindow(*show).empty()) << show->finish(seconds(10)).err;
    // Each press skips one scene, on its key-up. Space tells where the clock stands: unless it
    // has passed the end of scene 0 by itself, 19 presses leave the show in its last scene.
    press(std::vector<std::string>(19, "Return"));
    press({"space"});
    const std::string line = show->readLine(seconds(5));
    ASSERT_FALSE(line.empty()) << "no clock line";
    std::this_thread::sleep_for(milliseconds(500));
    if (uint32_t(std::stol(line)) < SceneEndTimes[0]) {
        EXPECT_TRUE(show->running()) << "ended before the twentieth press";
    } else {
        std::printf("the clock passed scene 0 by itself (%s); not checking the 19th press\n",
                    line.c_str());
    }
    press({"Return"});
    Outcome o = show->finish(seconds(10));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

// Bad assets end the Windows show with the Linux show's own text, with the status the platform
// gives: abort's 3 for a fatal report, 1 for a sound error.
TEST_F(WineShow, BadAssetsReportAsOnLinux) {
    struct Case {
        const char* label;
        std::function<void(const std::string& dir)> spoil;
        const char* windowsAudio; // SDL_AUDIODRIVER for the Windows run ("": SDL's choice)
        const char* linuxAudio;
        int windowsStatus;
        int linuxStatus;           // -1: ended by a signal (abort's)
        std::string expectedStart; // of the Linux show's output, standard error or output
    };
    const std::string music = MusicFile;
    const std::string picture = CataloguePictures[4];
    const Case cases[] = {
        {"a catalogue picture missing",
         [&](const std::string& d) { fs::remove(d + "/" + picture); }, "dummy", "dummy", 3, -1,
         "Assertion failed: false && \"could not open texture file\", file "
         "src/textures/TGALoader.cpp, line "},
        {"the music missing", [&](const std::string& d) { fs::remove(d + "/" + music); }, "dummy",
         "dummy", 1, 1, "Error: File not found\n"},
        {"the music a folder",
         [&](const std::string& d) {
             fs::remove(d + "/" + music);
             fs::create_directory(d + "/" + music);
         },
         "dummy", "dummy", 1, 1, "Error: Error loading file\n"},
        {"the music not a sound",
         [&](const std::string& d) {
             testsupport::writeBytes(d + "/" + music, {'n', 'o', '\n'});
         },
         "dummy", "dummy", 1, 1, "Error: Unknown file format\n"},
        // Windows' side has no sound driver in these runs; the Linux show gets a driver that
        // does not exist, which fails the same way whatever the machine has.
        {"no sound device", [](const std::string&) {}, "", "none-here", 1, 1,
         "Error: Error initializing output device.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir dir;
        testsupport::writeTestPack(dir.path());
        c.spoil(dir.path());

        Outcome onLinux = run({"env", "SDL_VIDEODRIVER=offscreen",
                               std::string("SDL_AUDIODRIVER=") + c.linuxAudio, SHOW_BINARY},
                              dir.path(), seconds(30));
        EXPECT_EQ(onLinux.status, c.linuxStatus);
        const std::string linuxText = c.windowsStatus == 3 ? onLinux.err : onLinux.out;
        EXPECT_EQ(linuxText.rfind(c.expectedStart, 0), 0u) << linuxText;

        std::vector<std::string> argv = {"env"};
        if (*c.windowsAudio) {
            argv.push_back(std::string("SDL_AUDIODRIVER=") + c.windowsAudio);
        }
        argv.insert(argv.end(), {"timeout", "-k", "5", "60", "wine", SHOW_WINDOWS_EXE});
        Outcome onWindows = run(argv, dir.path(), seconds(70));
        EXPECT_EQ(onWindows.status, c.windowsStatus);
        if (c.windowsStatus == 3) {
            EXPECT_EQ(onWindows.err, windowsLines(onLinux.err));
            EXPECT_EQ(onWindows.out, "");
        } else {
            EXPECT_EQ(onWindows.out, windowsLines(onLinux.out));
            EXPECT_EQ(onWindows.err, "");
        }
    }
}

// SDL's disk driver writes every period the mixer hands it to a file: the music must be there
// whole from the first period it starts in, after nothing but silent periods.
TEST_F(WineShow, DiskAudioHoldsTheMusicFromItsFirstPeriod) {
    std::unique_ptr<Child> show = startShow({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=out.raw"});
    ASSERT_FALSE(waitForWindow(*show).empty()) << show->finish(seconds(10)).err;
    // The music starts before the window opens; half a second of it is what is compared.
    constexpr long ComparedFrames = 22050;
    constexpr long PeriodFrames = 1024;
    const std::string outPath = dir_.file("out.raw");
    const auto deadline = Clock::now() + seconds(20);
    std::vector<int16_t> out;
    auto firstSound = [&] {
        auto at = std::find_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
        return at == out.end() ? -1L : long(at - out.begin()) / 2;
    };
    do {
        std::this_thread::sleep_for(milliseconds(200));
        out = soundfixtures::readDiskOutput(outPath);
    } while ((firstSound() < 0 || long(out.size() / 2) < firstSound() + ComparedFrames + 2048) &&
             Clock::now() < deadline);
    press({"Escape"});
    Outcome o = show->finish(seconds(20));
    EXPECT_EQ(o.status, 0);

    // The same file decoded by this machine's build of the decoder.
    DecodedSound decoded = decodeSoundFile(dir_.file(MusicFile));
    ASSERT_EQ(decoded.error, 0);
    std::vector<int16_t> expected(decoded.samples.size());
    std::transform(decoded.samples.begin(), decoded.samples.end(), expected.begin(),
                   soundfixtures::toSample16);
    auto lead = std::find_if(expected.begin(), expected.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(lead, expected.end());
    const long expectedLead = long(lead - expected.begin()) / 2;

    const long first = firstSound();
    ASSERT_GE(first, 0) << "no sound in " << out.size() / 2 << " frames";
    const long start = first - expectedLead;
    EXPECT_EQ(start % PeriodFrames, 0) << "the music must start on a period";
    ASSERT_GE(long(out.size() / 2), start + ComparedFrames);
    ASSERT_GE(long(expected.size() / 2), ComparedFrames);
    // Windows' libmpg123 is built for any x86-64 processor, this machine's for its own: the
    // samples may differ in their last bits, never by as much as a frame's shift of the sine.
    int worst = 0;
    for (long i = 0; i < ComparedFrames * 2; ++i) {
        worst =
            std::max(worst, std::abs(int(out[size_t(start * 2 + i)]) - int(expected[size_t(i)])));
    }
    EXPECT_LE(worst, 4) << "largest difference from the music, in 16-bit steps";
}

} // namespace
