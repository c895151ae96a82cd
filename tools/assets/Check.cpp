// show-assets check DIR: reads every file the show (and the fish tableau) would load from DIR with
// the show's own readers, the TGA reader core and the sound layer's decoder, and names each file
// that would stop the show, with the reason and what to do about it. Notes tell of what does not
// stop the show but may not look as meant; they are counted apart. The show's own report names
// no file.
#include "Commands.h"
#include "SlotMap.h"

#include "manifest/Manifest.h"
#include "platform/FilePath.h"
#include "platform/SoundErrors.h"
#include "platform/SoundFile.h"
#include "platform/SoundProblem.h"
#include "textures/PictureProblem.h"
#include "textures/TGALoader.h"
#include "textures/TGAHeader.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace art;
namespace fs = std::filesystem;

struct Tally {
    int bad = 0;
    int notes = 0;
};

bool powerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

void problem(Tally& tally, const std::string& line, const std::string& fix) {
    std::printf("%s; fix: %s\n", line.c_str(), fix.c_str());
    ++tally.bad;
}

void note(Tally& tally, const char* file, const std::string& what, const std::string& fix) {
    std::printf("%s: note: %s; fix: %s\n", file, what.c_str(), fix.c_str());
    ++tally.notes;
}

// What to do about a picture the show's reader refuses. A TGA is best made again from the
// picture it came from: a TGA's header may give its rows the wrong way round (ImageMagick 6's
// does), and import can only go by it.
std::string pictureFix(const std::string& dir, const std::string& path, const ShowFile& file,
                       PictureFault fault) {
    const std::string fresh = "`" + importCommand("PICTURE", file.path, dir) + "`";
    const std::string orImport = ", or make it from your PNG or JPEG with " + fresh;
    switch (fault) {
    case PictureFault::None:
        return "";
    case PictureFault::Missing:
        return "make it from a PNG, JPEG or TGA picture with " + fresh;
    case PictureFault::Folder:
        return "remove the folder, then make the picture with " + fresh;
    case PictureFault::Unreadable:
        return "let the show read it: chmod a+r " + shellWord(path);
    case PictureFault::TooShort:
    case PictureFault::Damaged:
        return "the file is cut short or damaged: save it again" + orImport;
    case PictureFault::ZeroSide:
        return "the file holds no pixels: save it again" + orImport;
    case PictureFault::NotTga: {
        // A PNG or JPEG under a TGA's name is the picture itself: import reads it by its bytes.
        const char* other = tga::otherFormatOf(tga::readHeader(path));
        const std::string kind = other ? other : "";
        if (kind == "a PNG picture" || kind == "a JPEG picture") {
            return "convert it with `" + importCommand(path, file.path, dir) + "`";
        }
        return "put a picture there with " + fresh;
    }
    case PictureFault::ImageId: {
        // The image ID is checked first; a colour-mapped or greyscale file would fail next.
        const int type = tga::readHeader(path).type();
        const char* also = type == 1 || type == 9    ? "colour-mapped"
                           : type == 3 || type == 11 ? "greyscale"
                                                     : nullptr;
        return "ImageMagick writes the picture's comment there: add +set comment before the "
               "output name" +
               (also ? std::string(", and -type TrueColor: it is ") + also + " too" : "") +
               orImport;
    }
    case PictureFault::ColourMapped:
    case PictureFault::Greyscale:
        return "save it as RGB (GIMP: Image > Mode > RGB; ImageMagick: -type TrueColor)" + orImport;
    case PictureFault::Origin: {
        const tga::Header h = tga::readHeader(path);
        if (h.topRowFirst() && h.xOrigin() == 0 && h.yOrigin() == h.height()) {
            return "in GIMP's TGA export choose Origin: Bottom left" + orImport;
        }
        return "save it with origin 0, 0" + orImport;
    }
    case PictureFault::ColourMapFields:
        return "save it as true colour with no colour map" + orImport;
    case PictureFault::Depth:
        return "save it at 24 or 32 bits a pixel" + orImport;
    case PictureFault::TooLarge: {
        const PictureSpec* pack = packPictureOf(file);
        return "make it smaller, at most 16384 x 16384" +
               (pack ? ": `" + importCommand("PICTURE", file.path, dir, "--fit") + "` makes it " +
                           std::to_string(pack->width) + " x " + std::to_string(pack->height)
                     : std::string());
    }
    }
    return "";
}

void checkPicture(Tally& tally, const std::string& dir, const ShowFile& file) {
    const std::string path = genericPathString(filePath(dir) / file.path);
    tga::Image image;
    const tga::Failure failure = tga::readFile(path, image);
    if (failure != tga::Failure::None) {
        problem(tally, describeBadPicture(path, file.path, failure),
                pictureFix(dir, path, file, pictureFault(path, failure)));
        return;
    }
    const std::string resave = importCommand(path, file.path, dir);
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height)) {
        // Today's drivers take any size; OpenGL 1.1 itself leaves such a texture blank.
        char what[160];
        std::snprintf(what, sizeof what,
                      "%u x %u is not a power of two on each side; OpenGL 1.1 drivers show it "
                      "blank",
                      image.width, image.height);
        const PictureSpec* pack = packPictureOf(file);
        note(tally, file.path, what,
             "`" + resave + " --fit`" +
                 (pack ? " makes it " + std::to_string(pack->width) + " x " +
                             std::to_string(pack->height)
                       : std::string()));
    }
    // The reader ignores the descriptor, so this is only what the header claims; ImageMagick 6
    // claims bottom row first for rows it stores top first.
    const bool topFirst = tga::readHeader(path).topRowFirst();
    if (topFirst != (file.upright == UprightRows::TopFirst)) {
        note(tally, file.path,
             std::string("its header says ") +
                 rowOrderName(topFirst ? UprightRows::TopFirst : UprightRows::BottomFirst) +
                 ", but the show puts this file's first row at the " +
                 (file.upright == UprightRows::TopFirst ? "top" : "bottom") +
                 ": upside down, unless the header is wrong (`show-assets sheet` draws it as "
                 "the show does)",
             "turn it with `" + resave + "`");
    }
}

