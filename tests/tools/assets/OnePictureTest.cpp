// show-assets inspect as its users run it: what it prints for each kind of file, with either
// reader, the exit status, and the raw bytes it writes; and those bytes against ffmpeg's own TGA
// decoder, an implementation that shares nothing with ours.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;
using Bytes = std::vector<uint8_t>;

using Ran = testsupport::CommandRun;

// Single quotes keep the shell from splitting a temporary path at spaces or expanding characters
// in it; every path given to inspect or ffmpeg goes through here.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

Ran run(const std::string& command) {
    return testsupport::runCommand(command);
}

// Runs the program named by SHOW_ASSETS with its inspect command. args is appended unquoted, so
// callers quote paths themselves, and an empty args string runs the bare command.
Ran inspect(const std::string& args) {
    return run(std::string(SHOW_ASSETS) + " inspect " + args);
}

// A TGA header; width and height go to offsets 12 and 14 with a zero origin.
Bytes header(int type, int width, int height, int depth, uint8_t descriptor = 0,
             bool colourMap = false) {
    // The 18 bytes are: no image ID, then the colour-map type and image type. Next comes a map
    // that starts at entry 0, whose length bytes 5 and 6 read 0x0100 little-endian, with 24-bit
    // entries. Then zero x and y origins, then width, height, depth and descriptor. A width of 300
    // goes in as the bytes 44 and 1.
    return {0,
            uint8_t(colourMap ? 1 : 0),
            uint8_t(type),
            0,
            0,
            0,
            uint8_t(colourMap ? 1 : 0), // 256 entries
            uint8_t(colourMap ? 24 : 0),
            0,
            0,
            0,
            0,
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            uint8_t(depth),
            descriptor};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Stored blue, green, red: entry i is (i, 255 - i, i / 2).
Bytes colourMap() {
    Bytes m;
    for (int i = 0; i < 256; ++i) {
        m.insert(m.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    }
    return m;
}

// ---- What it prints and writes -----------------------------------------------------------------

struct InspectCase {
    const char* name;
    Bytes file;
    // Inserted between the input path and --raw. An empty string gives the tool's default, which
    // these cases show to be the decoder.
    const char* options;
    int status;
    std::vector<std::string> lines; // each must appear as a whole line
    Bytes raw;                      // expected --raw contents; empty when nothing is written
    Bytes palette;                  // expected OUT.palette; empty when none is written
};

void PrintTo(const InspectCase& c, std::ostream* os) {
    *os << c.name;
}

class Inspect : public ::testing::TestWithParam<InspectCase> {};

TEST_P(Inspect, PrintsHeaderAndResultAndWritesTheBytes) {
    const InspectCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.file("in.tga"), raw = dir.file("out.raw");
    writeBytes(file, c.file);
    // Every case passes --raw, so cases that expect nothing written also check that a refusal
    // writes neither the raw file nor its .palette.
    const Ran r = inspect(quoted(file) + " " + c.options + " --raw " + quoted(raw));
    EXPECT_EQ(r.status, c.status) << r.out;
    for (const std::string& line : c.lines) {
        // Prefixing a newline lets the first output line match. Requiring a newline on both sides
        // stops a line matching inside a longer one, such as "depth: 24" inside "depth: 240".
        EXPECT_NE(("\n" + r.out).find("\n" + line + "\n"), std::string::npos)
            << "missing line \"" << line << "\" in:\n"
            << r.out;
    }
    EXPECT_EQ(readBytes(raw), c.raw);
    EXPECT_EQ(readBytes(raw + ".palette"), c.palette);
}

// 2 x 2, stored bottom row first: bottom (1 2 3)(4 5 6), top (7 8 9)(10 11 12), blue first.
const Bytes Pixels2x2 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

Bytes paletteRgb() {
    Bytes p;
    for (int i = 0; i < 256; ++i) {
        p.insert(p.end(), {uint8_t(i / 2), uint8_t(255 - i), uint8_t(i)});
    }
    return p;
}

// Cases come in pairs that feed the same bytes to the decoder and to --reader. For the 2 x 2 file,
// the decoder puts rows top first and swaps BGR to RGB (9 8 7 12 11 10, then 3 2 1 6 5 4), while
// the reader swaps only the channels. Colour-mapped indices 0 and 200 come out as they are, with
// the palette in RGB, so entry 200 reads 100 55 200. The type-10 file's 0x80 is a run packet of
// one BGRA pixel.
INSTANTIATE_TEST_SUITE_P(
    Assets, Inspect,
    ::testing::Values(
        InspectCase{"DecoderFlipsToTopRowFirst",
                    cat({header(2, 2, 2, 24), Pixels2x2}),
                    "",
                    0,
                    {"type: 2 (true-colour, uncompressed)", "size: 2 x 2", "depth: 24",
                     "descriptor: 0x00 (bottom row first, 0 attribute bits)",
                     "decoder: LoadOk (1)"},
                    {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4},
                    {}},
        InspectCase{"ReaderKeepsFileRowOrder",
                    cat({header(2, 2, 2, 24), Pixels2x2}),
                    "--reader",
                    0,
                    {"reader: ok"},
                    {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10},
                    {}},
        InspectCase{"ColourMappedWritesIndicesAndPalette",
                    cat({header(1, 2, 1, 8, 0x20, true), colourMap(), {0, 200}}),
                    "--decoder",
                    0,
                    {"type: 1 (colour-mapped, uncompressed)",
                     "colour map: type 1, entries 256 from 0, 24 bits", "decoder: LoadOk (1)"},
                    {0, 200},
                    paletteRgb()},
        InspectCase{"ReaderRefusesColourMappedWithItsMessage",
                    cat({header(1, 2, 1, 8, 0x20, true), colourMap(), {0, 200}}),
                    "--reader",
                    1,
                    {"reader: TGA file be type 2 or type 10: Invalid Image"},
                    {},
                    {}},
        InspectCase{
            "DecoderRefusalGivesItsCode",
            cat({header(10, 1, 1, 32, 0x28), {0x80, 1, 2, 3, 4}}),
            "",
            1,
            {"descriptor: 0x28 (top row first, 8 attribute bits)", "decoder: LoadUnsupported (64)"},
            {},
            {}},
        InspectCase{"SameFileThroughTheReader",
                    cat({header(10, 1, 1, 32, 0x28), {0x80, 1, 2, 3, 4}}),
                    "--reader",
                    0,
                    {"reader: ok"},
                    {3, 2, 1, 4},
                    {}},
        InspectCase{"ShortFile",
                    {0, 0, 2, 0, 0},
                    "",
                    1,
                    {"header: only 5 of 18 bytes", "decoder: LoadBadImage (8)"},
                    {},
                    {}},
        InspectCase{"ShortFileThroughTheReader",
                    {0, 0, 2, 0, 0},
                    "--reader",
                    1,
                    {"reader: Could not read file header"},
                    {},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that doesn't exist exits 1 under both readers, each with its own message. Argument lists
// the tool rejects must exit 2 with its usage line: no file, two files, both reader options, --raw
// without a path, and an unknown option.
TEST(InspectUsage, MissingFileAndBadArguments) {
    TempDir dir;
    const Ran missing = inspect(quoted(dir.file("absent.tga")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("decoder: LoadCannotOpen (2)"), std::string::npos) << missing.out;
    const Ran missingReader = inspect(quoted(dir.file("absent.tga")) + " --reader");
    EXPECT_NE(missingReader.out.find("reader: could not open texture file"), std::string::npos)
        << missingReader.out;

    for (const char* args :
         {"", "a.tga b.tga", "a.tga --reader --decoder", "a.tga --raw", "a.tga --sideways"}) {
        const Ran r = inspect(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find("usage: show-assets inspect"), std::string::npos) << args;
    }
}

// The raw output goes into folders that don't exist inside the temporary directory. Decoding
// succeeds, but writing fails, and that failure alone must give status 1.
TEST(InspectUsage, UnwritableRawOutputFails) {
    TempDir dir;
    const std::string file = dir.file("in.tga");
    writeBytes(file, cat({header(2, 2, 2, 24), Pixels2x2}));
    const Ran r = inspect(quoted(file) + " --raw " + quoted(dir.file("no/such/folder/out.raw")));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
}

// ---- Against another decoder -------------------------------------------------------------------

struct Picture {
    const char* name;
    int type, width, height, depth;
    uint8_t descriptor;
};

void PrintTo(const Picture& p, std::ostream* os) {
    *os << p.name;
}

// A picture with runs and changing stretches, in the file's layout for its type.
Bytes makeFile(const Picture& p) {
    // Mapped types use depth 8, so each pixel is one byte, an index into colourMap's 256 entries.
    const int bpp = p.depth / 8;
    const bool mapped = p.type == 1 || p.type == 9;
    std::vector<Bytes> pixels;
    // A fixed seed and a linear congruential step, wrapping modulo 2^32 through uint32_t, build
    // the same file on every run, so a failure reproduces.
    uint32_t state = 99;
    while (int(pixels.size()) < p.width * p.height) {
        state = state * 1664525u + 1013904223u;
        // Bit 20 chooses between a run and a changing stretch. A run draws its value once at its
        // first pixel and repeats it; a changing stretch draws a fresh value for each pixel. Bits
        // from 8 up set the length, 1 to 40, cut short at the picture's last pixel.
        const bool run = (state >> 20) % 2 == 0;
        const int length = 1 + int((state >> 8) % 40);
        Bytes value(size_t(bpp), 0);
        for (int i = 0; i < length && int(pixels.size()) < p.width * p.height; ++i) {
            if (!run || i == 0) {
                state = state * 1664525u + 1013904223u;
                for (int k = 0; k < bpp; ++k) {
                    // Byte k takes bits 8k+3 and up of the state. At k = 3 only bits 27 to 31
                    // remain, so a 32-bit pixel's fourth byte lies in 0 to 31.
                    value[size_t(k)] = uint8_t(state >> (8 * k + 3));
                }
            }
            pixels.push_back(value);
        }
    }
    Bytes file = cat({header(p.type, p.width, p.height, p.depth, p.descriptor, mapped),
                      mapped ? colourMap() : Bytes{}});
    // Types 1 and 2 store pixels one after another. Types 9 and 10 go on to run-length packets,
    // which cross row ends here because the whole pixel list is encoded as one stretch.
    if (p.type == 1 || p.type == 2) {
        for (const Bytes& v : pixels) {
            file.insert(file.end(), v.begin(), v.end());
        }
        return file;
    }
    size_t i = 0;
    while (i < pixels.size()) {
        size_t same = 1;
        // A run packet holds up to 128 equal pixels under a header of 127 plus the count, so two
        // equal pixels give 129 (0x81) and then one pixel value.
        while (i + same < pixels.size() && same < 128 && pixels[i + same] == pixels[i]) {
            ++same;
        }
        if (same > 1) {
            file.push_back(uint8_t(127 + same));
            file.insert(file.end(), pixels[i].begin(), pixels[i].end());
            i += same;
            continue;
        }
        size_t raw = 1;
        // A raw packet grows until the next pixel starts an equal pair, which is left to become a
        // run, or until it holds 128 pixels. For A B C C this gives header 1 with A B, then a run
        // packet of C C.
        while (i + raw < pixels.size() && raw < 128 &&
               !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1])) {
            ++raw;
        }
        file.push_back(uint8_t(raw - 1));
        for (size_t k = 0; k < raw; ++k) {
            file.insert(file.end(), pixels[i + k].begin(), pixels[i + k].end());
        }
        i += raw;
    }
    return file;
}

class AgainstFfmpeg : public ::testing::TestWithParam<Picture> {
  protected:
    // Skips each case, rather than failing it, when the shell can't find ffmpeg.
    void SetUp() override {
        if (run("command -v ffmpeg").status != 0) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }
};

TEST_P(AgainstFfmpeg, SamePixelsTopRowFirst) {
    const Picture& p = GetParam();
    TempDir dir;
    const std::string file = dir.file("in.tga"), ours = dir.file("ours.raw"),
                      theirs = dir.file("theirs.raw");
    writeBytes(file, makeFile(p));
    const Ran r = inspect(quoted(file) + " --raw " + quoted(ours));
    ASSERT_EQ(r.status, 0) << r.out;

    Bytes decoded = readBytes(ours);
    // Mapped types come back as indices, and each becomes three palette bytes. The palette must
    // hold exactly 256 RGB entries so that every uint8_t index stays inside it.
    if (p.type == 1 || p.type == 9) {
        // ffmpeg gives colours: look the indices up in our palette.
        const Bytes palette = readBytes(ours + ".palette");
        ASSERT_EQ(palette.size(), 768u);
        Bytes rgb;
        for (uint8_t index : decoded) {
            rgb.insert(rgb.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
        }
        decoded = rgb;
    }
    // An 8-bit mapped picture expands to 24-bit palette colours, so only depth 32 asks ffmpeg for
    // RGBA. Its rawvideo rows are top first, the order the decoder must also give.
    const char* format = p.depth == 32 ? "rgba" : "rgb24";
    const Ran f = run("ffmpeg -v error -y -i " + quoted(file) + " -f rawvideo -pix_fmt " + format +
                      " " + quoted(theirs));
    ASSERT_EQ(f.status, 0) << f.out;
    // EXPECT_TRUE reports only that the bytes differ, not the thousands of bytes EXPECT_EQ would
    // print.
    EXPECT_TRUE(decoded == readBytes(theirs));
}

// Uneven sizes and both row orders are tried for each type. The larger pictures give the encoder
// room for long runs, and 0x08 declares 8 alpha bits with rows stored bottom first.
INSTANTIATE_TEST_SUITE_P(Decoder, AgainstFfmpeg,
                         ::testing::Values(Picture{"Type1BottomFirst", 1, 13, 7, 8, 0x00},
                                           Picture{"Type1TopFirst", 1, 13, 7, 8, 0x20},
                                           Picture{"Type2At24Bits", 2, 17, 9, 24, 0x00},
                                           Picture{"Type2At32BitsTopFirst", 2, 17, 9, 32, 0x20},
                                           Picture{"Type2At32BitsWithAlphaBits", 2, 5, 31, 32,
                                                   0x08},
                                           Picture{"Type9", 9, 40, 30, 8, 0x00},
                                           Picture{"Type10At24Bits", 10, 40, 30, 24, 0x00},
                                           Picture{"Type10At32BitsTopFirst", 10, 64, 33, 32, 0x20}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
