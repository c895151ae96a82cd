/*
 * Reads a picture file of many formats and writes it into one of the show's files as a TGA.
 * decodePicture reads the whole file and chooses a decoder by its leading bytes: libpng, libjpeg,
 * then the show's own strict TGA reader, and stb_image for the rest. Each gives 8-bit RGBA, top
 * row first, with notes on format, colour space, orientation and warnings. importPicture turns the
 * rows if asked or judged needed, then fits the picture to the shape the show draws the slot at by
 * crop, bars or stretch. It resamples, encodes as the smaller of run-length or raw TGA, writes the
 * file atomically, and returns report lines. parseImportOption fills ImportOptions from the
 * command line, and every failure is thrown as an ImportError.
 */
#include "PictureImport.h"

#include "SlotMap.h"

#include "platform/FilePath.h"
#include "textures/TGALoader.h"
#include "textures/TGAHeader.h"

#include <libexif/exif-data.h>
#include <jpeglib.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_resize.h>

#include <cctype>
#include <csetjmp>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace art {

// Every size check below compares width * height * 4 bytes, taken in 64 bits, against the show's
// own TGA limit.
const uint64_t MaxImportBytes = tga::MaxImageBytes;

namespace {

// The folder test comes first so a folder gets its own message instead of a read error. errno is
// read right after a failed open.
std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(filePath(path), ec)) {
        throw ImportError(path + " is a folder, not a picture");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ImportError("cannot read " + path + ": " + std::strerror(errno));
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // bad() reports a read that failed part way; reaching the end of the file is not counted.
    if (in.bad()) {
        throw ImportError("cannot read " + path);
    }
    return bytes;
}

// Zero sides are rejected before the byte count, and the product is taken in 64 bits so large
// sides cannot wrap.
void checkSize(const std::string& path, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) {
        throw ImportError(path + " holds no pixels");
    }
    if (width * height * 4 > MaxImportBytes) {
        throw ImportError(path + " is " + std::to_string(width) + " x " + std::to_string(height) +
                          ": too large to import (at most 16384 x 16384)");
    }
}

bool startsWith(const std::vector<uint8_t>& bytes, const char* magic, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// PNG through libpng's simplified reader: any colour type and depth to 8-bit sRGB RGBA, a tRNS
// chunk to alpha.
DecodedPicture decodePng(const std::string& path, const std::vector<uint8_t>& bytes) {
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        throw ImportError(path + ": not a PNG libpng can read (" + png.message + ")");
    }
    // Too large: the reader is released, then checkSize throws with the usual message, because the
    // product is over the limit.
    if (uint64_t(png.width) * png.height * 4 > MaxImportBytes) {
        png_image_free(&png);
        checkSize(path, png.width, png.height);
    }
    // Setting the format after the header is read asks libpng to convert to 8-bit RGBA.
    // PNG_IMAGE_SIZE then gives the buffer bytes for that format.
    png.format = PNG_FORMAT_RGBA;
    DecodedPicture out;
    out.format = "PNG";
    out.image.width = int(png.width);
    out.image.height = int(png.height);
    out.image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means packed rows, top first; the null background leaves alpha as it is.
    if (!png_image_finish_read(&png, nullptr, out.image.rgba.data(), 0, nullptr)) {
        throw ImportError(path + ": a damaged PNG (" + png.message + ")");
    }
    if (png.warning_or_error & PNG_IMAGE_WARNING) {
        out.warning = std::string("libpng: ") + png.message;
    }
    return out;
}

// manager must stay the first member: libjpeg hands back only info->err, which the handlers cast
// to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return, so this records the message and jumps back to the setjmp
// in decodeJpegInto.
void jpegFailed(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a file cut short, stray bytes) leave a picture that libjpeg still completes, grey where
// the data ran out: the first one is kept for the person to see.
void jpegWarning(j_common_ptr info, int level) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    // In libjpeg's emit_message, level -1 is a warning and higher levels are trace output. The
    // warnings are counted, and only the first one's text is formatted.
    if (level == -1 && errors->manager.num_warnings++ == 0) {
        (*info->err->format_message)(info, errors->warning);
    }
}

// The orientation tag of an APP1 Exif block, 1 (upright) when there is none.
int exifOrientation(const jpeg_saved_marker_ptr markers) {
    // Only APP1 blocks saved by jpeg_save_markers are in the list. The first one that starts with
    // the Exif header and parses decides the result.
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 ||
            std::memcmp(m->data, "Exif\0\0", 6) != 0) {
            continue;
        }
        ExifData* exif = exif_data_new_from_data(m->data, m->data_length);
        if (!exif) {
            continue;
        }
        int orientation = 1;
        if (ExifEntry* entry =
                exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
            if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1) {
                orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
            }
        }
        exif_data_unref(exif);
        // Values outside the eight EXIF orientations count as upright, so oriented never sees an
        // unknown tag from here.
        return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    return 1;
}

