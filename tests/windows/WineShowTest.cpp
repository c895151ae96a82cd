// The Windows build of the show (show.exe from scripts/windows), as a Windows user meets it, run
// under Wine on a private X server in a folder holding the small test pack: the DLLs the programs
// need, their resources, the full-screen window and its title, the keys, the console lines, the
// reports on bad assets (held against the Linux build's, run on the same folders) and how they
// reach a person who double-clicked the show, and the music as SDL's disk audio driver receives
// it.
#include "SoundFixtures.h"
#include "TestPack.h"
#include "WineSupport.h"

#include "manifest/Manifest.h"
#include "platform/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace winetest;

const std::string ShowExe = windowsProgram("show.exe");
// The programs of the archive.
const char* const Programs[] = {"show.exe", "show-preview.exe", "show-assets.exe"};
const std::string WineWindowClass = "show.exe";

class WineShow : public WineSuite {
  protected:
    void SetUp() override {
        WineSuite::SetUp();
        testsupport::writeTestPack(dir_.path());
    }

    // The show under Wine in the pack's folder, with `env` (NAME=value each) added.
    std::unique_ptr<Child> startShow(const std::vector<std::string>& env) {
        return std::make_unique<Child>(underWine({ShowExe}, env), dir_.path());
    }

    // The X window of the running show, once it is mapped: "" if the show ended first or no
    // window came within 30 s.
    static std::string waitForWindow(Child& show) {
        std::vector<std::string> found = waitForWindows(show, "--class", WineWindowClass);
        return found.empty() ? "" : found.front();
    }

    testsupport::TempDir dir_;
};

// ------------------------------------------------------------------------------------------------

TEST(WindowsProgram, NeedsNoDllBeyondWindowsOwn) {
    // What Windows itself ships; the compiler's runtime (libstdc++, libgcc, winpthread), SDL2,
    // libsndfile, libmpg123, FreeType and stb must be linked in.
    const std::set<std::string> windowsOwn = {
        "advapi32.dll", "gdi32.dll",    "imm32.dll",    "kernel32.dll", "msvcrt.dll",
        "ole32.dll",    "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shell32.dll",
        "shlwapi.dll",  "user32.dll",   "version.dll",  "winmm.dll"};
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        const std::vector<std::string> imported = importedDlls(windowsProgram(program));
        EXPECT_NE(std::find(imported.begin(), imported.end(), "kernel32.dll"), imported.end())
            << "not a Windows program";
        for (const std::string& dll : imported) {
            EXPECT_TRUE(windowsOwn.count(dll)) << dll << " is not part of Windows";
        }
    }
    const std::vector<std::string> show = importedDlls(ShowExe);
    EXPECT_NE(std::find(show.begin(), show.end(), "opengl32.dll"), show.end())
        << "not the show: it draws with OpenGL";
}

TEST(WindowsProgram, CarriesItsIconVersionAndDpiAwareManifest) {
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        const std::string exe = windowsProgram(program);
        Outcome dump = run({"x86_64-w64-mingw32-objdump", "-p", exe});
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
        std::vector<uint8_t> bytes = testsupport::readBytes(exe);
        const std::string text(bytes.begin(), bytes.end());
        // The version information names the file, in UTF-16.
        std::string name16;
        for (char c : std::string(program)) {
            name16 += {c, '\0'};
        }
        EXPECT_NE(text.find(name16), std::string::npos) << "the version information names another";
        // Without the declaration Windows stretches the window of a program that is not DPI
        // aware, and reports the screen smaller than it is, at any scaling above 100 %.
        EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
        EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
        // The command line and the file names in UTF-8, so that any letters reach the files.
        EXPECT_NE(text.find(">UTF-8</activeCodePage>"), std::string::npos);
    }
}

