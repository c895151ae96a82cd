// The Windows builds of the tools (show-preview.exe and show-assets.exe from the archive that
// scripts/windows stages, with its fonts folder), run under Wine on a private X server: the
// preview opens a pack and quits as a window does; show-assets checks, draws and generates as the
// Linux build does, held against it on the same folders.
#include "PngFile.h"
#include "TestPack.h"
#include "WineSupport.h"

#include "manifest/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace winetest;

const std::string AssetsExe = windowsProgram("show-assets.exe");
const std::string PreviewExe = windowsProgram("show-preview.exe");

class WineTools : public WineSuite {
  protected:
    void SetUp() override {
        WineSuite::SetUp();
        testsupport::writeTestPack(dir_.path());
    }

    // show-assets with `args` on this machine and under Wine, in the pack's folder.
    Outcome assetsOnLinux(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {SHOW_ASSETS_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, dir_.path(), seconds(120));
    }
    Outcome assetsOnWindows(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {AssetsExe};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(underWine(argv), dir_.path(), seconds(120));
    }

    testsupport::TempDir dir_;
};

std::vector<uint8_t> grey(uint8_t descriptor = 0) {
    return testsupport::makeTga(8, 8, 24, 2, testsupport::solidPixels(8, 8, 24, {9, 9, 9}),
                                descriptor);
}

// A picture with a comment (an image ID), which the show's reader refuses.
void saveWithComment(const std::string& path) {
    std::vector<uint8_t> bytes = grey();
    bytes[0] = 2;
    bytes.insert(bytes.begin() + 18, {'h', 'i'});
    testsupport::writeBytes(path, bytes);
}

TEST_F(WineTools, AssetsCheckNamesEachBadFileWithTheLinuxLine) {
    struct Case {
        const char* label;
        std::function<void(const std::string& dir)> spoil;
        const char* folder; // given to check
        int status;
    };
    const Case cases[] = {
        {"a good folder", [](const std::string&) {}, ".", 0},
        {"a picture cut short and a cue missing",
         [](const std::string& d) {
             testsupport::writeBytes(d + "/" + CataloguePictures[SlotSunset], {0, 0, 2});
             fs::remove(d + "/" + SceneCues[CueSoap].file);
         },
         ".", 1},
        {"a picture with a comment",
         [](const std::string& d) { saveWithComment(d + "/" + CompositePictures[CompositeDark]); },
         ".", 1},
        {"the music not a sound",
         [](const std::string& d) {
             testsupport::writeBytes(d + "/" + MusicFile, {'I', 'D', '3', 0});
         },
         ".", 1},
        {"no such folder", [](const std::string&) {}, "elsewhere", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::writeTestPack(dir_.path());
        c.spoil(dir_.path());
        Outcome onLinux = assetsOnLinux({"check", c.folder});
        Outcome onWindows = assetsOnWindows({"check", c.folder});
        EXPECT_EQ(onLinux.status, c.status) << onLinux.out << onLinux.err;
        EXPECT_EQ(onWindows.status, c.status);
        EXPECT_FALSE(onLinux.out.empty());
        EXPECT_EQ(onWindows.out, windowsLines(onLinux.out));
        EXPECT_EQ(onWindows.err, "");
        fs::remove_all(dir_.path() + "/data");
    }
}

// The sheet's labels come from the fonts folder beside the program; the pictures and their
// scaling from the same code as on Linux.
TEST_F(WineTools, AssetsSheetDrawsWhatTheLinuxBuildDraws) {
    // One picture stored top row first, which the sheet shows as a viewer does, and one bad.
    testsupport::writeBytes(dir_.file(CataloguePictures[SlotZvq]), grey(0x20));
    saveWithComment(dir_.file(CataloguePictures[SlotLogo2]));
    Outcome onLinux = assetsOnLinux({"sheet", ".", "linux.png"});
    Outcome onWindows = assetsOnWindows({"sheet", ".", "windows.png"});
    ASSERT_EQ(onLinux.status, 0) << onLinux.err;
    ASSERT_EQ(onWindows.status, 0) << onWindows.err;
    int lw = 0, lh = 0, ww = 0, wh = 0;
    std::vector<uint8_t> linuxPixels, windowsPixels;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("linux.png"), lw, lh, linuxPixels, error)) << error;
    ASSERT_TRUE(readPng(dir_.file("windows.png"), ww, wh, windowsPixels, error)) << error;
    ASSERT_EQ(ww, lw);
    ASSERT_EQ(wh, lh);
    int worst = 0;
    for (size_t i = 0; i < linuxPixels.size(); ++i) {
        worst = std::max(worst, std::abs(int(linuxPixels[i]) - int(windowsPixels[i])));
    }
    EXPECT_LE(worst, 2) << "largest difference in one channel";
}

// The whole default pack, drawn with every face of the fonts folder and synthesised on Windows,
// is one the Linux checker passes.
TEST_F(WineTools, AssetsGenerateMakesAPackTheLinuxCheckerPasses) {
    Outcome made = assetsOnWindows({"generate", "made"});
    ASSERT_EQ(made.status, 0) << made.err;
    Outcome checked = run({SHOW_ASSETS_BINARY, "check", "made"}, dir_.path());
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.rfind("All ", 0), 0u) << checked.out;
}

// The preview opens the pack in its window, whose title then names the scene and the clock, and
// quits as a window does.
TEST_F(WineTools, PreviewOpensThePackAndQuitsOnEscOrClose) {
    for (const char* key : {"Escape", "alt+F4"}) {
        SCOPED_TRACE(key);
        Child preview(underWine({PreviewExe, "--paused", "--start", "20000", "--size", "320x180"},
                                {"SDL_AUDIODRIVER=dummy"}),
                      dir_.path());
        // 20 s into the show: scene 3, which runs from 17.485 s to 57.362 s.
        ASSERT_LT(SceneEndTimes[2], 20000u);
        ASSERT_GT(SceneEndTimes[3], 20000u);
        const std::vector<std::string> windows =
            waitForWindows(preview, "--name", "^scene 3 \u00b7 00:20\\.000$");
        ASSERT_EQ(windows.size(), 1u) << "no window with the frame's title; the preview said: "
                                      << preview.finish(seconds(10)).err;
        press({key});
        Outcome o = preview.finish(seconds(20));
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
    }
}

} // namespace