// What to do about a sound the sound layer cannot play.
std::string soundFix(const std::string& path, int code) {
    switch (code) {
    case SoundErrFileNotFound:
        return "put a WAV or MP3 file there";
    case SoundErrFileFormat:
        return "save it as WAV or MP3, e.g. `ffmpeg -i SOUND " + shellWord(path) + "`";
    case SoundErrFileRead:
        return "the file is cut short or damaged: save it again";
    default:
        return "save it again as WAV or MP3";
    }
}

// Decodes the whole file as the sound layer would play it. Returns the seconds of sound, or a
// negative value after printing the problem.
double checkSound(Tally& tally, const std::string& dir, const ShowFile& file) {
    const std::string path = genericPathString(filePath(dir) / file.path);
    int error = 0;
    std::unique_ptr<SoundFile> sound = SoundFile::open(path, error);
    if (!sound) {
        problem(tally, describeBadSound(file.path, error), soundFix(path, error));
        return -1;
    }
    std::vector<float> chunk(4096 * SoundMixChannels);
    long frames = 0;
    for (;;) {
        long n = sound->read(chunk.data(), 4096);
        if (n < 0) {
            problem(tally,
                    describeBadSound(file.path, sound->error(), double(frames) / SoundMixRate),
                    soundFix(path, sound->error()));
            return -1;
        }
        if (n == 0) {
            break;
        }
        frames += n;
    }
    if (frames == 0) {
        problem(tally, std::string(file.path) + ": holds no sound", "save it again with its sound");
        return -1;
    }
    return double(frames) / SoundMixRate;
}

// check DIR --first pictures|sounds: the file of that kind the show stops at, the first that its
// readers refuse in the order a run meets them: a picture the strict reader refuses (a fatal
// report), a sound whose stream does not open (an "Error:" line). The fish tableau's pictures are
// never read. Prints check's line for it and returns 1; nothing, and 0, when there is none.
int checkFirst(const std::string& dir, bool pictures) {
    Tally tally;
    for (const ShowFile& file : ShowFiles) {
        if (file.role == FileRole::FishPicture || isPicture(file.role) != pictures) {
            continue;
        }
        const std::string path = genericPathString(filePath(dir) / file.path);
        if (pictures) {
            tga::Image image;
            if (tga::readFile(path, image) != tga::Failure::None) {
                checkPicture(tally, dir, file);
                return 1;
            }
        } else if (const int error = streamOpenError(path); error != 0) {
            problem(tally, describeBadSound(file.path, error), soundFix(path, error));
            return 1;
        }
    }
    return 0;
}

std::string count(int n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

} // namespace

int runCheck(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::string first;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--first" && i + 1 < args.size()) {
            first = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 1 || !(first.empty() || first == "pictures" || first == "sounds")) {
        std::fprintf(stderr, "usage: show-assets check DIR [--first pictures|sounds]\n");
        return 2;
    }
    const std::string& dir = words[0];
    std::error_code ec;
    if (!fs::is_directory(filePath(dir), ec)) {
        std::printf("%s: no such folder\n", dir.c_str());
        return 1;
    }
    if (!first.empty()) {
        return checkFirst(dir, first == "pictures");
    }
    Tally tally;
    int pictures = 0, sounds = 0;
    for (const ShowFile& file : ShowFiles) {
        if (isPicture(file.role)) {
            checkPicture(tally, dir, file);
            ++pictures;
        }
    }
    double music = 0;
    for (const ShowFile& file : ShowFiles) {
        if (isPicture(file.role)) {
            continue;
        }
        ++sounds;
        const double seconds = checkSound(tally, dir, file);
        if (file.role == FileRole::Music) {
            music = seconds;
            const double timeline = ShowEndMs / 1000.0;
            if (seconds >= 0 && seconds < timeline) {
                // Not fatal: the show goes on in silence once the music has ended.
                char what[96];
                std::snprintf(what, sizeof what, "%.1f s of music; the timeline runs %.0f s",
                              seconds, timeline);
                note(tally, file.path, what,
                     "the show goes on in silence after it; a track that long fills it");
            }
        }
    }
    const std::string notes = tally.notes > 0 ? ", " + count(tally.notes, "note") : "";
    if (tally.bad > 0) {
        std::printf("%d of %d files in %s are bad%s\n", tally.bad, ShowFileCount, dir.c_str(),
                    notes.c_str());
        return 1;
    }
    std::printf("All %d files in %s are good%s: %d pictures, %d sounds, %.1f s of music\n",
                ShowFileCount, dir.c_str(), notes.c_str(), pictures, sounds, music);
    return 0;
}
