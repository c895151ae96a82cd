#pragma once
// Which way a TGA file's rows really run. The header says it (descriptor bit 5: top row first),
// but one common writer does not keep to it: ImageMagick 6, Debian 12's `convert`, stores every
// picture top row first and sets bit 5 only when told `-orient TopLeft`, so its usual file claims
// bottom row first for rows that run top first. What tells the writers apart:
//  - a TGA 2.0 footer ("TRUEVISION-XFILE." closing the file): GIMP, Pillow, this kit and most
//    editors write one and store their rows as their header says; ImageMagick 6 writes none;
//  - bit 5 set: the rows run top first, whoever wrote the file (ImageMagick sets it only then);
//  - otherwise ImageMagick 6's habits: a zero origin, alpha bits 8 at 32 bits a pixel and none
//    at 24, and run-length packets that never cross a row's end, with runs of three pixels or
//    more only (a pair goes into a raw packet), a raw packet ended only by a run, by 128 pixels
//    or by the row's end. A file without a footer that breaks one of them comes from a writer
//    the kit does not know (stb_image_write is one): its rows may run either way.
#include "manifest/Manifest.h"
#include "textures/TGALoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

enum class RowWriter {
    Declared,     // a footer or bit 5: the rows run as the header says
    ImageMagick6, // probably ImageMagick 6's: the rows run top first whatever the header says
    Unknown,      // no footer, bit 5 clear, not ImageMagick 6's way: either way
};

struct RowOrder {
    bool headerTopFirst = false; // descriptor bit 5
    bool footer = false;         // ends in a TGA 2.0 footer
    RowWriter writer = RowWriter::Declared;
    // The order the kit takes the rows in: top first for ImageMagick 6's files, else the header's
    // (for an Unknown file only a guess).
    bool topFirst() const { return writer == RowWriter::ImageMagick6 || headerTopFirst; }
};

// Whether rows taken as `order` takes them stand upright where the show draws a file that is
// upright from `rows`.
bool uprightIn(const RowOrder& order, UprightRows rows);

// Whether the picture looks the same upside down (one colour, stripes across): then which way
// its rows run does not matter.
bool sameUpsideDown(const tga::Image& image);

// The judgement on a TGA file's bytes (any TGA type: true colour, greyscale, colour-mapped).
RowOrder judgeRowOrder(const std::vector<uint8_t>& file);

// The kit's word on the rows of a picture the show reads, for where the show draws it.
struct RowVerdict {
    RowOrder order;
    bool upright = true; // it stands upright there, as far as the kit can tell
    bool matters = true; // the picture does not look the same upside down
    // Whether it is worth a word: drawn upside down, or its rows may run either way.
    bool noted() const { return matters && (!upright || order.writer == RowWriter::Unknown); }
};

// The verdict on the TGA file at `path`, whose pixels the show's reader gave as `image`, for a
// slot drawn upright from `rows`.
RowVerdict judgeRows(const std::string& path, const tga::Image& image, UprightRows rows);

// The verdict in a few words, for the sheet's label and the slots table: "rows bottom first",
// "probably ImageMagick 6's, rows top first, upside down here", "rows either way, writer
// unknown".
std::string rowsLabel(const RowVerdict& verdict);

// The file's bytes; none for a folder or a file that cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

// True when the bytes end in a TGA 2.0 footer.
bool hasTgaFooter(const std::vector<uint8_t>& file);

} // namespace art
