// show-assets import and check as a pack maker runs them: a picture imported into a file shows
// upright where the show draws that file (show-capture draws the frame), at the shape the show
// draws it at, at the depth its transparency needs, and passes check; what ImageMagick, Pillow and
// GIMP write gets check's verdict and a fix that, done as printed, gives an upright frame; the
// command says plainly what it will not do.
#include "PictureFiles.h"
#include "TestPack.h"
#include "TestSupport.h"

#include "manifest/Manifest.h"
#include "textures/TGALoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

using Outcome = testsupport::CommandRun; // standard output and standard error together

Outcome run(const std::string& command) {
    return testsupport::runCommand(command);
}

Outcome showAssets(const std::string& args) {
    return run(std::string("'" SHOW_ASSETS "' ") + args);
}

// Each picture file that some scene draws alone, full screen or as the composite's only layer,
// with the first such scene: there the whole frame is that picture.
struct Shown {
    std::string file;
    int scene;
};
std::vector<Shown> picturesShownAlone() {
    std::vector<Shown> shown;
    for (int scene = 0; scene < SceneCount; ++scene) {
        const ScenePictureList pictures = scenePictures(scene);
        const bool alone = pictures.count == 1 && (Scenes[scene].draws == SceneDraws::Picture ||
                                                   Scenes[scene].draws == SceneDraws::Composite);
        if (!alone) {
            continue;
        }
        bool seen = false;
        for (const Shown& s : shown) {
            seen = seen || s.file == pictures.files[0];
        }
        if (!seen) {
            shown.push_back({pictures.files[0], scene});
        }
    }
    return shown;
}

// The frame show-capture draws at `ms` in the pack, as RGBA rows top first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    int luma(int x, int y) const {
        const uint8_t* p = at(x, y);
        return (p[0] * 2126 + p[1] * 7152 + p[2] * 722) / 10000;
    }
};

Frame capture(const TempDir& pack, unsigned ms, int width = 160, int height = 90) {
    const std::string still = pack.file("still.png");
    Outcome captured = run("cd '" + pack.path() + "' && '" SHOW_CAPTURE "' --at " +
                           std::to_string(ms) + " --size " + std::to_string(width) + "x" +
                           std::to_string(height) + " --out '" + still + "'");
    EXPECT_EQ(captured.status, 0) << captured.out;
    Frame f;
    f.rgba = picturefiles::readPng(still, f.width, f.height);
    EXPECT_EQ(f.width, width);
    EXPECT_EQ(f.height, height);
    return f;
}

// The middle of the first scene that shows `file` alone on screen.
unsigned shownAloneAt(const std::string& file) {
    for (const Shown& s : picturesShownAlone()) {
        if (s.file == file) {
            return (sceneStartMs(s.scene) + SceneEndTimes[s.scene]) / 2;
        }
    }
    ADD_FAILURE() << file << " is shown alone by no scene";
    return 0;
}

class ImportInto : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { testsupport::writeTestPack(pack.path()); }
    TempDir pack;
};

