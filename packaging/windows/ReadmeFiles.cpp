// Prints the README's list of the files the show reads, from the show's own manifest (every file
// with its role and the way up the show draws it, and the scene table), so that the list follows
// the program: scripts/windows builds this for the build machine and puts its output into
// README.txt.
#include "manifest/Manifest.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A path as a Windows user types it.
std::string windowsPath(const char* path) {
    std::string out = path;
    for (char& c : out) {
        c = c == '/' ? '\\' : c;
    }
    return out;
}

void item(const char* path, const std::string& note = "") {
    if (note.empty()) {
        std::printf("    %s\n", windowsPath(path).c_str());
    } else {
        std::printf("    %-20s %s\n", windowsPath(path).c_str(), note.c_str());
    }
}

// Whether some scene draws the picture.
bool shown(const ShowFile& f) {
    for (int scene = 0; scene < SceneCount; ++scene) {
        const ScenePictureList drawn = scenePictures(scene);
        for (int i = 0; i < drawn.count; ++i) {
            if (std::strcmp(drawn.files[i], f.path) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool startUpPicture(const ShowFile& f) {
    return f.role == FileRole::CataloguePicture || f.role == FileRole::CompositePicture;
}

} // namespace

int main() {
    std::printf("  Pictures, all read when the show starts; a missing or unreadable one stops it.\n"
                "  Drawn with the file's first row at the bottom (saved with the origin at the\n"
                "  bottom left, the usual way):\n");
    for (const ShowFile& f : ShowFiles) {
        if (startUpPicture(f) && shown(f) && f.upright == UprightRows::BottomFirst) {
            item(f.path);
        }
    }
    std::printf("  Drawn with the file's first row at the top (saved with the origin at the top\n"
                "  left):\n");
    for (const ShowFile& f : ShowFiles) {
        if (startUpPicture(f) && shown(f) && f.upright == UprightRows::TopFirst) {
            item(f.path);
        }
    }
    std::printf("  Read at the start as well, but never shown (a bad one still stops the show):\n");
    for (const ShowFile& f : ShowFiles) {
        if (startUpPicture(f) && !shown(f)) {
            item(f.path);
        }
    }
    std::printf("  Sounds:\n");
    for (const ShowFile& f : ShowFiles) {
        if (f.role == FileRole::Music) {
            item(f.path, "the music (MP3), from the start");
        } else if (f.role == FileRole::Cue) {
            const uint32_t at = sceneStartMs(sceneOfCue(f.index));
            char note[64];
            std::snprintf(note, sizeof note, "a cue (WAV), %u.%03u s into the show", at / 1000,
                          at % 1000);
            item(f.path, note);
        }
    }
    std::printf("  Beside the data folder, not read by the show: the fish tableau's pictures,\n"
                "  which the show does not play:\n");
    for (const ShowFile& f : ShowFiles) {
        if (f.role == FileRole::FishPicture) {
            item(f.path);
        }
    }
    return 0;
}
