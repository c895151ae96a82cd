// show-assets as the user runs it: generate, slots, check and sheet, in temporary folders.
#include "PictureFiles.h"
#include "Pack.h"
#include "TestPack.h"
#include "TestSupport.h"
#include "manifest/Manifest.h"
#include "platform/SoundFile.h"
#include "textures/TGALoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct Outcome {
    int status = -1;
    std::string out; // standard output
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            v.push_back(line);
        }
        return v;
    }
    // The lines but the notes, which do not fail a check (the small pack's short music has one).
    std::vector<std::string> problems() const {
        std::vector<std::string> v;
        for (const std::string& line : lines()) {
            if (line.find(": note: ") == std::string::npos && line.rfind("note: ", 0) != 0) {
                v.push_back(line);
            }
        }
        return v;
    }
};

Outcome showAssets(const std::string& args) {
    Outcome r;
    std::string command = std::string(SHOW_ASSETS_BINARY) + " " + args;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        r.out.append(buf, n);
    }
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

const std::vector<std::string> soundFiles = {"data/fast.mp3", "data/intro.wav", "data/soap.wav",
                                             "data/kest.wav"};

// Every file under `dir`, relative to it.
std::set<std::string> filesUnder(const std::string& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            files.insert(fs::relative(e.path(), dir).string());
        }
    }
    return files;
}

bool isCatalogueOrComposite(const std::string& name) {
    return name.rfind("data/", 0) == 0;
}
bool isComposite(const std::string& name) {
    return name == "data/bang.tga" || name == "data/dark.tga" || name == "data/light.tga" ||
           name == "data/womanfront.tga";
}

// A picture as it shows upright: rows top first, whatever the file's order.
struct Upright {
    tga::Image image;
    bool topFirst = false;
    int w() const { return int(image.width); }
    int h() const { return int(image.height); }
    // Channel k (0 red ... 3 alpha, 255 for 24-bit) at column x, row y from the top.
    int at(int x, int y, int k) const {
        int bytes = int(image.bitsPerPixel / 8);
        if (k == 3 && bytes == 3) {
            return 255;
        }
        int row = topFirst ? y : h() - 1 - y;
        return image.pixels[(size_t(row) * image.width + x) * bytes + k];
    }
    // Mean of channel k over rows [y0, y1) given as fractions of the height.
    double mean(double y0, double y1, int k) const {
        double sum = 0;
        long n = 0;
        for (int y = int(y0 * h()); y < int(y1 * h()); ++y) {
            for (int x = 0; x < w(); ++x) {
                sum += at(x, y, k);
                ++n;
            }
        }
        return sum / double(n);
    }
};

Upright readUpright(const std::string& path) {
    Upright u;
    const char* failure = tga::messageOf(tga::readFile(path, u.image));
    if (failure) {
        throw std::runtime_error(path + ": " + failure);
    }
    auto bytes = testsupport::readBytes(path);
    u.topFirst = (bytes.at(17) & 0x20) != 0;
    return u;
}

// ---------------------------------------------------------------------------------------------
// The generated pack. Made once for the suite: generating takes a few seconds.

class GeneratedPack : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        generated = new Outcome();
        if (const char* given = std::getenv("SHOW_ASSETS_PACK")) {
            // Made by CTest's fixture: the pack, its output in PACK.log, its status in
            // PACK.status.
            packDir = given;
            auto log = testsupport::readBytes(packDir + ".log");
            auto status = testsupport::readBytes(packDir + ".status");
            generated->out.assign(log.begin(), log.end());
            generated->status = std::stoi(std::string(status.begin(), status.end()));
        } else {
            own = new TempDir();
            packDir = own->path();
            *generated = showAssets("generate " + packDir);
        }
    }
    static void TearDownTestSuite() {
        delete generated;
        delete own;
        own = nullptr;
    }
    static std::string file(const std::string& name) { return packDir + "/" + name; }
    static std::string packDir;
    static TempDir* own;
    static Outcome* generated;
};
std::string GeneratedPack::packDir;
TempDir* GeneratedPack::own = nullptr;
Outcome* GeneratedPack::generated = nullptr;

TEST_F(GeneratedPack, MakesEveryFileTheShowAndTheFishTableauLoad) {
    ASSERT_EQ(generated->status, 0) << generated->out;
    std::set<std::string> want(soundFiles.begin(), soundFiles.end());
    for (const std::string& p : testsupport::testPackPictures()) {
        want.insert(p);
    }
    EXPECT_EQ(filesUnder(packDir), want);
}

TEST_F(GeneratedPack, PrintsTheMusicSectionsOnTheSceneBoundaries) {
    std::vector<std::string> lines = generated->lines();
    auto it =
        std::find(lines.begin(), lines.end(), "Music sections (ms from the start of the track):");
    ASSERT_NE(it, lines.end()) << generated->out;
    std::vector<unsigned> starts;
    for (++it; it != lines.end() && it->rfind("  ", 0) == 0; ++it) {
        starts.push_back(unsigned(std::stoul(*it)));
    }
    // The scene end times, as the show's timeline has them, with the track's start before.
    const std::vector<unsigned> boundaries = {
        0,      7180,   12981,  17485,  57362,  58000,  65223,  68849,  80415,  87816, 95397,
        100304, 106423, 107000, 123000, 132000, 141000, 145000, 149000, 156000, 165000};
    EXPECT_EQ(starts, boundaries);
}

TEST_F(GeneratedPack, EveryPictureIsInTheReadersProfileAndOrientedForItsQuad) {
    std::map<std::pair<int, int>, int> forms; // (type, depth) -> count
    for (const std::string& name : testsupport::testPackPictures()) {
        SCOPED_TRACE(name);
        Upright u = readUpright(file(name));
        auto bytes = testsupport::readBytes(file(name));
        forms[{bytes[2], int(u.image.bitsPerPixel)}]++;
        for (int side : {u.w(), u.h()}) {
            EXPECT_TRUE(side == 512 || side == 1024) << side;
        }
        // The catalogue's quads put the first row at the bottom, the composite's and the fish
        // tableau's at the top.
        bool wantTopFirst = !isCatalogueOrComposite(name) || isComposite(name);
        EXPECT_EQ(u.topFirst, wantTopFirst);
    }
    // Both types at both depths, so the show's reader runs every path.
    EXPECT_GT((forms[{2, 24}]), 0);
    EXPECT_GT((forms[{2, 32}]), 0);
    EXPECT_GT((forms[{10, 24}]), 0);
    EXPECT_GT((forms[{10, 32}]), 0);
}