// Red over blue, as PNG and as JPEG, into every file a scene shows alone: in the frame
// show-capture draws in that scene, the top is red and the bottom blue.
TEST_P(ImportInto, EveryFileAScreenShowsStandsUprightThere) {
    const std::string format = GetParam();
    const std::string picture = pack.file("red-over-blue." + format);
    const std::vector<uint8_t> rgba = picturefiles::redOverBlue(64, 32);
    testsupport::writeBytes(picture, format == "png" ? picturefiles::png(64, 32, rgba, 3)
                                                     : picturefiles::jpeg(64, 32, rgba));
    const std::vector<Shown> shown = picturesShownAlone();
    // The full-screen pictures of the catalogue and the composite's lit and dark stages.
    ASSERT_GE(shown.size(), 12u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.file);
        Outcome imported = showAssets("import " + picture + " " + s.file + " " + pack.path());
        ASSERT_EQ(imported.status, 0) << imported.out;
    }
    Outcome checked = showAssets("check " + pack.path());
    EXPECT_EQ(checked.status, 0) << checked.out;

    for (const Shown& s : shown) {
        SCOPED_TRACE(s.file + " in scene " + std::to_string(s.scene));
        const Frame frame = capture(pack, (sceneStartMs(s.scene) + SceneEndTimes[s.scene]) / 2);
        ASSERT_FALSE(frame.rgba.empty());
        for (int x : {20, 80, 140}) {
            EXPECT_EQ(picturefiles::redOrBlue(frame.at(x, 15)), 'R') << "top at x " << x;
            EXPECT_EQ(picturefiles::redOrBlue(frame.at(x, 75)), 'B') << "bottom at x " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PngAndJpeg, ImportInto, ::testing::Values("png", "jpg"));

// ---------------------------------------------------------------------------------------------
// The file written.

class Import : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeTestPack(pack.path()); }
    std::string picture(const std::string& name, const std::vector<uint8_t>& bytes) {
        testsupport::writeBytes(pack.file(name), bytes);
        return pack.file(name);
    }
    TempDir pack;
};

TEST_F(Import, TransparencyGives32BitsAndAnOpaquePicture24) {
    const std::string see =
        picture("see.png", picturefiles::png(16, 16, picturefiles::redOverBlue(16, 16, 90), 4));
    const std::string solid =
        picture("solid.png", picturefiles::png(16, 16, picturefiles::redOverBlue(16, 16, 255), 4));
    ASSERT_EQ(showAssets("import " + see + " data/unibrowed_unicorn_on_unicycle.tga " + pack.path())
                  .status,
              0);
    ASSERT_EQ(showAssets("import " + solid + " oss.tga " + pack.path()).status, 0);
    tga::Image sprite, portrait;
    ASSERT_EQ(tga::readFile(pack.file("data/unibrowed_unicorn_on_unicycle.tga"), sprite),
              tga::Failure::None);
    ASSERT_EQ(tga::readFile(pack.file("oss.tga"), portrait), tga::Failure::None);
    EXPECT_EQ(sprite.bitsPerPixel, 32u);
    EXPECT_EQ(sprite.pixels[3], 90);
    EXPECT_EQ(portrait.bitsPerPixel, 24u);
    Outcome checked = showAssets("check " + pack.path());
    EXPECT_EQ(checked.status, 0) << checked.out;
}

// A TGA is re-written the right way up for the file: its header's row order is read, the file's
// own written. --flip turns it over besides.
TEST_F(Import, ATgaIsRewrittenInTheRowOrderOfTheFile) {
    // Rows top first, and a header that says so.
    std::vector<uint8_t> rows;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            rows.insert(rows.end(), {uint8_t(y < 4 ? 255 : 0), 0, uint8_t(y < 4 ? 0 : 255)});
        }
    }
    const std::string tga = picture("top-first.tga", testsupport::makeTga(8, 8, 24, 2, rows, 0x20));
    struct Case {
        const char* file;
        const char* options;
        bool firstRowRed;
        uint8_t descriptor;
    };
    const Case cases[] = {
        {"data/kestlog-2.tga", "", false, 0x00}, // the show puts the first row at the bottom
        {"data/light.tga", "", true, 0x20},      // and here at the top
        {"data/kestlog-3.tga", "--flip", true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.options);
        Outcome r =
            showAssets("import " + tga + " " + c.file + " " + pack.path() + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<uint8_t> bytes = testsupport::readBytes(pack.file(c.file));
        EXPECT_EQ(bytes.at(17), c.descriptor);
        tga::Image image;
        ASSERT_EQ(tga::readFile(pack.file(c.file), image), tga::Failure::None);
        EXPECT_EQ(image.pixels[0] == 255, c.firstRowRed);
    }
}

