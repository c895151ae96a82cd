#pragma once
// Picture files as people bring them, for the tests of show-assets run as a program: PNG and JPEG
// written with stb_image_write, and the red-over-blue picture whose top shows where it ends up.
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

// A PNG's pixels as RGBA, top row first; empty on failure.
std::vector<uint8_t> readPng(const std::string& path, int& width, int& height);

// The colour class of an RGB pixel: 'R' clearly red, 'B' clearly blue, '.' anything else.
char redOrBlue(const uint8_t* rgb);

} // namespace picturefiles
