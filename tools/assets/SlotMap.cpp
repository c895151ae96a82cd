/*
 * Answers, for each file the show reads, where and how it appears on screen by scanning the
 * manifest's scene table on every call; nothing is cached between calls. sceneUses and placeIn
 * decide whether a scene shows a file and at which place in its picture list, which scenesShowing
 * joins into runs and drawnAs turns into wording. screenShare holds each slot's quad size, which
 * shapeOnScreen and shapeName turn into a shape on a given window. The remaining functions look
 * files up by name and pack entries by path, and quote words to build an import command line.
 */
#include "SlotMap.h"

#include "platform/FilePath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace art {

namespace {

// Compares by content; a null on either side never matches, so a slot or pack entry without a path
// matches nothing.
bool sameFile(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Whether `scene` shows or starts `file`.
bool sceneUses(int scene, const ShowFile& file) {
    // Music counts as used by every scene and a cue only by the scene whose cue field holds its
    // index; fish pictures are never counted by any scene. The two remaining picture roles fall
    // through to the scene's own picture list.
    switch (file.role) {
    case FileRole::Music:
        return true;
    case FileRole::Cue:
        return Scenes[scene].cue == file.index;
    case FileRole::FishPicture:
        return false;
    case FileRole::CataloguePicture:
    case FileRole::CompositePicture:
        break;
    }
    const ScenePictureList pictures = scenePictures(scene);
    for (int i = 0; i < pictures.count; ++i) {
        if (sameFile(pictures.files[i], file.path)) {
            return true;
        }
    }
    return false;
}

// The picture's place among the pictures `scene` draws, or -1.
int placeIn(int scene, const ShowFile& file) {
    // The index is what drawnAs reads: place 0 is a parade's background or a composite's back
    // layer, any later place a sprite or front layer. A picture listed twice reports its first
    // place.
    const ScenePictureList pictures = scenePictures(scene);
    for (int i = 0; i < pictures.count; ++i) {
        if (sameFile(pictures.files[i], file.path)) {
            return i;
        }
    }
    return -1;
}

std::string normalised(const std::string& name) {
    // Purely lexical, without touching the disk, so that "./data//x.tga" and "data/x.tga" compare
    // equal.
    return genericPathString(filePath(name).lexically_normal());
}

} // namespace

std::vector<SceneSpan> scenesShowing(const ShowFile& file) {
    std::vector<SceneSpan> spans;
    // Scenes are visited in order, so a scene right after the last span's end extends it: scenes
    // 3, 4, 5 and 8 give spans 3-5 and 8-8, the first running from sceneStartMs(3) to
    // SceneEndTimes[5].
    for (int scene = 0; scene < SceneCount; ++scene) {
        if (!sceneUses(scene, file)) {
            continue;
        }
        if (!spans.empty() && spans.back().last == scene - 1) {
            spans.back().last = scene;
            spans.back().toMs = SceneEndTimes[scene];
        } else {
            spans.push_back({scene, scene, sceneStartMs(scene), SceneEndTimes[scene]});
        }
    }
    return spans;
}

std::string drawnAs(const ShowFile& file) {
    // Music and cues are not drawn, so they get empty text.
    if (!isPicture(file.role)) {
        return "";
    }
    std::vector<std::string> ways;
    for (int scene = 0; scene < SceneCount; ++scene) {
        const int place = placeIn(scene, file);
        if (place < 0) {
            continue;
        }
        std::string way;
        switch (Scenes[scene].draws) {
        case SceneDraws::Picture:
            way = "full screen";
            break;
        case SceneDraws::Parade:
            way = place == 0 ? "background" : "sprites";
            break;
        case SceneDraws::Flicker:
            way = "flickering full screen";
            break;
        case SceneDraws::Composite:
            way = place == 0 ? "back layer" : "front layer";
            break;
        case SceneDraws::WhiteFlash:
            break;
        }
        // Each wording appears once, in the order of the first scene that uses it, so a picture
        // that is a background in one scene and a sprite in five later ones reads "background;
        // sprites". A white flash leaves `way` empty and adds nothing.
        if (!way.empty() && std::find(ways.begin(), ways.end(), way) == ways.end()) {
            ways.push_back(way);
        }
    }
    std::string text;
    for (const std::string& way : ways) {
        text += (text.empty() ? "" : "; ") + way;
    }
    return text;
}

ScreenShare screenShare(const ShowFile& file) {
    // From the drawing code: the parade's sprite is a 0.25 x 0.5 quad in the -1..1 screen square;
    // the composite draws its layers over the whole screen enlarged by 1.1, the figure squeezed
    // into y = -1 .. 0.3; the fish tableau scales its quads 1.8 x 1 for the panorama, then by
    // 0.3 x 0.6 for the portrait and the fish, by 0.7 x 1 more for the figure, by 0.6 x 0.4 more
    // for the bubble and by 1 x 0.7 for the shotgun.
    switch (file.role) {
    // Only the unicorn has its own quad: a 0.25 x 0.5 sprite on the 2 x 2 screen square covers
    // 0.125 x 0.25 of the window; every other catalogue picture falls to the 1 x 1 default.
    case FileRole::CataloguePicture:
        return file.index == SlotUnicorn ? ScreenShare{0.125, 0.25} : ScreenShare{};
    case FileRole::CompositePicture:
        // The front figure spans the full width and y from -1 to 0.3, which is 1.3 of 2, hence
        // 0.65; every other layer is 1.1 both ways.
        return file.index == CompositeWomanfront ? ScreenShare{1.0, 0.65} : ScreenShare{1.1, 1.1};
    case FileRole::FishPicture:
        switch (file.index) {
        // The values multiply down the tableau's chain of scales: 0.54 = 1.8 x 0.3, 0.378 = 0.54 x
        // 0.7, 0.2268 = 0.378 x 0.6, 0.24 = 0.6 x 0.4 and 0.168 = 0.24 x 0.7.
        case FishRulle:
            return {1.8, 1.0};
        case FishOss:
        case FishSnillfisk:
        case FishFlippfisk:
            return {0.54, 0.6};
        case FishBrakko:
            return {0.378, 0.6};
        case FishOmgponies:
            return {0.2268, 0.24};
        case FishShotgun:
            return {0.2268, 0.168};
        default:
            break;
        }
        break;
    case FileRole::Music:
    case FileRole::Cue:
        break;
    }
    // Music, cues and fish indexes not listed above all get the 1 x 1 default.
    return {};
}

double shapeOnScreen(const ShowFile& file, double window) {
    const ScreenShare share = screenShare(file);
    // The picture's width share over its height share, times the window's shape: a full-screen
    // picture on 16:9 is 1.778; the unicorn's 0.125 / 0.25 gives 0.889; the front composite
    // figure's 1 / 0.65 gives 2.735.
    return share.width / share.height * window;
}

std::string shapeName(double shape) {
    static const int usual[][2] = {{1, 1},  {4, 3}, {3, 2}, {16, 10}, {16, 9}, {2, 1},
                                   {21, 9}, {3, 4}, {2, 3}, {9, 16},  {8, 9},  {1, 2}};
    for (const auto& u : usual) {
        // A ratio within 0.2% of a usual one wins, the first in list order: 0.889 reads as 8:9 and
        // 1.6 as 16:10.
        if (std::abs(shape / (double(u[0]) / u[1]) - 1.0) < 0.002) {
            return std::to_string(u[0]) + ":" + std::to_string(u[1]);
        }
    }
    const double whole = std::round(shape);
    char text[32];
    // Otherwise a whole number within 0.2% reads "N:1" and anything else gets two decimals: 2.735
    // gives "2.74:1", and 3.2 gives "3.20:1" because it is 6.7% off 3.
    if (whole >= 1 && std::abs(shape / whole - 1.0) < 0.002) {
        std::snprintf(text, sizeof text, "%.0f:1", whole);
    } else {
        std::snprintf(text, sizeof text, "%.2f:1", shape);
    }
    return text;
}

bool drawnOverOthers(const ShowFile& file) {
    const PictureSpec* pack = packPictureOf(file);
    // Only a 32-bit picture in the default pack counts; a file the pack has no picture for counts
    // as not drawn over others.
    return pack && pack->format.bitsPerPixel == 32;
}

std::string slotName(const ShowFile& file) {
    switch (file.role) {
    case FileRole::Music:
        return "music";
    case FileRole::CataloguePicture:
        return "catalogue " + std::to_string(file.index);
    case FileRole::CompositePicture:
        return "composite " + std::to_string(file.index);
    case FileRole::FishPicture:
        return "fish " + std::to_string(file.index);
    case FileRole::Cue:
        return "cue " + std::to_string(file.index);
    }
    return "";
}

const ShowFile* findShowFile(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    const std::string wanted = normalised(name);
    // The exact normalised path is tried over all files first, so a full-path match always beats a
    // bare-name match.
    for (const ShowFile& file : ShowFiles) {
        if (wanted == file.path) {
            return &file;
        }
    }
    // A bare name stands for the file of that name in data/.
    for (const ShowFile& file : ShowFiles) {
        // Only paths with a parent folder are tried by bare name, so "x.tga" finds "data/x.tga";
        // the first such file in ShowFiles wins.
        const std::filesystem::path path(file.path);
        if (path.has_parent_path() && path.filename() == wanted) {
            return &file;
        }
    }
    return nullptr;
}

const ShowFile* findShowFileIgnoringCase(const std::string& name) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    // One pass compares the lowercased name with each file's lowercased full path and bare name,
    // returning the first hit in ShowFiles order; tolower works per byte, so only single-byte
    // letters fold.
    const std::string wanted = lower(normalised(name));
    for (const ShowFile& file : ShowFiles) {
        const std::string path = lower(file.path);
        const std::string bare = lower(pathString(filePath(file.path).filename()));
        if (wanted == path || wanted == bare) {
            return &file;
        }
    }
    return nullptr;
}