TEST_F(GeneratedPack, SpritesAndOverlaysHaveSoftAlphaAndBackgroundsNone) {
    const std::set<std::string> overlays = {"data/unibrowed_unicorn_on_unicycle.tga",
                                            "data/bang.tga",
                                            "data/womanfront.tga",
                                            "omgponies.tga",
                                            "oss.tga",
                                            "snillfisk.tga",
                                            "flippfisk.tga",
                                            "brakko.tga",
                                            "shotgun.tga"};
    for (const std::string& name : testsupport::testPackPictures()) {
        SCOPED_TRACE(name);
        Upright u = readUpright(file(name));
        if (!overlays.count(name)) {
            EXPECT_EQ(u.image.bitsPerPixel, 24u);
            continue;
        }
        ASSERT_EQ(u.image.bitsPerPixel, 32u);
        long clear = 0, solid = 0, edge = 0;
        for (int y = 0; y < u.h(); ++y) {
            for (int x = 0; x < u.w(); ++x) {
                int a = u.at(x, y, 3);
                (a == 0 ? clear : a == 255 ? solid : edge)++;
            }
        }
        long all = long(u.w()) * u.h();
        EXPECT_GT(clear, all / 10) << "transparent around";
        EXPECT_GT(solid, all / 20) << "an opaque figure";
        EXPECT_GT(edge, 100) << "soft edges";
        EXPECT_EQ(u.at(0, 0, 3), 0) << "the top-left corner is clear";
    }
}

