// show-assets check DIR: reads every file the show (and the fish tableau) would load from DIR with
// the show's own readers, the TGA reader core and the sound layer's decoder, and names each file
// that would stop the show, with the reason and what to do about it. Notes tell of what does not
// stop the show but may not look as meant; they are counted apart. The show's own report names
// no file.
#include "Commands.h"
#include "PictureImport.h"
#include "RowOrder.h"
#include "SlotMap.h"
#include "SoundImport.h"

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

bool uprightThere(const RowOrder& order, const ShowFile& file) {
    return uprightIn(order, file.upright);
}

// What to do about a picture the show's reader refuses. An editor's setting is offered only where
// the file, saved again with it, stands upright here and passes: its writer keeps its row order
// (ImageMagick 6 top first, the others as their header says), so in a slot that wants the other
// order only import, which writes the rows the right way, will do.
std::string pictureFix(const std::string& dir, const std::string& path, const ShowFile& file,
                       PictureFault fault) {
    const std::string fresh = "`" + importCommand("PICTURE", file.path, dir) + "`";
    const std::string itself = "`" + importCommand(path, file.path, dir) + "`";
    const std::string orImport = ", or make it from your picture with " + fresh;
    const tga::Header h = tga::readHeader(path);
    const RowOrder order = judgeRowOrder(readFileBytes(path));
    // Whether import reads it, and whether its rows could matter at all.
    bool importReads = true, sameEitherWay = false;
    try {
        const Rgba8Image picture = decodePicture(path).image;
        sameEitherWay = flippedVertically(picture).rgba == picture.rgba;
    } catch (const std::exception&) {
        importReads = false;
    }
    // The editor's setting, offered where saving the file again with it makes one that stands
    // upright here, and the import of the file itself where import reads it.
    auto setting = [&](const std::string& what, bool upright, const char* otherWay = nullptr) {
        if (!importReads) {
            return what + orImport;
        }
        if (sameEitherWay) {
            return what + ", or convert it with " + itself;
        }
        if (order.writer == RowWriter::Unknown) {
            return "convert it with " + itself +
                   ", then look at it in `show-assets sheet`: if it stands upside down there, `" +
                   importCommand(path, file.path, dir, "--flip") + "` turns it";
        }
        if (upright) {
            return what + ", or convert it with " + itself;
        }
        if (order.writer == RowWriter::ImageMagick6) {
            return "convert it with " + itself +
                   " (ImageMagick 6 stores a TGA's rows top first: whatever you set, the show "
                   "draws its TGA files upside down here)";
        }
        return "convert it with " + itself + " (" +
               (otherWay ? otherWay : "saved again the same way, it would stand upside down here") +
               ")";
    };
    const bool upright = uprightThere(order, file);
    switch (fault) {
    case PictureFault::None:
        return "";
    case PictureFault::Missing:
        return "make it from a PNG, JPEG or other picture with " + fresh;
    case PictureFault::Folder:
        return "remove the folder, then make the picture with " + fresh;
    case PictureFault::Unreadable:
        return "let the show read it: chmod a+r " + shellWord(path);
    case PictureFault::TooShort:
    case PictureFault::Damaged:
        return "the file is cut short or damaged: save it again" + orImport;
    case PictureFault::ZeroSide:
        return "the file holds no pixels: save it again" + orImport;
    case PictureFault::NotTga:
        // Another picture under a TGA's name is the picture itself: import reads it by its bytes.
        try {
            decodePicture(path);
            return "convert it with " + itself;
        } catch (const ImportError& e) {
            if (!e.kind().empty()) {
                return "it is " + e.kind() + ", then make the file with " + fresh;
            }
        } catch (const std::exception&) {
        }
        return "put a picture there with " + fresh;
    case PictureFault::ImageId: {
        // The image ID is checked first; a colour-mapped or greyscale file would fail next.
        const int type = h.type();
        const char* also = type == 1 || type == 9    ? "colour-mapped"
                           : type == 3 || type == 11 ? "greyscale"
                                                     : nullptr;
        return setting("save it without an image ID (ImageMagick writes the picture's comment "
                       "there: add +set comment before the output name" +
                           (also ? std::string(", and -type TrueColor: it is ") + also + " too"
                                 : std::string()) +
                           ")",
                       upright);
    }
    case PictureFault::ColourMapped:
    case PictureFault::Greyscale:
        return setting("save it as RGB (GIMP: Image > Mode > RGB; ImageMagick: -type TrueColor)",
                       upright);
    case PictureFault::Origin:
        if (h.topRowFirst() && h.xOrigin() == 0 && h.yOrigin() == h.height()) {
            // GIMP's "Top left"; "Bottom left" stores the rows bottom first.
            return setting("in GIMP's TGA export choose Origin: Bottom left",
                           file.upright == UprightRows::BottomFirst,
                           "GIMP's \"Origin: Bottom left\" stores the rows bottom first, which "
                           "stands upside down here");
        }
        return setting("save it with origin 0, 0", upright);
    case PictureFault::ColourMapFields:
        return setting("save it as true colour with no colour map", upright);
    case PictureFault::Depth:
        return setting("save it at 24 or 32 bits a pixel", upright);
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

// A note on a picture the show reads whose rows run, or may run, the wrong way for its slot.
void checkRowOrder(Tally& tally, const std::string& dir, const std::string& path,
                   const ShowFile& file, const tga::Image& image) {
    const RowVerdict verdict = judgeRows(path, image, file.upright);
    if (!verdict.noted()) {
        return;
    }
    const RowOrder& order = verdict.order;
    const std::string itself = "`" + importCommand(path, file.path, dir) + "`";
    const char* place = file.upright == UprightRows::TopFirst ? "top" : "bottom";
    switch (order.writer) {
    case RowWriter::Declared:
        note(tally, file.path,
             std::string("its rows run ") + (order.headerTopFirst ? "top first" : "bottom first") +
                 ", as its header says" + (order.footer ? " and its TGA 2.0 footer vouches" : "") +
                 ", but the show puts this file's first row at the " + place +
                 ": the show draws it upside down here",
             "turn it with " + itself);
        return;
    case RowWriter::ImageMagick6:
        note(tally, file.path,
             "probably written by ImageMagick 6 with its rows top first (no TGA 2.0 footer, its "
             "header and packets as ImageMagick 6 writes them): the show draws it upside down "
             "here (`show-assets sheet` draws it as the show does)",
             "turn it with " + itself + ", which reads ImageMagick 6's rows top first");
        return;
    case RowWriter::Unknown: {
        // The flags speak of the header: --flip takes the rows the other way from it. Where the
        // show puts the first row at the top, a picture that stands upright has its rows top
        // first, against its header.
        const bool top = file.upright == UprightRows::TopFirst;
        const std::string flip = "`" + importCommand(path, file.path, dir, "--flip") + "`";
        const std::string keep = "`" + importCommand(path, file.path, dir, "--no-flip") + "`";
        note(tally, file.path,
             "its header says bottom row first, but nothing in it tells which program wrote it "
             "(no TGA 2.0 footer, not ImageMagick 6's way), so the kit cannot know which way its "
             "rows run: `show-assets sheet` draws it as the show does",
             "if it stands upside down on the sheet, " + (top ? keep : flip) + "; if upright, " +
                 (top ? flip : keep) + ", which marks it so");
        return;
    }
    }
}

// A picture the show reads whose sides are not both powers of two, for the one note on them.
struct OddSize {
    const ShowFile* file;
    uint32_t width, height;
};

void checkPicture(Tally& tally, const std::string& dir, const ShowFile& file,
                  std::vector<OddSize>& oddSizes) {
    const std::string path = genericPathString(filePath(dir) / file.path);
    tga::Image image;
    const tga::Failure failure = tga::readFile(path, image);
    if (failure != tga::Failure::None) {
        problem(tally, describeBadPicture(path, file.path, failure),
                pictureFix(dir, path, file, pictureFault(path, failure)));
        return;
    }
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height)) {
        oddSizes.push_back({&file, image.width, image.height});
    }
    checkRowOrder(tally, dir, path, file, image);
}

