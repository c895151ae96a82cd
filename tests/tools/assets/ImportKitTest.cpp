// The pack maker's kit, in-process: finding the show's files by the names people give, decoding
// pictures upright from PNG, JPEG and every kind of TGA, resampling, and the TGA written for a
// file's row order.
#include "PictureFiles.h"
#include "PictureImport.h"
#include "RowOrder.h"
#include "SlotMap.h"
#include "TgaWriter.h"

#include "TestSupport.h"
#include "manifest/Manifest.h"
#include "textures/TGADecoder.h"
#include "textures/TGALoader.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace {

using namespace art;
namespace fs = std::filesystem;
using testsupport::TempDir;

// ---------------------------------------------------------------------------------------------
// Names people give for the show's files.

TEST(SlotMap, FindsAFileByItsPathOrItsBareNameAndNothingElse) {
    struct Case {
        const char* name;
        const char* found; // nullptr: none
    };
    const Case cases[] = {
        {"data/light.tga", "data/light.tga"},
        {"light.tga", "data/light.tga"},
        {"./data/light.tga", "data/light.tga"},
        {"data//light.tga", "data/light.tga"},
        {"data/kestlog-6.tga", "data/kestlog-6.tga"},
        {"omgponies.tga", "omgponies.tga"}, // the fish pictures have no folder
        {"data/omgponies.tga", nullptr},
        {"data/fast.mp3", "data/fast.mp3"},
        {"Light.tga", nullptr}, // the show's file system tells letter case apart
        {"light", nullptr},
        {"data/nothing.tga", nullptr},
        {"", nullptr},
        {"data", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShowFile* file = findShowFile(c.name);
        if (!c.found) {
            EXPECT_EQ(file, nullptr) << file->path;
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file->path, c.found);
    }
    const ShowFile* near = findShowFileIgnoringCase("data/image1.TGA");
    ASSERT_NE(near, nullptr);
    EXPECT_STREQ(near->path, CataloguePictures[SlotImage1]);
}

TEST(SlotMap, ImportCommandsCanBePastedIntoAShell) {
    EXPECT_EQ(importCommand("pack/data/a.tga", "data/a.tga", "pack"),
              "show-assets import pack/data/a.tga data/a.tga pack");
    EXPECT_EQ(importCommand("./data/a.tga", "data/a.tga", "."),
              "show-assets import ./data/a.tga data/a.tga");
    EXPECT_EQ(importCommand("My Pictures/it's.png", "data/a.tga", "my pack", "--fit"),
              "show-assets import 'My Pictures/it'\\''s.png' data/a.tga 'my pack' --fit");
}

// ---------------------------------------------------------------------------------------------
// Decoding: every picture comes out top row first as it is meant to be seen.

// A picture of four quadrants: top left red, top right green, bottom left blue, bottom right
// white; `alpha` for every pixel.
Rgba8Image quadrants(int w, int h, uint8_t alpha = 255) {
    Rgba8Image img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            const uint8_t r = !bottom ? (right ? 0 : 255) : (right ? 255 : 0);
            const uint8_t g = !bottom ? (right ? 255 : 0) : (right ? 255 : 0);
            const uint8_t b = !bottom ? 0 : 255;
            p[0] = r, p[1] = g, p[2] = b, p[3] = alpha;
        }
    }
    return img;
}

// Opaque pixels of random colours, the same every time.
Rgba8Image noise(int w, int h) {
    Rgba8Image img{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)};
    uint32_t state = 1;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            state = state * 1664525u + 1013904223u;
            img.rgba[i + k] = uint8_t(state >> 24);
        }
    }
    return img;
}

// The colour name of the pixel in the middle of a quadrant: "R", "G", "B", "W" or "?".
std::string quadrant(const Rgba8Image& img, bool right, bool bottom) {
    const int x = right ? img.width * 3 / 4 : img.width / 4;
    const int y = bottom ? img.height * 3 / 4 : img.height / 4;
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    auto hi = [](int v) { return v > 200; };
    auto lo = [](int v) { return v < 55; };
    if (hi(p[0]) && lo(p[1]) && lo(p[2])) {
        return "R";
    }
    if (lo(p[0]) && hi(p[1]) && lo(p[2])) {
        return "G";
    }
    if (lo(p[0]) && lo(p[1]) && hi(p[2])) {
        return "B";
    }
    if (hi(p[0]) && hi(p[1]) && hi(p[2])) {
        return "W";
    }
    return "?";
}