// Where things are in a picture as it stands upright: catches a picture stored upside down or
// mirrored as surely as a picture that lost its content.
TEST_F(GeneratedPack, PicturesStandUpright) {
    struct Case {
        const char* name;
        std::function<void(const Upright&)> expect;
    };
    const Case cases[] = {
        {"data/unicycles_background.tga",
         [](const Upright& u) {
             EXPECT_GT(u.mean(0, 0.1, 2), u.mean(0, 0.1, 0) + 60) << "sky at the top";
             EXPECT_LT(u.mean(0.75, 0.9, 2), u.mean(0, 0.1, 2) - 60) << "road at the bottom";
         }},
        {"data/solnedgang.tga",
         [](const Upright& u) {
             EXPECT_GT(u.mean(0.5, 0.6, 0), u.mean(0.0, 0.1, 0) + 60) << "bright horizon";
             EXPECT_GT(u.mean(0.5, 0.6, 0), u.mean(0.9, 1.0, 0) + 60) << "dark water below";
         }},
        {"rulle.tga",
         [](const Upright& u) {
             EXPECT_GT(u.mean(0, 0.1, 2), u.mean(0, 0.1, 0) + 60) << "sky at the top";
             EXPECT_GT(u.mean(0.92, 1.0, 0), u.mean(0.92, 1.0, 2) + 40) << "sand at the bottom";
         }},
        {"data/light.tga",
         [](const Upright& u) {
             EXPECT_GT(u.mean(0, 0.08, 0), u.mean(0, 0.08, 1) + 80) << "red valance at the top";
             EXPECT_GT(u.mean(0.8, 1.0, 0), u.mean(0.8, 1.0, 2) + 40) << "wooden floor below";
         }},
        {"data/dark.tga",
         [](const Upright& u) {
             Upright lit = readUpright(file("data/light.tga"));
             for (int k = 0; k < 3; ++k) {
                 EXPECT_LT(u.mean(0, 1, k), lit.mean(0, 1, k) * 0.6) << "darker, channel " << k;
             }
         }},
        {"data/unibrowed_unicorn_on_unicycle.tga",
         [](const Upright& u) {
             // Facing right: the head and horn at the top right; the wheel at the bottom.
             double sum = 0, n = 0;
             for (int y = 0; y < u.h() * 3 / 10; ++y) {
                 for (int x = 0; x < u.w(); ++x) {
                     double a = u.at(x, y, 3) / 255.0;
                     sum += a * x;
                     n += a;
                 }
             }
             EXPECT_GT(sum / n, u.w() * 0.55);
             EXPECT_GT(u.mean(0.92, 1.0, 3), 20.0);
         }},
        {"data/womanfront.tga",
         [](const Upright& u) {
             // Standing in the middle: her head at the top, her feet on the bottom edge.
             EXPECT_EQ(u.at(u.w() / 2, u.h() / 20, 3), 255);
             EXPECT_GT(u.mean(0.97, 1.0, 3), 5.0);
             EXPECT_EQ(u.at(u.w() / 10, u.h() / 2, 3), 0);
             EXPECT_EQ(u.at(u.w() * 9 / 10, u.h() / 2, 3), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.expect(readUpright(file(c.name)));
    }
}

TEST_F(GeneratedPack, CuesComeInThreeFormatsAndEverySoundDecodes) {
    // The WAV format chunk: format tag, channels, rate, bits.
    struct Wav {
        int tag, channels, rate, bits;
    };
    auto wav = [&](const std::string& name) {
        auto b = testsupport::readBytes(file(name));
        auto u16 = [&](size_t at) { return int(b.at(at) | (b.at(at + 1) << 8)); };
        auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
        size_t pos = 12;
        while (pos + 8 <= b.size() &&
               std::string(b.begin() + long(pos), b.begin() + long(pos) + 4) != "fmt ") {
            pos += 8 + size_t(u32(pos + 4));
        }
        return Wav{u16(pos + 8), u16(pos + 10), u32(pos + 12), u16(pos + 22)};
    };
    Wav intro = wav("data/intro.wav"), soap = wav("data/soap.wav"), kest = wav("data/kest.wav");
    EXPECT_EQ(intro.channels, 1);
    EXPECT_EQ(intro.rate, 22050);
    EXPECT_EQ(soap.channels, 2);
    EXPECT_EQ(soap.rate, 44100);
    EXPECT_EQ(kest.tag, 3) << "IEEE float";
    EXPECT_EQ(kest.bits, 32);

    struct Length {
        const char* name;
        double min, max;
    };
    for (Length l : {Length{"data/fast.mp3", 167.5, 168.5}, Length{"data/intro.wav", 2.5, 3.5},
                     Length{"data/soap.wav", 1.5, 5.0}, Length{"data/kest.wav", 1.0, 4.0}}) {
        DecodedSound s = decodeSoundFile(file(l.name));
        ASSERT_EQ(s.error, 0) << l.name;
        double seconds = double(s.frames()) / SoundMixRate;
        EXPECT_GE(seconds, l.min) << l.name;
        EXPECT_LE(seconds, l.max) << l.name;
    }
}

TEST_F(GeneratedPack, CheckPassesWithOneSummaryLine) {
    Outcome r = showAssets("check " + packDir);
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.lines().size(), 1u) << r.out;
    EXPECT_EQ(r.lines()[0].rfind("All 38 files in " + packDir + " are good", 0), 0u) << r.out;
}

TEST_F(GeneratedPack, TwoRunsMakeTheSameBytes) {
    TempDir again;
    Outcome r = showAssets("generate " + again.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::set<std::string> files = filesUnder(packDir);
    ASSERT_EQ(filesUnder(again.path()), files);
    for (const std::string& f : files) {
        EXPECT_TRUE(testsupport::readBytes(file(f)) == testsupport::readBytes(again.file(f)))
            << f << " differs between two runs";
    }
}

TEST_F(GeneratedPack, SheetIsAPngOfEveryPicture) {
    TempDir out;
    Outcome r = showAssets("sheet " + packDir + " " + out.file("sheet.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    auto png = testsupport::readBytes(out.file("sheet.png"));
    ASSERT_GT(png.size(), 100000u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

// ---------------------------------------------------------------------------------------------
// check on a small pack with faults: each bad file named with its reason.

class CheckFaults : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeTestPack(dir.path()); }
    TempDir dir;
};

TEST_F(CheckFaults, ACompleteSmallPackPasses) {
    Outcome r = showAssets("check " + dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.problems().size(), 1u) << r.out;
    EXPECT_EQ(r.problems()[0], "All 38 files in " + dir.path() +
                                   " are good, 1 note: 34 pictures, 4 sounds, 2.0 s of music");
}

std::vector<uint8_t> pixels8x8(int bits) {
    return testsupport::solidPixels(8, 8, bits, {10, 200, 30});
}

struct Fault {
    const char* file;
    std::function<void(const std::string& path)> spoil;
    const char* line; // the exact report line, with {dir} for the folder checked
};

// `text` with every "{dir}" replaced by `dir`.
std::string inFolder(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, dir);
    }
    return text;
}

const Fault faults[] = {
    {"data/logo2.tga", [](const std::string& p) { fs::remove(p); },
     "data/logo2.tga: missing (the show stops with \"could not open texture file\"); fix: make "
     "it from a PNG, JPEG or other picture with `show-assets import PICTURE data/logo2.tga {dir}`"},
    {"data/snow2.tga",
     [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
     },
     "data/snow2.tga: a folder, not a picture file (the show stops with \"could not open texture "
     "file\"); fix: remove the folder, then make the picture with `show-assets import PICTURE "
     "data/snow2.tga {dir}`"},
    {"data/snow.tga",
     [](const std::string& p) {
         testsupport::writeBytes(p, testsupport::makeTga(8, 8, 24, 2, pixels8x8(24)));
         auto b = testsupport::readBytes(p);
         b[16] = 16; // a 16-bit true-colour file
         testsupport::writeBytes(p, b);
     },
     "data/snow.tga: 16 bits a pixel; the show reads only 24 or 32 (the show stops with "
     "\"Invalid texture information\"); fix: convert it with `show-assets import "
     "{dir}/data/snow.tga data/snow.tga {dir}` (ImageMagick 6 stores a TGA's rows top first: "
     "whatever you set, the show draws its TGA files upside down here)"},
    {"data/zvq.tga",
     [](const std::string& p) {
         auto b = testsupport::makeTga(8, 8, 24, 2, pixels8x8(24));
         b.resize(18 + 100);
         testsupport::writeBytes(p, b);
     },
     "data/zvq.tga: ends early: 118 of the 210 bytes it needs (the show stops with \"Could not "
     "read image data\"); fix: the file is cut short or damaged: save it again, or make it from "
     "your picture with `show-assets import PICTURE data/zvq.tga {dir}`"},
    {"data/bang.tga",
     [](const std::string& p) {
         // One colour a row: eight run packets of five bytes; the file stops after three.
         std::vector<uint8_t> rows;
         for (int y = 0; y < 8; ++y) {
             for (int x = 0; x < 8; ++x) {
                 rows.insert(rows.end(), {uint8_t(30 * y), 20, 40, 255});
             }
         }
         auto b = testsupport::makeTga(8, 8, 32, 10, rows);
         b.resize(18 + 3 * 5);
         testsupport::writeBytes(p, b);
     },
     "data/bang.tga: ends early: its pixels stop at 24 of 64 (the show stops with \"Could not "
     "read RLE header\"); fix: the file is cut short or damaged: save it again, or make it from "
     "your picture with `show-assets import PICTURE data/bang.tga {dir}`"},
    {"data/Image3.tga",
     [](const std::string& p) {
         auto b = testsupport::makeTga(8, 8, 24, 2, pixels8x8(24));
         b[2] = 1; // colour-mapped
         testsupport::writeBytes(p, b);
     },
     "data/Image3.tga: colour-mapped; the show takes only true-colour files (the show stops "
     "with \"TGA file be type 2 or type 10: Invalid Image\"); fix: save it as RGB (GIMP: Image "
     "> Mode > RGB; ImageMagick: -type TrueColor), or make it from your picture with "
     "`show-assets import PICTURE data/Image3.tga {dir}`"},
    {"shotgun.tga",
     [](const std::string& p) {
         testsupport::writeBytes(p, {0, 0, 2});
     },
     "shotgun.tga: ends early: 3 bytes, where a TGA file's header alone is 18 (the show stops "
     "with \"Could not read file header\"); fix: the file is cut short or damaged: save it "
     "again, or make it from your picture with `show-assets import PICTURE shotgun.tga {dir}`"},
    // Not a TGA at all: told by the first bytes, not by the header fields they would make.
    {"data/kestlog-3.tga",
     [](const std::string& p) {
         std::vector<uint8_t> bytes(64);
         uint32_t state = 7;
         for (uint8_t& b : bytes) {
             state = state * 1664525u + 1013904223u;
             b = uint8_t(state >> 24);
         }
         testsupport::writeBytes(p, bytes);
     },
     "data/kestlog-3.tga: not a TGA picture: no TGA writer starts a file with these bytes (the "
     "show stops with \"TGA file be type 2 or type 10: Invalid Image\"); fix: put a picture "
     "there with `show-assets import PICTURE data/kestlog-3.tga {dir}`"},
    {"data/Image1.tga",
     [](const std::string& p) { std::ofstream(p) << "ID3\x03 an MP3 where a picture should be"; },
     "data/Image1.tga: an MP3 sound, not a TGA (the show stops with \"TGA file be type 2 or "
     "type 10: Invalid Image\"); fix: put a picture there with `show-assets import PICTURE "
     "data/Image1.tga {dir}`"},
    {"data/kest.wav", [](const std::string& p) { fs::remove(p); },
     "data/kest.wav: missing (the show stops with \"Error: File not found\"); fix: make it from a "
     "WAV, FLAC, Ogg, MP3 or M4A "
     "sound with `show-assets import SOUND data/kest.wav {dir}`"},
    {"data/soap.wav",
     [](const std::string& p) {
         std::ofstream(p) << "not a sound at all, just words in a file named like one";
     },
     "data/soap.wav: not a sound file the show can play (the show stops with "
     "\"Error: Unknown file format\"); fix: make it "
     "from your sound with `show-assets import SOUND data/soap.wav {dir}`"},
};

TEST_F(CheckFaults, EachBadFileIsNamedWithItsReasonAndWhatToDo) {
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.file);
        TempDir one;
        testsupport::writeTestPack(one.path());
        f.spoil(one.file(f.file));
        Outcome r = showAssets("check " + one.path());
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines = r.problems();
        ASSERT_EQ(lines.size(), 2u) << r.out;
        EXPECT_EQ(lines[0], inFolder(f.line, one.path()));
        // The small pack's short music is the one note.
        EXPECT_EQ(lines[1], "1 of 38 files in " + one.path() + " are bad, 1 note");
    }
}

TEST_F(CheckFaults, SeveralBadFilesAreAllNamed) {
    for (int k : {0, 1, 2}) {
        faults[k].spoil(dir.file(faults[k].file));
    }
    Outcome r = showAssets("check " + dir.path());
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = r.problems();
    ASSERT_EQ(lines.size(), 4u) << r.out;
    std::set<std::string> named(lines.begin(), lines.begin() + 3);
    std::set<std::string> expected;
    for (int k : {0, 1, 2}) {
        expected.insert(inFolder(faults[k].line, dir.path()));
    }
    EXPECT_EQ(named, expected);
    EXPECT_EQ(lines[3], "3 of 38 files in " + dir.path() + " are bad, 1 note");
}

// A PNG under a TGA's name is the picture itself: the command check gives converts it, and the
// folder then passes.
TEST_F(CheckFaults, APngNamedLikeATgaIsConvertedByTheCommandGiven) {
    testsupport::writeBytes(dir.file("data/kestlog-2.tga"),
                            picturefiles::png(16, 8, picturefiles::redOverBlue(16, 8), 3));
    Outcome r = showAssets("check " + dir.path());
    EXPECT_EQ(r.status, 1);
    const std::string line = r.problems().at(0);
    const std::string command = "show-assets import " + dir.file("data/kestlog-2.tga") +
                                " data/kestlog-2.tga " + dir.path();
    EXPECT_EQ(line, "data/kestlog-2.tga: a PNG picture, not a TGA (the show stops with \"TGA "
                    "file be type 2 or type 10: Invalid Image\"); fix: convert it with `" +
                        command + "`");
    ASSERT_EQ(showAssets(command.substr(std::string("show-assets ").size())).status, 0);
    Outcome again = showAssets("check " + dir.path());
    EXPECT_EQ(again.status, 0) << again.out;
}

// Rows top first over rows bottom first: a picture whose row order shows.
std::vector<uint8_t> halves(int w, int h) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgb.insert(rgb.end(), {uint8_t(y < h / 2 ? 200 : 10), 20, 30});
        }
    }
    return rgb;
}

