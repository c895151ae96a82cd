// The .ico writer read back field by field, as Windows reads an icon file: the directory, the
// bitmaps' row order, byte order and mask, the PNG of the large size; and the show's icon itself.
#include "IconFile.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdint>
#include <stdexcept>

namespace {

using art::Rgba8Image;

uint32_t u16(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8;
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// A square picture whose every pixel tells its place: red = x, green = y, blue = side, and
// alpha 0 on the diagonal, 255 elsewhere.
Rgba8Image placed(int side) {
    Rgba8Image image{side, side, std::vector<uint8_t>(size_t(side) * side * 4)};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * side + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(side);
            p[3] = x == y ? 0 : 255;
        }
    }
    return image;
}

struct Entry {
    int side;
    uint32_t size;
    uint32_t offset;
};

// The directory, checked as it is read.
std::vector<Entry> directory(const std::vector<uint8_t>& ico) {
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u) << "an icon";
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < u16(ico, 4); ++i) {
        const size_t at = 6 + 16 * size_t(i);
        EXPECT_EQ(ico.at(at), ico.at(at + 1)) << "square";
        EXPECT_EQ(u16(ico, at + 4), 1u) << "planes";
        EXPECT_EQ(u16(ico, at + 6), 32u) << "bits a pixel";
        entries.push_back({ico[at] == 0 ? 256 : ico[at], u32(ico, at + 8), u32(ico, at + 12)});
    }
    return entries;
}

TEST(IconFile, DirectoryNamesEveryImageWhereItIs) {
    const std::vector<int> sides = {16, 3, 256, 48};
    std::vector<Rgba8Image> images;
    for (int side : sides) {
        images.push_back(placed(side));
    }
    const std::vector<uint8_t> ico = art::encodeIco(images);
    std::vector<Entry> entries = directory(ico);
    ASSERT_EQ(entries.size(), sides.size());
    size_t next = 6 + 16 * sides.size();
    for (size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(sides[i]);
        EXPECT_EQ(entries[i].side, sides[i]);
        EXPECT_EQ(entries[i].offset, next) << "images follow one another, in order";
        next += entries[i].size;
    }
    EXPECT_EQ(next, ico.size()) << "the last image ends the file";
}

// Bitmaps: a header whose height counts the colour rows and the mask rows, colour rows bottom
// first in blue, green, red, alpha order, then the mask, each row padded to 32 bits, its bit set
// where the picture is fully transparent.
TEST(IconFile, SmallSizesAreBottomUpBitmapsWithTheirMask) {
    for (int side : {3, 16, 33}) {
        SCOPED_TRACE(side);
        const std::vector<uint8_t> ico = art::encodeIco({placed(side)});
        const Entry entry = directory(ico).at(0);
        const size_t bmp = entry.offset;
        const size_t maskStride = size_t((side + 31) / 32) * 4;
        ASSERT_EQ(entry.size, 40 + size_t(side) * side * 4 + maskStride * side);
        EXPECT_EQ(u32(ico, bmp), 40u);
        EXPECT_EQ(u32(ico, bmp + 4), uint32_t(side));
        EXPECT_EQ(u32(ico, bmp + 8), uint32_t(2 * side));
        EXPECT_EQ(u16(ico, bmp + 14), 32u);
        EXPECT_EQ(u32(ico, bmp + 16), 0u) << "uncompressed";
        for (int row = 0; row < side; ++row) {
            const int y = side - 1 - row; // the picture's row stored at `row`
            for (int x = 0; x < side; ++x) {
                const size_t at = bmp + 40 + (size_t(row) * side + x) * 4;
                ASSERT_EQ(ico[at + 0], side) << x << "," << y;
                ASSERT_EQ(ico[at + 1], y);
                ASSERT_EQ(ico[at + 2], x);
                ASSERT_EQ(ico[at + 3], x == y ? 0 : 255);
                const uint8_t maskByte =
                    ico[bmp + 40 + size_t(side) * side * 4 + size_t(row) * maskStride + x / 8];
                ASSERT_EQ((maskByte >> (7 - x % 8)) & 1, x == y ? 1 : 0) << x << "," << y;
            }
        }
    }
}

TEST(IconFile, TheLargeSizeIsAPngOfTheSamePixels) {
    const Rgba8Image image = placed(256);
    const std::vector<uint8_t> ico = art::encodeIco({image});
    const Entry entry = directory(ico).at(0);
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(ico.data() + entry.offset, int(entry.size), &width,
                                            &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), pixels));
    stbi_image_free(pixels);
}

TEST(IconFile, RefusesImagesItCannotStore) {
    const Rgba8Image cases[] = {
        {0, 0, {}},
        {257, 257, std::vector<uint8_t>(257 * 257 * 4)},
        {16, 8, std::vector<uint8_t>(16 * 8 * 4)},
        {4, 4, std::vector<uint8_t>(4 * 4 * 3)}, // pixels missing
    };
    for (const Rgba8Image& image : cases) {
        EXPECT_THROW(art::encodeIco({image}), std::invalid_argument)
            << image.width << " x " << image.height;
    }
}

// The show's icon is a rounded tile: transparent in its corners, opaque in its middle, at every
// size it is stored at.
TEST(ShowIcon, RoundedTileAtEverySize) {
    for (int side : art::iconSizes()) {
        SCOPED_TRACE(side);
        const Rgba8Image icon = art::renderIcon(side);
        ASSERT_EQ(icon.width, side);
        ASSERT_EQ(icon.height, side);
        auto alpha = [&](int x, int y) { return icon.rgba[(size_t(y) * side + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(side - 1, side - 1), 0);
        EXPECT_EQ(alpha(side / 2, side / 2), 255);
        EXPECT_EQ(alpha(side / 2, side / 8 + 1), 255) << "the tile's top";
    }
}

} // namespace