// A TGA that ImageMagick 6 probably wrote (no footer, its header and habits) has its rows top
// first whatever its header says: import turns it by itself, and --no-flip and --flip override.
// One from a writer the kit does not know is read as its header says, with a note.
TEST_F(Import, ATgaImageMagick6WroteIsTurnedByItselfAndOneFromAnUnknownWriterGetsANote) {
    // Rows top first: red rows over blue ones, under a header that says bottom first.
    std::vector<uint8_t> rows;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            rows.insert(rows.end(), {uint8_t(y < 4 ? 255 : 0), 0, uint8_t(y < 4 ? 0 : 255)});
        }
    }
    const std::string magick = picture("magick.tga", testsupport::makeTga(8, 8, 24, 2, rows));
    // Run packets of whole rows and across them: no ImageMagick 6 habit.
    const std::string unknown = picture("unknown.tga", testsupport::makeTga(8, 8, 24, 10, rows));
    struct Case {
        std::string picture, options;
        bool firstRowRed; // in data/kestlog-2.tga, whose first row the show puts at the bottom
        std::string says;
    };
    const Case cases[] = {
        {magick, "", false,
         "  turned upside down: probably written by ImageMagick 6, which stores its rows top "
         "first while its header says bottom first (--no-flip takes the header's word)\n"},
        {magick, "--no-flip", true, ""},
        {magick, "--flip", false, ", turned upside down (--flip)\n"},
        {unknown, "", true,
         "note: " + unknown +
             " was read bottom row first, as its header says, but nothing in it tells which "
             "program wrote it (no TGA 2.0 footer, not ImageMagick 6's way), so its rows may run "
             "the other way: if `show-assets sheet` shows it upside down, import it again with "
             "--flip\n"},
        {unknown, "--flip", false, ", turned upside down (--flip)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + " " + c.options);
        Outcome r = showAssets("import " + c.picture + " data/kestlog-2.tga " + pack.path() +
                               " --stretch " + c.options);
        ASSERT_EQ(r.status, 0) << r.out;
        if (!c.says.empty()) {
            EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out.find("turned"), std::string::npos) << r.out;
        }
        tga::Image image;
        ASSERT_EQ(tga::readFile(pack.file("data/kestlog-2.tga"), image), tga::Failure::None);
        EXPECT_EQ(image.pixels[0] == 255, c.firstRowRed);
    }
}

TEST_F(Import, SizeAndFitResampleAndSayWhatTheyWrote) {
    const std::string png =
        picture("wide.png", picturefiles::png(300, 120, picturefiles::redOverBlue(300, 120), 3));
    Outcome fit = showAssets("import " + png + " kestlog-1.tga " + pack.path() + " --fit");
    ASSERT_EQ(fit.status, 0) << fit.out;
    EXPECT_EQ(fit.out, "Wrote " + pack.file("data/kestlog-1.tga") +
                           ": 1024 x 512, 24-bit, run-length, bottom row first, as the show draws "
                           "data/kestlog-1.tga upright\n  from " +
                           png +
                           ": PNG, 300 x 120, cropped, resampled\n  cropped to 16:9, the shape the "
                           "show draws data/kestlog-1.tga at on a 16:9 screen: cut 43 columns at "
                           "the left and 44 at the right; --pad keeps the whole picture, "
                           "--stretch stretches it\n");
    Outcome sized = showAssets("import --size 64x32 " + png + " data/kestlog-5.tga " + pack.path());
    ASSERT_EQ(sized.status, 0) << sized.out;
    tga::Image fitted, small;
    ASSERT_EQ(tga::readFile(pack.file("data/kestlog-1.tga"), fitted), tga::Failure::None);
    ASSERT_EQ(tga::readFile(pack.file("data/kestlog-5.tga"), small), tga::Failure::None);
    EXPECT_EQ(fitted.width, 1024u);
    EXPECT_EQ(fitted.height, 512u);
    EXPECT_EQ(small.width, 64u);
    EXPECT_EQ(small.height, 32u);

    // Its own size, not a power of two: written, with a note of what --fit would make.
    Outcome own = showAssets("import " + png + " data/kestlog-6.tga " + pack.path() + " --stretch");
    ASSERT_EQ(own.status, 0) << own.out;
    EXPECT_NE(own.out.find("note: 300 x 120 is not a power of two on each side; OpenGL 1.1 "
                           "drivers show it blank (--fit makes it 1024 x 512)"),
              std::string::npos)
        << own.out;
    // Written whole in place: nothing else is left in the folder.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(pack.file("data"))) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names.size(), size_t(TextureSlotCount + CompositePictureCount + 1 + CueCount));
}

