/*
 * Turns a failure code from the strict TGA reader into a fault kind and a plain-words reason,
 * found by looking at the file again. diagnose is the one route through the file: it rules out a
 * missing file, reads the header once, and then picks a reason by failure code. It passes type
 * refusals to headerFault, and passes early-ending compressed data to pixelsBeforeTheEnd, which
 * reads the whole file. The public functions keep no state and diagnose afresh on every call, so
 * asking pictureFault and then pictureReason about one file reads it twice.
 */
#include "textures/PictureProblem.h"

#include "platform/FilePath.h"
#include "textures/TGAHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A default value, with fault None and an empty reason, stands for a file with nothing to report.
struct Diagnosis {
    PictureFault fault = PictureFault::None;
    std::string reason; // plain words
};

// Joins with commas and puts "and" before the last part: {a} gives "a", {a, b} gives "a and b",
// and {a, b, c} gives "a, b and c". An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

// A file refused by the test of its first 12 bytes: another format, or every field that breaks
// the profile, the fault being the first of them in the order the profile lists them.
Diagnosis headerFault(const tga::Header& h) {
    if (const char* other = tga::otherFormatOf(h)) {
        return {PictureFault::NotTga, std::string(other) + ", not a TGA"};
    }
    if (tga::impossibleHeader(h)) {
        return {PictureFault::NotTga,
                "not a TGA picture: no TGA writer starts a file with these bytes"};
    }
    PictureFault fault = PictureFault::None;
    std::vector<std::string> what;
    std::vector<const char*> wanted;
    // The first finding fixes the fault, and every finding adds its words. `want` is the condition
    // the show asks for; it is null for the picture kind, which the reason words as "true-colour"
    // instead.
    auto found = [&](PictureFault f, const std::string& text, const char* want) {
        if (fault == PictureFault::None) {
            fault = f;
        }
        what.push_back(text);
        wanted.push_back(want);
    };
    const int type = h.type();
    if (type == 1 || type == 9) {
        found(PictureFault::ColourMapped, "colour-mapped", nullptr);
    } else if (type == 3 || type == 11) {
        found(PictureFault::Greyscale, "greyscale", nullptr);
    }
    if (h.idLength() != 0) {
        found(PictureFault::ImageId,
              "has a " + std::to_string(h.idLength()) + "-byte image ID (text before its pixels)",
              "no image ID");
    }
    if (h.colourMapType() != 0 && type != 1 && type != 9) {
        found(PictureFault::ColourMapFields, "has a colour map", "no colour map");
    } else if (h.colourMapType() == 0 && (h.colourMapLength() != 0 || h.colourMapEntryBits() != 0 ||
                                          (h.b[3] | h.b[4]) != 0)) {
        found(PictureFault::ColourMapFields, "has colour-map fields set", "no colour map");
    }
    if (h.xOrigin() != 0 || h.yOrigin() != 0) {
        // A top-row-first file with x origin 0 and a y origin equal to its height gets a note that
        // names the export setting which writes such a header.
        const bool gimpTopLeft = h.topRowFirst() && h.xOrigin() == 0 && h.yOrigin() == h.height();
        found(PictureFault::Origin,
              "its origin is " + std::to_string(h.xOrigin()) + ", " + std::to_string(h.yOrigin()) +
                  (gimpTopLeft ? " (GIMP's \"Origin: Top left\")" : ""),
              "origin 0, 0");
    }
    // None of the checks above found anything, so the reason falls back to colour-map fields.
    if (fault == PictureFault::None) {
        return {PictureFault::ColourMapFields,
                "has colour-map fields set; the show takes only files with no colour map"};
    }
    // An image ID comes first in the profile, though what a reader notices first is the kind.
    if (h.idLength() != 0) {
        fault = PictureFault::ImageId;
    }
    // "the show takes only true-colour files with no image ID and origin 0, 0"
    const bool kind = type == 1 || type == 3 || type == 9 || type == 11;
    std::vector<std::string> with;
    for (const char* w : wanted) {
        // Drops null and repeated conditions. For example, type 1 with a 5-byte ID gives
        // "colour-mapped and has a 5-byte image ID (text before its pixels); the show takes only
        // true-colour files with no image ID".
        if (w && std::find(with.begin(), with.end(), w) == with.end()) {
            with.push_back(w);
        }
    }
    return {fault, joined(what) + "; the show takes only " +
                       (kind ? "true-colour files" : "files") +
                       (with.empty() ? "" : " with " + joined(with))};
}