// Decodes into `out` (RGBA). libjpeg reports errors by longjmp, so nothing in this function owns
// memory across the calls that can fail but the decompressor itself and the caller's `out`.
// Returns false with `errors.message` set. `colours` names the colour space turned to RGB.
bool decodeJpegInto(const std::vector<uint8_t>& bytes, Rgba8Image& out, int& orientation,
                    std::string& colours, JpegErrors& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegWarning;
    errors.message[0] = '\0';
    errors.warning[0] = '\0';
    // setjmp comes before any libjpeg call that can fail. A later error returns here as non-zero,
    // and the decompressor is destroyed before returning false.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // APP1 markers are kept, up to 0xffff bytes each, so the Exif orientation can be read after
    // the header.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    orientation = exifOrientation(info.marker_list);
    // Checked before jpeg_start_decompress and before out is sized, so no buffer is made for an
    // oversized picture.
    if (uint64_t(info.image_width) * info.image_height * 4 > MaxImportBytes) {
        std::snprintf(errors.message, sizeof errors.message, "%u x %u: too large to import",
                      info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg turns YCCK into CMYK itself; CMYK becomes RGB here. Photoshop and ImageMagick store
    // CMYK inverted and say so with an Adobe marker, as libjpeg's own writer does.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        colours = info.jpeg_color_space == JCS_YCCK ? "CMYK (stored as YCCK)" : "CMYK";
    }
    // Both choices give four bytes a pixel, so rows are decoded straight into out. JCS_EXT_RGBA
    // fills alpha itself; CMYK is rewritten to RGB and alpha 255 in place below.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const bool inverted = cmyk && info.saw_Adobe_marker;
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgba.resize(size_t(out.width) * out.height * 4);
    while (info.output_scanline < info.output_height) {
        // Each scanline is read directly into its row of out, so the picture is never copied
        // whole.
        JSAMPROW row = &out.rgba[size_t(info.output_scanline) * out.width * 4];
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk) {
            continue;
        }
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = row + size_t(x) * 4;
            // Both k and the channel values hold lightness, 255 meaning no ink, read straight when
            // inverted and as 255 minus the stored value otherwise. An inverted pixel (255, 128,
            // 0, 255) gives red 255, green (128 * 255 + 127) / 255 = 128 and blue 0.
            const int k = inverted ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                const int ink = inverted ? p[c] : 255 - p[c];
                p[c] = uint8_t((ink * k + 127) / 255);
            }
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The picture as EXIF orientation `tag` says it is meant to be seen: 2 mirrored, 3 turned half
// round, 4 upside down, 5 to 8 with rows and columns swapped (6: turn a quarter clockwise).
Rgba8Image oriented(const Rgba8Image& in, int tag) {
    // Tags 5 to 8 swap the sides, so a 4 x 2 picture comes out 2 x 4. For each output texel the
    // switch picks which input texel to copy.
    const bool swap = tag >= 5;
    Rgba8Image out;
    out.width = swap ? in.height : in.width;
    out.height = swap ? in.width : in.height;
    out.rgba.resize(in.rgba.size());
    const int w = in.width, h = in.height;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (tag) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                // Tag 6: output (x, y) takes input (y, h - 1 - x). In a 4 x 2 input, output (0, 0)
                // takes input (0, 1), its bottom-left texel, which is a quarter turn clockwise.
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            // Tag 1, and any other value, copies the texel where it is.
            default:
                break;
            }
            std::memcpy(&out.rgba[(size_t(y) * out.width + x) * 4],
                        &in.rgba[(size_t(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

// What kind of JPEG the file is, by its frame header, when libjpeg-turbo cannot read it: "a
// 12-bit JPEG", "a lossless JPEG"; empty when it is none of those.
std::string jpegKind(const std::vector<uint8_t>& bytes) {
    // Walks the segments after the two start bytes: a 0xff byte, then a marker, then a two-byte
    // big-endian length, which does not count the marker. A byte that is not 0xff where a marker
    // should be ends the walk.
    for (size_t at = 2; at + 4 < bytes.size();) {
        if (bytes[at] != 0xff) {
            return "";
        }
        const uint8_t marker = bytes[at + 1];
        // Repeated 0xff bytes are fill before a marker and are skipped one at a time.
        if (marker == 0xff) {
            ++at;
            continue;
        }
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // Frame headers are the markers 0xc0 to 0xcf, leaving out 0xc4, 0xc8 and 0xcc, which are
        // not frames.
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (marker == 0xc3 || marker == 0xc7 || marker == 0xcb || marker == 0xcf) {
                return "a lossless JPEG";
            }
            // The first byte after the length is the sample precision; 8 is the only value this
            // returns nothing for.
            if (at + 4 < bytes.size() && bytes[at + 4] != 8) {
                return "a " + std::to_string(bytes[at + 4]) + "-bit JPEG";
            }
            return "";
        }
        at += 2 + length;
    }
    return "";
}

DecodedPicture decodeJpeg(const std::string& path, const std::vector<uint8_t>& bytes) {
    DecodedPicture out;
    out.format = "JPEG";
    JpegErrors errors;
    int orientation = 1;
    // Only on failure is the file examined for a kind libjpeg-turbo cannot read. The two-argument
    // ImportError then carries the advice on its own, beside the message with the path.
    if (!decodeJpegInto(bytes, out.image, orientation, out.colours, errors)) {
        const std::string kind = jpegKind(bytes);
        if (!kind.empty()) {
            const std::string what = kind + ", which libjpeg-turbo does not read: save it as PNG";
            throw ImportError(path + " is " + what, what);
        }
        throw ImportError(path + ": a damaged JPEG (" + errors.message + ")");
    }
    if (errors.manager.num_warnings > 0) {
        out.warning = std::string("libjpeg: ") + errors.warning;
    }
    // Orientation is applied after decoding, so the width and height reported are the turned ones.
    if (orientation != 1) {
        out.image = oriented(out.image, orientation);
        out.orientation = "EXIF orientation " + std::to_string(orientation);
    }
    return out;
}

// A TGA the show itself reads: its pixels exactly as the show gets them, rows put top first by
// the header's descriptor bit.
bool decodeStrictTga(const std::string& path, DecodedPicture& out) {
    tga::Image image;
    // The show's own reader decides: any file it rejects goes on to decodeOther.
    if (tga::readFile(path, image) != tga::Failure::None) {
        return false;
    }
    const bool topFirst = tga::readHeader(path).topRowFirst();
    const int w = int(image.width), h = int(image.height);
    // The loader's rows hold 3 or 4 bytes a pixel; 24-bit pixels get alpha 255. For a bottom-first
    // file of height 512, output row 0 comes from stored row 511.
    const int bytes = int(image.bitsPerPixel / 8);
    out.format = "TGA";
    out.showReads = true;
    out.image.width = w;
    out.image.height = h;
    out.image.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const int row = topFirst ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = &image.pixels[(size_t(row) * w + x) * bytes];
            uint8_t* d = &out.image.rgba[(size_t(y) * w + x) * 4];
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            d[3] = bytes == 4 ? s[3] : 255;
        }
    }
    return true;
}

// Reads past the end as 0, so bmpKind can test short files without checking each offset.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 |
                                    uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
                              : 0;
}

// What a BMP is that stb_image does not read, by its info header: "an RLE-compressed BMP".
std::string bmpKind(const std::vector<uint8_t>& b) {
    // An info header under 40 bytes is an older kind with no compression field. The size check
    // guarantees bytes 28 to 33 exist for the reads that follow.
    const uint32_t infoSize = le32(b, 14);
    if (infoSize < 40 || b.size() < 34) {
        return "a BMP";
    }
    const int bits = b[28] | b[29] << 8;
    // The compression field picks the label; any other value is described by the bits per pixel at
    // offset 28.
    switch (le32(b, 30)) {
    case 1:
    case 2:
        return "an RLE-compressed BMP";
    case 4:
        return "a BMP that holds a JPEG";
    case 5:
        return "a BMP that holds a PNG";
    default:
        break;
    }
    return "a BMP of " + std::to_string(bits) + " bits a pixel";
}

// The formats no decoder of the kit reads, by their first bytes, with what to do.
std::string unreadableKind(const std::vector<uint8_t>& b) {
    // A bounds-checked compare at any offset, so a file shorter than a signature simply does not
    // match.
    auto at = [&](size_t offset, const char* magic, size_t length) {
        return b.size() >= offset + length && std::memcmp(&b[offset], magic, length) == 0;
    };
    if (at(4, "ftyp", 4) && (at(8, "heic", 4) || at(8, "heix", 4) || at(8, "mif1", 4) ||
                             at(8, "msf1", 4) || at(8, "hevc", 4))) {
        return "an HEIC picture";
    }
    if (at(4, "ftyp", 4) && (at(8, "avif", 4) || at(8, "avis", 4))) {
        return "an AVIF picture";
    }
    if (at(0, "\xff\x0a", 2) || at(0, "\0\0\0\x0cJXL \r\n\x87\n", 12)) {
        return "a JPEG XL picture";
    }
    if (at(0, "\0\0\0\x0cjP  \r\n\x87\n", 12) || at(0, "\xff\x4f\xff\x51", 4)) {
        return "a JPEG 2000 picture";
    }
    if (at(0, "gimp xcf", 8)) {
        return "a GIMP picture (XCF); in GIMP, File > Export As";
    }
    if (at(0, "<?xml", 5) || at(0, "<svg", 4)) {
        return "an SVG drawing";
    }
    return "";
}

// Everything else stb_image reads: TGA of other kinds (colour-mapped, greyscale, 15 and 16 bits,
// an image ID, an origin), BMP (top-down ones too), GIF (its first frame), PSD, PNM. Rows come
// top first as each file's header says.
DecodedPicture decodeOther(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The header is parsed even when the file is not a TGA, because otherFormatOf names what the
    // leading bytes look like. That name chooses the messages below and the format reported.
    const tga::Header header = tga::readHeader(path);
    const char* other = tga::otherFormatOf(header);
    const std::string kind = other ? other : "";
    int w = 0, h = 0, channels = 0;
    // stb_image takes its length as an int, so a larger buffer is treated as unreadable before any
    // call.
    if (bytes.size() > size_t(INT32_MAX) ||
        !stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        const std::string what = unreadableKind(bytes);
        std::string saveAs;
        // The most specific advice wins: a recognised unreadable format, then a BMP's own kind,
        // then an stb failure on GIF or PSD, then any named picture format.
        if (!what.empty()) {
            saveAs = what + ": save it as PNG";
        } else if (kind == "a BMP picture") {
            saveAs = bmpKind(bytes) + ": save it as PNG";
        } else if (kind == "a GIF picture" || kind == "a Photoshop picture") {
            saveAs = kind + " that stb_image cannot read (" + stbi_failure_reason() +
                     "): save it as PNG";
        } else if (kind.find("picture") != std::string::npos) {
            saveAs = kind + ", which no decoder of the kit reads: save it as PNG";
        }
        if (!saveAs.empty()) {
            throw ImportError(path + " is " + saveAs, saveAs);
        }
        if (!kind.empty()) {
            throw ImportError(path + " is " + kind + ", not a picture");
        }
        throw ImportError(path + " is not a picture import can read (PNG, JPEG, TGA, BMP, GIF, "
                                 "PSD)");
    }
    // A BMP stored top row first gives a negative height here.
    checkSize(path, uint64_t(std::abs(int64_t(w))), uint64_t(std::abs(int64_t(h))));
    // Asking for 4 channels makes stb_image give RGBA whatever the file holds. w and h are set
    // again here, positive.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const std::string saveAs = kind == "a BMP picture" ? bmpKind(bytes) + ": save it as PNG"
                                   : !kind.empty() ? kind + " that stb_image cannot read (" +
                                                         stbi_failure_reason() + "): save it as PNG"
                                                   : "";
        if (!saveAs.empty()) {
            throw ImportError(path + " is " + saveAs, saveAs);
        }
        throw ImportError(path + ": a damaged picture (" + stbi_failure_reason() + ")");
    }
    DecodedPicture out;
    out.image.width = w;
    out.image.height = h;
    out.image.rgba.assign(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    // "a BMP picture" names the format in its second word.
    const std::string named = other ? kind : "a TGA picture";
    const size_t word = named.find(' ') + 1;
    out.format = named.substr(word, named.find(' ', word) - word);
    return out;
}

} // namespace