// One note for every picture whose sides are not powers of two: today's drivers show them, but
// OpenGL 1.1 itself leaves such a texture blank.
void noteOddSizes(Tally& tally, const std::string& dir, const std::vector<OddSize>& odd) {
    if (odd.empty()) {
        return;
    }
    std::string list;
    for (const OddSize& o : odd) {
        list += (list.empty() ? "" : ", ") + std::string(o.file->path) + " (" +
                std::to_string(o.width) + " x " + std::to_string(o.height) + ")";
    }
    const ShowFile& first = *odd.front().file;
    const std::string path = genericPathString(filePath(dir) / first.path);
    const std::string command = "`" + importCommand(path, first.path, dir, "--fit") + "`";
    const PictureSpec* pack = packPictureOf(first);
    const std::string makes =
        pack ? " makes it " + std::to_string(pack->width) + " x " + std::to_string(pack->height)
             : "";
    std::printf("note: %s not a power of two on each side, which OpenGL 1.1 drivers show blank: "
                "%s; fix: %s%s%s\n",
                odd.size() == 1 ? "1 picture is"
                                : (std::to_string(odd.size()) + " pictures are").c_str(),
                list.c_str(), odd.size() == 1 ? "" : "for each, as for the first, ",
                command.c_str(), makes.c_str());
    ++tally.notes;
}

