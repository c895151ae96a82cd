#pragma once
// The show's program icon, drawn by our own kit, and a writer for Windows icon files (.ico).
#include "TgaWriter.h"

#include <cstdint>
#include <vector>

namespace art {

// The sizes in the show's icon file, in pixels: the small ones for title bars and lists, 256 for
// large views.
const std::vector<int>& iconSizes();

// The icon at `size` x `size` pixels, straight alpha, transparent around a rounded tile.
Rgba8Image renderIcon(int size);

// An .ico file holding `images` (each square, 1 to 256 pixels a side) in the given order. Images
// of 256 pixels are stored as PNG, as Windows expects of that size; smaller ones as 32-bit
// bitmaps (bottom row first, blue-green-red-alpha, with the 1-bit mask that marks fully
// transparent pixels). Throws std::invalid_argument on a size it cannot store.
std::vector<uint8_t> encodeIco(const std::vector<Rgba8Image>& images);

// A PNG file of `image`, 8-bit red, green, blue and alpha. Throws std::runtime_error if it cannot
// be encoded.
std::vector<uint8_t> encodePng(const Rgba8Image& image);

// The side, in pixels, of the icon as one PNG picture, for desktops that take a picture file.
constexpr int IconPngSide = 256;

} // namespace art