TEST_F(Import, SaysWhatItWillNotDo) {
    const std::string png =
        picture("p.png", picturefiles::png(8, 8, picturefiles::redOverBlue(8, 8), 3));
    std::vector<uint8_t> rle = picturefiles::bmp(8, 4, picturefiles::redOverBlue(8, 4), false);
    rle[28] = 8, rle[30] = 1; // 8 bits a pixel, RLE8: what no decoder of the kit reads
    const std::string rleBmp = picture("rle.bmp", rle);
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {png + " data/nothing.tga", 1,
         "show-assets import: the show reads no file data/nothing.tga; `show-assets slots` lists "
         "the files it reads\n"},
        {png + " data/Light.tga", 1,
         "show-assets import: the show reads no file data/Light.tga: did you mean "
         "data/light.tga; `show-assets slots` lists the files it reads\n"},
        {png + " fast.mp3", 1,
         "show-assets import: data/fast.mp3 is the show's music, a sound; import makes "
         "pictures\n"},
        {png + " " + pack.file("data/light.tga"), 1,
         "show-assets import: FILE is the show's name for it, DIR the folder that holds it: "
         "show-assets import PICTURE data/light.tga " +
             pack.path() + "\n"},
        {pack.file("none.png") + " light.tga", 1, "show-assets import: cannot read "},
        {pack.file("data") + " light.tga", 1,
         "show-assets import: " + pack.file("data") + " is a folder, not a picture\n"},
        {pack.file("data/intro.wav") + " light.tga", 1,
         "show-assets import: " + pack.file("data/intro.wav") + " is a WAV sound, not a picture\n"},
        {rleBmp + " light.tga", 1,
         "show-assets import: " + rleBmp + " is an RLE-compressed BMP: save it as PNG\n"},
        {png + " light.tga --size 0x5", 2, "show-assets import: --size wants WxH"},
        {png + " light.tga --size 64x32 --fit", 2, "show-assets import: --size or --fit"},
        {png + " light.tga --crop --stretch", 2,
         "show-assets import: --crop, --pad or --stretch: one of them"},
        {png + " light.tga --pad-colour mauve", 2,
         "show-assets import: --pad-colour wants black, white, transparent or #rrggbb"},
        {png, 2, "usage: show-assets import PICTURE FILE [DIR]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = showAssets("import " + c.args + " " + (c.status == 2 ? "" : pack.path()));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << r.out;
    }
    // Nothing was written by any of them.
    tga::Image light;
    ASSERT_EQ(tga::readFile(pack.file("data/light.tga"), light), tga::Failure::None);
    EXPECT_EQ(light.width, 8u);
}

// ---------------------------------------------------------------------------------------------
// What editors write, as check judges it and as its fix, done as printed, makes it.