// What to do about a sound the sound layer cannot play: import makes it from any sound.
std::string soundFix(const std::string& dir, const ShowFile& file, int code) {
    const std::string fresh = "`" + importCommand("SOUND", file.path, dir) + "`";
    switch (code) {
    case SoundErrFileNotFound:
        return "make it from a WAV, FLAC, Ogg, MP3 or M4A sound with " + fresh;
    case SoundErrFileRead:
        return "the file is cut short or damaged: save it again, or make it from your sound "
               "with " +
               fresh;
    default:
        return "make it from your sound with " + fresh;
    }
}

// Decodes the whole file as the sound layer would play it. Returns the seconds of sound, or a
// negative value after printing the problem.
double checkSound(Tally& tally, const std::string& dir, const ShowFile& file) {
    const std::string path = genericPathString(filePath(dir) / file.path);
    int error = 0;
    std::unique_ptr<SoundFile> sound = SoundFile::open(path, error);
    if (!sound) {
        problem(tally, describeBadSound(file.path, error), soundFix(dir, file, error));
        return -1;
    }
    std::vector<float> chunk(4096 * SoundMixChannels);
    long frames = 0;
    for (;;) {
        long n = sound->read(chunk.data(), 4096);
        if (n < 0) {
            problem(tally,
                    describeBadSound(file.path, sound->error(), double(frames) / SoundMixRate),
                    soundFix(dir, file, sound->error()));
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
                std::vector<OddSize> unused;
                checkPicture(tally, dir, file, unused);
                return 1;
            }
        } else if (const int error = streamOpenError(path); error != 0) {
            problem(tally, describeBadSound(file.path, error), soundFix(dir, file, error));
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
    std::vector<OddSize> oddSizes;
    for (const ShowFile& file : ShowFiles) {
        if (isPicture(file.role)) {
            checkPicture(tally, dir, file, oddSizes);
            ++pictures;
        }
    }
    noteOddSizes(tally, dir, oddSizes);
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
                     "the show goes on in silence after it; `" +
                         importCommand(genericPathString(filePath(dir) / file.path), file.path, dir,
                                       "--loop") +
                         "` plays it again and again to the show's end");
            }
        } else if (seconds >= 0) {
            std::string what, fix;
            if (cueOutlastsScene(file, seconds, dir, what, fix)) {
                note(tally, file.path, what, fix);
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