// The four quadrants, top left, top right, bottom left, bottom right.
std::string layout(const Rgba8Image& img) {
    return quadrant(img, false, false) + quadrant(img, true, false) + quadrant(img, false, true) +
           quadrant(img, true, true);
}

// stb_image_write's output callback: appends to a std::vector<uint8_t>.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> pngBytes(const Rgba8Image& img, int channels) {
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        const uint8_t grey = img.rgba[i];
        switch (channels) {
        case 1:
            pixels.push_back(grey);
            break;
        case 2:
            pixels.insert(pixels.end(), {grey, img.rgba[i + 3]});
            break;
        default:
            pixels.insert(pixels.end(), img.rgba.begin() + long(i),
                          img.rgba.begin() + long(i) + channels);
        }
    }
    std::vector<uint8_t> bytes;
    stbi_write_png_to_func(appendBytes, &bytes, img.width, img.height, channels, pixels.data(),
                           img.width * channels);
    return bytes;
}

std::vector<uint8_t> jpegBytes(const Rgba8Image& img) {
    std::vector<uint8_t> bytes;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data),
                        static_cast<uint8_t*>(data) + size);
        },
        &bytes, img.width, img.height, 4, img.rgba.data(), 95);
    return bytes;
}

DecodedPicture decodeBytes(const TempDir& dir, const std::vector<uint8_t>& bytes,
                           const char* name = "picture") {
    testsupport::writeBytes(dir.file(name), bytes);
    return decodePicture(dir.file(name));
}

TEST(Decode, PngOfEachChannelCountComesOutTopRowFirst) {
    TempDir dir;
    const Rgba8Image img = quadrants(32, 16);
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        DecodedPicture d = decodeBytes(dir, pngBytes(img, channels));
        EXPECT_EQ(d.format, "PNG");
        ASSERT_EQ(d.image.width, 32);
        ASSERT_EQ(d.image.height, 16);
        EXPECT_EQ(layout(d.image), "RGBW");
        EXPECT_TRUE(d.image.rgba == img.rgba);
    }
    // Grey, and grey with alpha: the grey values from the red channel.
    Rgba8Image half = quadrants(32, 16, 128);
    DecodedPicture grey = decodeBytes(dir, pngBytes(half, 2));
    ASSERT_EQ(grey.image.rgba.size(), half.rgba.size());
    EXPECT_EQ(grey.image.rgba[0], 255);
    EXPECT_EQ(grey.image.rgba[1], 255);
    EXPECT_EQ(grey.image.rgba[3], 128);
    EXPECT_TRUE(hasTransparency(grey.image));
    EXPECT_FALSE(hasTransparency(decodeBytes(dir, pngBytes(img, 1)).image));
}

// The EXIF orientation says how the stored picture is to be turned to be seen as meant.
TEST(Decode, JpegIsTurnedUprightByItsExifOrientation) {
    TempDir dir;
    const std::vector<uint8_t> plain = jpegBytes(quadrants(64, 32));
    const std::map<int, std::string> seen = {
        {1, "RGBW"}, {2, "GRWB"}, {3, "WBGR"}, {4, "BWRG"},
        {5, "RBGW"}, {6, "BRWG"}, {7, "WGBR"}, {8, "GWRB"},
    };
    for (const auto& [orientation, expected] : seen) {
        SCOPED_TRACE(orientation);
        DecodedPicture d = decodeBytes(dir, picturefiles::withExifOrientation(plain, orientation));
        EXPECT_EQ(d.format, "JPEG");
        const bool turned = orientation >= 5;
        EXPECT_EQ(d.image.width, turned ? 32 : 64);
        EXPECT_EQ(d.image.height, turned ? 64 : 32);
        EXPECT_EQ(layout(d.image), expected);
        EXPECT_EQ(d.orientation.empty(), orientation == 1) << d.orientation;
    }
    EXPECT_EQ(layout(decodeBytes(dir, plain).image), "RGBW");
}