bool have(const char* command) {
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Pillow is Debian's, for Debian's Python (a Python of one's own may have none).
bool havePillow() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Yellow over blue: bright over dark in colour and in grey alike, never grey itself (ImageMagick
// writes a grey picture as a greyscale TGA).
std::vector<uint8_t> yellowOverBlue(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const bool top = y < h / 2;
            p[0] = top ? 250 : 20, p[1] = top ? 230 : 30, p[2] = top ? 20 : 200, p[3] = 255;
        }
    }
    return rgba;
}

// Upright: bright at the top, dark at the bottom, across the frame.
bool upright(const Frame& f) {
    if (f.rgba.empty()) {
        return false;
    }
    for (int x = f.width / 8; x < f.width; x += f.width / 4) {
        if (f.luma(x, f.height / 6) < 150 || f.luma(x, f.height * 5 / 6) > 90) {
            return false;
        }
    }
    return true;
}

// The commands in backquotes in a line of check's.
std::vector<std::string> quotedCommands(const std::string& line) {
    std::vector<std::string> commands;
    for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at + 1)) {
        const size_t end = line.find('`', at + 1);
        if (end == std::string::npos) {
            break;
        }
        const std::string command = line.substr(at + 1, end - at - 1);
        if (command.rfind("show-assets import ", 0) == 0) {
            commands.push_back(command);
        }
        at = end;
    }
    return commands;
}

// A program that writes TGA files: how it writes the yellow-over-blue picture to a file, with one
// of its settings or none.
struct Writer {
    const char* name;
    std::function<bool(const std::string& png, const std::string& out, const std::string& setting)>
        write;
};