DecodedPicture decodePicture(const std::string& path) {
    const std::vector<uint8_t> bytes = readWholeFile(path);
    // Decoders are tried in a fixed order. Files with a PNG or JPEG signature never reach the TGA
    // readers, and the show's strict reader runs before stb_image, so a file the show reads is
    // taken exactly as the show gets it.
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        return decodePng(path, bytes);
    }
    if (startsWith(bytes, "\xff\xd8\xff", 3)) {
        return decodeJpeg(path, bytes);
    }
    DecodedPicture out;
    if (!decodeStrictTga(path, out)) {
        out = decodeOther(path, bytes);
    }
    // This holds both for strict TGAs and for those stb_image read, since decodeOther reports them
    // as "TGA" too.
    if (out.format == "TGA") {
        out.tgaRows = judgeRowOrder(bytes);
    }
    return out;
}

Rgba8Image flippedVertically(const Rgba8Image& image) {
    Rgba8Image out = image;
    // Each output row y takes source row height - 1 - y whole, in one copy.
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(&out.rgba[size_t(y) * row], &image.rgba[size_t(image.height - 1 - y) * row],
                    row);
    }
    return out;
}

Rgba8Image resampled(const Rgba8Image& image, int width, int height) {
    // Same size returns an unfiltered copy, so an import at its own size keeps its exact pixels.
    if (width == image.width && height == image.height) {
        return image;
    }
    Rgba8Image out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    // Naming channel 3 as alpha makes stbir weight colour by it. Fully opaque pictures are treated
    // as having none.
    const int alpha = hasTransparency(image) ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    if (!stbir_resize_uint8_srgb(image.rgba.data(), image.width, image.height, 0, out.rgba.data(),
                                 width, height, 0, 4, alpha, 0)) {
        throw ImportError("cannot resample to " + std::to_string(width) + " x " +
                          std::to_string(height));
    }
    return out;
}

