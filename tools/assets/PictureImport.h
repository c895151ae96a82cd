#pragma once
// Turning a person's picture into the TGA that one of the show's files needs: PNG (libpng), JPEG
// (libjpeg-turbo, turned upright by its EXIF orientation through libexif) and TGA of any kind
// (the show's strict reader, else stb_image, which also reads BMP, GIF and PSD) decoded upright;
// resampled on request; written with its rows in the order the show draws that file upright.
#include "RowOrder.h"
#include "TgaWriter.h"

#include "manifest/Manifest.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace art {

// A picture that cannot be imported, with the reason in words for the person. For a picture no
// decoder of the kit reads, `kind` says what it is and what to save it as, without its name ("an
// RLE-compressed BMP: save it as PNG").
class ImportError : public std::runtime_error {
  public:
    explicit ImportError(const std::string& message, std::string kind = "")
        : std::runtime_error(message), kind_(std::move(kind)) {}
    const std::string& kind() const { return kind_; }

  private:
    std::string kind_;
};

// A decoded picture, rows top first as the picture is meant to be seen, straight alpha. A TGA's
// rows are in the order its header gives; `tgaRows` says whether that is to be trusted.
struct DecodedPicture {
    Rgba8Image image;
    std::string format;      // "PNG", "JPEG", "TGA", or stb_image's other formats ("BMP" ...)
    std::string orientation; // how it was turned upright, e.g. "EXIF orientation 6"; or empty
    std::string colours;     // how its colours were turned to RGB, e.g. "CMYK"; or empty
    std::string warning;     // what the decoder found amiss but decoded all the same; or empty
    RowOrder tgaRows;        // a TGA: its header's row order and who probably wrote it
    bool showReads = false;  // a TGA the show's own reader takes as it is
};
// The largest decoded picture import takes, in RGBA bytes: the show's reader's own cap.
extern const uint64_t MaxImportBytes;

// Decodes the file at `path`, told apart by its first bytes, not its name. A TGA's rows are taken
// in the order its header gives (descriptor bit 5), as viewers and editors take them. Throws
// ImportError, which for a picture no decoder of the kit reads names what it is and what to save
// it as ("x.bmp is an RLE-compressed BMP: save it as PNG").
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

// How import fits a picture to the shape the show draws it at.
enum class ShapeChoice {
    Auto,   // crop where the shapes differ by more than MaxShapeDifference, else stretch
    Crop,   // fill the shape, cutting what overflows, centred
    Pad,    // fit the whole picture, with bars
    Stretch // stretch the picture to the shape
};
// Shapes closer than this (3 %) are stretched without a word.
extern const double MaxShapeDifference;

// Which way import takes a TGA's rows.
enum class RowChoice {
    Auto,  // as its header says, but top first for a file ImageMagick 6 probably wrote
    Flip,  // the other way from its header (any other picture: turned upside down)
    NoFlip // as its header says
};

struct ImportOptions {
    int width = 0, height = 0; // resample to this size; 0: the fitted picture's own
    bool fit = false;          // resample to the default pack's size for the file
    RowChoice rows = RowChoice::Auto;
    ShapeChoice shape = ShapeChoice::Auto;
    bool padColourGiven = false;
    uint8_t padColour[4] = {0, 0, 0, 255}; // when given, RGBA
    double screen = 16.0 / 9.0;            // the shape of the window the show covers
};

// Reads an option of import's from `args` at `i` ("--crop", "--size WxH" ...), moving `i` past
// its value. Returns false when args[i] is not one; throws ImportError for a bad value or a
// choice that clashes with one made before.
bool parseImportOption(const std::vector<std::string>& args, size_t& i, ImportOptions& options);

// What import did: the file written and the lines that say how, for the person.
struct ImportOutcome {
    std::string written;
    std::vector<std::string> lines; // "Wrote ...", "  from ...", "note: ..."
};

// Imports `picture` as the show's picture file `file` into the folder `dir` (which holds data/):
// decoded, turned upright, fitted to the shape the show draws the file at, resampled as asked,
// and written whole in the row order the show draws that file upright from. The same picture
// and options give the same bytes every time. Throws ImportError.
ImportOutcome importPicture(const std::string& picture, const ShowFile& file,
                            const std::string& dir, const ImportOptions& options);

} // namespace art