TEST_F(CheckFaults, NotesDoNotFailTheCheckAndAreCountedApart) {
    const char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    testsupport::writeBytes(
        dir.file("data/Image9.tga"),
        testsupport::makeTga(6, 4, 24, 2, testsupport::solidPixels(6, 4, 24, {1, 2, 3})));
    testsupport::writeBytes(
        dir.file("data/Image8.tga"),
        testsupport::makeTga(12, 8, 24, 2, testsupport::solidPixels(12, 8, 24, {1, 2, 3})));
    // Stored top row first, the header saying so, where the show draws the first row at the
    // bottom.
    testsupport::writeBytes(dir.file("data/kestlog-4.tga"),
                            testsupport::makeTga(8, 8, 24, 2, halves(8, 8), 0x20));
    // Bottom row first with a footer that vouches for the header, where the show draws the first
    // row at the top.
    std::vector<uint8_t> vouched = testsupport::makeTga(8, 8, 24, 2, halves(8, 8), 0x00);
    vouched.insert(vouched.end(), footer, footer + sizeof footer);
    testsupport::writeBytes(dir.file("rulle.tga"), vouched);
    // The same as a file the show does draw upright: row order does not matter to one colour.
    testsupport::writeBytes(
        dir.file("data/kestlog-5.tga"),
        testsupport::makeTga(8, 8, 24, 2, testsupport::solidPixels(8, 8, 24, {1, 2, 3}), 0x20));
    Outcome r = showAssets("check " + dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines = r.lines();
    ASSERT_EQ(lines.size(), 5u) << r.out;
    const std::string folder = dir.path();
    EXPECT_EQ(lines[0], "data/kestlog-4.tga: note: its rows run top first, as its header says, "
                        "but the show puts this file's first row at the bottom: the show draws it "
                        "upside down here; fix: turn it with `show-assets import " +
                            folder + "/data/kestlog-4.tga data/kestlog-4.tga " + folder + "`");
    EXPECT_EQ(lines[1], "rulle.tga: note: its rows run bottom first, as its header says and its "
                        "TGA 2.0 footer vouches, but the show puts this file's first row at the "
                        "top: the show draws it upside down here; fix: turn it with `show-assets "
                        "import " +
                            folder + "/rulle.tga rulle.tga " + folder + "`");
    // One note for every picture whose sides are not powers of two.
    EXPECT_EQ(lines[2], "note: 2 pictures are not a power of two on each side, which OpenGL 1.1 "
                        "drivers show blank: data/Image8.tga (12 x 8), data/Image9.tga (6 x 4); "
                        "fix: for each, as for the first, `show-assets import " +
                            folder + "/data/Image8.tga data/Image8.tga " + folder +
                            " --fit` makes it 1024 x 512");
    // The small pack's music lasts 2 s.
    EXPECT_EQ(lines[3], "data/fast.mp3: note: 2.0 s of music; the timeline runs 165 s; fix: the "
                        "show goes on in silence after it; `show-assets import " +
                            folder + "/data/fast.mp3 data/fast.mp3 " + folder +
                            " --loop` plays it again and again to the show's end");
    EXPECT_EQ(lines[4], "All 38 files in " + folder +
                            " are good, 4 notes: 34 pictures, 4 sounds, 2.0 s of music");

    // Each fix, done as printed, leaves no note of its own behind.
    for (const std::string& line : {lines[0], lines[1], lines[2]}) {
        const size_t from = line.find("`show-assets import ") + 1;
        const std::string command = line.substr(from, line.find('`', from) - from);
        ASSERT_EQ(showAssets(command.substr(std::string("show-assets ").size())).status, 0);
    }
    Outcome fixed = showAssets("check " + dir.path());
    EXPECT_EQ(fixed.status, 0) << fixed.out;
    ASSERT_EQ(fixed.lines().size(), 3u) << fixed.out;
    EXPECT_EQ(fixed.lines()[0].rfind("note: 1 picture is not a power of two on each side, which "
                                     "OpenGL 1.1 drivers show blank: data/Image9.tga (6 x 4)",
                                     0),
              0u)
        << fixed.out;
}

TEST_F(CheckFaults, AFolderThatIsNotThereIsOneLine) {
    Outcome r = showAssets("check " + dir.file("nowhere"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, dir.file("nowhere") + ": no such folder\n");
}

// check --first: only the file the show stops at, the first of its kind that the show's readers
// refuse in the order a run meets them, in check's own words; nothing where the show would not
// stop. show-play prints it after the show's own line.
TEST_F(CheckFaults, FirstNamesOnlyTheFileTheShowStopsAt) {
    const auto cutShort = [](const std::string& p) {
        auto b = testsupport::readBytes(p);
        b.resize(b.size() / 2);
        testsupport::writeBytes(p, b);
    };
    const auto notASound = [](const std::string& p) {
        std::ofstream(p) << "not a sound at all, just words in a file named like one";
    };
    const auto gone = [](const std::string& p) { fs::remove(p); };
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::function<void(const std::string&)>>> spoilt;
        const char* kind;
        const char* named; // the file named, or "" for none
    };
    const std::string slot5 = CataloguePictures[5], slot14 = CataloguePictures[14];
    const std::string composite = CompositePictures[0], fish = FishPictures[0];
    const std::string intro = CueFiles[CueIntro], soap = CueFiles[CueSoap];
    const Case cases[] = {
        {"a good folder", {}, "pictures", ""},
        {"a good folder", {}, "sounds", ""},
        // The catalogue is read slot by slot, then the composite's pictures.
        {"three bad pictures",
         {{composite, cutShort}, {slot14, gone}, {slot5, cutShort}},
         "pictures",
         CataloguePictures[5]},
        {"a bad composite picture", {{composite, cutShort}}, "pictures", CompositePictures[0]},
        // The fish tableau is never shown, so its pictures are never read.
        {"a bad fish picture only", {{fish, cutShort}}, "pictures", ""},
        {"bad pictures, good sounds", {{slot5, cutShort}}, "sounds", ""},
        // The music opens at start-up, the cues on their scenes' first frames, in order.
        {"two bad cues", {{soap, gone}, {intro, notASound}}, "sounds", CueFiles[CueIntro]},
        {"the music and a cue", {{soap, gone}, {MusicFile, notASound}}, "sounds", MusicFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ", --first " + c.kind);
        TempDir pack;
        testsupport::writeTestPack(pack.path());
        for (const auto& [file, spoil] : c.spoilt) {
            spoil(pack.file(file));
        }
        Outcome first = showAssets("check " + pack.path() + " --first " + c.kind);
        if (*c.named == '\0') {
            EXPECT_EQ(first.status, 0);
            EXPECT_EQ(first.out, "");
            continue;
        }
        EXPECT_EQ(first.status, 1);
        ASSERT_EQ(first.lines().size(), 1u) << first.out;
        // The line is the one the whole check gives for that file.
        Outcome whole = showAssets("check " + pack.path());
        const std::vector<std::string> lines = whole.problems();
        const std::string prefix = std::string(c.named) + ": ";
        EXPECT_EQ(first.out.rfind(prefix, 0), 0u) << first.out;
        EXPECT_NE(std::find(lines.begin(), lines.end(), first.lines()[0]), lines.end())
            << first.out << " is not among\n"
            << whole.out;
    }
    EXPECT_EQ(showAssets("check " + dir.path() + " --first music 2>&1").status, 2);
}

// ---------------------------------------------------------------------------------------------
// slots: every file the show reads, from the manifest.

// The table's rows (the lines between the heading and the first empty line), each split where
// two or more spaces part the columns.
std::vector<std::vector<std::string>> slotRows(const Outcome& r) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = r.lines();
    for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        std::vector<std::string> cells;
        const std::regex gap("  +");
        for (std::sregex_token_iterator it(lines[i].begin(), lines[i].end(), gap, -1), end;
             it != end; ++it) {
            cells.push_back(*it);
        }
        rows.push_back(cells);
    }
    return rows;
}

