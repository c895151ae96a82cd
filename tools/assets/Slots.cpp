// show-assets slots [DIR]: every file the show reads, in the order a run meets them: its slot,
// the scenes that show it with their clock ranges, how they draw it, its size (in the default
// pack, or in DIR as its header says), the row order the show draws upright from, and the shape
// it is drawn at on a 16:9 screen. All of it comes from the manifest's scene table and file list
// and from the quads the drawing code puts the pictures on.
#include "Commands.h"
#include "RowOrder.h"
#include "SlotMap.h"

#include "platform/FilePath.h"
#include "platform/SoundFile.h"
#include "platform/SoundProblem.h"
#include "textures/TGAHeader.h"
#include "textures/TGALoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using namespace art;
namespace fs = std::filesystem;

std::string spansText(const ShowFile& file) {
    const std::vector<SceneSpan> spans = scenesShowing(file);
    if (file.role == FileRole::Music) {
        return "the whole show, 0-" + std::to_string(ShowEndMs);
    }
    if (file.role == FileRole::FishPicture) {
        return "fish tableau only";
    }
    if (spans.empty()) {
        return "loaded, never shown";
    }
    if (file.role == FileRole::Cue) {
        return "starts with scene " + std::to_string(spans[0].first) + " at " +
               std::to_string(spans[0].fromMs);
    }
    std::string text;
    for (const SceneSpan& s : spans) {
        text += text.empty() ? "" : ", ";
        text += std::to_string(s.first);
        if (s.last != s.first) {
            text += "-" + std::to_string(s.last);
        }
        text += " (" + std::to_string(s.fromMs) + "-" + std::to_string(s.toMs) + ")";
    }
    return text + ": " + drawnAs(file);
}

// Where the show puts the file's first row on screen.
const char* uprightName(UprightRows rows) {
    return rows == UprightRows::TopFirst ? "top" : "bottom";
}

// The shape a picture is drawn at on a 16:9 screen, and how much of the screen that is.
std::string shapeText(const ShowFile& file) {
    const ScreenShare share = screenShare(file);
    const std::string shape = shapeName(shapeOnScreen(file, 16.0 / 9.0));
    if (share.width == share.height) {
        return shape + (share.width == 1.0 ? ", full screen" : ", full screen and over");
    }
    auto percent = [](double share) {
        char text[16];
        std::snprintf(text, sizeof text, "%g%%", share * 100);
        return std::string(text);
    };
    return shape + ", " + percent(share.width) + " x " + percent(share.height);
}

std::string pictureSize(int width, int height, int bits) {
    return std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(bits) +
           "-bit";
}

// The file's form in the default pack.
std::string packForm(const ShowFile& file) {
    if (const PictureSpec* p = packPictureOf(file)) {
        return pictureSize(p->width, p->height, p->format.bitsPerPixel);
    }
    if (const SoundSpec* s = packSoundOf(file)) {
        // What it is, then its form: keep the form.
        const std::string what = s->what;
        const size_t comma = what.find(", ");
        return comma == std::string::npos ? what : what.substr(comma + 2);
    }
    return "-";
}

// The file's form in `dir`, from its header: size and depth, what the show's reader refuses in
// it, and a warning where its rows run, or may run, the wrong way for its slot.
std::string folderForm(const ShowFile& file, const std::string& dir) {
    const std::string path = pathString(filePath(dir) / file.path);
    std::error_code ec;
    if (!fs::exists(filePath(path), ec)) {
        return "missing";
    }
    if (!isPicture(file.role)) {
        int error = 0;
        std::unique_ptr<SoundFile> sound = SoundFile::open(path, error);
        if (!sound) {
            return soundFileProblem(error);
        }
        const int channels = sound->sourceChannels();
        return std::to_string(sound->sourceRate()) + " Hz, " +
               (channels == 1   ? std::string("mono")
                : channels == 2 ? std::string("stereo")
                                : std::to_string(channels) + " channels");
    }
    const tga::Header h = tga::readHeader(path);
    if (h.have < 18) {
        return "not a TGA (" + std::to_string(h.fileSize) + " bytes)";
    }
    if (const char* other = tga::otherFormatOf(h)) {
        return std::string("not a TGA: ") + other;
    }
    if (tga::impossibleHeader(h)) {
        return "not a TGA";
    }
    std::string form = pictureSize(h.width(), h.height(), h.depth());
    // What in the header the show's reader refuses (`check` says more).
    if (h.type() == 1 || h.type() == 9) {
        form += ", colour-mapped";
    } else if (h.type() == 3 || h.type() == 11) {
        form += ", greyscale";
    }
    if (h.idLength() != 0) {
        form += ", image ID";
    }
    if (h.xOrigin() != 0 || h.yOrigin() != 0) {
        form += ", origin " + std::to_string(h.xOrigin()) + ", " + std::to_string(h.yOrigin());
    }
    // Which way its rows run, where that is worth a word, as check judges it.
    tga::Image image;
    if (tga::readFile(path, image) == tga::Failure::None) {
        const RowVerdict rows = judgeRows(path, image, file.upright);
        if (rows.noted()) {
            form += ", " + rowsLabel(rows);
        }
    }
    return form;
}

} // namespace

int runSlots(const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: show-assets slots [DIR]\n");
        return 2;
    }
    const bool inFolder = args.size() == 1;
    const std::string dir = inFolder ? args[0] : "";
    std::error_code ec;
    if (inFolder && !fs::is_directory(filePath(dir), ec)) {
        std::printf("%s: no such folder\n", dir.c_str());
        return 1;
    }

    struct Row {
        std::string slot, file, form, upright, shape, scenes;
    };
    std::vector<Row> rows = {{"slot", "file", inFolder ? "in " + dir : "default pack",
                              "first row at", "shape at 16:9",
                              "scenes (show clock, ms): drawn as"}};
    for (const ShowFile& file : ShowFiles) {
        const bool picture = isPicture(file.role);
        rows.push_back({slotName(file), file.path,
                        inFolder ? folderForm(file, dir) : packForm(file),
                        picture ? uprightName(file.upright) : "-", picture ? shapeText(file) : "-",
                        spansText(file)});
    }
    size_t width[5] = {0, 0, 0, 0, 0};
    for (const Row& r : rows) {
        width[0] = std::max(width[0], r.slot.size());
        width[1] = std::max(width[1], r.file.size());
        width[2] = std::max(width[2], r.form.size());
        width[3] = std::max(width[3], r.upright.size());
        width[4] = std::max(width[4], r.shape.size());
    }
    for (const Row& r : rows) {
        std::printf("%-*s  %-*s  %-*s  %-*s  %-*s  %s\n", int(width[0]), r.slot.c_str(),
                    int(width[1]), r.file.c_str(), int(width[2]), r.form.c_str(), int(width[3]),
                    r.upright.c_str(), int(width[4]), r.shape.c_str(), r.scenes.c_str());
    }
    std::printf("\nPaths are from the folder the show runs in. \"first row at\": where the show "
                "puts a file's first row:\na file stored bottom row first stands upright where it "
                "says bottom, one stored top row first\nwhere it says top. \"shape at 16:9\": "
                "the shape the show stretches the picture to on a 16:9 screen,\nand how much of "
                "the screen's width and height that is. Make a picture for a file, the right way\n"
                "up and at its shape, with\n"
                "  show-assets import PICTURE FILE [DIR]   (PNG, JPEG, TGA, BMP; --crop, --pad or "
                "--stretch; --fit: the default pack's size)\n");
    return 0;
}
