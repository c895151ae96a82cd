#pragma once
// The strict TGA reader: true-colour files only, uncompressed (type 2) or run-length (type 10),
// 24 or 32 bits a pixel, no image ID, no colour map, zero origin. Pixels come out red, green,
// blue (and alpha), rows in file order: the usual bottom-row-first file puts its bottom row first.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tga {

// A decoded picture, as the reader core gives it.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;         // 24 or 32
    uint32_t format = 0;               // GL_RGB (0x1907) or GL_RGBA (0x1908)
    std::unique_ptr<uint8_t[]> pixels; // width * height * bitsPerPixel / 8 bytes
    size_t byteCount() const { return size_t(width) * height * (bitsPerPixel / 8); }
};

// The largest pixel buffer the reader will make, 1 GiB: a policy of this reader, not a limit of
// OpenGL. A header may ask for up to 4 x 65535 x 65535 bytes (16 GiB, more than 32 bits can
// count); one asking for more than this cap is refused with "Could not allocate memory for image"
// before anything is allocated, as a failed allocation would be. The cap keeps a damaged or
// hostile header from taking the machine's memory, and it is far above any picture the show
// needs. It says nothing of what OpenGL can take: the largest texture side is the
// implementation's own (GL_MAX_TEXTURE_SIZE; OpenGL 1.1 promises only 64, current ones give 8192
// to 32768), and the upload does not check it, so a picture that loads may still not show.
// A picture that loads has at most 268435456 pixels at 32 bits and 357913941 at 24 bits: the
// largest square ones are 16384 x 16384 at 32 bits and 18918 x 18918 at 24 bits, the widest
// 65535 x 4096 and 65535 x 5461.
constexpr uint64_t MaxImageBytes = uint64_t(1) << 30;

// Why a file cannot be read, in the order the reader meets them.
enum class Failure {
    None,
    Open,          // the file cannot be opened, or the path names a folder
    FileHeader,    // fewer than 12 bytes
    ImageType,     // the first 12 bytes match neither accepted header
    InfoHeader,    // fewer than 6 more bytes
    Info,          // a side of 0, or a depth other than 24 and 32
    Allocation,    // the pixel buffer cannot be (or, above MaxImageBytes, will not be) made
    ImageData,     // the pixel data, or a run-length pixel value, ends early
    RleHeader,     // the run-length data ends where a packet must start
    TooManyPixels, // a run-length packet reaches past the last pixel
};
// Which check of the reader a file failed: loadTGA's own (the file header), then those of the
// decoder for the file's type. Each check has its own report line in the show; several share a
// failure and so a message (the uncompressed data, a raw or a run value ending early).
enum class Check {
    Passed,
    Open,         // the file cannot be opened, or the path names a folder
    FileHeader,   // fewer than 12 bytes
    ImageType,    // matches neither accepted header
    InfoHeader,   // either decoder: fewer than 6 more bytes
    Info,         // either decoder: a side of 0, a depth other than 24 and 32
    Allocation,   // either decoder: the pixel buffer
    PixelData,    // uncompressed: the pixel data ends early
    RleHeader,    // compressed: no byte where a packet must start
    RawValue,     // compressed: a raw packet's pixel value ends early
    RawPastImage, // compressed: a raw packet reaches past the last pixel
    RunValue,     // compressed: a run packet's value ends early
    RunPastImage, // compressed: a run packet reaches past the last pixel
};
// The failure, and so the message, of a check (Failure::None for Passed).
Failure failureOf(Check check);

// The message the show's fatal report gives for a failure ("could not open texture file", ...);
// nullptr for None.
const char* messageOf(Failure failure);

// The reader core. Fills `out` and returns Failure::None, or returns the failure and leaves `out`
// empty. Touches no GL state.
Failure readFile(const std::string& fileName, Image& out);
// The same from an open stream positioned at the file's first byte; does not close it.
Failure readStream(std::FILE* file, Image& out);

} // namespace tga

// The record the show's texture upload gets from loadTGA.
class TextureImage {
  public:
    explicit TextureImage(std::string name);
    virtual ~TextureImage();
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t format = 0;
    uint32_t textureName = 0;
    uint8_t* pixels = nullptr;
    std::string fileName;
    float priority = 0.0f;
};

// Reads the file into a new record that the caller owns. Every failure is a fatal report
// ("Assertion failed: false && \"<message>\", file src/textures/TGALoader.cpp, line <n>").
TextureImage* loadTGA(std::string fileName);
