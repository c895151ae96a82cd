#include "PictureFiles.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace picturefiles {

namespace {

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

} // namespace

std::vector<uint8_t> redOverBlue(int width, int height, uint8_t alpha) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            const bool top = y < height / 2;
            p[0] = top ? 255 : 0, p[1] = 0, p[2] = top ? 0 : 255, p[3] = alpha;
        }
    }
    return rgba;
}

std::vector<uint8_t> png(int width, int height, const std::vector<uint8_t>& rgba, int channels) {
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        pixels.insert(pixels.end(), rgba.begin() + long(i), rgba.begin() + long(i) + channels);
    }
    std::vector<uint8_t> out;
    stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::vector<uint8_t> jpeg(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 95);
    return out;
}

std::vector<uint8_t> withExifOrientation(std::vector<uint8_t> jpeg, int orientation) {
    // clang-format off
    const uint8_t exif[] = {
        'E', 'x', 'i', 'f', 0, 0,               // Exif header
        'I', 'I', 42, 0, 8, 0, 0, 0,            // TIFF header, little-endian, IFD at 8
        1, 0,                                   // one entry
        0x12, 0x01, 3, 0, 1, 0, 0, 0,           // Orientation, SHORT, one value
        uint8_t(orientation), 0, 0, 0,          // its value
        0, 0, 0, 0,                             // no next IFD
    };
    // clang-format on
    std::vector<uint8_t> segment = {0xff, 0xe1, 0, uint8_t(sizeof exif + 2)};
    segment.insert(segment.end(), exif, exif + sizeof exif);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

std::vector<uint8_t> readPng(const std::string& path, int& width, int& height) {
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        return {};
    }
    std::vector<uint8_t> out(pixels, pixels + size_t(width) * height * 4);
    stbi_image_free(pixels);
    return out;
}

char redOrBlue(const uint8_t* p) {
    if (p[0] > 180 && p[1] < 70 && p[2] < 70) {
        return 'R';
    }
    if (p[2] > 180 && p[0] < 70 && p[1] < 70) {
        return 'B';
    }
    return '.';
}

} // namespace picturefiles