bool hasTransparency(const Rgba8Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> encodeForShow(const Rgba8Image& image, UprightRows rows, TgaFormat& chosen) {
    // 32 bits only when at least one alpha is not 255; otherwise 24 bits drop alpha altogether.
    const int bits = hasTransparency(image) ? 32 : 24;
    // TGA stores width and height in 16 bits, hence 65535; the byte limit is the show's own.
    if (image.width > 65535 || image.height > 65535 ||
        uint64_t(image.width) * image.height * (bits / 8) > tga::MaxImageBytes) {
        throw ImportError(std::to_string(image.width) + " x " + std::to_string(image.height) +
                          " is more than the show reads; choose a smaller --size, or --fit");
    }
    const bool topFirst = rows == UprightRows::TopFirst;
    TgaFormat raw{2, bits, topFirst}, rle{10, bits, topFirst};
    std::vector<uint8_t> packed = encodeTga(image, rle);
    std::vector<uint8_t> plain = encodeTga(image, raw);
    // Both encodings are made and the smaller kept; on a tie the uncompressed one wins. chosen
    // reports which was used.
    if (packed.size() < plain.size()) {
        chosen = rle;
        return packed;
    }
    chosen = raw;
    return plain;
}

// Shapes count as different once one is over 3% wider than the other. 16:9 (1.778) against 16:10
// (1.6) gives a factor of 1.111, which differs.
const double MaxShapeDifference = 0.03;

namespace {

// How far apart two shapes are, as a factor of 1 or more.
double shapeFactor(double a, double b) {
    return a > b ? a / b : b / a;
}

struct Sides {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// "46 columns at the left and 47 at the right", "1 row at the bottom".
std::string sidesText(const Sides& s) {
    // Only the first side names its unit, and the plural is added when the count is not 1. A zero
    // on one side leaves only the other. Callers use this only when some side is non-zero.
    auto two = [](int a, int b, const char* unit, const char* first, const char* second) {
        auto one = [unit](int n, const char* side) {
            return std::to_string(n) + " " + unit + (n == 1 ? "" : "s") + " at the " + side;
        };
        if (a == 0 || b == 0) {
            return a == 0 ? one(b, second) : one(a, first);
        }
        return one(a, first) + " and " + std::to_string(b) + " at the " + second;
    };
    // Columns when any were cut or added at the sides, otherwise rows; a single fit touches only
    // one pair.
    return s.left + s.right > 0 ? two(s.left, s.right, "column", "left", "right")
                                : two(s.top, s.bottom, "row", "top", "bottom");
}

void checkBytes(const std::string& what, int64_t width, int64_t height) {
    // Taken as unsigned 64-bit, so padded sizes over int range still compare correctly. The
    // message starts with the caller's word.
    if (uint64_t(width) * uint64_t(height) * 4 > MaxImportBytes) {
        throw ImportError(what + " it would be " + std::to_string(width) + " x " +
                          std::to_string(height) +
                          " pixels, more than import takes (16384 x 16384); --crop or --stretch "
                          "keep it smaller");
    }
}

// The picture cut to `shape` (width / height), centred.
Rgba8Image croppedTo(const Rgba8Image& in, double shape, Sides& cut) {
    const double own = double(in.width) / in.height;
    int x = 0, y = 0, w = in.width, h = in.height;
    // Cutting 1000 x 500 to 16:9 gives w = lround(500 * 1.778) = 889 and x = (1000 - 889) / 2 =
    // 55. The left loses 55 columns and the right 56: the odd column goes right.
    if (own > shape) {
        // max keeps at least one column or row for extreme shapes.
        w = std::max(1, int(std::lround(in.height * shape)));
        x = (in.width - w) / 2;
        cut = {x, in.width - w - x, 0, 0};
    } else {
        h = std::max(1, int(std::lround(in.width / shape)));
        y = (in.height - h) / 2;
        cut = {0, 0, y, in.height - h - y};
    }
    Rgba8Image out{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int row = 0; row < h; ++row) {
        std::memcpy(&out.rgba[size_t(row) * w * 4], &in.rgba[(size_t(row + y) * in.width + x) * 4],
                    size_t(w) * 4);
    }
    return out;
}

// The whole picture in `shape`, centred, with bars of `colour` (RGBA) around it.
Rgba8Image paddedTo(const Rgba8Image& in, double shape, const uint8_t colour[4], Sides& bars) {
    const double own = double(in.width) / in.height;
    int64_t w = in.width, h = in.height;
    if (own > shape) {
        // Sides are computed in 64 bits and never shrink below the picture's own, so only bars are
        // added. Padding 1000 x 1000 to 16:9 gives w = 1778, with 389 columns of bars on each
        // side.
        h = std::max<int64_t>(in.height, std::llround(in.width / shape));
    } else {
        w = std::max<int64_t>(in.width, std::llround(in.height * shape));
    }
    // Checked before the buffer is made, so an oversized result throws instead of allocating.
    checkBytes("padded", w, h);
    const int x = int((w - in.width) / 2), y = int((h - in.height) / 2);
    bars = {x, int(w) - in.width - x, y, int(h) - in.height - y};
    Rgba8Image out{int(w), int(h), std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        std::memcpy(&out.rgba[i], colour, 4);
    }
    for (int row = 0; row < in.height; ++row) {
        std::memcpy(&out.rgba[(size_t(row + y) * size_t(w) + size_t(x)) * 4],
                    &in.rgba[size_t(row) * in.width * 4], size_t(in.width) * 4);
    }
    return out;
}

// The three colours parseColour knows by name are named. Others are written as hex, with alpha
// only when it is not 255.
std::string colourName(const uint8_t c[4]) {
    if (c[3] == 0) {
        return "transparent";
    }
    if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 255) {
        return "black";
    }
    if (c[0] == 255 && c[1] == 255 && c[2] == 255 && c[3] == 255) {
        return "white";
    }
    char text[16];
    if (c[3] == 255) {
        std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    } else {
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c[0], c[1], c[2], c[3]);
    }
    return text;
}

// Named colours are matched case-insensitively before the hex forms. On false, out is left
// unchanged.
bool parseColour(std::string text, uint8_t out[4]) {
    for (char& ch : text) {
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    }
    const struct {
        const char* name;
        uint8_t rgba[4];
    } named[] = {
        {"black", {0, 0, 0, 255}}, {"white", {255, 255, 255, 255}}, {"transparent", {0, 0, 0, 0}}};
    for (const auto& n : named) {
        if (text == n.name) {
            std::memcpy(out, n.rgba, 4);
            return true;
        }
    }
    if (!text.empty() && text[0] == '#') {
        text.erase(0, 1);
    }
    // Accepts hex digits only, an optional leading '#' aside. "#F80" doubles each digit to
    // "ff8800".
    if (text.empty() || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    if (text.size() == 3) {
        text = {text[0], text[0], text[1], text[1], text[2], text[2]};
    }
    if (text.size() != 6 && text.size() != 8) {
        return false;
    }
    // Alpha is set to opaque first, so six digits give 255 and eight digits write it over.
    out[3] = 255;
    for (size_t k = 0; k < text.size() / 2; ++k) {
        out[k] = uint8_t(std::stoul(text.substr(k * 2, 2), nullptr, 16));
    }
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    unsigned w = 0, h = 0;
    char x = 0, rest = 0;
    // Exactly three fields must convert: a fourth, trailing character makes the count 4, so
    // "640x480x" and "640x480 " are rejected.
    if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &rest) != 3 || x != 'x' || w == 0 ||
        h == 0 || w > 65535 || h > 65535) {
        return false;
    }
    width = int(w), height = int(h);
    return true;
}