// The scenes that show or start a file, straight from the scene table.
std::vector<int> scenesOf(const ShowFile& file) {
    std::vector<int> scenes;
    for (int scene = 0; scene < SceneCount; ++scene) {
        bool uses = false;
        if (file.role == FileRole::Cue) {
            uses = Scenes[scene].cue == file.index;
        } else if (file.role == FileRole::CataloguePicture ||
                   file.role == FileRole::CompositePicture) {
            const ScenePictureList pictures = scenePictures(scene);
            for (int i = 0; i < pictures.count; ++i) {
                uses = uses || std::string(pictures.files[i]) == file.path;
            }
        }
        if (uses) {
            scenes.push_back(scene);
        }
    }
    return scenes;
}

// The scenes a row names, "4 (57363-58000), 11 (100305-106423): how", each run's clock range
// checked against the timeline on the way.
std::vector<int> scenesNamed(const std::string& cell) {
    std::vector<int> scenes;
    const std::regex run(R"((\d+)(?:-(\d+))? \((\d+)-(\d+)\))");
    for (std::sregex_iterator it(cell.begin(), cell.end(), run), end; it != end; ++it) {
        const int first = std::stoi((*it)[1]);
        const int last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
        EXPECT_EQ(unsigned(std::stoul((*it)[3])), sceneStartMs(first)) << cell;
        EXPECT_EQ(unsigned(std::stoul((*it)[4])), SceneEndTimes[last]) << cell;
        for (int scene = first; scene <= last; ++scene) {
            scenes.push_back(scene);
        }
    }
    return scenes;
}

