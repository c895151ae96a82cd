// The general TGA decoder over small files made here: what each header and data layout decodes
// to, which code each bad or unsafe file gets, and how loads on one decoder follow each other.
// Every case runs twice, through load on a file and through loadFromMemory, which must agree.
#include "textures/TGADecoder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::writeBytes;
using Bytes = std::vector<uint8_t>;

// A TGA file field by field; 16-bit fields are written little-endian.
struct Tga {
    // Defaults describe an uncompressed true-colour file, type 2 at 24 bits with no colour map;
    // the helpers below change only what a case needs.
    uint8_t colourMapType = 0;
    uint8_t imageType = 2;
    // Sixteen-bit header fields are held as int and cut to their low 16 bits by put16, so cases
    // can write -1 or 0x8001.
    int colMapStart = 0;
    int colMapLen = 0;
    uint8_t colMapBits = 0;
    // The decoder takes width as x2 - x1 and height as y2 - y1, so trueColour leaves the origins
    // at 0 and sets x2 and y2.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    // Its length is written as one byte, so only the low eight bits of id.size() reach the header.
    Bytes id;
    Bytes colourMap; // as stored: blue, green, red
    Bytes data;      // pixel data or packets, as stored

    // No field is checked here, so a case can build any malformed file, including header values
    // that disagree with the bytes after them.
    Bytes bytes() const {
        // Low byte first: -1 gives FF FF and 0x8001 gives 01 80.
        auto put16 = [](Bytes& b, int v) {
            b.push_back(uint8_t(v & 0xff));
            b.push_back(uint8_t((v >> 8) & 0xff));
        };
        // The ID length comes from id itself and always matches the ID bytes that follow.
        Bytes b = {uint8_t(id.size()), colourMapType, imageType};
        put16(b, colMapStart);
        put16(b, colMapLen);
        b.push_back(colMapBits);
        put16(b, x1);
        put16(b, y1);
        put16(b, x2);
        put16(b, y2);
        b.push_back(depth);
        b.push_back(descriptor);
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), colourMap.begin(), colourMap.end());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

// Stored entry i is blue i, green i ^ 0x55, red 255 - i, so a missed swap or a shifted entry shows.
Bytes storedColourMap(size_t entries = 256) {
    // The default 256 entries make 768 bytes, which Type9ShorterThanItsColourMap cuts into.
    Bytes m;
    for (size_t i = 0; i < entries; ++i) {
        m.push_back(uint8_t(i));
        m.push_back(uint8_t(i ^ 0x55));
        m.push_back(uint8_t(255 - i));
    }
    return m;
}

Tga trueColour(int width, int height, uint8_t depth, uint8_t type, Bytes data,
               uint8_t descriptor = 0) {
    // Origins stay 0, so width and height are x2 and y2 as given.
    Tga t;
    t.imageType = type;
    t.x2 = width;
    t.y2 = height;
    t.depth = depth;
    t.descriptor = descriptor;
    t.data = std::move(data);
    return t;
}

Tga colourMapped(int width, int height, uint8_t type, Bytes data, uint8_t descriptor = 0) {
    // One byte a palette index, with a map of 256 entries of 24 bits starting at entry 0; the
    // header cases for 255 entries, 16-bit entries and a start of 1 each break one part of this
    // layout.
    Tga t = trueColour(width, height, 8, type, std::move(data), descriptor);
    t.colourMapType = 1;
    t.colMapLen = 256;
    t.colMapBits = 24;
    t.colourMap = storedColourMap();
    return t;
}

// The same with two-byte palette indices.
Tga colourMapped16(int width, int height, uint8_t type, Bytes data, uint8_t descriptor = 0) {
    // Only the index size changes; the map stays 256 entries of 24 bits.
    Tga t = colourMapped(width, height, type, std::move(data), descriptor);
    t.depth = 16;
    return t;
}

// Takes the Tga by value, so the change applies to a copy and shared values such as Good2 are left
// as they are.
template <typename F> Tga with(Tga t, F change) {
    change(t);
    return t;
}