bool parseScreen(const std::string& text, double& shape) {
    double w = 0, h = 0;
    char between = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%lf%c%lf%c", &w, &between, &h, &rest) != 3 ||
        (between != ':' && between != 'x') || !(w > 0) || !(h > 0) || w / h > 100 || h / w > 100) {
        return false;
    }
    shape = w / h;
    return true;
}

bool powerOfTwo(int v) {
    // Clearing the lowest set bit leaves zero only for powers of two: 512 passes, 576 does not.
    return v > 0 && (v & (v - 1)) == 0;
}

} // namespace

// Returns false for an argument it does not know and leaves i alone. value() moves i onto the
// option's argument, so the caller's next step skips it.
bool parseImportOption(const std::vector<std::string>& args, size_t& i, ImportOptions& o) {
    const std::string& a = args[i];
    auto value = [&](const char* wants) -> const std::string& {
        if (i + 1 >= args.size()) {
            throw ImportError(a + " wants " + wants);
        }
        return args[++i];
    };
    // Giving the same shape twice is allowed; two different ones throw whichever order they come
    // in.
    auto shape = [&](ShapeChoice choice) {
        if (o.shape != ShapeChoice::Auto && o.shape != choice) {
            throw ImportError("--crop, --pad or --stretch: one of them");
        }
        o.shape = choice;
    };
    auto rows = [&](RowChoice choice) {
        if (o.rows != RowChoice::Auto && o.rows != choice) {
            throw ImportError("--flip or --no-flip, not both");
        }
        o.rows = choice;
    };
    if (a == "--size") {
        if (!parseSize(value("WxH"), o.width, o.height)) {
            throw ImportError("--size wants WxH, each side 1 to 65535");
        }
        // The conflict is caught in both orders: here when --fit came first, and below when --size
        // did.
        if (o.fit) {
            throw ImportError("--size or --fit, not both");
        }
    } else if (a == "--fit") {
        if (o.width > 0) {
            throw ImportError("--size or --fit, not both");
        }
        o.fit = true;
    } else if (a == "--flip") {
        rows(RowChoice::Flip);
    } else if (a == "--no-flip") {
        rows(RowChoice::NoFlip);
    } else if (a == "--crop") {
        shape(ShapeChoice::Crop);
    } else if (a == "--pad") {
        shape(ShapeChoice::Pad);
    } else if (a == "--stretch") {
        shape(ShapeChoice::Stretch);
    } else if (a == "--pad-colour" || a == "--pad-color") {
        if (!parseColour(value("a colour"), o.padColour)) {
            throw ImportError(a + " wants black, white, transparent or #rrggbb (#rrggbbaa)");
        }
        o.padColourGiven = true;
        // A pad colour implies --pad, and so conflicts with --crop or --stretch.
        shape(ShapeChoice::Pad);
    } else if (a == "--screen") {
        if (!parseScreen(value("W:H"), o.screen)) {
            throw ImportError("--screen wants the screen's shape as W:H, such as 16:10");
        }
    } else {
        return false;
    }
    return true;
}

