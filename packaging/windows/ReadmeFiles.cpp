// Prints the README's list of the files the show reads, from the show's own manifest, so that the
// list follows the program: scripts/windows builds this for the build machine and puts its output
// into README.txt. The catalogue's pictures go to the screen with the file's first row at the
// bottom, the composite's with it at the top (src/draw); the slides Image1 to Image9 are loaded
// but drawn by no scene (src/show/Scenes.cpp).
#include "manifest/Manifest.h"

#include <cstdio>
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

void item(const char* path, const char* note = nullptr) {
    if (note) {
        std::printf("    %-20s %s\n", windowsPath(path).c_str(), note);
    } else {
        std::printf("    %s\n", windowsPath(path).c_str());
    }
}

} // namespace

int main() {
    std::printf("  Pictures, all read when the show starts; a missing or unreadable one stops it.\n"
                "  Drawn with the file's first row at the bottom (saved with the origin at the\n"
                "  bottom left, the usual way):\n");
    for (int slot = 0; slot < TextureSlotCount; ++slot) {
        if (slot < SlotImage1 || slot > SlotImage9) {
            item(CataloguePictures[slot]);
        }
    }
    std::printf("  Drawn with the file's first row at the top (saved with the origin at the top\n"
                "  left):\n");
    for (const char* picture : CompositePictures) {
        item(picture);
    }
    std::printf("  Read at the start as well, but never shown (a bad one still stops the show):\n");
    for (int slot = SlotImage1; slot <= SlotImage9; ++slot) {
        item(CataloguePictures[slot]);
    }
    std::printf("  Sounds:\n");
    item(MusicFile, "the music (MP3), from the start");
    for (const SceneCue& cue : SceneCues) {
        const uint32_t at = SceneEndTimes[cue.scene - 1];
        char note[64];
        std::snprintf(note, sizeof note, "a cue (WAV), %u.%03u s into the show", at / 1000,
                      at % 1000);
        item(cue.file, note);
    }
    std::printf("  Beside the data folder, not read by the show: the fish tableau's pictures,\n"
                "  which the show does not play:\n");
    for (const char* picture : FishPictures) {
        item(picture);
    }
    return 0;
}