Bytes repeat(const Bytes& unit, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) {
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// Joins pieces in order, e.g. a packet header byte followed by its pixels.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Shrinking drops the tail; a larger n would pad with zero bytes.
Bytes firstBytes(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// Two file paths through one decoder each; both must give the same code.
struct Outcome {
    int fromFile;
    int fromMemory;
};

Outcome decodeBoth(const Bytes& file, TGADecoder& viaFile, TGADecoder& viaMemory) {
    // Each call gets its own folder, which is removed only after load has read the file.
    TempDir dir;
    const std::string path = dir.file("image.tga");
    writeBytes(path, file);
    // The same bytes go to both paths, on separate decoders, so neither result depends on the
    // other load.
    return {viaFile.load(path.c_str()), viaMemory.loadFromMemory(file.data(), file.size())};
}

Bytes pixelsOf(const TGADecoder& d) {
    // Reads getImageSize bytes from getPixels, so it needs a successful load.
    return Bytes(d.getPixels(), d.getPixels() + d.getImageSize());
}

// ---- Files that decode -------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    Bytes file;
    int width, height, depth;
    Bytes pixels; // top row first
};

// gtest prints parameters through this, so a failure names the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Decodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decodes, ToTopRowFirstRgb) {
    const DecodeCase& c = GetParam();
    TGADecoder viaFile, viaMemory;
    const Outcome got = decodeBoth(c.file, viaFile, viaMemory);
    ASSERT_EQ(got.fromFile, TGADecoder::LoadOk);
    ASSERT_EQ(got.fromMemory, TGADecoder::LoadOk);
    // Each decoder must match the expected image, not merely agree with the other one.
    for (const TGADecoder* d : {&viaFile, &viaMemory}) {
        EXPECT_EQ(d->getWidth(), c.width);
        EXPECT_EQ(d->getHeight(), c.height);
        EXPECT_EQ(d->getBitsPerPixel(), c.depth);
        // ASSERT stops this decoder's checks when the size is wrong, before the byte comparison.
        ASSERT_EQ(d->getImageSize(), c.pixels.size());
        ASSERT_NE(d->getPixels(), nullptr);
        EXPECT_EQ(pixelsOf(*d), c.pixels);
    }
}

// 2 x 2, stored bottom row first as blue, green, red: bottom (1 2 3)(4 5 6), top (7 8 9)(10 11 12).
const Bytes Stored2x2 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Bottom-first storage comes out top row first with each pixel as red, green, blue: the stored top
// row (7 8 9)(10 11 12) becomes 9 8 7, 12 11 10, followed by the bottom row.
const Bytes Flipped2x2 = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
// With descriptor bit 0x20 the stored rows are already top-first, so only the byte order within
// each pixel changes.
const Bytes Unflipped2x2 = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
const Bytes A = {10, 20, 30}, B = {40, 50, 60}, C = {70, 80, 90}; // stored blue, green, red
// A, B and C as the decoder returns them, first and third bytes swapped.
const Bytes Ar = {30, 20, 10}, Br = {60, 50, 40}, Cr = {90, 80, 70};

