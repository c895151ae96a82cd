// show-assets import PICTURE FILE [DIR] [--size WxH | --fit] [--flip]: writes PICTURE (PNG, JPEG or
// TGA) as the TGA that the show's FILE must be: true colour, 24 bits or 32 with transparency, no
// image ID, no colour map, zero origin, rows in the order the show draws that file upright.
#include "Commands.h"
#include "PictureImport.h"
#include "SlotMap.h"

#include "platform/FilePath.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace art;

constexpr const char* Usage =
    "usage: show-assets import PICTURE FILE [DIR] [--size WxH | --fit] [--flip]\n"
    "  PICTURE  a PNG, JPEG or TGA picture\n"
    "  FILE     the show's file it becomes, with or without data/ (show-assets slots lists them)\n"
    "  DIR      the folder that holds data/ (the working directory when not given)\n"
    "  --size WxH  resample to W x H pixels; --fit  to the default pack's size for FILE\n"
    "  --flip      turn it upside down (for a TGA whose header gives the wrong row order)\n";

struct Options {
    std::string picture, file, dir = ".";
    int width = 0, height = 0; // 0: the picture's own size
    bool fit = false, flip = false;
};

bool parseSize(const std::string& text, int& width, int& height) {
    unsigned w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &rest) != 3 || x != 'x' || w == 0 ||
        h == 0 || w > 65535 || h > 65535) {
        return false;
    }
    width = int(w), height = int(h);
    return true;
}

// Returns false on a wrong command line, after saying what is wrong.
bool parse(const std::vector<std::string>& args, Options& o) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size") {
            if (i + 1 >= args.size() || !parseSize(args[++i], o.width, o.height)) {
                std::fprintf(stderr,
                             "show-assets import: --size wants WxH, each side 1 to 65535\n");
                return false;
            }
        } else if (a == "--fit") {
            o.fit = true;
        } else if (a == "--flip") {
            o.flip = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "show-assets import: no option %s\n", a.c_str());
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (o.fit && o.width > 0) {
        std::fprintf(stderr, "show-assets import: --size or --fit, not both\n");
        return false;
    }
    if (positional.size() < 2 || positional.size() > 3) {
        return false;
    }
    o.picture = positional[0];
    o.file = positional[1];
    if (positional.size() == 3) {
        o.dir = positional[2];
    }
    return true;
}

// The show's file that FILE names, or nullptr after a line that says why not.
const ShowFile* pictureFile(const std::string& name) {
    const ShowFile* file = findShowFile(name);
    if (!file) {
        // A path to the file in a pack: the pack is DIR. With "/" for Windows' "\\" too.
        const std::string path = genericPathString(filePath(name));
        for (const ShowFile& f : ShowFiles) {
            const std::string tail = std::string("/") + f.path;
            if (path.size() > tail.size() &&
                path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
                std::fprintf(stderr,
                             "show-assets import: FILE is the show's name for it, DIR the folder "
                             "that holds it: show-assets import PICTURE %s %s\n",
                             f.path, path.substr(0, path.size() - tail.size()).c_str());
                return nullptr;
            }
        }
        const ShowFile* near = findShowFileIgnoringCase(name);
        std::fprintf(stderr,
                     "show-assets import: the show reads no file %s%s%s; "
                     "`show-assets slots` lists the files it reads\n",
                     name.c_str(), near ? ": did you mean " : "", near ? near->path : "");
        return nullptr;
    }
    if (!isPicture(file->role)) {
        std::fprintf(stderr,
                     "show-assets import: %s is the show's %s, a sound; import makes pictures\n",
                     file->path, file->role == FileRole::Music ? "music" : "cue");
        return nullptr;
    }
    return file;
}

bool powerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

} // namespace

int runImport(const std::vector<std::string>& args) {
    Options o;
    if (!parse(args, o)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const ShowFile* file = pictureFile(o.file);
    if (!file) {
        return 1;
    }
    const PictureSpec* pack = packPictureOf(*file);
    if (o.fit) {
        o.width = pack ? pack->width : 0;
        o.height = pack ? pack->height : 0;
    }

    DecodedPicture decoded;
    TgaFormat form;
    std::vector<uint8_t> bytes;
    try {
        decoded = decodePicture(o.picture);
        Rgba8Image image = decoded.image;
        if (o.flip) {
            image = flippedVertically(image);
        }
        if (o.width > 0) {
            image = resampled(image, o.width, o.height);
        }
        bytes = encodeForShow(image, file->upright, form);
        // With "/" throughout, as the show's own names are written: Windows takes it, and a
        // path of mixed separators reads as a mistake.
        std::string out = genericPathString(filePath(o.dir));
        if (out.back() != '/') {
            out += '/';
        }
        out += file->path;
        writeFileAtomically(out, bytes);

        std::printf("Wrote %s: %d x %d, %d-bit, %s, %s, as the show draws %s upright\n",
                    out.c_str(), image.width, image.height, form.bitsPerPixel,
                    form.imageType == 10 ? "run-length" : "uncompressed",
                    rowOrderName(file->upright), file->path);
        std::string from = "  from " + o.picture + ": " + decoded.format + ", " +
                           std::to_string(decoded.image.width) + " x " +
                           std::to_string(decoded.image.height);
        if (!decoded.orientation.empty()) {
            from += ", turned upright by its " + decoded.orientation;
        }
        if (o.flip) {
            from += ", turned upside down (--flip)";
        }
        if (o.width > 0 && (o.width != decoded.image.width || o.height != decoded.image.height)) {
            from += ", resampled";
        }
        std::printf("%s\n", from.c_str());
        if (decoded.format == "TGA" && !decoded.tgaFooter && !decoded.tgaTopRowFirst && !o.flip) {
            std::printf("note: %s was read bottom row first, as its header says; ImageMagick 6 "
                        "writes such files top row first: if the show draws it upside down, "
                        "import it again with --flip\n",
                        o.picture.c_str());
        }
        if (!decoded.warning.empty()) {
            std::printf("note: %s (%s)\n", decoded.warning.c_str(), o.picture.c_str());
        }
        if (!powerOfTwo(image.width) || !powerOfTwo(image.height)) {
            std::printf("note: %d x %d is not a power of two on each side; OpenGL 1.1 drivers "
                        "show it blank",
                        image.width, image.height);
            if (pack) {
                std::printf(" (--fit makes it %d x %d)", pack->width, pack->height);
            }
            std::printf("\n");
        }
        if (file->role == FileRole::FishPicture) {
            std::printf("note: the show reads %s only with the fish tableau, which its timeline "
                        "never shows\n",
                        file->path);
        } else if (scenesShowing(*file).empty()) {
            std::printf("note: the show loads %s, but no scene shows it\n", file->path);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "show-assets import: %s\n", e.what());
        return 1;
    }
    return 0;
}
