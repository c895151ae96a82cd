/*
 * Builds picture files in memory from one RGBA buffer, top row first, usually the one redOverBlue
 * makes, so show-assets can be run on each format. stb_image_write hands its output to append,
 * which grows the vector it is given. libjpeg writes into a buffer it allocates, which is copied
 * out and then freed. BMP and TGA are put together byte by byte with the little-endian put, and
 * readPng and redOrBlue read a result back and sort its pixels into red, blue or neither.
 */
#include "PictureFiles.h"

#include <jpeglib.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace picturefiles {

namespace {

// The write callback for stb_image_write. context is the output vector, and each call appends size
// more bytes, so one file may arrive over several calls.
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
            // height / 2 rounds down, so an odd height puts the middle row in blue: height 5 gives
            // rows 0 and 1 red and rows 2 to 4 blue.
            const bool top = y < height / 2;
            p[0] = top ? 255 : 0, p[1] = 0, p[2] = top ? 0 : 255, p[3] = alpha;
        }
    }
    return rgba;
}

std::vector<uint8_t> png(int width, int height, const std::vector<uint8_t>& rgba, int channels) {
    std::vector<uint8_t> pixels;
    // Keeps the first channels bytes of every 4-byte pixel, so 3 drops alpha and 4 copies it. The
    // row stride passed on is width times channels.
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
    // APP1's big-endian length counts its own two bytes plus the 32-byte payload, 34 in all, which
    // fits in the low byte. The IFD offset 8 counts from the 'II' TIFF header, not from "Exif".
    segment.insert(segment.end(), exif, exif + sizeof exif);
    // Offset 2 falls right after the start-of-image marker FF D8, so the Exif block becomes the
    // first segment.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

std::vector<uint8_t> cmykJpeg(int width, int height, const std::vector<uint8_t>& rgba, bool ycck) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // With only jpeg_std_error installed, a libjpeg error exits the process instead of returning
    // here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // memory and size hold the finished file only after jpeg_finish_compress, and the buffer is
    // released with free.
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so it must follow the two lines above.
    // jpeg_set_colorspace then picks what the file stores; YCCK makes libjpeg convert the CMYK
    // rows it is given.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 4);
    while (info.next_scanline < info.image_height) {
        const uint8_t* in = &rgba[size_t(info.next_scanline) * width * 4];
        for (int x = 0; x < width; ++x) {
            // Black takes what the three colours share; each ink is stored inverted, 255 less
            // its amount, as Adobe's CMYK JPEG files have it.
            const int k = 255 - std::max({in[x * 4], in[x * 4 + 1], in[x * 4 + 2]});
            for (int c = 0; c < 3; ++c) {
                // A k of 255 means pure black, where the division would be by zero. Pure red (255,
                // 0, 0) gives k 0 and inks 0, 255, 255, stored as 255, 0, 0, with black stored as
                // 255.
                const int ink = k == 255 ? 0 : (255 - in[x * 4 + c] - k) * 255 / (255 - k);
                row[size_t(x) * 4 + size_t(c)] = uint8_t(255 - ink);
            }
            row[size_t(x) * 4 + 3] = uint8_t(255 - k);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(memory, memory + size);
    std::free(memory);
    return out;
}

namespace {

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

} // namespace

std::vector<uint8_t> bmp(int width, int height, const std::vector<uint8_t>& rgba, bool topDown) {
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and stores 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> out = {'B', 'M'};
    // A 14-byte file header and the 40-byte info header put the pixel data at 54. The later fields
    // give 2835 pixels per metre on each axis and zero colours used and important.
    put(out, uint32_t(54 + stride * height), 4);
    put(out, 0, 4);
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, uint32_t(width), 4);
    // Cast to uint32_t, a negative height keeps its two's-complement bits, which the format reads
    // as rows stored top first.
    put(out, uint32_t(topDown ? -height : height), 4);
    put(out, 1, 2);
    put(out, 24, 2);
    put(out, 0, 4); // no compression
    put(out, uint32_t(stride * height), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
        out.resize(out.size() + size_t(stride - width * 3));
    }
    return out;
}

namespace {

// GIMP's rle_write: one row's pixels as packets, runs of two or more as run packets.
void gimpRow(std::vector<uint8_t>& out, const uint8_t* buf, int width, int bytes) {
    // from marks the first pixel not yet written. Each step compares pixel x - 1 at buf with pixel
    // x. repeat counts equal pairs, giving a pending run of repeat + 1 pixels; direct counts
    // differing pairs, giving a pending raw packet that ends up direct + 1 pixels. For A B B this
    // writes raw header 0 with A, then run header 129 with B.
    int repeat = 0, direct = 0;
    const uint8_t* from = buf;
    for (int x = 1; x < width; ++x) {
        if (std::memcmp(buf, buf + bytes, size_t(bytes)) != 0) {
            if (repeat) {
                out.push_back(uint8_t(128 + repeat));
                out.insert(out.end(), from, from + bytes);
                from = buf + bytes;
                repeat = 0;
                direct = 0;
            } else {
                direct += 1;
            }
        } else {
            if (direct) {
                out.push_back(uint8_t(direct - 1));
                out.insert(out.end(), from, from + size_t(bytes) * size_t(direct));
                from = buf;
                direct = 0;
                repeat = 1;
            } else {
                repeat += 1;
            }
        }
        // At 128 pairs the pending packet holds 129 pixels. Only 128 are written, and the last
        // pixel, at buf + bytes, starts the next packet.
        if (repeat == 128) {
            out.push_back(255);
            out.insert(out.end(), from, from + bytes);
            from = buf + bytes;
            direct = 0;
            repeat = 0;
        } else if (direct == 128) {
            out.push_back(127);
            out.insert(out.end(), from, from + size_t(bytes) * 128);
            from = buf + bytes;
            direct = 0;
            repeat = 0;
        }
        buf += bytes;
    }
    // A row of one pixel never enters the loop and comes out as raw packet 0 holding that pixel.
    if (repeat > 0) {
        out.push_back(uint8_t(128 + repeat));
        out.insert(out.end(), from, from + bytes);
    } else {
        out.push_back(uint8_t(direct));
        out.insert(out.end(), from, from + size_t(bytes) * size_t(direct + 1));
    }
}

} // namespace

std::vector<uint8_t> gimpTga(int width, int height, const std::vector<uint8_t>& rgba, int channels,
                             bool topLeft, bool rle) {
    // Bytes 0 to 9 hold no image ID, no colour map, the type (10 for run-length, 2 for
    // uncompressed), an empty map spec and an x origin of 0.
    std::vector<uint8_t> out = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0};
    put(out, uint32_t(topLeft ? height : 0), 2); // y origin
    put(out, uint32_t(width), 2);
    put(out, uint32_t(height), 2);
    out.push_back(uint8_t(channels * 8));
    out.push_back(uint8_t((channels == 4 ? 8 : 0) | (topLeft ? 0x20 : 0)));
    std::vector<uint8_t> row(size_t(width) * size_t(channels));
    for (int r = 0; r < height; ++r) {
        const int y = topLeft ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            uint8_t* q = &row[size_t(x) * size_t(channels)];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
            if (channels == 4) {
                q[3] = p[3];
            }
        }
        // Each row is packed on its own, so packets never cross a row end.
        if (rle) {
            gimpRow(out, row.data(), width, channels);
        } else {
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    // No extension area, no developer directory, then the signature with its NUL.
    out.insert(out.end(), 8, 0);
    const char signature[] = "TRUEVISION-XFILE.";
    // sizeof counts the NUL, so 18 signature bytes go in, and the footer totals 26.
    out.insert(out.end(), signature, signature + sizeof signature);
    return out;
}

std::vector<uint8_t> gimpPackets(const std::vector<uint8_t>& pixels, int width, int bytes) {
    std::vector<uint8_t> out;
    const size_t row = size_t(width) * size_t(bytes);
    // Only whole rows are packed; bytes past the last full row are ignored.
    for (size_t at = 0; at + row <= pixels.size(); at += row) {
        gimpRow(out, &pixels[at], width, bytes);
    }
    return out;
}

std::vector<uint8_t> readPng(const std::string& path, int& width, int& height) {
    int channels = 0;
    // Asking stbi_load for 4 channels makes it convert whatever the file holds to RGBA. channels
    // receives the file's own count, which goes unused.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        return {};
    }
    std::vector<uint8_t> out(pixels, pixels + size_t(width) * height * 4);
    stbi_image_free(pixels);
    return out;
}

char redOrBlue(const uint8_t* p) {
    // The 180 and 70 limits leave room for JPEG loss: (200, 50, 60) is 'R', while purple (128, 0,
    // 128) is '.'.
    if (p[0] > 180 && p[1] < 70 && p[2] < 70) {
        return 'R';
    }
    if (p[2] > 180 && p[0] < 70 && p[1] < 70) {
        return 'B';
    }
    return '.';
}

} // namespace picturefiles
