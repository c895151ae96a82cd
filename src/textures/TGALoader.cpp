#include "textures/TGALoader.h"

#include "textures/FatalReport.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

namespace tga {

const char* messageOf(Failure failure) {
    switch (failure) {
    case Failure::None:
        return nullptr;
    case Failure::Open:
        return "could not open texture file";
    case Failure::FileHeader:
        return "Could not read file header";
    case Failure::ImageType:
        return "TGA file be type 2 or type 10: Invalid Image";
    case Failure::InfoHeader:
        return "Could not read info header";
    case Failure::Info:
        return "Invalid texture information";
    case Failure::Allocation:
        return "Could not allocate memory for image";
    case Failure::ImageData:
        return "Could not read image data";
    case Failure::RleHeader:
        return "Could not read RLE header";
    case Failure::TooManyPixels:
        return "Too many Pixels read";
    }
    return "unknown failure";
}

Failure failureOf(Check check) {
    switch (check) {
    case Check::Passed:
        return Failure::None;
    case Check::Open:
        return Failure::Open;
    case Check::FileHeader:
        return Failure::FileHeader;
    case Check::ImageType:
        return Failure::ImageType;
    case Check::InfoHeader:
        return Failure::InfoHeader;
    case Check::Info:
        return Failure::Info;
    case Check::Allocation:
        return Failure::Allocation;
    case Check::PixelData:
    case Check::RawValue:
    case Check::RunValue:
        return Failure::ImageData;
    case Check::RleHeader:
        return Failure::RleHeader;
    case Check::RawPastImage:
    case Check::RunPastImage:
        return Failure::TooManyPixels;
    }
    return Failure::ImageData;
}

namespace {

// The two accepted file headers (bytes 0 to 11): no image ID, no colour map, zero origin, and
// image type 2 (uncompressed true colour) or 10 (run-length true colour).
const uint8_t uncompressedTGAHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t compressedTGAHeader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

enum class Kind { Uncompressed, Compressed, Other };

// Opens the file for binary reading, or gives nullptr. A folder counts as a file that cannot be
// opened: on Linux it opens as a stream and fails only at the first read, on Windows it does not
// open at all, and either way it holds no picture.
std::FILE* openFile(const std::string& fileName) {
    std::error_code ec;
    if (std::filesystem::is_directory(fileName, ec)) {
        return nullptr;
    }
    return std::fopen(fileName.c_str(), "rb");
}

// Reads a stream through one large buffer, so that a run-length file costs one library call per
// buffer rather than one per packet and pixel. Large reads go straight into the caller's memory.
class Reader {
  public:
    static constexpr size_t Capacity = 64 * 1024;