bool magick(const std::string& options, const std::string& png, const std::string& out,
            const std::string& setting) {
    const std::string command =
        "convert '" + png + "' " + options + " " + setting + " '" + out + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool pillow(const std::string& how, const std::string& png, const std::string& out) {
    const std::string command = "/usr/bin/python3 -c \"from PIL import Image; Image.open('" + png +
                                "')" + how + "\" '" + out + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool gimp(bool topLeft, const std::string& out, const std::string& setting) {
    // The one GIMP setting check names: the export's origin.
    if (setting == "Origin: Bottom left") {
        topLeft = false;
    }
    const int w = 64, h = 36;
    testsupport::writeBytes(out, picturefiles::gimpTga(w, h, yellowOverBlue(w, h), 3, topLeft));
    return true;
}

const Writer writers[] = {
    {"ImageMagick", [](const std::string& png, const std::string& out,
                       const std::string& setting) { return magick("", png, out, setting); }},
    {"ImageMagick RLE",
     [](const std::string& png, const std::string& out, const std::string& setting) {
         return magick("-compress RLE", png, out, setting);
     }},
    {"ImageMagick greyscale",
     [](const std::string& png, const std::string& out, const std::string& setting) {
         return magick("-colorspace Gray", png, out, setting);
     }},
    {"ImageMagick with a comment",
     [](const std::string& png, const std::string& out, const std::string& setting) {
         return magick("-set comment 'Made in the kitchen'", png, out, setting);
     }},
    {"Pillow",
     [](const std::string& png, const std::string& out, const std::string&) {
         return pillow(".convert('RGB').save(__import__('sys').argv[1])", png, out);
     }},
    {"Pillow RLE",
     [](const std::string& png, const std::string& out, const std::string&) {
         return pillow(".convert('RGB').save(__import__('sys').argv[1], compression='tga_rle')",
                       png, out);
     }},
    {"GIMP, Origin: Bottom left",
     [](const std::string&, const std::string& out, const std::string& setting) {
         return gimp(false, out, setting);
     }},
    {"GIMP, Origin: Top left", [](const std::string&, const std::string& out,
                                  const std::string& setting) { return gimp(true, out, setting); }},
};

// check's verdict on one writer's file in one slot: the start of its line ("" for none), and the
// fixes it offers: editor settings (applied by writing the file again with them) and commands.
struct Verdict {
    const char* writer;
    const char* file;
    const char* line;
    std::vector<std::string> settings;
    int commands;
};

const char* const Bottom = "data/kestlog-2.tga"; // first row at the bottom, full screen
const char* const Top = "data/light.tga";        // first row at the top, the composite's stage

const char* const MagickNote =
    "note: probably written by ImageMagick 6 with its rows top first (no TGA 2.0 footer, its "
    "header and packets as ImageMagick 6 writes them): the show draws it upside down here";
const char* const MagickUpsideDown = "(ImageMagick 6 stores a TGA's rows top first: whatever you "
                                     "set, the show draws its TGA files upside down here)";
const char* const VouchedNote =
    "note: its rows run bottom first, as its header says and its TGA 2.0 footer vouches, but the "
    "show puts this file's first row at the top: the show draws it upside down here";

const Verdict verdicts[] = {
    {"ImageMagick", Bottom, MagickNote, {}, 1},
    {"ImageMagick RLE", Bottom, MagickNote, {}, 1},
    {"ImageMagick greyscale", Bottom, "greyscale; the show takes only true-colour files", {}, 1},
    {"ImageMagick with a comment",
     Bottom,
     "has a 19-byte image ID (text before its pixels); the show takes only files with no image "
     "ID",
     {},
     1},
    {"Pillow", Bottom, "", {}, 0},
    {"Pillow RLE", Bottom, "", {}, 0},
    {"GIMP, Origin: Bottom left", Bottom, "", {}, 0},
    {"GIMP, Origin: Top left",
     Bottom,
     "its origin is 0, 36 (GIMP's \"Origin: Top left\"); the show takes only files with origin "
     "0, 0",
     {"Origin: Bottom left"},
     1},
    {"ImageMagick", Top, "", {}, 0},
    {"ImageMagick RLE", Top, "", {}, 0},
    {"ImageMagick greyscale",
     Top,
     "greyscale; the show takes only true-colour files",
     {"-type TrueColor"},
     1},
    {"ImageMagick with a comment",
     Top,
     "has a 19-byte image ID (text before its pixels); the show takes only files with no image "
     "ID",
     {"+set comment"},
     1},
    {"Pillow", Top, VouchedNote, {}, 1},
    {"Pillow RLE", Top, VouchedNote, {}, 1},
    {"GIMP, Origin: Bottom left", Top, VouchedNote, {}, 1},
    {"GIMP, Origin: Top left",
     Top,
     "its origin is 0, 36 (GIMP's \"Origin: Top left\"); the show takes only files with origin "
     "0, 0",
     {},
     1},
};

class EditorsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::writeTestPack(pack.path());
        testsupport::writeBytes(source, picturefiles::png(64, 36, yellowOverBlue(64, 36), 3));
    }
    // check's line about `file`, without the file's name; "" when it has none.
    std::string lineAbout(const std::string& file) {
        Outcome r = showAssets("check " + pack.path());
        for (size_t at = 0; at < r.out.size();) {
            const size_t end = r.out.find('\n', at);
            const std::string line = r.out.substr(at, end - at);
            if (line.rfind(file + ": ", 0) == 0) {
                return line.substr(file.size() + 2);
            }
            at = end == std::string::npos ? r.out.size() : end + 1;
        }
        return "";
    }
    TempDir pack;
    const std::string source = pack.file("source.png");
};