// The pixels a run-length file holds before its data stops: its packets walked as the reader
// walks them.
unsigned long long pixelsBeforeTheEnd(const std::string& path, const tga::Header& h) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const size_t pixelBytes = size_t(h.depth() / 8);
    const unsigned long long all = (unsigned long long)h.width() * h.height();
    unsigned long long done = 0;
    size_t at = 18;
    while (done < all && at < bytes.size()) {
        const uint8_t header = bytes[at++];
        // The low 7 bits hold the pixel count less one, so a packet covers 1 to 128 pixels; a
        // header of 0x83 is a run of 4.
        const unsigned count = (header & 0x7f) + 1u;
        // A run packet stores one value for all its pixels, so it counts in full once that value
        // is present. A raw packet stores every pixel, so only the pixels whose bytes are present
        // count.
        if (header & 0x80) {
            if (at + pixelBytes > bytes.size()) {
                break;
            }
            at += pixelBytes;
            done += count;
        } else {
            for (unsigned i = 0; i < count && at + pixelBytes <= bytes.size(); ++i) {
                at += pixelBytes;
                ++done;
            }
        }
    }
    // A last packet can reach past the final pixel, so the count is capped at width times height.
    // A file that cannot be opened yields no bytes and gives 0.
    return std::min(done, all);
}

Diagnosis diagnose(const std::string& path, tga::Failure failure) {
    using tga::Failure;
    std::error_code ec;
    if (failure == Failure::None) {
        return {};
    }
    // The error_code form of exists also returns false when the status check fails, so a file
    // whose existence cannot be checked is called missing too.
    if (!fs::exists(filePath(path), ec)) {
        return {PictureFault::Missing, "missing"};
    }
    // The header is read once here for every case below; bytes past a short file's end stay zero.
    const tga::Header h = tga::readHeader(path);
    const std::string size = std::to_string(h.width()) + " x " + std::to_string(h.height());
    switch (failure) {
    case Failure::None:
        break;
    case Failure::Open: {
        if (fs::is_directory(filePath(path), ec)) {
            return {PictureFault::Folder, "a folder, not a picture file"};
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // errno is taken straight after the failed fopen, before any other call can change it. If
        // the file opens now, the reason gives no cause.
        const std::string why = f ? "" : std::strerror(errno);
        if (f) {
            std::fclose(f);
        }
        return {PictureFault::Unreadable,
                "cannot be opened for reading" + (why.empty() ? "" : " (" + why + ")")};
    }
    case Failure::FileHeader:
    case Failure::InfoHeader:
        return {PictureFault::TooShort, "ends early: " + withThousands(h.fileSize) +
                                            (h.fileSize == 1 ? " byte" : " bytes") +
                                            ", where a TGA file's header alone is 18"};
    case Failure::ImageType:
        return headerFault(h);
    case Failure::Info:
        if (h.width() == 0 || h.height() == 0) {
            return {PictureFault::ZeroSide, size + " pixels: no picture at all"};
        }
        return {PictureFault::Depth,
                std::to_string(h.depth()) + " bits a pixel; the show reads only 24 or 32"};
    case Failure::Allocation: {
        // The size is computed in floating point so it cannot overflow: 20,000 x 20,000 at 32 bits
        // is 1,600,000,000 bytes, shown as 1.5 GiB.
        const double bytes = double(h.width()) * h.height() * (h.depth() / 8);
        char text[160];
        std::snprintf(text, sizeof text,
                      " pixels at %d bits need %.1f GiB; the show takes at most 1 GiB (16,384 x "
                      "16,384 at 32 bits)",
                      h.depth(), bytes / double(1ull << 30));
        return {PictureFault::TooLarge, size + text};
    }
    case Failure::ImageData:
        if (h.type() == 2) {
            // For uncompressed true colour the needed size is exact: 512 x 1024 at 24 bits needs
            // 18 + 1,572,864 = 1,572,882 bytes.
            const unsigned long long needed =
                18ull + (unsigned long long)h.width() * h.height() * (h.depth() / 8);
            return {PictureFault::Damaged, "ends early: " + withThousands(h.fileSize) + " of the " +
                                               withThousands(needed) + " bytes it needs"};
        }
        // Any other type that ends early is described by walking its run-length packets.
        [[fallthrough]];
    case Failure::RleHeader:
        return {PictureFault::Damaged,
                "ends early: its pixels stop at " + withThousands(pixelsBeforeTheEnd(path, h)) +
                    " of " + withThousands((unsigned long long)h.width() * h.height())};
    case Failure::TooManyPixels:
        return {PictureFault::Damaged, "damaged: a run-length packet runs past its last pixel"};
    }
    return {};
}

} // namespace

std::string withThousands(unsigned long long n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, one every three digits: "1572882" gets a comma before index 4
    // and then before index 1, giving "1,572,882". Numbers of three digits or fewer get none.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(size_t(at), ",");
    }
    return digits;
}

PictureFault pictureFault(const std::string& path, tga::Failure failure) {
    return diagnose(path, failure).fault;
}

std::string pictureReason(const std::string& path, tga::Failure failure) {
    return diagnose(path, failure).reason;
}

std::string describeBadPicture(const std::string& path, const std::string& name,
                               tga::Failure failure) {
    if (failure == tga::Failure::None) {
        return "";
    }
    return name + ": " + pictureReason(path, failure) + " (the show stops with \"" +
           tga::messageOf(failure) + "\")";
}