const PictureSpec* packPictureOf(const ShowFile& file) {
    // A linear scan matching the entry's file path to the slot's path by content; the first match
    // wins.
    for (const PictureSpec& p : packPictures()) {
        if (sameFile(p.file, file.path)) {
            return &p;
        }
    }
    return nullptr;
}

const SoundSpec* packSoundOf(const ShowFile& file) {
    for (const SoundSpec& s : packSounds()) {
        if (sameFile(s.file, file.path)) {
            return &s;
        }
    }
    return nullptr;
}

const char* rowOrderName(UprightRows rows) {
    return rows == UprightRows::TopFirst ? "top row first" : "bottom row first";
}

std::string shellWord(const std::string& word) {
#ifdef _WIN32
    const char* marks = "_-./+=:,@%\\";
#else
    const char* marks = "_-./+=:,@%";
#endif
    // Only a word made wholly of letters, digits and these marks goes out unquoted; an empty word
    // never does, so it becomes a pair of quotes and still counts as one argument.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [marks](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(marks, c);
    });
    if (plain) {
        return word;
    }
#ifdef _WIN32
    // Command Prompt and PowerShell take double quotes; no Windows file name holds one.
    return "\"" + word + "\"";
#else
    std::string quoted = "'";
    for (char c : word) {
        // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
#endif
}

std::string importCommand(const std::string& picture, const std::string& file,
                          const std::string& dir, const std::string& options) {
    std::string command = "show-assets import " + shellWord(picture) + " " + shellWord(file);
    // The folder is left out when empty or when it normalises to ".", as "./" does; `options` are
    // appended as given and unquoted, so the caller passes them already as shell words such as
    // "--fit".
    if (!dir.empty() && normalised(dir) != ".") {
        command += " " + shellWord(dir);
    }
    if (!options.empty()) {
        command += " " + options;
    }
    return command;
}

} // namespace art
