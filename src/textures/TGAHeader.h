#pragma once
// The 18 bytes that open a TGA file, as stored, for the tools that explain a file to the person
// who made it: why the strict reader refuses it, which way its header says the rows run, and what
// the file is when it is not a TGA at all. The show itself never reads the descriptor.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tga {

struct Header {
    size_t fileSize = 0; // bytes in the file; 0 when it cannot be read
    size_t have = 0;     // header bytes present, up to 18
    uint8_t b[18] = {};

    int idLength() const { return b[0]; }
    int colourMapType() const { return b[1]; }
    int type() const { return b[2]; }
    int colourMapLength() const { return b[5] | (b[6] << 8); }
    int colourMapEntryBits() const { return b[7]; }
    int xOrigin() const { return b[8] | (b[9] << 8); }
    int yOrigin() const { return b[10] | (b[11] << 8); }
    int width() const { return b[12] | (b[13] << 8); }
    int height() const { return b[14] | (b[15] << 8); }
    int depth() const { return b[16]; }
    // Descriptor bit 5: the file's first row is the picture's top. Clear: its bottom, the TGA
    // default.
    bool topRowFirst() const { return (b[17] & 0x20) != 0; }
};

// The header of the file at `path`, as far as it goes (`have` says how far).
Header readHeader(const std::string& path);

// What the file is when its first bytes are another format's signature: "a PNG picture",
// "a JPEG picture", "an MP3 sound" ...; nullptr when they are not one we know.
const char* otherFormatOf(const Header& header);

// True for a header that no TGA writer makes: a colour-map type above 1, an image type outside
// 1, 2, 3, 9, 10 and 11, a depth outside 8, 15, 16, 24 and 32, or a colour map of a size that no
// writer uses. Random bytes and other formats nearly always have one of these.
bool impossibleHeader(const Header& header);

} // namespace tga
