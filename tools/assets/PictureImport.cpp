#include "PictureImport.h"

#include "platform/FilePath.h"
#include "textures/TGALoader.h"
#include "textures/TGAHeader.h"

#include <libexif/exif-data.h>
#include <jpeglib.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_resize.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace art {

const uint64_t MaxImportBytes = tga::MaxImageBytes;

namespace {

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
    if (in.bad()) {
        throw ImportError("cannot read " + path);
    }
    return bytes;
}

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
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        throw ImportError(path + ": not a PNG libpng can read (" + png.message + ")");
    }
    if (uint64_t(png.width) * png.height * 4 > MaxImportBytes) {
        png_image_free(&png);
        checkSize(path, png.width, png.height);
    }
    png.format = PNG_FORMAT_RGBA;
    DecodedPicture out;
    out.format = "PNG";
    out.image.width = int(png.width);
    out.image.height = int(png.height);
    out.image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.image.rgba.data(), 0, nullptr)) {
        throw ImportError(path + ": a damaged PNG (" + png.message + ")");
    }
    if (png.warning_or_error & PNG_IMAGE_WARNING) {
        out.warning = std::string("libpng: ") + png.message;
    }
    return out;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a file cut short, stray bytes) leave a picture that libjpeg still completes, grey where
// the data ran out: the first one is kept for the person to see.
void jpegWarning(j_common_ptr info, int level) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level == -1 && errors->manager.num_warnings++ == 0) {
        (*info->err->format_message)(info, errors->warning);
    }
}

// The orientation tag of an APP1 Exif block, 1 (upright) when there is none.
int exifOrientation(const jpeg_saved_marker_ptr markers) {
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
        return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    return 1;
}

// Decodes into `out` (RGBA). libjpeg reports errors by longjmp, so nothing in this function owns
// memory across the calls that can fail but the decompressor itself and the caller's `out`.
// Returns false with `errors.message` set.
bool decodeJpegInto(const std::vector<uint8_t>& bytes, Rgba8Image& out, int& orientation,
                    bool& cmyk, JpegErrors& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegWarning;
    errors.message[0] = '\0';
    errors.warning[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    orientation = exifOrientation(info.marker_list);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        cmyk = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (uint64_t(info.image_width) * info.image_height * 4 > MaxImportBytes) {
        std::snprintf(errors.message, sizeof errors.message, "%u x %u: too large to import",
                      info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgba.resize(size_t(out.width) * out.height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.rgba[size_t(info.output_scanline) * out.width * 4];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The picture as EXIF orientation `tag` says it is meant to be seen: 2 mirrored, 3 turned half
// round, 4 upside down, 5 to 8 with rows and columns swapped (6: turn a quarter clockwise).
Rgba8Image oriented(const Rgba8Image& in, int tag) {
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
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            default:
                break;
            }
            std::memcpy(&out.rgba[(size_t(y) * out.width + x) * 4],
                        &in.rgba[(size_t(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

DecodedPicture decodeJpeg(const std::string& path, const std::vector<uint8_t>& bytes) {
    DecodedPicture out;
    out.format = "JPEG";
    JpegErrors errors;
    int orientation = 1;
    bool cmyk = false;
    if (!decodeJpegInto(bytes, out.image, orientation, cmyk, errors)) {
        if (cmyk) {
            throw ImportError(path + ": a CMYK JPEG; save it as RGB first");
        }
        throw ImportError(path + ": a damaged JPEG (" + errors.message + ")");
    }
    if (errors.manager.num_warnings > 0) {
        out.warning = std::string("libjpeg: ") + errors.warning;
    }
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
    if (tga::readFile(path, image) != tga::Failure::None) {
        return false;
    }
    const bool topFirst = tga::readHeader(path).topRowFirst();
    const int w = int(image.width), h = int(image.height);
    const int bytes = int(image.bitsPerPixel / 8);
    out.format = "TGA";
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

// Everything else stb_image reads: TGA of other kinds (colour-mapped, greyscale, 15 and 16 bits,
// an image ID, an origin), BMP, GIF, PSD. Rows come top first as each file's header says.
DecodedPicture decodeOther(const std::string& path, const std::vector<uint8_t>& bytes) {
    const tga::Header header = tga::readHeader(path);
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > size_t(INT32_MAX) ||
        !stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        if (const char* other = tga::otherFormatOf(header)) {
            throw ImportError(path + " is " + other + "; import reads PNG, JPEG and TGA pictures");
        }
        throw ImportError(path + " is not a picture import can read (PNG, JPEG or TGA)");
    }
    checkSize(path, uint64_t(w), uint64_t(h));
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        throw ImportError(path + ": a damaged picture (" + stbi_failure_reason() + ")");
    }
    DecodedPicture out;
    out.image.width = w;
    out.image.height = h;
    out.image.rgba.assign(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    // "a BMP picture" names the format in its second word.
    const char* other = tga::otherFormatOf(header);
    const std::string kind = other ? other : "a TGA picture";
    const size_t word = kind.find(' ') + 1;
    out.format = kind.substr(word, kind.find(' ', word) - word);
    return out;
}

} // namespace

DecodedPicture decodePicture(const std::string& path) {
    const std::vector<uint8_t> bytes = readWholeFile(path);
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
    if (out.format == "TGA") {
        static const char footer[] = "TRUEVISION-XFILE.";
        out.tgaTopRowFirst = tga::readHeader(path).topRowFirst();
        out.tgaFooter =
            bytes.size() >= 18 + sizeof footer &&
            std::memcmp(&bytes[bytes.size() - sizeof footer], footer, sizeof footer) == 0;
    }
    return out;
}

Rgba8Image flippedVertically(const Rgba8Image& image) {
    Rgba8Image out = image;
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(&out.rgba[size_t(y) * row], &image.rgba[size_t(image.height - 1 - y) * row],
                    row);
    }
    return out;
}

Rgba8Image resampled(const Rgba8Image& image, int width, int height) {
    if (width == image.width && height == image.height) {
        return image;
    }
    Rgba8Image out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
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
    const int bits = hasTransparency(image) ? 32 : 24;
    if (image.width > 65535 || image.height > 65535 ||
        uint64_t(image.width) * image.height * (bits / 8) > tga::MaxImageBytes) {
        throw ImportError(std::to_string(image.width) + " x " + std::to_string(image.height) +
                          " is more than the show reads; choose a smaller --size, or --fit");
    }
    const bool topFirst = rows == UprightRows::TopFirst;
    TgaFormat raw{2, bits, topFirst}, rle{10, bits, topFirst};
    std::vector<uint8_t> packed = encodeTga(image, rle);
    std::vector<uint8_t> plain = encodeTga(image, raw);
    if (packed.size() < plain.size()) {
        chosen = rle;
        return packed;
    }
    chosen = raw;
    return plain;
}

} // namespace art
