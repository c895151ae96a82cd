#include "IconFile.h"

#include "Canvas.h"
#include "Pack.h"

#include <stb_image_write.h>

#include <stdexcept>

namespace art {

namespace {

// Drawn once at this size; each icon size is resampled from it.
constexpr int DesignSize = 256;

Canvas drawDesign() {
    const float s = float(DesignSize);
    Canvas c(DesignSize, DesignSize);
    // A rounded tile of evening sky, a low sun on the horizon and a dark hill in front: shapes
    // large enough to read at 16 pixels.
    const float inset = s * 0.03f;
    fillRect(c, inset, inset, s - inset, s - inset, s * 0.2f, [&](float, float y) {
        return mix(hex(0x1b1446), hex(0xe0485a), smoothstep(s * 0.05f, s * 0.8f, y));
    });
    fillCircle(c, {s * 0.5f, s * 0.6f}, s * 0.27f, [&](float, float y) {
        return mix(hex(0xffe680), hex(0xff8a2a), smoothstep(s * 0.35f, s * 0.8f, y));
    });
    const float top = s * 0.72f;
    fillShape(
        c, Bounds{inset, top - s * 0.06f, s - inset, s - inset},
        [&](float x, float y) {
            float hill = top - s * 0.06f * std::sin((x / s) * 3.14159265f);
            float aboveHill = hill - y;
            return std::max(aboveHill,
                            sdRoundBox({x, y}, inset, inset, s - inset, s - inset, s * 0.2f));
        },
        hex(0x160d2a));
    // A spark in the sky: the show's stage lights.
    fillPolygon(c,
                {{s * 0.78f, s * 0.12f},
                 {s * 0.81f, s * 0.21f},
                 {s * 0.9f, s * 0.24f},
                 {s * 0.81f, s * 0.27f},
                 {s * 0.78f, s * 0.36f},
                 {s * 0.75f, s * 0.27f},
                 {s * 0.66f, s * 0.24f},
                 {s * 0.75f, s * 0.21f}},
                hex(0xfff6d8));
    return c;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A BITMAPINFOHEADER whose height counts the colour rows and the mask rows, then the colour
// rows and the mask, both bottom row first; mask rows are padded to whole 32-bit words.
std::vector<uint8_t> encodeBitmap(const Rgba8Image& image) {
    const int w = image.width;
    const int h = image.height;
    const size_t maskStride = size_t((w + 31) / 32) * 4;
    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, uint32_t(w));
    put32(out, uint32_t(h * 2));
    put16(out, 1);  // planes
    put16(out, 32); // bits a pixel
    put32(out, 0);  // uncompressed
    put32(out, uint32_t(size_t(w) * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i) {
        put32(out, 0); // resolution and palette: unused
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < w; ++x) {
            if (image.rgba[(size_t(y) * w + x) * 4 + 3] == 0) {
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<uint8_t> encodePng(const Rgba8Image& image) {
    std::vector<uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(
            static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        throw std::runtime_error("could not encode the icon as PNG");
    }
    return png;
}

const std::vector<int>& iconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 256};
    return sizes;
}

Rgba8Image renderIcon(int size) {
    static const Canvas design = drawDesign();
    return toRgba8(design, size, size, false);
}

std::vector<uint8_t> encodeIco(const std::vector<Rgba8Image>& images) {
    std::vector<std::vector<uint8_t>> payloads;
    for (const Rgba8Image& image : images) {
        if (image.width != image.height || image.width < 1 || image.width > 256 ||
            image.rgba.size() != size_t(image.width) * image.height * 4) {
            throw std::invalid_argument("an icon image must be square, 1 to 256 pixels a side");
        }
        payloads.push_back(image.width == 256 ? encodePng(image) : encodeBitmap(image));
    }
    // ICONDIR, then one ICONDIRENTRY (16 bytes) per image, then the images.
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1); // an icon, not a cursor
    put16(out, uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].width;
        out.push_back(uint8_t(side == 256 ? 0 : side)); // 0 stands for 256
        out.push_back(uint8_t(side == 256 ? 0 : side));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 32); // bits a pixel
        put32(out, uint32_t(payloads[i].size()));
        put32(out, offset);
        offset += uint32_t(payloads[i].size());
    }
    for (const std::vector<uint8_t>& payload : payloads) {
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

} // namespace art