TEST(Slots, ListsEveryFileOnceWithTheScenesOfTheSceneTable) {
    Outcome r = showAssets("slots");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = slotRows(r);
    ASSERT_EQ(rows.size(), size_t(ShowFileCount)) << r.out;
    std::map<std::string, std::vector<std::string>> byFile;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u) << row[0];
        EXPECT_TRUE(byFile.emplace(row[1], row).second) << row[1] << " listed twice";
    }
    int neverShown = 0;
    for (const ShowFile& file : ShowFiles) {
        SCOPED_TRACE(file.path);
        ASSERT_EQ(byFile.count(file.path), 1u);
        const auto& row = byFile[file.path];
        const std::string& scenes = row[5];
        if (isPicture(file.role)) {
            EXPECT_EQ(row[3], file.upright == UprightRows::TopFirst ? "top" : "bottom");
            const art::PictureSpec* pack = nullptr;
            for (const art::PictureSpec& p : art::packPictures()) {
                pack = std::string(p.file) == file.path ? &p : pack;
            }
            ASSERT_NE(pack, nullptr);
            EXPECT_EQ(row[2], std::to_string(pack->width) + " x " + std::to_string(pack->height) +
                                  ", " + std::to_string(pack->format.bitsPerPixel) + "-bit");
        }
        switch (file.role) {
        case FileRole::Music:
            EXPECT_EQ(scenes, "the whole show, 0-" + std::to_string(ShowEndMs));
            break;
        case FileRole::FishPicture:
            EXPECT_EQ(scenes, "fish tableau only");
            break;
        case FileRole::Cue: {
            const int scene = scenesOf(file).at(0);
            EXPECT_EQ(scenes, "starts with scene " + std::to_string(scene) + " at " +
                                  std::to_string(sceneStartMs(scene)));
            break;
        }
        default:
            if (scenesOf(file).empty()) {
                EXPECT_EQ(scenes, "loaded, never shown");
                ++neverShown;
            } else {
                EXPECT_EQ(scenesNamed(scenes), scenesOf(file)) << scenes;
                EXPECT_NE(scenes.find(": "), std::string::npos) << "how it is drawn";
            }
        }
    }
    // The slides, Image1 to Image9 without Image6.
    EXPECT_EQ(neverShown, 8);
    EXPECT_NE(r.out.find("show-assets import PICTURE FILE [DIR]"), std::string::npos);
    // The shape each is drawn at on a 16:9 screen, from the quad the drawing code puts it on
    // (the import tests measure two of them in captured frames).
    const std::map<std::string, std::string> shapes = {
        {"data/zvq.tga", "16:9, full screen"},
        {"data/Image1.tga", "16:9, full screen"},
        {"data/unibrowed_unicorn_on_unicycle.tga", "8:9, 12.5% x 25%"},
        {"data/light.tga", "16:9, full screen and over"},
        {"data/womanfront.tga", "2.74:1, 100% x 65%"},
        {"rulle.tga", "3.20:1, 180% x 100%"},
        {"data/fast.mp3", "-"},
    };
    for (const auto& [file, shape] : shapes) {
        EXPECT_EQ(byFile[file].at(4), shape) << file;
    }
}

// Light rows over dark ones, 32 bits a pixel.
std::vector<uint8_t> halves32(int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {uint8_t(y < h / 2 ? 200 : 10), 20, 30, 255});
        }
    }
    return rgba;
}

