#include "textures/PictureProblem.h"

#include "platform/FilePath.h"
#include "textures/TGAHeader.h"

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string format(const char* fmt, long a, long b = 0, long c = 0, long d = 0) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

struct Diagnosis {
    PictureFault fault = PictureFault::None;
    std::string detail; // what the header says, for the parentheses; may be empty
};

// The header's side of a file refused by the template test of the first 12 bytes: another format,
// or the field that breaks the profile, in the order the profile lists them.
Diagnosis headerFault(const tga::Header& h) {
    if (const char* other = tga::otherFormatOf(h)) {
        return {PictureFault::NotTga, std::string("not a TGA file: ") + other};
    }
    if (tga::impossibleHeader(h)) {
        return {PictureFault::NotTga, "not a TGA file: no TGA writer makes this header"};
    }
    if (h.idLength() != 0) {
        return {PictureFault::ImageId, format(h.idLength() == 1 ? "has an image ID of %ld byte"
                                                                : "has an image ID of %ld bytes",
                                              h.idLength())};
    }
    if (h.type() == 1 || h.type() == 9) {
        return {PictureFault::ColourMapped,
                format("image type %ld (colour-mapped); the show reads true-colour type 2 or 10",
                       h.type())};
    }
    if (h.type() == 3 || h.type() == 11) {
        return {PictureFault::Greyscale,
                format("image type %ld (greyscale); the show reads true-colour type 2 or 10",
                       h.type())};
    }
    if (h.colourMapType() != 0) {
        return {PictureFault::ColourMapFields, "has a colour map"};
    }
    if (h.xOrigin() != 0 || h.yOrigin() != 0) {
        return {PictureFault::Origin,
                format("origin %ld, %ld; the show reads origin 0, 0", h.xOrigin(), h.yOrigin())};
    }
    return {PictureFault::ColourMapFields, "colour-map fields set in its header"};
}

Diagnosis diagnose(const std::string& path, tga::Failure failure) {
    using tga::Failure;
    std::error_code ec;
    if (failure == Failure::None) {
        return {};
    }
    if (!fs::exists(filePath(path), ec)) {
        return {PictureFault::Missing, ""};
    }
    const tga::Header h = tga::readHeader(path);
    const std::string size =
        format("%ld x %ld, %ld bits a pixel", h.width(), h.height(), h.depth());
    switch (failure) {
    case Failure::None:
        break;
    case Failure::Open:
        if (fs::is_directory(filePath(path), ec)) {
            return {PictureFault::Folder, "is a folder, not a file"};
        }
        return {PictureFault::Unreadable, "exists but cannot be opened for reading"};
    case Failure::FileHeader:
    case Failure::InfoHeader:
        return {
            PictureFault::TooShort,
            format("only %ld bytes; a TGA file starts with an 18-byte header", long(h.fileSize))};
    case Failure::ImageType:
        return headerFault(h);
    case Failure::Info:
        return {h.width() == 0 || h.height() == 0 ? PictureFault::ZeroSide : PictureFault::Depth,
                size + "; the show reads sides above 0 at 24 or 32 bits"};
    case Failure::Allocation:
        return {PictureFault::TooLarge, size + ": too large"};
    case Failure::ImageData:
        if (h.type() == 2) {
            size_t needed = size_t(h.width()) * size_t(h.height()) * size_t(h.depth() / 8);
            return {PictureFault::Damaged,
                    size + format(": %ld bytes of pixels where %ld are needed",
                                  long(h.fileSize > 18 ? h.fileSize - 18 : 0), long(needed))};
        }
        return {PictureFault::Damaged, size + ": the run-length data ends inside a pixel"};
    case Failure::RleHeader:
        return {PictureFault::Damaged, size + ": the run-length data ends before the last pixel"};
    case Failure::TooManyPixels:
        return {PictureFault::Damaged, size + ": a run-length packet runs past the last pixel"};
    }
    return {};
}

} // namespace

PictureFault pictureFault(const std::string& path, tga::Failure failure) {
    return diagnose(path, failure).fault;
}

std::string describeBadPicture(const std::string& path, const std::string& name,
                               tga::Failure failure) {
    if (failure == tga::Failure::None) {
        return "";
    }
    const char* message = tga::messageOf(failure);
    const Diagnosis d = diagnose(path, failure);
    if (d.fault == PictureFault::Missing) {
        return name + ": missing (" + message + ")";
    }
    if (d.detail.empty()) {
        return name + ": " + message;
    }
    return name + ": " + message + " (" + d.detail + ")";
}
