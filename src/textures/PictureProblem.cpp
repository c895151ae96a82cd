#include "textures/PictureProblem.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Header {
    size_t fileSize = 0;
    size_t have = 0; // header bytes present, up to 18
    unsigned char b[18] = {};
    int type() const { return b[2]; }
    int width() const { return b[12] | (b[13] << 8); }
    int height() const { return b[14] | (b[15] << 8); }
    int depth() const { return b[16]; }
};

Header readHeader(const std::string& path) {
    Header h;
    std::error_code ec;
    h.fileSize = size_t(fs::file_size(path, ec));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(h.b), sizeof h.b);
    h.have = size_t(in.gcount());
    return h;
}

std::string format(const char* fmt, long a, long b = 0, long c = 0, long d = 0) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

// What the reader's failure means for this file, from its header: the values the show's report
// leaves out.
std::string explain(const std::string& path, tga::Failure failure) {
    using tga::Failure;
    Header h = readHeader(path);
    const std::string size =
        format("%ld x %ld, %ld bits a pixel", h.width(), h.height(), h.depth());
    switch (failure) {
    case Failure::None:
        return "";
    case Failure::Open: {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            return "is a folder, not a file";
        }
        return fs::exists(path, ec) ? "exists but cannot be opened for reading" : "";
    }
    case Failure::FileHeader:
    case Failure::InfoHeader:
        return format("only %ld bytes; a TGA file starts with an 18-byte header", long(h.fileSize));
    case Failure::ImageType:
        if (h.b[0] != 0) {
            return format("has an image ID of %ld bytes", h.b[0]);
        }
        if (h.b[1] != 0) {
            return "has a colour map";
        }
        if (h.type() != 2 && h.type() != 10) {
            const char* kind = h.type() == 1 || h.type() == 9    ? " (colour-mapped)"
                               : h.type() == 3 || h.type() == 11 ? " (greyscale)"
                                                                 : "";
            return format("image type %ld", h.type()) + kind +
                   "; the show reads true-colour type 2 or 10";
        }
        return "a non-zero colour map or origin field in its header";
    case Failure::Info:
        return size + "; the show reads sides above 0 at 24 or 32 bits";
    case Failure::Allocation:
        return size + ": too large";
    case Failure::ImageData:
        if (h.type() == 2) {
            size_t needed = size_t(h.width()) * size_t(h.height()) * size_t(h.depth() / 8);
            return size + format(": %ld bytes of pixels where %ld are needed",
                                 long(h.fileSize > 18 ? h.fileSize - 18 : 0), long(needed));
        }
        return size + ": the run-length data ends inside a pixel";
    case Failure::RleHeader:
        return size + ": the run-length data ends before the last pixel";
    case Failure::TooManyPixels:
        return size + ": a run-length packet runs past the last pixel";
    }
    return "";
}

} // namespace

std::string describeBadPicture(const std::string& path, const std::string& name,
                               tga::Failure failure) {
    if (failure == tga::Failure::None) {
        return "";
    }
    const char* message = tga::messageOf(failure);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return name + ": missing (" + message + ")";
    }
    const std::string why = explain(path, failure);
    if (why.empty()) {
        return name + ": " + message;
    }
    return name + ": " + message + " (" + why + ")";
}