// Types 2 and 10 are true colour, 1 and 9 colour-mapped, and 9 and 10 run-length coded; a packet
// byte with the high bit set is a run of (low seven bits + 1) copies of one pixel, e.g. 0x83 gives
// four, and without it the same count of raw pixels follows, e.g. 0x02 carries three.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Decodes,
    ::testing::Values(
        DecodeCase{"Type2BottomFirstIsFlipped", trueColour(2, 2, 24, 2, Stored2x2).bytes(), 2, 2,
                   24, Flipped2x2},
        DecodeCase{"Type2TopFirstKeepsRowOrder", trueColour(2, 2, 24, 2, Stored2x2, 0x20).bytes(),
                   2, 2, 24, Unflipped2x2},
        DecodeCase{"ThirtyTwoBitsKeepFourthByteAndFlipWithAttributeBits",
                   trueColour(1, 2, 32, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 0x08).bytes(),
                   1,
                   2,
                   32,
                   {7, 6, 5, 8, 3, 2, 1, 4}},
        DecodeCase{"OddHeightKeepsMiddleRow", trueColour(1, 3, 24, 2, cat({A, B, C})).bytes(), 1, 3,
                   24, cat({Cr, Br, Ar})},
        DecodeCase{"WidthIsX2MinusX1",
                   with(trueColour(0, 1, 24, 2, repeat(A, 90), 0x20),
                        [](Tga& t) {
                            // Width is 100 - 10 = 90, replacing trueColour's width of 0; the data
                            // holds 90 pixels for the one row.
                            t.x1 = 10;
                            t.x2 = 100;
                        })
                       .bytes(),
                   90, 1, 24, repeat(Ar, 90)},
        DecodeCase{"NegativeOriginsSubtract",
                   with(trueColour(0, 0, 24, 2, repeat(A, 6), 0x20),
                        [](Tga& t) {
                            // Width 2 - 0xFFFF wraps in 16 bits to 3, giving the expected 3 x 2
                            // image of six pixels.
                            t.x1 = -1; // 0xFFFF
                            t.x2 = 2;
                            t.y1 = 0x7FFF;
                            t.y2 = 0x8001; // wraps to 2 in 16 bits
                        })
                       .bytes(),
                   3, 2, 24, repeat(Ar, 6)},
        DecodeCase{"ImageIdIsSkipped",
                   with(trueColour(1, 1, 24, 2, A),
                        [](Tga& t) {
                            // Three ID bytes lie between the header and the pixel; an expected
                            // result of Ar shows they were skipped and not read as colour.
                            t.id = {0xEE, 0xEE, 0xEE};
                        })
                       .bytes(),
                   1, 1, 24, Ar},
        DecodeCase{"TrailingBytesIgnored", cat({trueColour(1, 1, 24, 2, A).bytes(), {1, 2, 3}}), 1,
                   1, 24, Ar},
        DecodeCase{"RunPacket0x83WritesFourPixels",
                   trueColour(2, 2, 24, 10, cat({{0x83}, A})).bytes(), 2, 2, 24, repeat(Ar, 4)},
        DecodeCase{"RawPacket0x02CarriesThreePixels",
                   trueColour(2, 2, 24, 10, cat({{0x02}, A, B, C, {0x80}, B}), 0x20).bytes(), 2, 2,
                   24, cat({Ar, Br, Cr, Br})},
        DecodeCase{"PacketsRunAcrossRowEnds",
                   trueColour(3, 2, 24, 10, cat({{0x83}, A, {0x01}, B, C}), 0x20).bytes(), 3, 2, 24,
                   cat({Ar, Ar, Ar, Ar, Br, Cr})},
        DecodeCase{"RunPacketsAreFlippedToo",
                   trueColour(1, 2, 24, 10, cat({{0x80}, A, {0x80}, B})).bytes(), 1, 2, 24,
                   cat({Br, Ar})},
        DecodeCase{"LongestRunIs128", trueColour(128, 1, 24, 10, cat({{0xFF}, A})).bytes(), 128, 1,
                   24, repeat(Ar, 128)},
        DecodeCase{"LongestRawPacketIs128",
                   trueColour(128, 1, 24, 10, cat({{0x7F}, repeat(B, 128)})).bytes(), 128, 1, 24,
                   repeat(Br, 128)},
        DecodeCase{"RunLengthThirtyTwoBits",
                   trueColour(2, 1, 32, 10, {0x81, 1, 2, 3, 4}).bytes(),
                   2,
                   1,
                   32,
                   {3, 2, 1, 4, 3, 2, 1, 4}},
        DecodeCase{"ColourMappedIndicesFlipped",
                   colourMapped(2, 2, 1, {0, 1, 2, 255}).bytes(),
                   2,
                   2,
                   8,
                   {2, 255, 0, 1}},
        DecodeCase{"ColourMappedRunLength",
                   colourMapped(2, 2, 9, {0x81, 7, 0x01, 8, 9}).bytes(),
                   2,
                   2,
                   8,
                   {8, 9, 7, 7}},
        // Two bytes an index, low byte first, kept as stored: rows of four bytes are flipped and
        // no byte within an index moves.
        DecodeCase{"ColourMapped16BitIndicesFlippedNotSwapped",
                   colourMapped16(2, 2, 1, {0, 0, 1, 0, 0x34, 0x12, 0xFF, 0x00}).bytes(),
                   2,
                   2,
                   16,
                   {0x34, 0x12, 0xFF, 0x00, 0, 0, 1, 0}},
        DecodeCase{"ColourMapped16BitRunLength",
                   colourMapped16(3, 1, 9, {0x81, 0x02, 0x01, 0x00, 0x03, 0x00}, 0x20).bytes(),
                   3,
                   1,
                   16,
                   {2, 1, 2, 1, 3, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Entry i must come out red 255 - i, green i ^ 0x55, blue i, i.e. the stored map with its first
// and third bytes swapped: entry 1, stored (1, 0x54, 254), reads (254, 0x54, 1).
TEST(DecoderPalette, ComesOutRedGreenBlueForBothColourMappedTypes) {
    // Types 1 and 9, each with one-byte and two-byte indices, all 1 x 1: the palette is the same
    // whatever the index size or coding.
    for (const Tga& t : {colourMapped(1, 1, 1, {0}), colourMapped(1, 1, 9, {0x80, 0}),
                         colourMapped16(1, 1, 1, {0, 1}), colourMapped16(1, 1, 9, {0x80, 0, 1})}) {
        TGADecoder viaFile, viaMemory;
        const Outcome got = decodeBoth(t.bytes(), viaFile, viaMemory);
        ASSERT_EQ(got.fromFile, TGADecoder::LoadOk);
        ASSERT_EQ(got.fromMemory, TGADecoder::LoadOk);
        for (const TGADecoder* d : {&viaFile, &viaMemory}) {
            ASSERT_NE(d->getPalette(), nullptr);
            for (int i = 0; i < 256; ++i) {
                const uint8_t* e = d->getPalette() + 3 * i;
                ASSERT_EQ(e[0], 255 - i) << "entry " << i;
                ASSERT_EQ(e[1], i ^ 0x55) << "entry " << i;
                ASSERT_EQ(e[2], i) << "entry " << i;
            }
        }
    }
}

TEST(DecoderPalette, TrueColourHasNone) {
    TGADecoder viaFile, viaMemory;
    // A type 2 file carries no colour map, so neither path may report a palette.
    decodeBoth(trueColour(1, 1, 24, 2, A).bytes(), viaFile, viaMemory);
    EXPECT_EQ(viaFile.getPalette(), nullptr);
    EXPECT_EQ(viaMemory.getPalette(), nullptr);
}

// ---- Files that are refused --------------------------------------------------------------------

struct RefuseCase {
    const char* name;
    Bytes file;
    int code;
};

void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.name;
}

class Refuses : public ::testing::TestWithParam<RefuseCase> {};

// Both paths must return the code named in the case; the decoder reports the first header or data
// test a file fails, and the cases below pin down that order.
TEST_P(Refuses, WithTheFirstFailingTestsCode) {
    const RefuseCase& c = GetParam();
    TGADecoder viaFile, viaMemory;
    const Outcome got = decodeBoth(c.file, viaFile, viaMemory);
    EXPECT_EQ(got.fromFile, c.code);
    EXPECT_EQ(got.fromMemory, c.code);
}

// Four data bytes a pixel cover every depth up to 32 bits, so a refusal comes from the depth and
// not from missing data.
Tga sizedType(uint8_t type, uint8_t depth, int width = 1, int height = 1) {
    return trueColour(width, height, depth, type, Bytes(size_t(width) * height * 4, 0));
}

// A valid 2 x 2 type 2 file; each header case changes one or two fields of a copy.
const Tga Good2 = trueColour(2, 2, 24, 2, Stored2x2);

constexpr int Bad = TGADecoder::LoadBadImage;
constexpr int Unsupported = TGADecoder::LoadUnsupported;

// These cases fix the order of header tests: the colour map type and type 12 are refused even with
// width 0, type 3 only after the width, and the width is tested before the descriptor.
INSTANTIATE_TEST_SUITE_P(
    Header, Refuses,
    ::testing::Values(
        RefuseCase{"EmptyFile", {}, Bad},
        RefuseCase{"ShorterThanHeader", firstBytes(Good2.bytes(), 17), Bad},
        RefuseCase{"WidthZero", with(Good2, [](Tga& t) { t.x2 = 0; }).bytes(), Bad},
        RefuseCase{"HeightZero", with(Good2, [](Tga& t) { t.y2 = 0; }).bytes(), Bad},
        RefuseCase{"X2NegativeGivesNegativeWidth",
                   with(Good2, [](Tga& t) { t.x2 = 0x8000; }).bytes(), Bad},
        RefuseCase{"WidthWrapsNegativeIn16Bits",
                   with(Good2,
                        [](Tga& t) {
                            // 0x7FFF - 0xFFFF is -0x8000 in 16 bits, so the width comes out
                            // negative.
                            t.x1 = -1;
                            t.x2 = 0x7FFF;
                        })
                       .bytes(),
                   Bad},
        RefuseCase{"ColourMapType2", with(Good2, [](Tga& t) { t.colourMapType = 2; }).bytes(),
                   Unsupported},
        RefuseCase{"ColourMapType2BeforeWidth",
                   with(Good2,
                        [](Tga& t) {
                            // Unsupported even though width 0 alone gives Bad: the colour map type
                            // is tested first.
                            t.colourMapType = 2;
                            t.x2 = 0;
                        })
                       .bytes(),
                   Unsupported},
        RefuseCase{"Type12", with(Good2, [](Tga& t) { t.imageType = 12; }).bytes(), Unsupported},
        RefuseCase{"Type12EvenWithWidthZero",
                   with(Good2,
                        [](Tga& t) {
                            t.imageType = 12;
                            t.x2 = 0;
                        })
                       .bytes(),
                   Unsupported},
        RefuseCase{"Type3WithWidthZeroIsBadFirst",
                   with(Good2,
                        [](Tga& t) {
                            // Unlike type 12, type 3 is judged after the width, so width 0 gives
                            // Bad first.
                            t.imageType = 3;
                            t.x2 = 0;
                        })
                       .bytes(),
                   Bad},
        RefuseCase{"Type3", with(Good2, [](Tga& t) { t.imageType = 3; }).bytes(), Unsupported},
        RefuseCase{"Type0", with(Good2, [](Tga& t) { t.imageType = 0; }).bytes(), Unsupported},
        RefuseCase{"TypeAbove127", with(Good2, [](Tga& t) { t.imageType = 0x8A; }).bytes(),
                   Unsupported},
        RefuseCase{"DescriptorWithAttributeBitsAndTopFirst",
                   trueColour(1, 1, 32, 2, {1, 2, 3, 4}, 0x28).bytes(), Unsupported},
        RefuseCase{"DescriptorAbove32", trueColour(1, 1, 24, 2, A, 0x21).bytes(), Unsupported},
        RefuseCase{"WidthTestedBeforeDescriptor",
                   with(trueColour(1, 1, 24, 2, A, 0x28), [](Tga& t) { t.x2 = 0; }).bytes(), Bad},
        RefuseCase{"ColourMap255Entries",
                   with(colourMapped(1, 1, 1, {0}), [](Tga& t) { t.colMapLen = 255; }).bytes(),
                   Unsupported},
        RefuseCase{"ColourMap16BitEntries",
                   with(colourMapped(1, 1, 1, {0}), [](Tga& t) { t.colMapBits = 16; }).bytes(),
                   Unsupported},
        RefuseCase{"ColourMapNotFromZero",
                   with(colourMapped(1, 1, 1, {0}), [](Tga& t) { t.colMapStart = 1; }).bytes(),
                   Unsupported},
        RefuseCase{"TrueColourWithValidColourMap",
                   with(colourMapped(1, 1, 2, A), [](Tga& t) { t.depth = 24; }).bytes(), Bad},
        RefuseCase{"TrueColourWithOddColourMapFailsInHeader",
                   with(colourMapped(1, 1, 2, A),
                        [](Tga& t) {
                            // An odd map length is a header test, and it is reported before the
                            // mismatch of a true-colour type carrying a map.
                            t.depth = 24;
                            t.colMapLen = 255;
                        })
                       .bytes(),
                   Unsupported},
        RefuseCase{"ColourMappedWithoutColourMap",
                   with(colourMapped(1, 1, 1, {0}), [](Tga& t) { t.colourMapType = 0; }).bytes(),
                   Bad},
        RefuseCase{
            "RunLengthColourMappedWithoutColourMap",
            with(colourMapped(1, 1, 9, {0x80, 0}), [](Tga& t) { t.colourMapType = 0; }).bytes(),
            Bad},
        RefuseCase{
            "RunLengthTrueColourWithColourMap",
            with(colourMapped(1, 1, 10, cat({{0x80}, A})), [](Tga& t) { t.depth = 24; }).bytes(),
            Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// The decode cases take 24 and 32 bits for types 2 and 10 and 8 and 16 bits for types 1 and 9; the
// depths here lie outside those and get Unsupported.
INSTANTIATE_TEST_SUITE_P(
    Depth, Refuses,
    ::testing::Values(
        RefuseCase{"Type2At16Bits", sizedType(2, 16).bytes(), Unsupported},
        RefuseCase{"Type2At8Bits", sizedType(2, 8).bytes(), Unsupported},
        RefuseCase{"Type2At0Bits", sizedType(2, 0).bytes(), Unsupported},
        // 31 bytes a pixel, all of them in the file.
        RefuseCase{
            "Type2At255Bits",
            with(sizedType(2, 255, 200, 200), [](Tga& t) { t.data.resize(size_t(200) * 200 * 31); })
                .bytes(),
            Unsupported},
        RefuseCase{"Type10At8Bits", sizedType(10, 8).bytes(), Unsupported},
        // No byte a pixel: a run-length decoder dividing by the pixel size must never see it.
        RefuseCase{"Type10At0Bits", trueColour(1, 1, 0, 10, {0x80}).bytes(), Unsupported},
        RefuseCase{"Type9At0Bits",
                   with(colourMapped(1, 1, 9, {0x80}), [](Tga& t) { t.depth = 0; }).bytes(),
                   Unsupported},
        RefuseCase{"Type1At24Bits",
                   with(colourMapped(1, 1, 1, A), [](Tga& t) { t.depth = 24; }).bytes(),
                   Unsupported},
        RefuseCase{
            "Type9At32Bits",
            with(colourMapped(1, 1, 9, {0x80, 1, 2, 3, 4}), [](Tga& t) { t.depth = 32; }).bytes(),
            Unsupported},
        // Tested after the width, like every other header value.
        RefuseCase{"DepthAfterWidth", with(sizedType(2, 16), [](Tga& t) { t.x2 = 0; }).bytes(),
                   Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// E.g. Type2At8BitsOneByteShort keeps 3 of its 16 data bytes, one short of the 4 a 2 x 2 image at
// 8 bits needs.
Bytes withoutLast(Bytes b, size_t n = 1) {
    b.resize(b.size() - n);
    return b;
}

// A depth the decoder does not take is the last thing tested before decoding: a file that also
// fails a test of its type (too short, or a colour map where its type has none, or none where it
// needs one) gets that test's code.
INSTANTIATE_TEST_SUITE_P(
    DepthAndAnotherFault, Refuses,
    ::testing::Values(
        RefuseCase{"Type2At8BitsOneByteShort", withoutLast(sizedType(2, 8, 2, 2).bytes(), 13), Bad},
        RefuseCase{"Type2At255BitsShortOfItsData", sizedType(2, 255, 200, 200).bytes(), Bad},
        RefuseCase{"Type2At16BitsWithColourMap",
                   with(colourMapped(1, 1, 2, {0, 0}), [](Tga& t) { t.depth = 16; }).bytes(), Bad},
        RefuseCase{"Type10At16BitsWithColourMap",
                   with(colourMapped(1, 1, 10, {0x80, 0, 0}), [](Tga& t) { t.depth = 16; }).bytes(),
                   Bad},
        RefuseCase{"Type1At24BitsWithoutColourMap",
                   with(colourMapped(1, 1, 1, A),
                        [](Tga& t) {
                            // Both the depth and the missing map are wrong; the missing map gives
                            // Bad because the depth is tested last.
                            t.depth = 24;
                            t.colourMapType = 0;
                        })
                       .bytes(),
                   Bad},
        RefuseCase{"Type9At32BitsWithoutColourMap",
                   with(colourMapped(1, 1, 9, {0x80, 1, 2, 3, 4}),
                        [](Tga& t) {
                            t.depth = 32;
                            t.colourMapType = 0;
                        })
                       .bytes(),
                   Bad},
        // The descriptor is a header test and comes first.
        RefuseCase{"Type1At24BitsWithAttributeBits",
                   with(colourMapped(1, 1, 1, A, 0x28), [](Tga& t) { t.depth = 24; }).bytes(),
                   Unsupported}),
    [](const auto& info) { return std::string(info.param.name); });

// Two-byte indices are measured as two bytes: the file must hold them all, and packets may not
// reach past the image.
INSTANTIATE_TEST_SUITE_P(
    SixteenBitIndices, Refuses,
    ::testing::Values(
        RefuseCase{"Type1OneByteShort",
                   withoutLast(colourMapped16(2, 2, 1, {0, 0, 1, 0, 2, 0, 3, 0}).bytes()), Bad},
        RefuseCase{"Type1HalfTheIndices", colourMapped16(2, 2, 1, {0, 1, 2, 3}).bytes(), Bad},
        RefuseCase{"Type9RunPastEnd", colourMapped16(2, 1, 9, {0x82, 1, 0}).bytes(), Bad},
        RefuseCase{"Type9RawPastEnd", colourMapped16(1, 1, 9, {0x01, 1, 0, 2, 0}).bytes(), Bad},
        RefuseCase{"Type9StopsInsideIndex", colourMapped16(2, 1, 9, {0x81, 1}).bytes(), Bad},
        // 2 GiB of indices declared in a file of a few bytes: refused without making the buffer.
        RefuseCase{"Type9HugeImageTinyFile",
                   colourMapped16(0x7FFF, 0x7FFF, 9, {0xFF, 1, 0}).bytes(), Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// The data must hold everything declared after the header, image ID and colour map first:
// Type9ShorterThanItsColourMap keeps 700 of the map's 768 bytes, and Type10StopsAtPacketBoundary
// ends after one pixel of the two declared.
INSTANTIATE_TEST_SUITE_P(
    ShortData, Refuses,
    ::testing::Values(
        RefuseCase{"HeaderOnly", trueColour(1, 1, 24, 2, {}).bytes(), Bad},
        RefuseCase{"Type2OneByteShort", withoutLast(Good2.bytes()), Bad},
        RefuseCase{"Type2ImageIdCounts",
                   withoutLast(with(Good2,
                                    [](Tga& t) {
                                        // Without the three ID bytes the file would still hold all
                                        // its pixel data; dropping the last byte makes it short
                                        // only if the ID is counted.
                                        t.id = {1, 2, 3};
                                    })
                                   .bytes()),
                   Bad},
        RefuseCase{"Type1MustHoldItsColourMap",
                   with(colourMapped(2, 2, 1, {}), [](Tga& t) { t.colourMap.pop_back(); }).bytes(),
                   Bad},
        RefuseCase{"Type1OneByteShort", withoutLast(colourMapped(2, 2, 1, {0, 1, 2, 3}).bytes()),
                   Bad},
        RefuseCase{"Type9ShorterThanItsColourMap",
                   firstBytes(colourMapped(1, 1, 9, {0x80, 0}).bytes(), 18 + 700), Bad},
        RefuseCase{"Type9ColourMapButNoPackets", colourMapped(1, 1, 9, {}).bytes(), Bad},
        RefuseCase{"Type10NoPackets", trueColour(1, 1, 24, 10, {}).bytes(), Bad},
        RefuseCase{"Type10StopsAtPacketBoundary",
                   trueColour(2, 1, 24, 10, cat({{0x80}, A})).bytes(), Bad},
        RefuseCase{"Type10StopsInsideRunPixel", trueColour(1, 1, 24, 10, {0x80, 1, 2}).bytes(),
                   Bad},
        RefuseCase{"Type10RawPacketShortOfPixels",
                   trueColour(2, 1, 24, 10, cat({{0x01}, A, {1}})).bytes(), Bad},
        // 4 GiB of pixels declared in a file of a few bytes: refused without making the buffer.
        RefuseCase{"Type10HugeImageTinyFile",
                   trueColour(0x7FFF, 0x7FFF, 32, 10, {0xFF, 1, 2, 3, 4}).bytes(), Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// Packets that would write past imageSize are refused, never cut short.
INSTANTIATE_TEST_SUITE_P(
    Overrun, Refuses,
    ::testing::Values(
        RefuseCase{"RunPastEnd", trueColour(2, 1, 24, 10, cat({{0x82}, A})).bytes(), Bad},
        RefuseCase{"RawPastEnd", trueColour(1, 1, 24, 10, cat({{0x01}, A, B})).bytes(), Bad},
        RefuseCase{"SecondPacketPastEnd",
                   trueColour(2, 1, 24, 10, cat({{0x80}, A, {0x81}, B})).bytes(), Bad},
        RefuseCase{"LongestRunOnTinyImage", trueColour(1, 1, 32, 10, {0xFF, 1, 2, 3, 4}).bytes(),
                   Bad},
        RefuseCase{"ColourMappedRunPastEnd", colourMapped(2, 2, 9, {0x81, 7, 0x82, 8}).bytes(),
                   Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Paths and the life of one decoder ---------------------------------------------------------

TEST(DecoderPaths, MissingFileCannotOpenAndLeavesNoPixels) {
    // A new decoder holds no buffers, and a failed open must leave it that way; a null path gets
    // the same code as a missing file.
    TempDir dir;
    TGADecoder d;
    EXPECT_EQ(d.load(dir.file("absent.tga").c_str()), TGADecoder::LoadCannotOpen);
    EXPECT_EQ(d.getPixels(), nullptr);
    EXPECT_EQ(d.getPalette(), nullptr);
    EXPECT_EQ(d.load(nullptr), TGADecoder::LoadCannotOpen);
}

TEST(DecoderPaths, DirectoryCannotOpen) {
    TempDir dir;
    TGADecoder d;
    // The path exists but is a directory, and it gets the same code as a missing file.
    EXPECT_EQ(d.load(dir.path().c_str()), TGADecoder::LoadCannotOpen);
}

TEST(DecoderPaths, FileLongerThan32BitLengthIsUnsupported) {
    TempDir dir;
    const std::string path = dir.file("huge.tga");
    // The file starts as a valid 2 x 2 image, so only its length can make the load fail.
    writeBytes(path, Good2.bytes());
    std::error_code ec;
    // Sparse: takes no space, but its length does not fit the decoder's 32 bits.
    std::filesystem::resize_file(path, (uint64_t(1) << 32) + 1, ec);
    // Some filesystems cannot hold a file this long; the case is skipped rather than failed.
    if (ec) {
        GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    }
    TGADecoder d;
    // The length 2^32 + 1 is one past the 32-bit range, and cut to 32 bits it would read as 1.
    EXPECT_EQ(d.load(path.c_str()), TGADecoder::LoadUnsupported);
    EXPECT_EQ(d.getPixels(), nullptr);
}

// One decoder kept across loads; each loadFile writes a new numbered file in the shared folder,
// and dir is declared before d, so the decoder is destroyed before the folder is removed.
class DecoderReuse : public ::testing::Test {
  protected:
    int loadFile(const Bytes& bytes) {
        const std::string path = dir.file("reuse" + std::to_string(count++) + ".tga");
        writeBytes(path, bytes);
        return d.load(path.c_str());
    }
    TempDir dir;
    TGADecoder d;
    int count = 0;
};

TEST_F(DecoderReuse, SecondLoadReplacesTheFirst) {
    // The first load leaves a palette; the second, true-colour load must drop it and report only
    // the new image.
    ASSERT_EQ(loadFile(colourMapped(2, 2, 1, {0, 1, 2, 3}).bytes()), TGADecoder::LoadOk);
    ASSERT_NE(d.getPalette(), nullptr);
    ASSERT_EQ(loadFile(trueColour(1, 2, 32, 2, {1, 2, 3, 4, 5, 6, 7, 8}).bytes()),
              TGADecoder::LoadOk);
    EXPECT_EQ(d.getWidth(), 1);
    EXPECT_EQ(d.getHeight(), 2);
    EXPECT_EQ(d.getBitsPerPixel(), 32);
    // A 1 x 2 image at 32 bits stored bottom first: the top pixel 5 6 7 8 comes out first as 7 6 5
    // 8, its fourth byte kept in place.
    EXPECT_EQ(pixelsOf(d), (Bytes{7, 6, 5, 8, 3, 2, 1, 4}));
    EXPECT_EQ(d.getPalette(), nullptr);
}

TEST_F(DecoderReuse, FailedSecondLoadLeavesNoImage) {
    const Bytes good = colourMapped(2, 2, 1, {0, 1, 2, 3}).bytes();
    // An empty file, an unsupported colour map type and a zero width: each failure follows a good
    // load and must leave neither pixels nor palette behind.
    for (const Bytes& bad : {Bytes{}, with(Good2, [](Tga& t) { t.colourMapType = 2; }).bytes(),
                             with(Good2, [](Tga& t) { t.x2 = 0; }).bytes()}) {
        ASSERT_EQ(loadFile(good), TGADecoder::LoadOk);
        EXPECT_NE(loadFile(bad), TGADecoder::LoadOk);
        EXPECT_EQ(d.getPixels(), nullptr);
        EXPECT_EQ(d.getPalette(), nullptr);
    }
    ASSERT_EQ(loadFile(good), TGADecoder::LoadOk);
    // A file that cannot be opened also clears the image from the load before it.
    EXPECT_EQ(d.load(dir.file("absent.tga").c_str()), TGADecoder::LoadCannotOpen);
    EXPECT_EQ(d.getPixels(), nullptr);
    EXPECT_EQ(d.getPalette(), nullptr);
}

TEST_F(DecoderReuse, LoadAfterFailureDecodesAgain) {
    // 0x82 asks for three pixels in a two-pixel image; the failed load must not stop the next one
    // from decoding from scratch.
    ASSERT_EQ(loadFile(trueColour(2, 1, 24, 10, cat({{0x82}, A})).bytes()),
              TGADecoder::LoadBadImage);
    ASSERT_EQ(loadFile(Good2.bytes()), TGADecoder::LoadOk);
    EXPECT_EQ(pixelsOf(d), Flipped2x2);
}

TEST_F(DecoderReuse, ReleaseFreesBuffersAndKeepsHeaderValues) {
    ASSERT_EQ(loadFile(colourMapped(3, 2, 1, {0, 1, 2, 3, 4, 5}).bytes()), TGADecoder::LoadOk);
    // release frees the pixels and palette but keeps the width, height and depth read from the
    // header.
    d.release();
    EXPECT_EQ(d.getPixels(), nullptr);
    EXPECT_EQ(d.getPalette(), nullptr);
    EXPECT_EQ(d.getWidth(), 3);
    EXPECT_EQ(d.getHeight(), 2);
    EXPECT_EQ(d.getBitsPerPixel(), 8);
    d.release(); // nothing left to free
    // The decoder still loads after release.
    ASSERT_EQ(loadFile(Good2.bytes()), TGADecoder::LoadOk);
    EXPECT_EQ(pixelsOf(d), Flipped2x2);
}

} // namespace