TEST_F(WineShow, CoversTheScreenPrintsTheClockOnSpaceAndEndsOnEsc) {
    const auto started = Clock::now();
    std::unique_ptr<Child> show = startShow({"SDL_AUDIODRIVER=dummy"});
    const std::string window = waitForWindow(*show);
    ASSERT_FALSE(window.empty()) << "no window; the show said: " << show->finish(seconds(10)).err;

    EXPECT_EQ(windowGeometry(window),
              std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "+0+0");
    // Borderless, the window shows no title; the task bar and the window switcher do.
    EXPECT_EQ(windowName(window), "show");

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

// Ways for the show to stop on its assets or its sound device, each with the Linux show's text and
// the status each platform gives: abort's 3 for a fatal report on Windows, 1 for a sound error.
struct Failure {
    const char* label;
    std::function<void(const std::string& dir)> spoil;
    const char* windowsAudio; // SDL_AUDIODRIVER for the Windows run ("": SDL's choice)
    const char* linuxAudio;
    int windowsStatus;
    int linuxStatus;           // -1: ended by a signal (abort's)
    std::string expectedStart; // of the Linux show's output, standard error or output
};

const Failure PictureMissing = {
    "a catalogue picture missing",
    [](const std::string& d) { fs::remove(d + "/" + CataloguePictures[SlotUnicycles]); },
    "dummy",
    "dummy",
    3,
    -1,
    "Assertion failed: false && \"could not open texture file\", file "
    "src/textures/TGALoader.cpp, line "};
// Read after the window has opened, as every catalogue picture is.
const Failure PictureCutShort = {
    "a catalogue picture cut short",
    [](const std::string& d) {
        testsupport::writeBytes(d + "/" + CataloguePictures[SlotKestlog1], {0, 0, 2});
    },
    "dummy",
    "dummy",
    3,
    -1,
    "Assertion failed: false && \"Could not read file header\", file "
    "src/textures/TGALoader.cpp, line "};
const Failure MusicMissing = {"the music missing",
                              [](const std::string& d) { fs::remove(d + "/" + MusicFile); },
                              "dummy",
                              "dummy",
                              1,
                              1,
                              "Error: File not found\n"};
const Failure NoDataFolder = {"no data folder",
                              [](const std::string& d) { fs::remove_all(d + "/data"); },
                              "dummy",
                              "dummy",
                              1,
                              1,
                              "Error: File not found\n"};
// Windows' side has no sound driver in these runs; the Linux show gets a driver that does not
// exist, which fails the same way whatever the machine has.
const Failure NoSoundDevice = {"no sound device",
                               [](const std::string&) {},
                               "",
                               "none-here",
                               1,
                               1,
                               "Error: Error initializing output device.\n"};

// The folder with the test pack, spoilt, and show.exe beside it as the archive has it (Windows'
// start takes a program in the working folder, not a Unix path).
std::unique_ptr<testsupport::TempDir> spoiltPack(const Failure& f) {
    auto dir = std::make_unique<testsupport::TempDir>();
    testsupport::writeTestPack(dir->path());
    f.spoil(dir->path());
    fs::copy_file(ShowExe, dir->file("show.exe"));
    return dir;
}

std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes = testsupport::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// What the Linux show writes on the folder: its report line and line end.
std::string linuxReport(const Failure& f, const std::string& dir) {
    Outcome onLinux = run({"env", "SDL_VIDEODRIVER=offscreen",
                           std::string("SDL_AUDIODRIVER=") + f.linuxAudio, SHOW_BINARY},
                          dir, seconds(30));
    EXPECT_EQ(onLinux.status, f.linuxStatus);
    const std::string text = f.windowsStatus == 3 ? onLinux.err : onLinux.out;
    EXPECT_EQ(text.rfind(f.expectedStart, 0), 0u) << text;
    return text;
}

std::vector<std::string> windowsAudio(const Failure& f) {
    if (*f.windowsAudio) {
        return {std::string("SDL_AUDIODRIVER=") + f.windowsAudio};
    }
    return {};
}

// Started as the tests start it, with its standard streams in files: the report goes there, as
// on Linux, and nothing waits for a person (a box would hold the show until the limit).
TEST_F(WineShow, BadAssetsReportAsOnLinux) {
    const Failure failures[] = {
        PictureMissing,
        PictureCutShort,
        MusicMissing,
        {"the music a folder",
         [](const std::string& d) {
             fs::remove(d + "/" + MusicFile);
             fs::create_directory(d + "/" + MusicFile);
         },
         "dummy", "dummy", 1, 1, "Error: Error loading file\n"},
        {"the music not a sound",
         [](const std::string& d) {
             testsupport::writeBytes(d + "/" + MusicFile, {'n', 'o', '\n'});
         },
         "dummy", "dummy", 1, 1, "Error: Unknown file format\n"},
        NoSoundDevice,
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.label);
        auto dir = spoiltPack(f);
        const std::string linuxText = linuxReport(f, dir->path());
        Outcome onWindows = run(underWine({ShowExe}, windowsAudio(f)), dir->path(), seconds(70));
        EXPECT_EQ(onWindows.status, f.windowsStatus);
        if (f.windowsStatus == 3) {
            EXPECT_EQ(onWindows.err, windowsLines(linuxText));
            EXPECT_EQ(onWindows.out, "");
        } else {
            EXPECT_EQ(onWindows.out, windowsLines(linuxText));
            EXPECT_EQ(onWindows.err, "");
        }
    }
}

// What the box says under the report about the file that stopped the show: what the kit says of
// it (show-assets check's line for it, without the fix), and where to find what to do; nothing
// when no file is to blame.
std::string namedUnder(const Failure& f, const std::string& dir) {
    Outcome first = run({SHOW_ASSETS_BINARY, "check", dir, "--first",
                         f.windowsStatus == 3 ? "pictures" : "sounds"});
    const std::string line = first.out.substr(0, first.out.find("; fix: "));
    if (line.empty()) {
        return "";
    }
    return "\n\n" + line +
           "\n\nTo see what to do about it, drop the folder that holds data on show-assets.exe.";
}