// Each writer's file in a slot whose first row the show puts at the bottom and in one where it
// puts it at the top: check's verdict, then each fix it offers, done as printed, and the frame.
TEST_F(EditorsFiles, CheckJudgesEachWritersRowsAndEveryFixItPrintsStandsUpright) {
    if (!have("convert") || !havePillow()) {
        GTEST_SKIP() << "ImageMagick's convert or Python's Pillow is not installed (scripts/deps "
                        "test installs both)";
    }
    for (const Verdict& v : verdicts) {
        const Writer* writer = nullptr;
        for (const Writer& w : writers) {
            writer = std::string(w.name) == v.writer ? &w : writer;
        }
        ASSERT_NE(writer, nullptr) << v.writer;
        SCOPED_TRACE(std::string(v.writer) + " in " + v.file);
        const std::string out = pack.file(v.file);
        const unsigned at = shownAloneAt(v.file);
        ASSERT_TRUE(writer->write(source, out, ""));
        const std::string line = lineAbout(v.file);
        EXPECT_EQ(line.rfind(v.line, 0), 0u) << line;
        if (std::string(v.line).empty()) {
            EXPECT_EQ(line, "");
            EXPECT_TRUE(upright(capture(pack, at))) << "as written";
            continue;
        }
        // The fixes: each setting the line names, then each command it gives.
        for (const std::string& setting : v.settings) {
            SCOPED_TRACE(setting);
            EXPECT_NE(line.find(setting), std::string::npos) << line;
            ASSERT_TRUE(writer->write(source, out, setting));
            EXPECT_EQ(lineAbout(v.file), "");
            EXPECT_TRUE(upright(capture(pack, at)));
        }
        const std::vector<std::string> commands = quotedCommands(line);
        EXPECT_EQ(int(commands.size()), v.commands) << line;
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            ASSERT_TRUE(writer->write(source, out, ""));
            Outcome fixed =
                run("'" SHOW_ASSETS "'" + command.substr(std::string("show-assets").size()));
            ASSERT_EQ(fixed.status, 0) << fixed.out;
            EXPECT_EQ(lineAbout(v.file), "");
            EXPECT_TRUE(upright(capture(pack, at)));
        }
    }
}

// Where the header says bottom row first and nothing tells who wrote the file, check says it
// cannot know and points at the sheet, which draws what the show draws; the command for what the
// sheet shows, done as printed, stands it upright. Tried with rows that truly run either way, in
// a slot of either row order.
TEST_F(EditorsFiles, WhereTheKitCannotKnowItPointsAtTheSheet) {
    const int w = 64, h = 36;
    const std::vector<uint8_t> picture = yellowOverBlue(w, h);
    for (const char* file : {Bottom, Top}) {
        for (bool rowsTopFirst : {false, true}) {
            SCOPED_TRACE(std::string(file) +
                         (rowsTopFirst ? ", rows top first" : ", bottom first"));
            // Run packets that run across rows: no ImageMagick 6 habit; no footer.
            std::vector<uint8_t> rows;
            for (int r = 0; r < h; ++r) {
                const int y = rowsTopFirst ? r : h - 1 - r;
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = &picture[(size_t(y) * w + x) * 4];
                    rows.insert(rows.end(), {p[0], p[1], p[2]});
                }
            }
            testsupport::writeBytes(pack.file(file), testsupport::makeTga(w, h, 24, 10, rows));
            const std::string line = lineAbout(file);
            EXPECT_EQ(line.rfind("note: its header says bottom row first, but nothing in it tells "
                                 "which program wrote it (no TGA 2.0 footer, not ImageMagick 6's "
                                 "way), so the kit cannot know which way its rows run: "
                                 "`show-assets sheet` draws it as the show does; fix: if it "
                                 "stands upside down on the sheet, ",
                                 0),
                      0u)
                << line;
            const std::vector<std::string> commands = quotedCommands(line);
            ASSERT_EQ(commands.size(), 2u) << line;
            // As the person does: look at it as the show draws it, and take that branch.
            const bool uprightNow = upright(capture(pack, shownAloneAt(file)));
            const std::string& command = commands[uprightNow ? 1 : 0];
            Outcome fixed =
                run("'" SHOW_ASSETS "'" + command.substr(std::string("show-assets").size()));
            ASSERT_EQ(fixed.status, 0) << fixed.out;
            EXPECT_EQ(lineAbout(file), "");
            EXPECT_TRUE(upright(capture(pack, shownAloneAt(file))));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes kept: what reaches a 16:9 screen.

// A blue picture with a red square in its middle, half its shorter side.
std::vector<uint8_t> squareInTheMiddle(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const int side = std::min(w, h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool red = std::abs(2 * x + 1 - w) < side && std::abs(2 * y + 1 - h) < side;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255, p[3] = 255;
        }
    }
    return rgba;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
};

// Where the frame holds pixels of a colour class ('R', 'B') or black ('K').
Box boxOf(const Frame& f, char what) {
    Box b;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const uint8_t* p = f.at(x, y);
            const char c = p[0] < 12 && p[1] < 12 && p[2] < 12 ? 'K' : picturefiles::redOrBlue(p);
            if (c == what) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        }
    }
    return b;
}

