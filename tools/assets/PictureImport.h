#pragma once
// Turning a person's picture into the TGA that one of the show's files needs: PNG (libpng), JPEG
// (libjpeg-turbo, turned upright by its EXIF orientation through libexif) and TGA of any kind
// (the show's strict reader, else stb_image, which also reads BMP, GIF and PSD) decoded upright;
// resampled on request; written with its rows in the order the show draws that file upright.
#include "TgaWriter.h"

#include "manifest/Manifest.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// A picture that cannot be imported, with the reason in words for the person.
class ImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A decoded picture, rows top first as the picture is meant to be seen, straight alpha.
struct DecodedPicture {
    Rgba8Image image;
    std::string format;      // "PNG", "JPEG", "TGA", or stb_image's other formats ("BMP" ...)
    std::string orientation; // how it was turned upright, e.g. "EXIF orientation 6"; or empty
    std::string warning;     // what the decoder found amiss but decoded all the same; or empty
    // A TGA: which row order its header gave, and whether it ends in the TGA 2.0 footer that
    // GIMP and most writers add; ImageMagick 6 adds none and gives its rows top first while its
    // header says bottom first.
    bool tgaTopRowFirst = false;
    bool tgaFooter = false;
};

// The largest decoded picture import takes, in RGBA bytes: the show's reader's own cap.
extern const uint64_t MaxImportBytes;

// Decodes the file at `path`, told apart by its first bytes, not its name. A TGA's rows are taken
// in the order its header gives (descriptor bit 5), as viewers and editors take them. Throws
// ImportError.
DecodedPicture decodePicture(const std::string& path);

// The picture turned upside down.
Rgba8Image flippedVertically(const Rgba8Image& image);

// The picture resampled to `width` x `height` with stb_image_resize: in linear light, colour
// weighted by alpha so transparent pixels lend no colour to their neighbours (Mitchell filter
// down, Catmull-Rom up). Throws ImportError.
Rgba8Image resampled(const Rgba8Image& image, int width, int height);

// True when some pixel is not fully opaque: the picture needs 32 bits.
bool hasTransparency(const Rgba8Image& image);

// The TGA for a file the show draws upright from `rows`: 32 bits with transparency, else 24; run-
// length or uncompressed, whichever is smaller; descriptor bit 5 set for top-row-first rows, so
// that viewers agree with the show. `chosen` gets the form written. Throws ImportError for a
// picture the show's reader would refuse for its size.
std::vector<uint8_t> encodeForShow(const Rgba8Image& image, UprightRows rows, TgaFormat& chosen);

} // namespace art
