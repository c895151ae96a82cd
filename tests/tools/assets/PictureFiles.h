#pragma once
// Picture files as people bring them, for the tests of show-assets run as a program: PNG and JPEG
// written with stb_image_write, CMYK and YCCK JPEG with libjpeg, BMP, TGA as GIMP's exporter
// writes it, and the red-over-blue picture whose top shows where it ends up.
#include <cstdint>
#include <string>
#include <vector>

namespace picturefiles {

// RGBA, top row first: the top half red, the bottom half blue, every pixel of opacity `alpha`.
std::vector<uint8_t> redOverBlue(int width, int height, uint8_t alpha = 255);

// The pixels (RGBA, top row first) as a PNG of 3 channels (alpha dropped) or 4, or as a JPEG.
std::vector<uint8_t> png(int width, int height, const std::vector<uint8_t>& rgba, int channels);
std::vector<uint8_t> jpeg(int width, int height, const std::vector<uint8_t>& rgba);
// The JPEG with an APP1 Exif block after its start marker that holds one orientation tag (1-8).
std::vector<uint8_t> withExifOrientation(std::vector<uint8_t> jpeg, int orientation);

// The pixels as a JPEG in CMYK (Adobe's inverted form, as Photoshop and ImageMagick write it), or
// in YCCK, by libjpeg.
std::vector<uint8_t> cmykJpeg(int width, int height, const std::vector<uint8_t>& rgba, bool ycck);

// The pixels as an uncompressed 24-bit BMP, stored bottom row first (the usual) or top row first
// (a negative height).
std::vector<uint8_t> bmp(int width, int height, const std::vector<uint8_t>& rgba, bool topDown);

// The pixels as GIMP's TGA export writes them (GIMP 2.10, plug-ins/common/file-tga.c): no image
// ID, 24 or 32 bits (the alpha bits 8 at 32), "Origin: Bottom left" with the rows bottom first and
// a zero origin, "Top left" with the rows top first, descriptor bit 5 and the height in the y
// origin; run-length packets made row by row (its default) or none; the TGA 2.0 footer.
std::vector<uint8_t> gimpTga(int width, int height, const std::vector<uint8_t>& rgba, int channels,
                             bool topLeft, bool rle = true);

// Pixels of `bytes` bytes each, rows of `width`, as GIMP's exporter packs them: row by row, runs
// of two or more equal pixels as run packets.
std::vector<uint8_t> gimpPackets(const std::vector<uint8_t>& pixels, int width, int bytes);

// A PNG's pixels as RGBA, top row first; empty on failure.
std::vector<uint8_t> readPng(const std::string& path, int& width, int& height);

// The colour class of an RGB pixel: 'R' clearly red, 'B' clearly blue, '.' anything else.
char redOrBlue(const uint8_t* rgb);

} // namespace picturefiles