// Square, portrait and wide pictures into a full-screen file: cropped, the square stays square and
// the screen is full; padded, the whole picture shows at its own shape between black bars; only
// stretched does the square lose its shape.
TEST_F(Import, CropAndPadKeepThePicturesShapeOnScreen) {
    struct Case {
        int w, h;
        const char* option;
    };
    const Case cases[] = {
        {300, 300, ""},       {300, 300, "--pad"}, {200, 300, "--crop"},    {200, 300, "--pad"},
        {480, 180, "--crop"}, {480, 180, "--pad"}, {300, 300, "--stretch"},
    };
    const int W = 320, H = 180;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " " + c.option);
        const std::string png =
            picture("shape.png", picturefiles::png(c.w, c.h, squareInTheMiddle(c.w, c.h), 3));
        Outcome r = showAssets("import " + png + " data/zvq.tga " + pack.path() + " " + c.option);
        ASSERT_EQ(r.status, 0) << r.out;
        const Frame f = capture(pack, shownAloneAt("data/zvq.tga"), W, H);
        const Box red = boxOf(f, 'R'), blue = boxOf(f, 'B'), black = boxOf(f, 'K');
        const double own = double(c.w) / c.h;
        if (std::string(c.option) == "--stretch") {
            EXPECT_NEAR(double(red.width()) / red.height(), 16.0 / 9.0, 0.1);
            continue;
        }
        EXPECT_NEAR(red.width(), red.height(), 2) << "the square stays square";
        EXPECT_NEAR((red.left + red.right) / 2.0, W / 2.0, 1.5) << "centred";
        EXPECT_NEAR((red.top + red.bottom) / 2.0, H / 2.0, 1.5) << "centred";
        if (std::string(c.option) == "--pad") {
            // The whole picture at its own shape, the bars black.
            EXPECT_NEAR(double(blue.width()) / blue.height(), own, 0.03);
            EXPECT_TRUE(blue.width() == W || blue.height() == H);
            EXPECT_FALSE(black.empty()) << "bars";
        } else {
            EXPECT_TRUE(black.empty()) << "no bars: the picture fills the screen";
            EXPECT_EQ(blue.width(), W);
            EXPECT_EQ(blue.height(), H);
        }
    }
}

// The figure of the composite's last scene is drawn over the lower 65 % of the screen, at 2.74:1
// on a 16:9 screen: a 3:1 picture cropped or padded into it keeps its square there.
TEST_F(Import, TheFiguresShapeIsKeptInItsBand) {
    const int W = 320, H = 180;
    const int scene = SceneCount - 2; // the figure rises into place, then stands still
    const unsigned at = SceneEndTimes[scene] - 100;
    for (const char* option : {"--crop", "--pad"}) {
        SCOPED_TRACE(option);
        const std::string png =
            picture("shape.png", picturefiles::png(600, 200, squareInTheMiddle(600, 200), 3));
        Outcome r =
            showAssets("import " + png + " data/womanfront.tga " + pack.path() + " " + option);
        ASSERT_EQ(r.status, 0) << r.out;
        const Frame f = capture(pack, at, W, H);
        const Box red = boxOf(f, 'R');
        EXPECT_NEAR(red.width(), red.height(), 2) << "the square stays square";
        EXPECT_NEAR((red.left + red.right) / 2.0, W / 2.0, 1.5);
        // The band's middle: 65 % of the height up from the bottom, halved.
        EXPECT_NEAR((red.top + red.bottom) / 2.0, H - H * 0.65 / 2, 2.0);
    }
}

} // namespace
