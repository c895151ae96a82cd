// The Windows builds of the tools (show-preview.exe and show-assets.exe from the archive that
// scripts/windows stages, with its fonts folder), run under Wine on a private X server: the
// preview opens a pack and quits as a window does; show-assets checks, draws, generates, lists
// the slots and imports pictures as the Linux build does, held against it on the same folders.
#include "PictureFiles.h"
#include "PngFile.h"
#include "TestPack.h"
#include "WineSupport.h"

#include "manifest/Manifest.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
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

    // What a console of show-assets shows once it waits for a key, read by a program attached to
    // it; the lines wrap at the console's 80 columns.
    static std::string consoleOfAssets() {
        Outcome read = run(underWine({CONSOLE_TEXT_EXE, "show-assets.exe", "40",
                                      "Press any key to close this window."}),
                           ".", seconds(70));
        EXPECT_EQ(read.status, 0) << "no console waiting for a key; it showed:\n" << read.out;
        return read.out;
    }

    // Closes the console as a person would, with a key, and returns how the program ended.
    static Outcome pressAKeyInTheConsole(Child& program) {
        const std::vector<std::string> consoles = visibleWindows("--class", "conhost.exe");
        EXPECT_EQ(consoles.size(), 1u);
        if (!consoles.empty()) {
            press({"Return"}, consoles.front());
        }
        return program.finish(seconds(20));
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

// Import's decoders (libpng, libjpeg-turbo, libexif) and resampler, built for Windows, write the
// very file the Linux build writes, and say the same; the pack stays one that check passes.
TEST_F(WineTools, AssetsImportWritesTheFileTheLinuxBuildWrites) {
    using picturefiles::redOverBlue;
    struct Case {
        const char* label;
        std::vector<uint8_t> picture; // saved as picture.png or picture.jpg
        const char* extension;
        std::vector<std::string> args; // after the picture
        int status;
    };
    const std::vector<uint8_t> png = picturefiles::png(64, 32, redOverBlue(64, 32), 3);
    const std::vector<uint8_t> seeThrough = picturefiles::png(16, 16, redOverBlue(16, 16, 90), 4);
    const std::vector<uint8_t> jpeg = picturefiles::jpeg(64, 32, redOverBlue(64, 32));
    const std::vector<uint8_t> turned = picturefiles::withExifOrientation(jpeg, 6);
    // Cut short: libpng and libjpeg report by longjmp, which must come back on Windows too.
    const std::vector<uint8_t> cutPng(png.begin(), png.begin() + long(png.size() / 2));
    const std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    const Case cases[] = {
        {"red over blue, drawn bottom row first", png, ".png", {"data/zvq.tga"}, 0},
        {"red over blue, drawn top row first", png, ".png", {"data/light.tga"}, 0},
        {"a PNG with transparency", seeThrough, ".png", {"data/zvq.tga"}, 0},
        {"a JPEG resampled to the default pack's size", jpeg, ".jpg", {"data/zvq.tga", "--fit"}, 0},
        {"a JPEG that its EXIF orientation turns", turned, ".jpg", {"data/zvq.tga"}, 0},
        {"a PNG cut short", cutPng, ".png", {"data/zvq.tga"}, 1},
        {"a JPEG cut short", cutJpeg, ".jpg", {"data/zvq.tga"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::writeTestPack(dir_.path());
        const std::string picture = std::string("picture") + c.extension;
        testsupport::writeBytes(dir_.file(picture), c.picture);
        std::vector<std::string> args = {"import", picture};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string file = dir_.file(c.args[0]);
        const std::vector<uint8_t> before = testsupport::readBytes(file);

        Outcome onLinux = assetsOnLinux(args);
        ASSERT_EQ(onLinux.status, c.status) << onLinux.out << onLinux.err;
        const std::vector<uint8_t> fromLinux = testsupport::readBytes(file);
        testsupport::writeBytes(file, before);
        Outcome onWindows = assetsOnWindows(args);
        EXPECT_EQ(onWindows.status, c.status);
        EXPECT_EQ(onWindows.out, windowsLines(onLinux.out));
        EXPECT_EQ(onWindows.err, windowsLines(onLinux.err));
        EXPECT_TRUE(testsupport::readBytes(file) == fromLinux) << "the files differ";
        if (c.status == 0) {
            EXPECT_FALSE(fromLinux == before) << "nothing was written";
            Outcome checked = run({SHOW_ASSETS_BINARY, "check", "."}, dir_.path());
            EXPECT_EQ(checked.status, 0) << checked.out;
        }
    }
}

// Sounds and a whole folder: the lines and files of the Linux build. Windows' libsndfile reads
// no FLAC: without ffmpeg.exe the import says what it reads and what to do.
TEST_F(WineTools, AssetsImportSoundsAndFoldersAsTheLinuxBuildDoes) {
    testsupport::writeSine(dir_.file("cue.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000,
                           440, 0.5);
    testsupport::writeSine(dir_.file("song.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                           5 * 44100, 330, 0.5);
    testsupport::writeSine(dir_.file("song.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1,
                           44100, 330, 0.5);
    fs::create_directories(dir_.file("mine"));
    testsupport::writeBytes(dir_.file("mine/zvq.png"),
                            picturefiles::png(64, 32, picturefiles::redOverBlue(64, 32), 3));
    fs::copy_file(dir_.file("cue.wav"), dir_.file("mine/Soap.wav"));
    testsupport::writeBytes(dir_.file("mine/notes.txt"), {'h', 'i'});
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> files; // written
    } cases[] = {
        {{"import", "cue.wav", "kest.wav"}, {CueFiles[CueKest]}},
        {{"import", "song.wav", "fast.mp3", "--loop"}, {MusicFile}},
        {{"import", "mine"}, {CataloguePictures[SlotZvq], CueFiles[CueSoap]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        testsupport::writeTestPack(dir_.path());
        Outcome onLinux = assetsOnLinux(c.args);
        ASSERT_EQ(onLinux.status, 0) << onLinux.out << onLinux.err;
        std::vector<std::vector<uint8_t>> fromLinux;
        for (const std::string& file : c.files) {
            fromLinux.push_back(testsupport::readBytes(dir_.file(file)));
        }
        testsupport::writeTestPack(dir_.path());
        Outcome onWindows = assetsOnWindows(c.args);
        EXPECT_EQ(onWindows.status, 0) << onWindows.err;
        EXPECT_EQ(onWindows.out, windowsLines(onLinux.out));
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_TRUE(testsupport::readBytes(dir_.file(c.files[i])) == fromLinux[i])
                << c.files[i] << " differs";
        }
        Outcome checked = assetsOnLinux({"check", "."});
        EXPECT_EQ(checked.status, 0) << checked.out;
    }

    Outcome flac = assetsOnWindows({"import", "song.flac", "fast.mp3"});
    EXPECT_EQ(flac.status, 1);
    EXPECT_EQ(flac.err, windowsLines("show-assets import: song.flac: a FLAC file that the show's "
                                     "decoder does not read (it reads WAV and MP3); ffmpeg reads "
                                     "more, but there is none here: put ffmpeg.exe beside "
                                     "show-assets.exe or on PATH, or save the sound as WAV or "
                                     "MP3\n"));
}

// Windows' own way of writing paths: backslashes in FILE and DIR, and a drive letter (Wine's Z:
// is the root). What import and check say names the files with "/" throughout, and quotes a
// folder with a space as Command Prompt and PowerShell take it.
TEST_F(WineTools, AssetsTakeAndGiveWindowsPaths) {
    testsupport::writeBytes(dir_.file("picture.png"),
                            picturefiles::png(64, 32, picturefiles::redOverBlue(64, 32), 3));
    std::string windowsDir = "Z:" + dir_.path();
    std::replace(windowsDir.begin(), windowsDir.end(), '/', '\\');
    const std::string dir = "Z:" + dir_.path();

    Outcome imported = assetsOnWindows({"import", "picture.png", "data\\zvq.tga", windowsDir});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Cropped to the 16:9 the show draws it at.
    EXPECT_EQ(imported.out.rfind("Wrote " + dir + "/data/zvq.tga: 57 x 32, 24-bit", 0), 0u)
        << imported.out;
    const std::vector<uint8_t> fromWindows = testsupport::readBytes(dir_.file("data/zvq.tga"));
    Outcome onLinux = assetsOnLinux({"import", "picture.png", "data/zvq.tga"});
    ASSERT_EQ(onLinux.status, 0) << onLinux.err;
    EXPECT_TRUE(testsupport::readBytes(dir_.file("data/zvq.tga")) == fromWindows);

    // The file's whole path where its name belongs: the line shows how to split it.
    Outcome whole = assetsOnWindows({"import", "picture.png", windowsDir + "\\data\\zvq.tga"});
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(whole.err, windowsLines("show-assets import: FILE is the show's name for it, DIR the "
                                      "folder that holds it: show-assets import PICTURE "
                                      "data/zvq.tga " +
                                      dir + "\n"));

    // check's fix names a folder with a space in double quotes, the Linux one in single quotes.
    const std::string spaced = dir_.file("my pack");
    fs::create_directories(spaced);
    testsupport::writeTestPack(spaced);
    saveWithComment(spaced + "/" + CataloguePictures[SlotZvq]);
    Outcome onLinuxChecked = assetsOnLinux({"check", "my pack"});
    Outcome checked = assetsOnWindows({"check", "my pack"});
    ASSERT_EQ(onLinuxChecked.status, 1);
    EXPECT_EQ(checked.status, 1);
    // Every word of the fixes that holds the folder: the folder, and the files in it that the
    // picture's and the short music's fixes name.
    const std::regex singleQuoted("'([^']*my pack[^']*)'");
    const std::string quoted = std::regex_replace(onLinuxChecked.out, singleQuoted, "\"$1\"");
    EXPECT_GE(std::distance(std::sregex_iterator(onLinuxChecked.out.begin(),
                                                 onLinuxChecked.out.end(), singleQuoted),
                            std::sregex_iterator()),
              3)
        << onLinuxChecked.out;
    EXPECT_EQ(checked.out, windowsLines(quoted));
}

// The commands in `text` (between backticks) with each word quoted as Command Prompt takes it
// ("Zoë's show") where the Linux build quotes it for a POSIX shell ('Zoë'\''s show').
std::string withCommandPromptQuotes(const std::string& text) {
    std::string out;
    bool command = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '`') {
            command = !command;
            out += text[i++];
        } else if (command && text[i] == '\'') {
            // Quoted runs joined by \' make one word.
            std::string word;
            for (;;) {
                const size_t end = text.find('\'', i + 1);
                word += text.substr(i + 1, end - i - 1);
                i = end + 1;
                if (text.compare(i, 3, "\\''") != 0) {
                    break;
                }
                word += '\'';
                i += 2; // at the quote that opens the next run
            }
            out += "\"" + word + "\"";
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A folder named in letters beyond ASCII, with an apostrophe and parentheses: import, check and
// slots act on that folder, say what the Linux build says of it, and write nowhere else (a path
// read in the wrong code page would name, and make, another folder beside it).
TEST_F(WineTools, AssetsActOnAFolderNamedInAnyLetters) {
    const std::string name = "Zo\u00eb's show (copy)";
    const std::string folder = dir_.file(name);
    fs::create_directories(folder);
    testsupport::writeTestPack(folder);
    saveWithComment(folder + "/" + CataloguePictures[SlotLogo2]);
    testsupport::writeBytes(dir_.file("picture.png"),
                            picturefiles::png(64, 32, picturefiles::redOverBlue(64, 32), 3));
    testsupport::writeSine(dir_.file("cue.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000,
                           440, 0.5);
    fs::create_directories(dir_.file("mine"));
    fs::copy_file(dir_.file("cue.wav"), dir_.file("mine/Soap.wav"));
    auto entries = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
            names.insert(fs::relative(e.path(), dir_.path()).string());
        }
        return names;
    };
    const std::set<std::string> before = entries();
    const std::string picture = CataloguePictures[SlotZvq];
    const struct {
        std::vector<std::string> args;
        std::string written; // the file in the folder that the command writes, or checks
    } cases[] = {
        {{"check", name}, picture},
        {{"slots", name}, picture},
        {{"import", "picture.png", picture, name}, picture},
        {{"import", "cue.wav", CueFiles[CueKest], name}, CueFiles[CueKest]},
        {{"import", "mine", name}, CueFiles[CueSoap]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const std::string target = folder + "/" + c.written;
        const std::vector<uint8_t> original = testsupport::readBytes(target);
        Outcome onLinux = assetsOnLinux(c.args);
        const std::vector<uint8_t> fromLinux = testsupport::readBytes(target);
        testsupport::writeBytes(target, original);
        Outcome onWindows = assetsOnWindows(c.args);
        EXPECT_EQ(onWindows.status, onLinux.status);
        EXPECT_NE(onLinux.out.find(name), std::string::npos) << onLinux.out;
        EXPECT_EQ(onWindows.out, windowsLines(withCommandPromptQuotes(onLinux.out)));
        EXPECT_EQ(onWindows.err, windowsLines(onLinux.err));
        EXPECT_TRUE(testsupport::readBytes(target) == fromLinux)
            << "the Windows build wrote another file";
    }
    EXPECT_EQ(entries(), before) << "a file or folder was made beside the one named";
}

// How Explorer starts a console program that is double-clicked, or that a folder is dropped on:
// in a console of its own, which closes when it ends. `program` is the archive's, with
// `arguments` as Explorer passes them (the dropped folder's Windows path).
std::vector<std::string> startedByExplorer(const std::string& program,
                                           const std::vector<std::string>& arguments = {}) {
    std::string windowsProgram = "Z:" + program;
    std::replace(windowsProgram.begin(), windowsProgram.end(), '/', '\\');
    std::vector<std::string> argv = {"cmd", "/c", "start", "", "/wait", windowsProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return underWine(argv, {"SDL_AUDIODRIVER=dummy"});
}

std::string windowsPath(const std::string& path) {
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// Double-clicked, with nothing to do: what it is and how to use it from Command Prompt, in a
// console that stays until a key is pressed.
TEST_F(WineTools, AssetsDoubleClickedSaysWhatItIsAndWaitsForAKey) {
    Child assets(startedByExplorer(AssetsExe), dir_.path());
    const std::string shown = consoleOfAssets();
    for (const char* words :
         {"show-assets checks, imports and makes the pictures and sounds that the show\n",
          "drop its folder (the one that holds data) on show-assets.exe", "Command Prompt",
          "\n  show-assets check \"C:\\Users\\you\\My show\"\n",
          "\n  show-assets help       every command\n",
          "\nPress any key to close this window.\n"}) {
        EXPECT_NE(shown.find(words), std::string::npos) << words << " not in\n" << shown;
    }
    // Written for the console's width: no line runs on into the next.
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << line;
    }
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_TRUE(assets.running()) << "the console closed before a key";
    Outcome o = pressAKeyInTheConsole(assets);
    EXPECT_EQ(o.status, 0);
}

// A folder dropped on it is checked, in the console that stays until a key: the folder that
// holds data, or the data folder itself (meaning the one around it), named in any letters.
TEST_F(WineTools, AssetsChecksAFolderDroppedOnIt) {
    const std::string name = "Zo\u00eb's show (copy)";
    const std::string folder = dir_.file(name);
    fs::create_directories(folder);
    testsupport::writeTestPack(folder);
    saveWithComment(folder + "/" + CataloguePictures[SlotLogo2]);
    Outcome onLinux = assetsOnLinux({"check", folder});
    ASSERT_EQ(onLinux.status, 1);
    const std::string bad = onLinux.out.substr(0, onLinux.out.find(';'));
    for (const std::string& dropped : {folder, folder + "/data"}) {
        SCOPED_TRACE(dropped);
        Child assets(startedByExplorer(AssetsExe, {windowsPath(dropped)}), dir_.path());
        const std::string shown = consoleOfAssets();
        EXPECT_EQ(shown.rfind("show-assets check " + windowsPath(folder) + "\n", 0), 0u) << shown;
        EXPECT_NE(shown.find(bad), std::string::npos) << bad << " not in\n" << shown;
        EXPECT_NE(shown.find("1 of 38 files in " + windowsPath(folder) + " are bad"),
                  std::string::npos)
            << shown;
        Outcome o = pressAKeyInTheConsole(assets);
        EXPECT_EQ(o.status, 1);
    }
}

// The preview double-clicked where there is no pack says so, and how to give it one, in a box
// titled as the program (its console closes with it); a folder dropped on it, named in any
// letters, is the pack it plays.
TEST_F(WineTools, PreviewDoubleClickedOrDroppedOnStartsAsAPersonExpects) {
    const std::string empty = dir_.file("nothing here");
    fs::create_directories(empty);
    {
        Child preview(startedByExplorer(PreviewExe), empty);
        Outcome box =
            run(underWine({MESSAGE_BOX_TEXT_EXE, "show-preview", "40"}), ".", seconds(70));
        ASSERT_EQ(box.status, 0) << "no box titled \"show-preview\"";
        EXPECT_EQ(box.out, "show-preview: no data folder in " + windowsPath(empty) +
                               ": drop the folder that holds data on show-preview.exe, or give "
                               "it in Command Prompt (show-assets generate DIR makes one)\n");
        const std::vector<std::string> boxes = visibleWindows("--name", "^show-preview$");
        ASSERT_EQ(boxes.size(), 1u);
        press({"Return"}, boxes.front());
        EXPECT_EQ(preview.finish(seconds(20)).status, 1);
    }
    const std::string folder = dir_.file("Zo\u00eb's show (copy)");
    fs::create_directories(folder);
    testsupport::writeTestPack(folder);
    for (const std::string& dropped : {folder, folder + "/data"}) {
        SCOPED_TRACE(dropped);
        Child preview(startedByExplorer(PreviewExe, {windowsPath(dropped)}), empty);
        const std::vector<std::string> windows =
            waitForWindows(preview, "--name", "^scene [0-9]+ \u00b7 ");
        ASSERT_EQ(windows.size(), 1u) << "no window of the pack";
        press({"Escape"}, windows.front());
        EXPECT_EQ(preview.finish(seconds(20)).status, 0);
    }
}

// The slot map, of the default pack and of a folder whose pictures' headers it reads.
TEST_F(WineTools, AssetsSlotsPrintsTheLinuxTable) {
    saveWithComment(dir_.file(CataloguePictures[SlotLogo2]));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"slots"}, std::vector<std::string>{"slots", "."}}) {
        SCOPED_TRACE(args.back());
        Outcome onLinux = assetsOnLinux(args);
        Outcome onWindows = assetsOnWindows(args);
        ASSERT_EQ(onLinux.status, 0) << onLinux.err;
        EXPECT_EQ(onWindows.status, 0);
        EXPECT_NE(onLinux.out.find("data/zvq.tga"), std::string::npos);
        EXPECT_EQ(onWindows.out, windowsLines(onLinux.out));
        EXPECT_EQ(onWindows.err, "");
    }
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
