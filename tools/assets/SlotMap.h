#pragma once
// Where each file the show reads goes on screen, derived from the manifest's scene table and file
// list: the scenes that show it and how they draw it, the row order it is drawn upright from, and
// the default pack's form of it. `slots`, `import`, `check` and `sheet` all go through this.
#include "Pack.h"

#include "manifest/Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A run of consecutive scenes that show a file, with their clock range.
struct SceneSpan {
    int first = 0, last = 0;       // scene numbers, first <= last
    uint32_t fromMs = 0, toMs = 0; // show clock: sceneStartMs(first) .. SceneEndTimes[last]
};

// The scenes that show `file` (a picture: those whose pictures it is among; a cue: the scene that
// starts it; the music: every scene), joined into runs of consecutive scenes.
std::vector<SceneSpan> scenesShowing(const ShowFile& file);

// How the scenes that show a picture draw it: "full screen", "background", "sprites",
// "flickering full screen", "back layer", "front layer". Empty for a picture no scene draws.
std::string drawnAs(const ShowFile& file);

// How much of the window a picture's quad covers where the show draws it, as shares of the
// window's width and height: 1 x 1 is the whole window, more overhangs it. The picture is
// stretched over its quad, so it keeps its shape on screen only when its own width / height is
// (width / height) times the window's.
struct ScreenShare {
    double width = 1, height = 1;
};
ScreenShare screenShare(const ShowFile& file);

// The shape (width / height) a picture is drawn at on a window of shape `window` (16:9 is
// 16.0 / 9). Pictures no scene shows count as full screen, as the slides would be drawn.
double shapeOnScreen(const ShowFile& file, double window);

// A shape in words: "16:9", "4:3", "3:1" where it is one of the usual ones, else "2.74:1".
std::string shapeName(double shape);

// Whether the show draws the picture over another one, so that its transparent parts show what
// lies beneath (sprites, front layers, the fish tableau's figures): the default pack gives it
// transparency.
bool drawnOverOthers(const ShowFile& file);

// "catalogue 3", "composite 1", "fish 0", "music", "cue 2".
std::string slotName(const ShowFile& file);

// The file the show reads by `name`: its own path (data/NAME.tga), or for a file in data/ its
// bare name (NAME.tga); "./" and doubled slashes are allowed. nullptr when the show reads no such
// file.
const ShowFile* findShowFile(const std::string& name);
// A file whose path matches `name` but for letter case, for a "did you mean"; nullptr if none.
const ShowFile* findShowFileIgnoringCase(const std::string& name);

// The default pack's picture or sound for a file the show reads; nullptr if the pack has none.
const PictureSpec* packPictureOf(const ShowFile& file);
const SoundSpec* packSoundOf(const ShowFile& file);

// "bottom row first" or "top row first".
const char* rowOrderName(UprightRows rows);

// `word` as one word for a POSIX shell: as it is when it needs no quoting, else in single quotes;
// on Windows, for Command Prompt and PowerShell, in double quotes.
std::string shellWord(const std::string& word);

// The command that imports `picture` as the show's `file` into `dir` ("." or empty: the working
// directory, left out), with `options` after it: "show-assets import PICTURE FILE [DIR] ...".
std::string importCommand(const std::string& picture, const std::string& file,
                          const std::string& dir, const std::string& options = "");

} // namespace art