// Cut inside its pixel data, libjpeg completes the picture in grey and warns; the warning is kept.
TEST(Decode, JpegCutShortDecodesWithAWarning) {
    TempDir dir;
    std::vector<uint8_t> jpeg = jpegBytes(noise(128, 128));
    jpeg.resize(jpeg.size() * 2 / 3);
    DecodedPicture d = decodeBytes(dir, jpeg);
    EXPECT_EQ(d.image.width, 128);
    EXPECT_NE(d.warning.find("libjpeg"), std::string::npos) << d.warning;
}

// A TGA's header says which way its rows run; the picture comes out the same either way.
TEST(Decode, TgaOfEitherRowOrderComesOutUpright) {
    TempDir dir;
    const Rgba8Image img = quadrants(32, 16);
    for (int type : {2, 10}) {
        for (bool topFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(type) + (topFirst ? " top first" : " bottom first"));
            DecodedPicture d = decodeBytes(dir, encodeTga(img, TgaFormat{type, 24, topFirst}));
            EXPECT_EQ(d.format, "TGA");
            EXPECT_EQ(d.tgaRows.headerTopFirst, topFirst);
            EXPECT_TRUE(d.tgaRows.footer);
            EXPECT_EQ(d.tgaRows.writer, RowWriter::Declared);
            EXPECT_TRUE(d.image.rgba == img.rgba);
        }
    }
}

// Colour-mapped, 256 entries of 24 bits, 8-bit indices: the form the general decoder reads. The
// import takes the same pixels from it as that decoder does.
TEST(Decode, ColourMappedTgaGivesWhatTheGeneralDecoderGives) {
    TempDir dir;
    const int w = 6, h = 4;
    std::vector<uint8_t> file = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, w, 0, h, 0, 8, 0};
    for (int i = 0; i < 256; ++i) {
        file.insert(file.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)}); // blue, green, red
    }
    for (int i = 0; i < w * h; ++i) {
        file.push_back(uint8_t(i * 11)); // bottom row first
    }
    testsupport::writeBytes(dir.file("mapped.tga"), file);
    TGADecoder general;
    ASSERT_EQ(general.load(dir.file("mapped.tga").c_str()), TGADecoder::LoadOk);
    DecodedPicture d = decodePicture(dir.file("mapped.tga"));
    ASSERT_EQ(d.image.width, w);
    ASSERT_EQ(d.image.height, h);
    for (int i = 0; i < w * h; ++i) {
        const uint8_t* entry = general.getPalette() + general.getPixels()[i] * 3;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(d.image.rgba[size_t(i) * 4 + k], entry[k]) << "pixel " << i;
        }
        ASSERT_EQ(d.image.rgba[size_t(i) * 4 + 3], 255);
    }
}

// What the strict reader refuses but editors write: an image ID, greyscale, GIMP's top-left
// origin (the height in the y origin field).
TEST(Decode, TgaTheShowRefusesIsStillReadUpright) {
    TempDir dir;
    const Rgba8Image img = quadrants(16, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* layout;
    };
    std::vector<uint8_t> withId = encodeTga(img, TgaFormat{2, 24, false});
    withId[0] = 5;
    withId.insert(withId.begin() + 18, {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> topLeft = encodeTga(img, TgaFormat{2, 24, true});
    topLeft[10] = 8; // y origin = height
    std::vector<uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 8, 0, 8, 0x20};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            grey.push_back(y < 4 ? 250 : 10); // light top, dark bottom
        }
    }
    const Case cases[] = {
        {"image ID", withId, "RGBW"},
        {"top-left origin", topLeft, "RGBW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout(decodeBytes(dir, c.bytes).image), c.layout);
    }
    DecodedPicture g = decodeBytes(dir, grey);
    EXPECT_EQ(g.image.rgba[0], 250);
    EXPECT_EQ(g.image.rgba[(size_t(7) * 16) * 4], 10);
}

