/*
 * Judges from a TGA file's raw bytes which way its rows really run, and words the result for a
 * slot the show draws. judgeRowOrder trusts the header's bit 5 or a TGA 2.0 footer when either is
 * present. Only without both does it test the header fields, and for run-length types the packet
 * stream, against ImageMagick 6's habits. judgeRows pairs that judgement, made on bytes read again
 * from disk, with the show's decoded pixels and the slot's upright order. rowsLabel turns the
 * verdict into the sheet's words.
 */
#include "RowOrder.h"

#include "platform/FilePath.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace art {

namespace {

// Little-endian 16-bit field: bytes 0x20 0x03 give 800. The caller must hold at least at + 2
// bytes.
int u16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// Whether the header fields are those ImageMagick 6 writes for its kind of picture.
bool imageMagickHeader(const std::vector<uint8_t>& b) {
    // Standard TGA header offsets; judgeRowOrder has already checked the 18 bytes these reads
    // need.
    const int colourMapType = b[1], type = b[2];
    const int mapFirst = u16(b, 3), mapLength = u16(b, 5), mapBits = b[7];
    const int xOrigin = u16(b, 8), yOrigin = u16(b, 10), depth = b[16];
    const int descriptor = b[17], alphaBits = descriptor & 0x0f;
    // A nonzero origin or any interleave bits (descriptor bits 6 and 7) rule ImageMagick 6 out for
    // every type.
    if (xOrigin != 0 || yOrigin != 0 || (descriptor & 0xc0) != 0) {
        return false;
    }
    switch (type) {
    case 1:
    case 9: // its palettes: 24-bit entries, 16-bit at -depth 5, from index 0
        return colourMapType == 1 && mapFirst == 0 && mapLength > 0 &&
               (mapBits == 24 || mapBits == 16) && depth == 8 && alphaBits == 0;
    case 2:
    case 10:
        if (colourMapType != 0 || mapFirst != 0 || mapLength != 0 || mapBits != 0) {
            return false;
        }
        return (depth == 32 && alphaBits == 8) || (depth == 24 && alphaBits == 0) ||
               (depth == 16 && alphaBits <= 1);
    case 3:
    case 11:
        return colourMapType == 0 && mapLength == 0 && mapBits == 0 && depth == 8 && alphaBits == 0;
    default:
        return false;
    }
}

// Whether run-length packets could be ImageMagick 6's: each within one row, runs of three or
// more, a raw packet ended by a run, by 128 pixels or by the row's end. Data that stops early
// proves nothing either way.
bool imageMagickPackets(const std::vector<uint8_t>& b) {
    const size_t width = size_t(u16(b, 12)), height = size_t(u16(b, 14));
    // Bits round up to whole bytes: depth 15 or 16 gives 2, depth 24 gives 3.
    const size_t pixelBytes = (size_t(b[16]) + 7) / 8;
    const size_t mapBytes = b[1] == 1 ? size_t(u16(b, 5)) * ((size_t(b[7]) + 7) / 8) : 0;
    // Pixel data starts after the 18-byte header, the image ID (its length in byte 0) and any
    // colour map.
    size_t at = 18 + size_t(b[0]) + mapBytes;
    if (width == 0 || pixelBytes == 0) {
        return true;
    }
    const size_t pixels = width * height;
    size_t done = 0, x = 0;
    bool rawWantsRun = false; // the packet before was raw, short, and not at a row's end
    // Running out of bytes ends the walk with true, so a truncated file is not held against
    // ImageMagick 6.
    while (done < pixels && at < b.size()) {
        const uint8_t header = b[at++];
        const size_t count = size_t(header & 0x7f) + 1;
        const bool run = (header & 0x80) != 0;
        // With width 10, a raw packet of 4 at x 0 leaves rawWantsRun set, and a second raw packet
        // is refused, since ImageMagick 6 would have merged the two.
        if (x + count > width || (run && count < 3) || (!run && rawWantsRun)) {
            return false;
        }
        at += run ? pixelBytes : count * pixelBytes;
        x += count;
        // A raw packet that is full at 128 or reaches the row's end may be followed by another raw
        // one.
        rawWantsRun = !run && count < 128 && x < width;
        if (x == width) {
            x = 0;
        }
        done += count;
    }
    return true;
}

} // namespace

bool uprightIn(const RowOrder& order, UprightRows rows) {
    return order.topFirst() == (rows == UprightRows::TopFirst);
}

bool sameUpsideDown(const tga::Image& image) {
    const size_t row = size_t(image.width) * (image.bitsPerPixel / 8);
    // Row y is compared with its mirror; an odd height's middle row has no partner, and heights 0
    // and 1 give true.
    for (uint32_t y = 0; y < image.height / 2; ++y) {
        if (std::memcmp(&image.pixels[y * row], &image.pixels[(image.height - 1 - y) * row], row) !=
            0) {
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::error_code ec;
    // A missing file or a folder gives no bytes, which judgeRowOrder takes as too short and leaves
    // at its Declared, bottom-first default.
    if (!std::filesystem::is_regular_file(filePath(path), ec)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

RowVerdict judgeRows(const std::string& path, const tga::Image& image, UprightRows rows) {
    RowVerdict verdict;
    verdict.order = judgeRowOrder(readFileBytes(path));
    verdict.upright = uprightIn(verdict.order, rows);
    // The bytes decide the order; the pixels only decide whether the order is worth a word.
    verdict.matters = !sameUpsideDown(image);
    return verdict;
}

std::string rowsLabel(const RowVerdict& v) {
    const std::string upsideDown = v.noted() && !v.upright ? ", upside down here" : "";
    switch (v.order.writer) {
    case RowWriter::Declared:
        return std::string("rows ") + (v.order.headerTopFirst ? "top" : "bottom") + " first" +
               upsideDown;
    case RowWriter::ImageMagick6:
        return "probably ImageMagick 6's, rows top first" + upsideDown;
    case RowWriter::Unknown:
        // Unknown but not noted means the picture looks the same upside down, so the label repeats
        // the header's claim.
        return v.noted() ? "rows either way, writer unknown" : "rows bottom first, says its header";
    }
    return "";
}

bool hasTgaFooter(const std::vector<uint8_t>& file) {
    static const char signature[] = "TRUEVISION-XFILE."; // with its closing NUL: 18 bytes
    // The footer is the file's last 26 bytes, ending in the 18-byte signature with its NUL; 44
    // bytes is the header plus the footer.
    return file.size() >= 18 + 26 &&
           std::memcmp(&file[file.size() - sizeof signature], signature, sizeof signature) == 0;
}

RowOrder judgeRowOrder(const std::vector<uint8_t>& file) {
    RowOrder order;
    if (file.size() < 18) {
        return order;
    }
    order.headerTopFirst = (file[17] & 0x20) != 0;
    order.footer = hasTgaFooter(file);
    // With a footer or bit 5 set, writer stays Declared.
    if (order.footer || order.headerTopFirst) {
        return order;
    }
    const int type = file[2];
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
    const bool packed = type == 9 || type == 10 || type == 11;
    order.writer = imageMagickHeader(file) && (!packed || imageMagickPackets(file))
                       ? RowWriter::ImageMagick6
                       : RowWriter::Unknown;
    return order;
}

} // namespace art