    Reader(std::FILE* file, bool closeWhenDone)
        : file_(file), closeWhenDone_(closeWhenDone), buffer_(new uint8_t[Capacity]) {}
    ~Reader() { close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Closes the file if this reader owns it; later reads find the end of the stream.
    void close() {
        if (file_ != nullptr && closeWhenDone_) {
            std::fclose(file_);
        }
        file_ = nullptr;
    }

    // Up to `n` bytes into `dst`; returns how many came (fewer only at the end of the stream).
    size_t read(uint8_t* dst, size_t n) {
        size_t done = std::min(n, end_ - begin_);
        std::memcpy(dst, buffer_.get() + begin_, done);
        begin_ += done;
        if (done == n || file_ == nullptr) {
            return done;
        }
        if (n - done >= Capacity) {
            return done + std::fread(dst + done, 1, n - done, file_);
        }
        fill(n - done);
        const size_t more = std::min(n - done, end_ - begin_);
        std::memcpy(dst + done, buffer_.get() + begin_, more);
        begin_ += more;
        return done + more;
    }

    // The next byte, or -1 at the end of the stream.
    int byte() {
        if (begin_ == end_ && !fill(1)) {
            return -1;
        }
        return buffer_[begin_++];
    }

    // The next `n` bytes (n <= Capacity) in one piece, consumed; nullptr when the stream ends
    // before `n` bytes. Valid until the next call.
    const uint8_t* take(size_t n) {
        if (end_ - begin_ < n && !fill(n)) {
            return nullptr;
        }
        const uint8_t* at = buffer_.get() + begin_;
        begin_ += n;
        return at;
    }

  private:
    // Makes at least `want` bytes available, keeping the unread ones; false if the stream ends
    // first (what did come stays available).
    bool fill(size_t want) {
        const size_t kept = end_ - begin_;
        std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        begin_ = 0;
        end_ = kept;
        while (file_ != nullptr && end_ < want) {
            const size_t got = std::fread(buffer_.get() + end_, 1, Capacity - end_, file_);
            if (got == 0) {
                break;
            }
            end_ += got;
        }
        return end_ >= want;
    }

    std::FILE* file_;
    bool closeWhenDone_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

Check readFileHeader(Reader& in, Kind& kind) {
    uint8_t header[12];
    if (in.read(header, sizeof header) != sizeof header) {
        return Check::FileHeader;
    }
    if (std::memcmp(header, uncompressedTGAHeader, sizeof header) == 0) {
        kind = Kind::Uncompressed;
    } else if (std::memcmp(header, compressedTGAHeader, sizeof header) == 0) {
        kind = Kind::Compressed;
    } else {
        kind = Kind::Other;
    }
    return Check::Passed;
}

// Bytes 12 to 17: width, height (little-endian), depth, and the descriptor, which changes
// nothing. Allocates the pixel buffer; its size is computed in 64 bits and capped, so a header
// cannot make the buffer smaller than the image or ask for an absurd allocation.
Check readInfoHeader(Reader& in, Image& image) {
    uint8_t info[6];
    if (in.read(info, sizeof info) != sizeof info) {
        return Check::InfoHeader;
    }
    image.width = info[0] + 256u * info[1];
    image.height = info[2] + 256u * info[3];
    image.bitsPerPixel = info[4];
    if (image.width == 0 || image.height == 0 ||
        (image.bitsPerPixel != 24 && image.bitsPerPixel != 32)) {
        return Check::Info;
    }
    image.format = image.bitsPerPixel == 24 ? 0x1907u : 0x1908u; // GL_RGB, GL_RGBA
    const uint64_t bytes = uint64_t(image.bitsPerPixel / 8) * image.width * image.height;
    if (bytes > MaxImageBytes) {
        return Check::Allocation;
    }
    image.pixels.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!image.pixels) {
        return Check::Allocation;
    }
    return Check::Passed;
}

// Pixel values as stored (blue, green, red, alpha) to red, green, blue, alpha; `src` and `dst`
// may be the same memory.
void storePixels(const uint8_t* src, uint8_t* dst, size_t count, size_t bytesPerPixel) {
    if (bytesPerPixel == 4) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, src + 4 * i, 4);
            v = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
            std::memcpy(dst + 4 * i, &v, 4);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = src[3 * i];
        const uint8_t g = src[3 * i + 1];
        const uint8_t r = src[3 * i + 2];
        dst[3 * i] = r;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = b;
    }
}

// Type 2: the whole pixel data in one read, then blue and red exchanged in place.
Check readUncompressedPixels(Reader& in, Image& image) {
    const size_t bytes = image.byteCount();
    if (in.read(image.pixels.get(), bytes) != bytes) {
        return Check::PixelData;
    }
    storePixels(image.pixels.get(), image.pixels.get(), size_t(image.width) * image.height,
                image.bitsPerPixel / 8);
    return Check::Passed;
}

// Type 10: packets until width x height pixels are stored. A raw packet (header below 128) carries
// header + 1 pixel values, a run packet (128 or more) one value for header - 127 pixels; packets
// run on across row ends. A pixel value is read before the pixel count is tested, and the count
// before every store, so a packet reaching past the image fails at its first pixel too many and
// nothing is written beyond the buffer. What follows the last pixel is never read.
Check readCompressedPixels(Reader& in, Image& image) {
    const size_t bytesPerPixel = image.bitsPerPixel / 8;
    const uint64_t pixelCount = uint64_t(image.width) * image.height;
    uint64_t stored = 0;
    uint8_t* out = image.pixels.get();
    while (stored < pixelCount) {
        const int header = in.byte();
        if (header < 0) {
            return Check::RleHeader;
        }
        const uint64_t left = pixelCount - stored;
        if (header < 128) {
            const size_t packet = size_t(header) + 1;
            const size_t storable = size_t(std::min<uint64_t>(packet, left));
            const uint8_t* values = in.take(storable * bytesPerPixel);
            if (values == nullptr) {
                return Check::RawValue;
            }
            storePixels(values, out, storable, bytesPerPixel);
            out += storable * bytesPerPixel;
            stored += storable;
            if (packet > storable) {
                // The next value is still read first: a file that stops inside it says so.
                return in.take(bytesPerPixel) == nullptr ? Check::RawValue : Check::RawPastImage;
            }
        } else {
            const size_t run = size_t(header) - 127;
            const uint8_t* value = in.take(bytesPerPixel);
            if (value == nullptr) {
                return Check::RunValue;
            }
            if (run > left) {
                return Check::RunPastImage;
            }
            uint8_t pixel[4];
            storePixels(value, pixel, 1, bytesPerPixel);
            if (bytesPerPixel == 4) {
                uint32_t v;
                std::memcpy(&v, pixel, 4);
                for (size_t i = 0; i < run; ++i) {
                    std::memcpy(out + 4 * i, &v, 4);
                }
            } else {
                for (size_t i = 0; i < run; ++i) {
                    out[3 * i] = pixel[0];
                    out[3 * i + 1] = pixel[1];
                    out[3 * i + 2] = pixel[2];
                }
            }
            out += run * bytesPerPixel;
            stored += run;
        }
    }
    return Check::Passed;
}

Check readUncompressed(Reader& in, Image& image) {
    const Check failed = readInfoHeader(in, image);
    return failed != Check::Passed ? failed : readUncompressedPixels(in, image);
}

Check readCompressed(Reader& in, Image& image) {
    const Check failed = readInfoHeader(in, image);
    return failed != Check::Passed ? failed : readCompressedPixels(in, image);
}

Check readAll(Reader& in, Image& image) {
    Kind kind = Kind::Other;
    const Check failed = readFileHeader(in, kind);
    if (failed != Check::Passed) {
        return failed;
    }
    switch (kind) {
    case Kind::Uncompressed:
        return readUncompressed(in, image);
    case Kind::Compressed:
        return readCompressed(in, image);
    case Kind::Other:
        break;
    }
    return Check::ImageType;
}

} // namespace

