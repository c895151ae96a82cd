/*
 * Reads a file's size and first 18 bytes without judging them, then answers two questions about
 * that header: whether it opens with another format's signature, and whether its fields hold
 * values that no TGA writer uses. readHeader comes first; otherFormatOf and impossibleHeader read
 * only the Header it returns, and only as many bytes as it got.
 */
#include "textures/TGAHeader.h"

#include "platform/FilePath.h"
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tga {

Header readHeader(const std::string& path) {
    Header h;
    std::error_code ec;
    const auto size = std::filesystem::file_size(filePath(path), ec);
    // With an error_code, file_size reports failure in ec instead of throwing, and the size is
    // then recorded as 0.
    h.fileSize = ec ? 0 : size_t(size);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(h.b), sizeof h.b);
    // A short or unopenable file yields fewer bytes; gcount says how many, and the rest of b stays
    // zero.
    h.have = size_t(in.gcount());
    return h;
}

const char* otherFormatOf(const Header& h) {
    struct Signature {
        const char* magic;
        size_t length;
        size_t at;
        const char* kind;
    };
    // Each of these has a second byte above 1, a colour-map type that no TGA has.
    static const Signature signatures[] = {
        {"\x89PNG\r\n\x1a\n", 8, 0, "a PNG picture"},
        {"\xff\xd8\xff", 3, 0, "a JPEG picture"},
        {"GIF8", 4, 0, "a GIF picture"},
        {"RIFF", 4, 0, nullptr}, // WAV or WebP: told apart by bytes 8 to 11
        {"II*\0", 4, 0, "a TIFF picture"},
        {"MM\0*", 4, 0, "a TIFF picture"},
        {"8BPS", 4, 0, "a Photoshop picture"},
        {"ID3", 3, 0, "an MP3 sound"},
        {"OggS", 4, 0, "an Ogg file"},
        {"fLaC", 4, 0, "a FLAC sound"},
        {"PK\x03\x04", 4, 0, "a ZIP archive"},
        {"%PDF", 4, 0, "a PDF document"},
        {"BM", 2, 0, "a BMP picture"},
    };
    // A signature matches only when enough bytes were read to hold it at its offset, so a short
    // file never matches on its zeroed tail.
    auto at = [&](const char* magic, size_t length, size_t offset) {
        return h.have >= offset + length && std::memcmp(h.b + offset, magic, length) == 0;
    };
    // The first matching entry wins. A RIFF file is named by bytes 8 to 11 and is otherwise called
    // a plain RIFF file.
    for (const Signature& s : signatures) {
        if (!at(s.magic, s.length, s.at)) {
            continue;
        }
        if (s.kind) {
            return s.kind;
        }
        return at("WAVE", 4, 8)   ? "a WAV sound"
               : at("WEBP", 4, 8) ? "a WebP picture"
                                  : "a RIFF file";
    }
    // An MP3 without a tag starts with a frame sync.
    if (h.have >= 2 && h.b[0] == 0xff && (h.b[1] & 0xe0) == 0xe0) {
        return "an MP3 sound";
    }
    return nullptr;
}

bool impossibleHeader(const Header& h) {
    // A file shorter than the header is left to the too-short report.
    if (h.have < 18) {
        return false;
    }
    const int type = h.type();
    const bool knownType =
        type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const int depth = h.depth();
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (h.colourMapType() > 1 || !knownType || !knownDepth) {
        return true;
    }
    if (h.colourMapType() == 1) {
        const int bits = h.colourMapEntryBits();
        return !(bits == 15 || bits == 16 || bits == 24 || bits == 32) || h.colourMapLength() == 0;
    }
    return false;
}

} // namespace tga
