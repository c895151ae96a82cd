// show-assets import PICTURE FILE [DIR] [options]: writes PICTURE (PNG, JPEG, TGA, BMP, GIF, PSD)
// as the TGA that the show's FILE must be: true colour, 24 bits or 32 with transparency, no image
// ID, no colour map, zero origin, rows in the order the show draws that file upright, at the shape
// the show draws it at. The work is importPicture's (PictureImport.h); this is its command line.
#include "Commands.h"
#include "PictureImport.h"
#include "SlotMap.h"

#include "platform/FilePath.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace art;

constexpr const char* Usage =
    "usage: show-assets import PICTURE FILE [DIR] [options]\n"
    "  PICTURE  a PNG, JPEG, TGA, BMP, GIF or PSD picture\n"
    "  FILE     the show's file it becomes, with or without data/ (show-assets slots lists them)\n"
    "  DIR      the folder that holds data/ (the working directory when not given)\n"
    "  --crop       fill the shape the show draws FILE at, cutting what overflows, centred (the\n"
    "               choice when the shapes differ by more than 3 %)\n"
    "  --pad        fit the whole picture in that shape, with bars (--pad-colour C: black,\n"
    "               white, transparent or #rrggbb; black, or transparent where FILE is drawn\n"
    "               over another picture)\n"
    "  --stretch    stretch it to that shape\n"
    "  --screen W:H the shape of the screen the show covers (16:9)\n"
    "  --size WxH   resample to W x H pixels; --fit  to the default pack's size for FILE\n"
    "  --flip       turn it upside down (a TGA: take its rows the other way from its header)\n"
    "  --no-flip    take a TGA's rows as its header says, even where ImageMagick 6 probably\n"
    "               wrote it (import turns those by itself)\n"
    "or:    show-assets import SOUND FILE [DIR] [--loop | --fit]   (a sound)\n"
    "       show-assets import FOLDER [DIR] [options]   (every picture and sound in FOLDER)\n";

struct Options {
    std::string picture, file, dir = ".";
    ImportOptions how;
};

// Returns false on a wrong command line, after saying what is wrong.
bool parse(const std::vector<std::string>& args, Options& o) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        try {
            if (parseImportOption(args, i, o.how)) {
                continue;
            }
        } catch (const ImportError& e) {
            std::fprintf(stderr, "show-assets import: %s\n", e.what());
            return false;
        }
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "show-assets import: no option %s\n", a.c_str());
            return false;
        }
        positional.push_back(a);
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

} // namespace

int runImport(const std::vector<std::string>& args) {
    if (importsFolder(args)) {
        return runFolderImport(args);
    }
    if (importsSound(args)) {
        return runSoundImport(args);
    }
    Options o;
    if (!parse(args, o)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const ShowFile* file = pictureFile(o.file);
    if (!file) {
        return 1;
    }
    try {
        for (const std::string& line : importPicture(o.picture, *file, o.dir, o.how).lines) {
            std::printf("%s\n", line.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "show-assets import: %s\n", e.what());
        return 1;
    }
    return 0;
}