// Started as Explorer starts a double-clicked console program: in a console of its own, which
// closes when the show ends. The report is shown in a box titled "show" too, above the show's
// full-screen window (hidden then), with the file it is about under it, and the show ends with
// its status once the box is closed.
TEST_F(WineShow, DoubleClickedItShowsTheReportInABoxUntilItIsClosed) {
    for (const Failure* f : {&PictureCutShort, &NoDataFolder, &NoSoundDevice}) {
        SCOPED_TRACE(f->label);
        auto dir = spoiltPack(*f);
        std::string expected = linuxReport(*f, dir->path());
        ASSERT_FALSE(expected.empty());
        expected.pop_back(); // the box holds the line without its line end
        const std::string about = namedUnder(*f, dir->path());
        EXPECT_EQ(about.empty(), f == &NoSoundDevice) << about;
        expected += about;

        Child show(underWine({"cmd", "/c", "start", "", "/wait", "show.exe"}, windowsAudio(*f)),
                   dir->path());
        Outcome box = run(underWine({MESSAGE_BOX_TEXT_EXE, "show", "40"}), ".", seconds(70));
        ASSERT_EQ(box.status, 0) << "no box titled \"show\"";
        EXPECT_EQ(box.out, expected + "\n");

        // The person reads it: the box is the one window of the show on the screen.
        const std::vector<std::string> onScreen = visibleWindows("--class", WineWindowClass);
        ASSERT_EQ(onScreen.size(), 1u);
        const std::string boxWindow = onScreen.front();
        EXPECT_EQ(windowName(boxWindow), "show");
        EXPECT_NE(windowGeometry(boxWindow).rfind(std::to_string(ScreenWidth) + "x", 0), 0u)
            << "a box, not the full-screen window";
        std::this_thread::sleep_for(milliseconds(500));
        EXPECT_TRUE(show.running()) << "ended before the box was closed";

        press({"Return"}, boxWindow);
        Outcome o = show.finish(seconds(20));
        EXPECT_EQ(o.status, f->windowsStatus);
        EXPECT_TRUE(visibleWindows("--class", WineWindowClass).empty());
    }
}

// Started from a Command Prompt, the show shares its console, which stays: no box, the statuses
// as ever, and redirections keep working.
TEST_F(WineShow, FromACommandPromptItWritesToItsConsoleWithoutABox) {
    struct Case {
        const Failure* failure;
        bool redirected; // show.exe > out.txt 2> err.txt
    };
    for (const Case& c : {Case{&PictureCutShort, false}, Case{&NoSoundDevice, false},
                          Case{&PictureCutShort, true}, Case{&MusicMissing, true}}) {
        SCOPED_TRACE(std::string(c.failure->label) + (c.redirected ? ", redirected" : ""));
        auto dir = spoiltPack(*c.failure);
        const std::string expected = linuxReport(*c.failure, dir->path());
        // A Command Prompt window of its own, in which the show runs as typed there.
        const std::string typed = c.redirected ? "show.exe > out.txt 2> err.txt" : "show.exe";
        Outcome o = run(underWine({"cmd", "/c", "start", "", "/wait", "cmd", "/c", typed},
                                  windowsAudio(*c.failure)),
                        dir->path(), seconds(40));
        EXPECT_EQ(o.status, c.failure->windowsStatus) << "a box would hold the show open";
        if (c.redirected) {
            const std::string out = fileText(dir->file("out.txt"));
            const std::string err = fileText(dir->file("err.txt"));
            EXPECT_EQ(c.failure->windowsStatus == 3 ? err : out, windowsLines(expected));
            EXPECT_EQ(c.failure->windowsStatus == 3 ? out : err, "");
        }
    }
}

// --help and --version answer on the console the show was started from, as the Linux build
// answers, and end with status 0: nothing opens, so there is no window and no box. (A
// double-click passes no arguments.)
TEST_F(WineShow, AnswersHelpAndVersionAsTheLinuxBuild) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const Outcome onLinux = run({SHOW_BINARY, option}, dir_.path(), seconds(30));
        ASSERT_EQ(onLinux.status, 0);
        const Outcome onWindows = run(underWine({ShowExe, option}), dir_.path(), seconds(40));
        EXPECT_EQ(onWindows.status, 0);
        EXPECT_EQ(onWindows.out, windowsLines(onLinux.out));
        EXPECT_EQ(onWindows.err, "");
        EXPECT_TRUE(visibleWindows("--class", WineWindowClass).empty());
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