ImportOutcome importPicture(const std::string& picture, const ShowFile& file,
                            const std::string& dir, const ImportOptions& o) {
    // With "/" throughout, as the show's own names are written: Windows takes it, and a path of
    // mixed separators reads as a mistake.
    std::string out = genericPathString(filePath(dir.empty() ? "." : dir));
    // The separator is added only when missing, so a directory of "out/" does not become "out//".
    if (out.back() != '/') {
        out += '/';
    }
    out += file.path;

    const DecodedPicture decoded = decodePicture(picture);
    Rgba8Image image = decoded.image;
    const bool tga = decoded.format == "TGA";
    const RowOrder& tgaRows = decoded.tgaRows;
    // An explicit --flip always turns the picture and --no-flip never does. Only a TGA left on
    // Auto is turned, and only when its row order was judged to come from ImageMagick 6.
    bool turn = o.rows == RowChoice::Flip;
    if (tga && o.rows == RowChoice::Auto) {
        turn = tgaRows.writer == RowWriter::ImageMagick6;
    }
    if (turn) {
        image = flippedVertically(image);
    }

    // The shape the show draws the file at, and how the picture is fitted to it.
    const double target = shapeOnScreen(file, o.screen);
    const double own = double(image.width) / image.height;
    // The picture's shape is taken after any turn; a vertical flip keeps its sides, so it makes no
    // difference.
    const bool differs = shapeFactor(own, target) > 1.0 + MaxShapeDifference;
    std::error_code ec;
    // The error_code form of equivalent keeps a missing output file from throwing; it then counts
    // as not the same file.
    const bool itself =
        decoded.showReads && std::filesystem::equivalent(filePath(picture), filePath(out), ec);
    ShapeChoice shape = o.shape;
    if (shape == ShapeChoice::Auto) {
        // A file the show already reads there is drawn at the slot's shape, whatever its own.
        shape = differs && !itself ? ShapeChoice::Crop : ShapeChoice::Stretch;
    }
    const std::string where = shapeName(target) + ", the shape the show draws " + file.path +
                              " at on a " + shapeName(o.screen) + " screen";
    // Asked for, a crop or bars meet the shape to the pixel; unasked, only past a few per cent.
    const bool fitted = differs || o.shape != ShapeChoice::Auto;
    std::string shapeLine;
    Sides sides;
    auto anySide = [&sides] { return sides.left + sides.right + sides.top + sides.bottom > 0; };
    if (shape == ShapeChoice::Crop && fitted) {
        image = croppedTo(image, target, sides);
        if (anySide()) {
            shapeLine = "  cropped to " + where + ": cut " + sidesText(sides) +
                        (o.shape == ShapeChoice::Auto
                             ? "; --pad keeps the whole picture, --stretch stretches it"
                             : "");
        }
    } else if (shape == ShapeChoice::Pad && fitted) {
        uint8_t colour[4] = {0, 0, 0, 255};
        if (o.padColourGiven) {
            std::memcpy(colour, o.padColour, 4);
        } else if (drawnOverOthers(file)) {
            colour[3] = 0;
        }
        image = paddedTo(image, target, colour, sides);
        if (anySide()) {
            shapeLine =
                "  padded to " + where + ": " + colourName(colour) + " bars of " + sidesText(sides);
        }
    } else if (differs && o.shape == ShapeChoice::Stretch) {
        shapeLine = "  stretched from " + shapeName(own) + " to " + where;
    } else if (differs && itself) {
        shapeLine = "  kept at " + shapeName(target) +
                    ", as the show draws it now; --crop or --pad fit its " + shapeName(own) +
                    " of pixels instead";
    }

    const PictureSpec* pack = packPictureOf(file);
    int width = o.width, height = o.height;
    // --fit takes the pack's stored size for this file. When the file has no pack picture, width
    // stays 0 and nothing is resampled.
    if (o.fit && pack) {
        width = pack->width, height = pack->height;
    }
    if (width > 0) {
        image = resampled(image, width, height);
    }
    TgaFormat form;
    // The file's upright row order chooses the descriptor bit, and form is set to the encoding
    // written.
    const std::vector<uint8_t> bytes = encodeForShow(image, file.upright, form);
    writeFileAtomically(out, bytes);

    ImportOutcome outcome;
    outcome.written = out;
    auto line = [&](const std::string& text) { outcome.lines.push_back(text); };
    line("Wrote " + out + ": " + std::to_string(image.width) + " x " +
         std::to_string(image.height) + ", " + std::to_string(form.bitsPerPixel) + "-bit, " +
         (form.imageType == 10 ? "run-length" : "uncompressed") + ", " +
         rowOrderName(file.upright) + ", as the show draws " + file.path + " upright");
    std::string from = "  from " + picture + ": " + decoded.format + ", " +
                       std::to_string(decoded.image.width) + " x " +
                       std::to_string(decoded.image.height);
    if (!decoded.colours.empty()) {
        from += ", " + decoded.colours + " turned to RGB";
    }
    if (!decoded.orientation.empty()) {
        from += ", turned upright by its " + decoded.orientation;
    }
    // The report names only an explicit flip here; an automatic one gets its own explanatory line
    // below.
    if (turn && o.rows == RowChoice::Flip) {
        from += ", turned upside down (--flip)";
    }
    if (!shapeLine.empty()) {
        from += shape == ShapeChoice::Crop  ? ", cropped"
                : shape == ShapeChoice::Pad ? ", padded"
                                            : "";
    }
    // Compared with the decoded size, not the size after cropping or padding.
    if (width > 0 && (width != decoded.image.width || height != decoded.image.height)) {
        from += ", resampled";
    }
    line(from);
    if (turn && o.rows == RowChoice::Auto) {
        line("  turned upside down: probably written by ImageMagick 6, which stores its rows top "
             "first while its header says bottom first (--no-flip takes the header's word)");
    }
    if (!shapeLine.empty()) {
        line(shapeLine);
    }
    if (tga && o.rows == RowChoice::Auto && tgaRows.writer == RowWriter::Unknown) {
        line("note: " + picture +
             " was read bottom row first, as its header says, but nothing in it tells which "
             "program wrote it (no TGA 2.0 footer, not ImageMagick 6's way), so its rows may run "
             "the other way: if `show-assets sheet` shows it upside down, import it again with "
             "--flip");
    }
    if (!decoded.warning.empty()) {
        line("note: " + decoded.warning + " (" + picture + ")");
    }
    // The pack's own size is offered only when the file has a pack picture.
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height)) {
        line("note: " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " is not a power of two on each side; OpenGL 1.1 drivers show it blank" +
             (pack ? " (--fit makes it " + std::to_string(pack->width) + " x " +
                         std::to_string(pack->height) + ")"
                   : std::string()));
    }
    if (file.role == FileRole::FishPicture) {
        line(std::string("note: the show reads ") + file.path +
             " only with the fish tableau, which its timeline never shows");
    } else if (scenesShowing(file).empty()) {
        line(std::string("note: the show loads ") + file.path + ", but no scene shows it");
    }
    return outcome;
}

} // namespace art