TEST(Slots, InAFolderGivesEachFilesOwnSizeAndAWrongRowOrder) {
    TempDir dir;
    testsupport::writeTestPack(dir.path());
    fs::remove(dir.file("data/logo2.tga"));
    testsupport::writeBytes(dir.file("data/zvq.tga"),
                            testsupport::makeTga(16, 4, 32, 2, halves32(16, 4), 0x20));
    std::ofstream(dir.file("data/Image2.tga")) << "plain words, not a picture";
    std::vector<uint8_t> greyWithId = testsupport::makeTga(4, 2, 24, 2, pixels8x8(24));
    greyWithId[0] = 2, greyWithId[2] = 3, greyWithId[16] = 8;
    testsupport::writeBytes(dir.file("data/Image3.tga"), greyWithId);
    Outcome r = showAssets("slots " + dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::string> size;
    for (const auto& row : slotRows(r)) {
        size[row.at(1)] = row.at(2);
    }
    EXPECT_EQ(size["data/logo2.tga"], "missing");
    EXPECT_EQ(size["data/zvq.tga"], "16 x 4, 32-bit, rows top first, upside down here");
    EXPECT_EQ(size["data/Image2.tga"], "not a TGA");
    EXPECT_EQ(size["data/Image3.tga"], "4 x 2, 8-bit, greyscale, image ID");
    EXPECT_EQ(size["data/light.tga"], "8 x 8, 24-bit");
    EXPECT_EQ(size["data/intro.wav"], "22050 Hz, mono");
    EXPECT_EQ(size["data/fast.mp3"], "44100 Hz, stereo");

    Outcome none = showAssets("slots " + dir.file("nowhere"));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, dir.file("nowhere") + ": no such folder\n");
}

// ---------------------------------------------------------------------------------------------
// check on what ImageMagick and GIMP write by default or by a common setting.

bool haveImageMagick() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// The line check prints about `file`, or an empty string.
std::string lineAbout(const Outcome& r, const std::string& file) {
    for (const std::string& line : r.lines()) {
        if (line.rfind(file + ": ", 0) == 0) {
            return line;
        }
    }
    return "";
}

// ImageMagick's usual outputs, each where the setting the line names makes a file the show
// draws upright (ImageMagick 6 stores its rows top first: the composite's stage and layers), and
// one told -orient TopLeft where the show puts the first row at the bottom. The frames are
// looked at in the import tests.
TEST_F(CheckFaults, ImageMagicksUsualOutputsNameTheFixAndTheFixWorks) {
    if (!haveImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/deps test installs it)";
    }
    const std::string source = dir.file("source.png");
    testsupport::writeBytes(source,
                            picturefiles::png(32, 16, picturefiles::redOverBlue(32, 16), 3));
    const std::string stops = " (the show stops with \"TGA file be type 2 or type 10: Invalid "
                              "Image\"); fix: ";
    auto convertIt = [&](const std::string& file) {
        return ", or convert it with `show-assets import " + dir.file(file) + " " + file + " " +
               dir.path() + "`";
    };
    struct Case {
        const char* file;
        const char* options; // the usual output
        const char* fixed;   // the same with the setting the line names; nullptr: run its command
        std::string line;
    };
    const Case cases[] = {
        {"data/light.tga", "-set comment 'Made in the kitchen'",
         "-set comment 'Made in the kitchen' +set comment",
         "data/light.tga: has a 19-byte image ID (text before its pixels); the show takes only "
         "files with no image ID" +
             stops +
             "save it without an image ID (ImageMagick writes the picture's comment there: add "
             "+set comment before the output name)" +
             convertIt("data/light.tga")},
        {"data/dark.tga", "-set comment 'x' -colors 4",
         "-set comment 'x' -colors 4 +set comment -type TrueColor",
         "data/dark.tga: colour-mapped and has a 1-byte image ID (text before its pixels); the "
         "show takes only true-colour files with no image ID" +
             stops +
             "save it without an image ID (ImageMagick writes the picture's comment there: add "
             "+set comment before the output name, and -type TrueColor: it is colour-mapped "
             "too)" +
             convertIt("data/dark.tga")},
        {"data/bang.tga", "-colorspace Gray", "-colorspace Gray -type TrueColor",
         "data/bang.tga: greyscale; the show takes only true-colour files" + stops +
             "save it as RGB (GIMP: Image > Mode > RGB; ImageMagick: -type TrueColor)" +
             convertIt("data/bang.tga")},
        {"data/womanfront.tga", "-colors 4", "-colors 4 -type TrueColor",
         "data/womanfront.tga: colour-mapped; the show takes only true-colour files" + stops +
             "save it as RGB (GIMP: Image > Mode > RGB; ImageMagick: -type TrueColor)" +
             convertIt("data/womanfront.tga")},
        // Top row first, as its header says, where the show puts the first row at the bottom:
        // a note, not an error. No ImageMagick setting stores the rows bottom first.
        {"data/logo2.tga", "-orient TopLeft", nullptr,
         "data/logo2.tga: note: its rows run top first, as its header says, but the show puts "
         "this file's first row at the bottom: the show draws it upside down here; fix: turn it "
         "with `show-assets import " +
             dir.file("data/logo2.tga") + " data/logo2.tga " + dir.path() + "`"},
    };
    auto convert = [&](const char* options, const char* file) {
        const std::string command =
            "convert " + source + " " + options + " " + dir.file(file) + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    for (const Case& c : cases) {
        convert(c.options, c.file);
    }
    Outcome r = showAssets("check " + dir.path());
    EXPECT_EQ(r.status, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(lineAbout(r, c.file), c.line) << r.out;
    }
    for (const Case& c : cases) {
        if (c.fixed) {
            convert(c.fixed, c.file);
            continue;
        }
        const size_t from = c.line.find("`show-assets import ") + 1;
        const std::string command = c.line.substr(from, c.line.find('`', from) - from);
        ASSERT_EQ(showAssets(command.substr(std::string("show-assets ").size())).status, 0);
    }
    Outcome fixed = showAssets("check " + dir.path());
    EXPECT_EQ(fixed.status, 0) << fixed.out;
    for (const Case& c : cases) {
        EXPECT_EQ(lineAbout(fixed, c.file), "") << fixed.out;
    }
}