Failure readStream(std::FILE* file, Image& out) {
    out = Image{};
    Reader in(file, false);
    const Failure failure = failureOf(readAll(in, out));
    if (failure != Failure::None) {
        out = Image{};
    }
    return failure;
}

Failure readFile(const std::string& fileName, Image& out) {
    out = Image{};
    std::FILE* file = openFile(fileName);
    if (file == nullptr) {
        return Failure::Open;
    }
    Reader in(file, true);
    const Failure failure = failureOf(readAll(in, out));
    if (failure != Failure::None) {
        out = Image{};
    }
    return failure;
}

} // namespace tga

TextureImage::TextureImage(std::string name) : fileName(std::move(name)) {
    glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    priority = 0.0f;
    glPrioritizeTextures(1, &textureName, &priority);
}

TextureImage::~TextureImage() {
    glDeleteTextures(1, &textureName);
    delete[] pixels;
}

namespace {

using tga::Failure;

void takeImage(TextureImage* record, tga::Image& image) {
    record->width = image.width;
    record->height = image.height;
    record->bitsPerPixel = image.bitsPerPixel;
    record->format = image.format;
    record->pixels = image.pixels.release();
}

// Each decoder keeps its own copy of every check, each reported on a line of its own, so a
// report's line tells which check failed. Both close the file before anything else happens.
void loadUncompressedTGA(TextureImage* record, tga::Reader& in) {
    tga::Image image;
    const tga::Check failed = tga::readUncompressed(in, image);
    in.close();
    switch (failed) {
    case tga::Check::Passed:
        break;
    case tga::Check::InfoHeader:
        REPORT_FAILURE(tga::messageOf(Failure::InfoHeader));
    case tga::Check::Info:
        REPORT_FAILURE(tga::messageOf(Failure::Info));
    case tga::Check::Allocation:
        REPORT_FAILURE(tga::messageOf(Failure::Allocation));
    case tga::Check::PixelData:
        REPORT_FAILURE(tga::messageOf(Failure::ImageData));
    default:
        // The checks of the compressed decoder and of loadTGA itself: never met here.
        break;
    }
    takeImage(record, image);
}

void loadCompressedTGA(TextureImage* record, tga::Reader& in) {
    tga::Image image;
    const tga::Check failed = tga::readCompressed(in, image);
    in.close();
    switch (failed) {
    case tga::Check::Passed:
        break;
    case tga::Check::InfoHeader:
        REPORT_FAILURE(tga::messageOf(Failure::InfoHeader));
    case tga::Check::Info:
        REPORT_FAILURE(tga::messageOf(Failure::Info));
    case tga::Check::Allocation:
        REPORT_FAILURE(tga::messageOf(Failure::Allocation));
    case tga::Check::RleHeader:
        REPORT_FAILURE(tga::messageOf(Failure::RleHeader));
    case tga::Check::RawValue:
        REPORT_FAILURE(tga::messageOf(Failure::ImageData));
    case tga::Check::RawPastImage:
        REPORT_FAILURE(tga::messageOf(Failure::TooManyPixels));
    case tga::Check::RunValue:
        REPORT_FAILURE(tga::messageOf(Failure::ImageData));
    case tga::Check::RunPastImage:
        REPORT_FAILURE(tga::messageOf(Failure::TooManyPixels));
    default:
        // The checks of the uncompressed decoder and of loadTGA itself: never met here.
        break;
    }
    takeImage(record, image);
}

} // namespace

TextureImage* loadTGA(std::string fileName) {
    std::FILE* file = tga::openFile(fileName);
    if (file == nullptr) {
        REPORT_FAILURE(tga::messageOf(Failure::Open));
    }
    tga::Reader in(file, true);
    tga::Kind kind = tga::Kind::Other;
    if (tga::readFileHeader(in, kind) != tga::Check::Passed) {
        in.close();
        REPORT_FAILURE(tga::messageOf(Failure::FileHeader));
    }
    TextureImage* record = new TextureImage(fileName);
    if (kind == tga::Kind::Uncompressed) {
        loadUncompressedTGA(record, in);
    } else if (kind == tga::Kind::Compressed) {
        loadCompressedTGA(record, in);
    } else {
        delete record;
        in.close();
        REPORT_FAILURE(tga::messageOf(Failure::ImageType));
    }
    return record;
}