TEST(Decode, WhatIsNotAPictureIsRefusedWithWhatItIs) {
    TempDir dir;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {{'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0},
         "is a WAV sound, not a picture"},
        {{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 't', 'h', 'e', 'r', 'e', '!'},
         "not a picture import can read"},
        {{}, "not a picture import can read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        try {
            decodeBytes(dir, c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const ImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(decodePicture(dir.file("not-there.png")), ImportError);
}

// CMYK and YCCK JPEG files, as print work often comes, turn to the RGB they print as.
TEST(Decode, CmykAndYcckJpegComeOutInRgb) {
    TempDir dir;
    const Rgba8Image img = quadrants(64, 32);
    for (bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        DecodedPicture d =
            decodeBytes(dir, picturefiles::cmykJpeg(img.width, img.height, img.rgba, ycck));
        EXPECT_EQ(d.format, "JPEG");
        EXPECT_EQ(d.colours, ycck ? "CMYK (stored as YCCK)" : "CMYK");
        EXPECT_EQ(layout(d.image), "RGBW");
        EXPECT_FALSE(hasTransparency(d.image));
    }
}

// A BMP stored top row first has a negative height; it decodes upright, its size its own.
TEST(Decode, BmpOfEitherRowOrderComesOutUpright) {
    TempDir dir;
    const Rgba8Image img = quadrants(30, 14);
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        DecodedPicture d =
            decodeBytes(dir, picturefiles::bmp(img.width, img.height, img.rgba, topDown));
        EXPECT_EQ(d.format, "BMP");
        EXPECT_EQ(d.image.width, 30);
        EXPECT_EQ(d.image.height, 14);
        EXPECT_TRUE(d.image.rgba == img.rgba);
    }
}

// What no decoder of the kit reads is named for what it is, with what to save it as; no message
// gives a size read from a signed field as unsigned.
TEST(Decode, WhatNoDecoderReadsIsNamedWithWhatToSaveItAs) {
    TempDir dir;
    std::vector<uint8_t> rleBmp = picturefiles::bmp(8, 4, quadrants(8, 4).rgba, true);
    rleBmp[28] = 8, rleBmp[30] = 1; // 8 bits a pixel, RLE8
    std::vector<uint8_t> rle4 = rleBmp;
    rle4[28] = 4, rle4[30] = 2;
    std::vector<uint8_t> jpeg12 = jpegBytes(quadrants(16, 16));
    for (size_t at = 2; at + 4 < jpeg12.size(); at += 2 + (jpeg12[at + 2] << 8 | jpeg12[at + 3])) {
        if (jpeg12[at + 1] == 0xc0) {
            jpeg12[at + 4] = 12; // the frame's sample precision
            break;
        }
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string kind;
    };
    const Case cases[] = {
        {"RLE8 BMP", rleBmp, "an RLE-compressed BMP: save it as PNG"},
        {"RLE4 BMP", rle4, "an RLE-compressed BMP: save it as PNG"},
        {"12-bit JPEG", jpeg12, "a 12-bit JPEG, which libjpeg-turbo does not read: save it as PNG"},
        {"TIFF",
         {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "a TIFF picture, which no decoder of the kit reads: save it as PNG"},
        {"WebP",
         {'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 0, 0},
         "a WebP picture, which no decoder of the kit reads: save it as PNG"},
        {"HEIC",
         {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i'},
         "an HEIC picture: save it as PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeBytes(dir, c.bytes, "picture.x");
            ADD_FAILURE() << "decoded";
        } catch (const ImportError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(std::string(e.what()), dir.file("picture.x") + " is " + c.kind);
            EXPECT_EQ(std::string(e.what()).find("4294"), std::string::npos);
            EXPECT_EQ(std::string(e.what()).find("1844"), std::string::npos);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Which way a TGA's rows run, as its writer stored them.

// Run-length packets for rows (each `bytes` a pixel), made row by row, runs of `minRun` or more
// equal pixels as run packets: 3 is ImageMagick 6's habit, 2 stb_image_write's.
std::vector<uint8_t> packets(const std::vector<uint8_t>& pixels, int width, int bytes, int minRun) {
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(width) * size_t(bytes);
    for (size_t row = 0; row < pixels.size(); row += rowBytes) {
        const uint8_t* p = &pixels[row];
        auto same = [&](int a, int b) {
            return std::memcmp(p + a * bytes, p + b * bytes, size_t(bytes)) == 0;
        };
        int x = 0;
        std::vector<uint8_t> raw;
        int rawCount = 0;
        auto flush = [&] {
            if (rawCount > 0) {
                out.push_back(uint8_t(rawCount - 1));
                out.insert(out.end(), raw.begin(), raw.end());
                raw.clear();
                rawCount = 0;
            }
        };
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && same(x, x + run)) {
                ++run;
            }
            if (run >= minRun) {
                flush();
                out.push_back(uint8_t(0x80 | (run - 1)));
                out.insert(out.end(), p + x * bytes, p + (x + 1) * bytes);
                x += run;
                continue;
            }
            raw.insert(raw.end(), p + x * bytes, p + (x + 1) * bytes);
            if (++rawCount == 128) {
                flush();
            }
            ++x;
        }
        flush();
    }
    return out;
}

// A TGA file of the header `header` (18 bytes), then `data`, then the footer if `footer`.
std::vector<uint8_t> tgaFile(std::vector<uint8_t> header, const std::vector<uint8_t>& data,
                             bool footer = false) {
    header.insert(header.end(), data.begin(), data.end());
    if (footer) {
        const char tail[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
        header.insert(header.end(), tail, tail + sizeof tail);
    }
    return header;
}

std::vector<uint8_t> tgaHeader(int type, int depth, uint8_t descriptor, int w, int h) {
    return {0,          0, uint8_t(type),  0,         0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), 0,
            uint8_t(h), 0, uint8_t(depth), descriptor};
}

TEST(RowOrder, TellsImageMagick6FromWritersThatKeepToTheirHeader) {
    const int w = 12, h = 4;
    // Rows with runs of one, two and five equal pixels.
    std::vector<uint8_t> rgb, rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t v = uint8_t(x < 1 ? 10 : x < 3 ? 20 : x < 8 ? 30 : 40 + x);
            rgb.insert(rgb.end(), {v, uint8_t(y), 0});
            rgba.insert(rgba.end(), {v, uint8_t(y), 0, 255});
        }
    }
    std::vector<uint8_t> grey(size_t(w) * h, 7);
    std::vector<uint8_t> mapped = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, w, 0, h, 0, 8, 0};
    mapped.insert(mapped.end(), 6, 0);
    mapped.insert(mapped.end(), size_t(w) * h, 1);
    std::vector<uint8_t> crossing = packets(rgb, w, 3, 3);
    crossing.insert(crossing.begin(), {uint8_t(0x80 | 23), 1, 2, 3}); // two rows in one run
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        RowWriter writer;
        bool topFirst;
    };
    const Case cases[] = {
        {"footer", tgaFile(tgaHeader(2, 24, 0, w, h), rgb, true), RowWriter::Declared, false},
        {"footer, top first", tgaFile(tgaHeader(10, 24, 0x20, w, h), packets(rgb, w, 3, 2), true),
         RowWriter::Declared, true},
        {"bit 5, no footer", tgaFile(tgaHeader(2, 24, 0x20, w, h), rgb), RowWriter::Declared, true},
        {"ImageMagick 6, 24 bits", tgaFile(tgaHeader(2, 24, 0, w, h), rgb), RowWriter::ImageMagick6,
         true},
        {"ImageMagick 6, 32 bits", tgaFile(tgaHeader(2, 32, 8, w, h), rgba),
         RowWriter::ImageMagick6, true},
        {"ImageMagick 6, run-length", tgaFile(tgaHeader(10, 24, 0, w, h), packets(rgb, w, 3, 3)),
         RowWriter::ImageMagick6, true},
        {"ImageMagick 6, greyscale", tgaFile(tgaHeader(3, 8, 0, w, h), grey),
         RowWriter::ImageMagick6, true},
        {"ImageMagick 6, colour-mapped", mapped, RowWriter::ImageMagick6, true},
        {"32 bits without alpha bits", tgaFile(tgaHeader(2, 32, 0, w, h), rgba), RowWriter::Unknown,
         false},
        {"runs of two", tgaFile(tgaHeader(10, 24, 0, w, h), packets(rgb, w, 3, 2)),
         RowWriter::Unknown, false},
        {"a run across rows", tgaFile(tgaHeader(10, 24, 0, w, h), crossing), RowWriter::Unknown,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowOrder order = judgeRowOrder(c.file);
        EXPECT_EQ(order.writer, c.writer);
        EXPECT_EQ(order.topFirst(), c.topFirst);
        EXPECT_EQ(uprightIn(order, UprightRows::TopFirst), c.topFirst);
    }
}

// ---------------------------------------------------------------------------------------------
// Resampling and the written TGA.

TEST(Resample, KeepsTheLayoutAndLendsNoColourFromTransparentPixels) {
    const Rgba8Image big = resampled(quadrants(64, 32), 300, 150);
    EXPECT_EQ(big.width, 300);
    EXPECT_EQ(big.height, 150);
    EXPECT_EQ(layout(big), "RGBW");
    EXPECT_EQ(layout(resampled(quadrants(64, 32), 16, 8)), "RGBW");

    // Blue opaque columns between transparent red ones: halving them must not turn them purple.
    Rgba8Image stripes{8, 8, std::vector<uint8_t>(8 * 8 * 4)};
    for (int i = 0; i < 64; ++i) {
        const bool blue = (i % 8) % 2 == 0;
        uint8_t* p = &stripes.rgba[size_t(i) * 4];
        p[0] = blue ? 0 : 255, p[1] = 0, p[2] = blue ? 255 : 0, p[3] = blue ? 255 : 0;
    }
    const Rgba8Image half = resampled(stripes, 4, 4);
    for (size_t i = 0; i < half.rgba.size(); i += 4) {
        ASSERT_GT(half.rgba[i + 3], 60) << "some coverage";
        EXPECT_LT(half.rgba[i], 20) << "no red from the transparent pixels";
        EXPECT_GT(half.rgba[i + 2], 235);
    }
}

// The file's first row is the picture's bottom or its top as the show draws that file, the
// descriptor says so, and the depth follows the transparency.
TEST(Encode, RowsAndDepthFollowTheFileAndThePicture) {
    TempDir dir;
    struct Case {
        UprightRows rows;
        uint8_t alpha;
    };
    for (Case c : {Case{UprightRows::BottomFirst, 255}, Case{UprightRows::TopFirst, 255},
                   Case{UprightRows::BottomFirst, 100}, Case{UprightRows::TopFirst, 0}}) {
        const bool top = c.rows == UprightRows::TopFirst;
        SCOPED_TRACE(std::string(top ? "top" : "bottom") + " alpha " + std::to_string(c.alpha));
        TgaFormat chosen;
        std::vector<uint8_t> bytes = encodeForShow(quadrants(16, 8, c.alpha), c.rows, chosen);
        EXPECT_EQ(chosen.bitsPerPixel, c.alpha == 255 ? 24 : 32);
        EXPECT_EQ(bytes[17], top ? 0x20 : 0x00);
        testsupport::writeBytes(dir.file("out.tga"), bytes);
        tga::Image read;
        ASSERT_EQ(tga::readFile(dir.file("out.tga"), read), tga::Failure::None);
        // The show's first row: red and green on top, blue and white below.
        const uint8_t* first = read.pixels.get();
        EXPECT_EQ(first[2], top ? 0 : 255) << "first pixel blue when the first row is the bottom";
    }
}

TEST(Encode, TakesTheSmallerOfRunLengthAndUncompressed) {
    TgaFormat chosen;
    const std::vector<uint8_t> flat =
        encodeForShow(quadrants(64, 64), UprightRows::BottomFirst, chosen);
    EXPECT_EQ(chosen.imageType, 10);
    Rgba8Image noise{64, 64, std::vector<uint8_t>(64 * 64 * 4, 255)};
    uint32_t state = 1;
    for (size_t i = 0; i < noise.rgba.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            state = state * 1664525u + 1013904223u;
            noise.rgba[i + k] = uint8_t(state >> 24);
        }
    }
    const std::vector<uint8_t> busy = encodeForShow(noise, UprightRows::BottomFirst, chosen);
    EXPECT_EQ(chosen.imageType, 2);
    EXPECT_LT(flat.size(), busy.size());
}

TEST(Encode, RefusesAPictureTheShowWouldNotRead) {
    TgaFormat chosen;
    Rgba8Image wide{70000, 1, std::vector<uint8_t>(70000 * 4, 255)};
    EXPECT_THROW(encodeForShow(wide, UprightRows::BottomFirst, chosen), ImportError);
}

// ---------------------------------------------------------------------------------------------
// Fitting a picture to the shape the show draws its file at.

// A full-screen file is drawn at 16:9 on a 16:9 screen: a picture of another shape is cropped
// (the choice when none is given) or padded, centred; one within 3 % is only stretched. The
// same picture and options give the same bytes.
TEST(Fit, CropOrPadMeetsTheSlotsShapeCentred) {
    TempDir dir;
    const ShowFile& zvq = *findShowFile("data/zvq.tga");
    struct Case {
        int w, h;
        ShapeChoice shape;
        int outW, outH;
        const char* says; // the line about the shape, or "" for none
    };
    const Case cases[] = {
        {400, 300, ShapeChoice::Auto, 400, 225,
         "  cropped to 16:9, the shape the show draws data/zvq.tga at on a 16:9 screen: cut 37 "
         "rows at the top and 38 at the bottom; --pad keeps the whole picture, --stretch "
         "stretches it"},
        {400, 300, ShapeChoice::Crop, 400, 225,
         "  cropped to 16:9, the shape the show draws data/zvq.tga at on a 16:9 screen: cut 37 "
         "rows at the top and 38 at the bottom"},
        {300, 300, ShapeChoice::Pad, 533, 300,
         "  padded to 16:9, the shape the show draws data/zvq.tga at on a 16:9 screen: black bars "
         "of 116 columns at the left and 117 at the right"},
        {900, 300, ShapeChoice::Pad, 900, 506,
         "  padded to 16:9, the shape the show draws data/zvq.tga at on a 16:9 screen: black bars "
         "of 103 rows at the top and 103 at the bottom"},
        {900, 300, ShapeChoice::Stretch, 900, 300,
         "  stretched from 3:1 to 16:9, the shape the show draws data/zvq.tga at on a 16:9 screen"},
        {1000, 560, ShapeChoice::Auto, 1000, 560, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " " +
                     std::to_string(int(c.shape)));
        testsupport::writeBytes(dir.file("in.png"), pngBytes(quadrants(c.w, c.h), 3));
        ImportOptions options;
        options.shape = c.shape;
        const ImportOutcome first = importPicture(dir.file("in.png"), zvq, dir.path(), options);
        const std::vector<uint8_t> bytes = testsupport::readBytes(first.written);
        tga::Image image;
        ASSERT_EQ(tga::readFile(first.written, image), tga::Failure::None);
        EXPECT_EQ(int(image.width), c.outW);
        EXPECT_EQ(int(image.height), c.outH);
        const std::string shapeLine =
            first.lines.size() > 2 && first.lines[2].rfind("  ", 0) == 0 ? first.lines[2] : "";
        EXPECT_EQ(shapeLine, c.says);
        importPicture(dir.file("in.png"), zvq, dir.path(), options);
        EXPECT_TRUE(testsupport::readBytes(first.written) == bytes) << "the same bytes again";
    }
}

// A file the show already reads, imported again in its own place (to turn it, or to --fit it),
// keeps the shape the show draws it at, unless a crop or bars are asked for.
TEST(Fit, TheShowsOwnFileInItsPlaceKeepsItsShape) {
    TempDir dir;
    const ShowFile& zvq = *findShowFile("data/zvq.tga");
    const std::string path = dir.file("data/zvq.tga");
    testsupport::writeBytes(path, encodeTga(quadrants(400, 300), TgaFormat{2, 24, false}));
    ImportOutcome kept = importPicture(path, zvq, dir.path(), ImportOptions{});
    ASSERT_GE(kept.lines.size(), 3u);
    EXPECT_EQ(kept.lines[2], "  kept at 16:9, as the show draws it now; --crop or --pad fit its "
                             "4:3 of pixels instead");
    tga::Image image;
    ASSERT_EQ(tga::readFile(path, image), tga::Failure::None);
    EXPECT_EQ(image.width, 400u);
    EXPECT_EQ(image.height, 300u);
    ImportOptions crop;
    crop.shape = ShapeChoice::Crop;
    importPicture(path, zvq, dir.path(), crop);
    ASSERT_EQ(tga::readFile(path, image), tga::Failure::None);
    EXPECT_EQ(image.height, 225u);
}

// Bars are transparent where the show draws the file over another picture, black elsewhere,
// unless a colour is given.
TEST(Fit, PadBarsAreTransparentOverOtherPictures) {
    TempDir dir;
    testsupport::writeBytes(dir.file("in.png"), pngBytes(quadrants(100, 100), 3));
    struct Case {
        const char* file;
        const char* colour; // --pad-colour, or nullptr
        int bits;
        uint8_t corner[4]; // the top-left pixel as the picture is meant to be seen
    };
    const Case cases[] = {
        {"data/womanfront.tga", nullptr, 32, {0, 0, 0, 0}},
        {"data/kestlog-3.tga", nullptr, 24, {0, 0, 0, 255}},
        {"data/kestlog-3.tga", "#ff8000", 24, {255, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.colour ? c.colour : "-"));
        std::vector<std::string> args = {"--pad"};
        if (c.colour) {
            args = {"--pad-colour", c.colour};
        }
        ImportOptions options;
        for (size_t i = 0; i < args.size(); ++i) {
            ASSERT_TRUE(parseImportOption(args, i, options));
        }
        EXPECT_EQ(options.shape, ShapeChoice::Pad);
        const ShowFile& file = *findShowFile(c.file);
        importPicture(dir.file("in.png"), file, dir.path(), options);
        const DecodedPicture d = decodePicture(dir.file(c.file));
        EXPECT_EQ(hasTransparency(d.image), c.bits == 32);
        EXPECT_EQ(std::vector<uint8_t>(d.image.rgba.begin(), d.image.rgba.begin() + 4),
                  std::vector<uint8_t>(c.corner, c.corner + 4));
    }
}

TEST(Fit, OptionsThatClashAreRefused) {
    const std::vector<std::vector<std::string>> clashes = {
        {"--crop", "--pad"},       {"--stretch", "--pad-colour", "white"},
        {"--flip", "--no-flip"},   {"--size", "64x32", "--fit"},
        {"--pad-colour", "olive"}, {"--screen", "16"},
        {"--size", "0x5"},
    };
    for (const auto& args : clashes) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ImportOptions options;
        EXPECT_THROW(
            {
                for (size_t i = 0; i < args.size(); ++i) {
                    parseImportOption(args, i, options);
                }
            },
            ImportError);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing in place of a file that a preview may be reading.

TEST(AtomicWrite, ReplacesTheFileWholeAndLeavesNothingBeside) {
    TempDir dir;
    const std::string path = dir.file("data/x.tga");
    writeFileAtomically(path, {1, 2, 3});
    writeFileAtomically(path, {4, 5});
    EXPECT_EQ(testsupport::readBytes(path), (std::vector<uint8_t>{4, 5}));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("data"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // Where it cannot write, the old file stays as it was.
    fs::create_directory(dir.file("data/folder.tga"));
    fs::create_directory(dir.file("data/folder.tga/keep"));
    EXPECT_THROW(writeFileAtomically(dir.file("data/folder.tga"), {7}), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(dir.file("data/folder.tga/keep")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("data")), fs::directory_iterator()), 2);
}

} // namespace