// A TGA as GIMP's exporter writes it (plug-ins/common/file-tga.c): `header`, the colour map,
// the rows packed row by row as GIMP packs them (run-length, its default), and GIMP's footer.
std::vector<uint8_t> gimpTga(std::vector<uint8_t> header, const std::vector<uint8_t>& colourMap,
                             const std::vector<uint8_t>& pixels, int width, int bytesPerPixel) {
    std::vector<uint8_t> out = std::move(header);
    out.insert(out.end(), colourMap.begin(), colourMap.end());
    const std::vector<uint8_t> packed = picturefiles::gimpPackets(pixels, width, bytesPerPixel);
    out.insert(out.end(), packed.begin(), packed.end());
    const char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    out.insert(out.end(), footer, footer + sizeof footer);
    return out;
}

TEST_F(CheckFaults, GimpsUsualOutputsNameTheFix) {
    const int w = 8, h = 8;
    std::vector<uint8_t> rgb, index;
    for (int i = 0; i < w * h; ++i) {
        rgb.insert(rgb.end(), {uint8_t(i), 40, 200}); // blue, green, red
        index.push_back(uint8_t(i % 3));
    }
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // "Origin: Top left": the height in the y origin, descriptor bit 5.
    testsupport::writeBytes(
        dir.file("data/kestlog-5.tga"),
        gimpTga({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, h, 0, w, 0, h, 0, 24, 0x20}, {}, rgb, w, 3));
    // An indexed image: colour map of its own colours, 24-bit entries.
    testsupport::writeBytes(
        dir.file("data/kestlog-6.tga"),
        gimpTga({0, 1, 9, 0, 0, 3, 0, 24, 0, 0, 0, 0, w, 0, h, 0, 8, 0}, palette, index, w, 1));
    // A greyscale image.
    testsupport::writeBytes(
        dir.file("data/solnedgang.tga"),
        gimpTga({0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, w, 0, h, 0, 8, 0}, {}, index, w, 1));
    Outcome r = showAssets("check " + dir.path());
    EXPECT_EQ(r.status, 1);
    const std::string stops = " (the show stops with \"TGA file be type 2 or type 10: Invalid "
                              "Image\"); fix: ";
    auto convertIt = [&](const std::string& file) {
        return ", or convert it with `show-assets import " + dir.file(file) + " " + file + " " +
               dir.path() + "`";
    };
    EXPECT_EQ(lineAbout(r, "data/kestlog-5.tga"),
              "data/kestlog-5.tga: its origin is 0, 8 (GIMP's \"Origin: Top left\"); the show "
              "takes only files with origin 0, 0" +
                  stops + "in GIMP's TGA export choose Origin: Bottom left" +
                  convertIt("data/kestlog-5.tga"));
    EXPECT_EQ(lineAbout(r, "data/kestlog-6.tga"),
              "data/kestlog-6.tga: colour-mapped; the show takes only true-colour files" + stops +
                  "save it as RGB (GIMP: Image > Mode > RGB; ImageMagick: -type TrueColor)" +
                  convertIt("data/kestlog-6.tga"));
    EXPECT_EQ(lineAbout(r, "data/solnedgang.tga"),
              "data/solnedgang.tga: greyscale; the show takes only true-colour files" + stops +
                  "save it as RGB (GIMP: Image > Mode > RGB; ImageMagick: -type TrueColor)" +
                  convertIt("data/solnedgang.tga"));
    EXPECT_EQ(r.lines().back(), "3 of 38 files in " + dir.path() + " are bad, 1 note");
}

// ---------------------------------------------------------------------------------------------
// sheet: each picture as the show draws it, whatever its header says.

TEST_F(CheckFaults, SheetDrawsEachPictureAsTheShowDrawsIt) {
    // Every picture red over blue as the show draws it: rows stored bottom first where the
    // show puts the first row at the bottom, top first where it puts it at the top, headers
    // saying so. One file, in a catalogue slot, is stored top row first with a header that
    // says so: the show draws it upside down, and so must the sheet.
    const int w = 16, h = 16;
    auto rows = [&](bool topFirst) {
        std::vector<uint8_t> rgb;
        for (int row = 0; row < h; ++row) {
            const bool red = topFirst ? row < h / 2 : row >= h / 2;
            for (int x = 0; x < w; ++x) {
                rgb.insert(rgb.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255)});
            }
        }
        return rgb;
    };
    const std::string wrong = CataloguePictures[SlotKestlog4];
    for (const ShowFile& file : ShowFiles) {
        if (!isPicture(file.role)) {
            continue;
        }
        const bool topFirst = file.upright == UprightRows::TopFirst || file.path == wrong;
        testsupport::writeBytes(
            dir.file(file.path),
            testsupport::makeTga(w, h, 24, 2, rows(topFirst), topFirst ? 0x20 : 0x00));
    }
    TempDir out;
    Outcome r = showAssets("sheet " + dir.path() + " " + out.file("sheet.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    int width = 0, height = 0;
    const std::vector<uint8_t> sheet = picturefiles::readPng(out.file("sheet.png"), width, height);
    ASSERT_FALSE(sheet.empty());
    // Columns where red lies right above blue within a tile, and where blue lies above red.
    auto at = [&](int x, int y) {
        return picturefiles::redOrBlue(&sheet[(size_t(y) * width + x) * 4]);
    };
    int upright = 0, upsideDown = 0;
    for (int x = 0; x < width; ++x) {
        bool redAbove = false, blueAbove = false;
        for (int y = 0; y + 40 < height; ++y) {
            redAbove = redAbove || (at(x, y) == 'R' && at(x, y + 40) == 'B');
            blueAbove = blueAbove || (at(x, y) == 'B' && at(x, y + 40) == 'R');
        }
        upright += redAbove;
        upsideDown += blueAbove;
    }
    // One tile upside down: a full-screen picture's tile is 200 x 16/9 pixels.
    EXPECT_GT(upsideDown, 300);
    EXPECT_LT(upsideDown, 400);
    EXPECT_GT(upright, 1000);
}

} // namespace
