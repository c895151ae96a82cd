// show-assets import as a pack maker runs it: a picture imported into a file shows upright where
// the show draws that file (show-capture draws the frame), at the depth its transparency needs,
// passes check, and the command says plainly what it will not do.
#include "PictureFiles.h"
#include "TestPack.h"
#include "TestSupport.h"

#include "manifest/Manifest.h"
#include "textures/TGALoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
        const unsigned at = (sceneStartMs(s.scene) + SceneEndTimes[s.scene]) / 2;
        const std::string still = pack.file("still.png");
        Outcome captured = run("cd '" + pack.path() + "' && '" SHOW_CAPTURE "' --at " +
                               std::to_string(at) + " --size 160x90 --out '" + still + "'");
        ASSERT_EQ(captured.status, 0) << captured.out;
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = picturefiles::readPng(still, w, h);
        ASSERT_EQ(w, 160);
        ASSERT_EQ(h, 90);
        auto colour = [&](int x, int y) {
            return picturefiles::redOrBlue(&frame[(size_t(y) * w + x) * 4]);
        };
        for (int x : {20, 80, 140}) {
            EXPECT_EQ(colour(x, 15), 'R') << "top at x " << x;
            EXPECT_EQ(colour(x, 75), 'B') << "bottom at x " << x;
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

// A bottom-row-first TGA without the TGA 2.0 footer may be ImageMagick 6's, whose rows run the
// other way: the import says how it read it and what to do if that was wrong.
TEST_F(Import, ATgaWithoutAFooterGetsAHintAboutItsRowOrder) {
    const std::vector<uint8_t> rgb = testsupport::solidPixels(8, 8, 24, {9, 9, 9});
    std::vector<uint8_t> withFooter = testsupport::makeTga(8, 8, 24, 2, rgb);
    const char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    withFooter.insert(withFooter.end(), footer, footer + sizeof footer);
    const std::string hint = "was read bottom row first, as its header says; ImageMagick 6 "
                             "writes such files top row first: if the show draws it upside down, "
                             "import it again with --flip";
    const std::string bare = picture("bare.tga", testsupport::makeTga(8, 8, 24, 2, rgb));
    const std::string footed = picture("footed.tga", withFooter);
    Outcome r = showAssets("import " + bare + " data/Image2.tga " + pack.path());
    EXPECT_NE(r.out.find("note: " + bare + " " + hint), std::string::npos) << r.out;
    r = showAssets("import " + bare + " data/Image2.tga " + pack.path() + " --flip");
    EXPECT_EQ(r.out.find(hint), std::string::npos) << r.out;
    r = showAssets("import " + footed + " data/Image2.tga " + pack.path());
    EXPECT_EQ(r.out.find(hint), std::string::npos) << r.out;
}

TEST_F(Import, SizeAndFitResampleAndSayWhatTheyWrote) {
    const std::string png =
        picture("wide.png", picturefiles::png(300, 120, picturefiles::redOverBlue(300, 120), 3));
    Outcome fit = showAssets("import " + png + " kestlog-1.tga " + pack.path() + " --fit");
    ASSERT_EQ(fit.status, 0) << fit.out;
    EXPECT_EQ(fit.out, "Wrote " + pack.file("data/kestlog-1.tga") +
                           ": 1024 x 512, 24-bit, run-length, bottom row first, as the show draws "
                           "data/kestlog-1.tga upright\n  from " +
                           png + ": PNG, 300 x 120, resampled\n");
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
    Outcome own = showAssets("import " + png + " data/kestlog-6.tga " + pack.path());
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
         "show-assets import: " + pack.file("data/intro.wav") +
             " is a WAV sound; import reads PNG, JPEG and TGA pictures\n"},
        {png + " light.tga --size 0x5", 2, "show-assets import: --size wants WxH"},
        {png + " light.tga --size 64x32 --fit", 2, "show-assets import: --size or --fit"},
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

} // namespace
