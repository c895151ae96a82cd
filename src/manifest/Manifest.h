#pragma once
// The show's data in one place: the timeline, every picture and sound file the show and its
// renderers read, and which scene starts which cue. The show, the tools and the tests all read
// this; nothing else names a file or a scene end time. Paths are relative to the working
// directory and handed to the file system exactly as written.
#include <cstdint>

constexpr int SceneCount = 20;

// Show-clock milliseconds at which each scene ends; scene k starts on the first frame whose clock
// is past the end of scene k - 1. The last entry is the end of the show.
inline constexpr uint32_t SceneEndTimes[SceneCount] = {
    7180,   12981,  17485,  57362,  58000,  65223,  68849,  80415,  87816,  95397,
    100304, 106423, 107000, 123000, 132000, 141000, 145000, 149000, 156000, 165000,
};

constexpr int TextureSlotCount = 23;

// Catalogue slots by picture.
enum CatalogueSlot : int {
    SlotZvq,
    SlotLogo2,
    SlotNewsLogo,
    SlotUnicorn,
    SlotUnicycles,
    SlotKestlog1,
    SlotSnow, // snow, snow2 and snow3 in three slots in a row
    SlotSnow2,
    SlotSnow3,
    SlotKestlog2,
    SlotKestlog3,
    SlotKestlog4,
    SlotKestlog5,
    SlotKestlog6,
    SlotSunset,
    SlotImage1, // the slides, Image1 to Image9 without Image6, in eight slots in a row
    SlotImage9 = SlotImage1 + 7,
};

// The catalogue's files in slot order.
inline constexpr const char* CataloguePictures[TextureSlotCount] = {
    "data/zvq.tga",
    "data/logo2.tga",
    "data/newslogo.tga",
    "data/unibrowed_unicorn_on_unicycle.tga",
    "data/unicycles_background.tga",
    "data/kestlog-1.tga",
    "data/snow.tga",
    "data/snow2.tga",
    "data/snow3.tga",
    "data/kestlog-2.tga",
    "data/kestlog-3.tga",
    "data/kestlog-4.tga",
    "data/kestlog-5.tga",
    "data/kestlog-6.tga",
    "data/solnedgang.tga",
    "data/Image1.tga",
    "data/Image2.tga",
    "data/Image3.tga",
    "data/Image4.tga",
    "data/Image5.tga",
    "data/Image7.tga",
    "data/Image8.tga",
    "data/Image9.tga",
};

// The light-and-shadow composite's pictures, in load order.
enum CompositePicture : int { CompositeBang, CompositeDark, CompositeLight, CompositeWomanfront };
constexpr int CompositePictureCount = 4;
inline constexpr const char* CompositePictures[CompositePictureCount] = {
    "data/bang.tga",
    "data/dark.tga",
    "data/light.tga",
    "data/womanfront.tga",
};

// The fish tableau's pictures, in load order. They have no folder: the tableau reads them from
// the working directory itself.
enum FishPicture : int {
    FishOmgponies,
    FishOss,
    FishRulle,
    FishSnillfisk,
    FishFlippfisk,
    FishBrakko,
    FishShotgun,
};
constexpr int FishPictureCount = 7;
inline constexpr const char* FishPictures[FishPictureCount] = {
    "omgponies.tga", "oss.tga",    "rulle.tga",   "snillfisk.tga",
    "flippfisk.tga", "brakko.tga", "shotgun.tga",
};

// The music, started at start-up before the display opens.
inline constexpr const char* MusicFile = "data/fast.mp3";

// The cues, each started on the first frame of the scene that names it in the scene table.
enum CueIndex : int { CueIntro, CueSoap, CueKest };
constexpr int CueCount = 3;
constexpr int NoCue = -1;
inline constexpr const char* CueFiles[CueCount] = {
    "data/intro.wav",
    "data/soap.wav",
    "data/kest.wav",
};

// What a scene draws on each of its frames.
enum class SceneDraws {
    Picture,    // its one catalogue picture, full screen
    Parade,     // a background, the parade of sprites and the two sprite formations
    Flicker,    // three catalogue pictures in turn, a new one every frame
    WhiteFlash, // an opaque white screen: the catalogue has no picture for it
    Composite,  // the whole frame by the light-and-shadow composite, in the scene's mode
};

constexpr int NoSlot = -1;
constexpr int NoCompositeMode = -1;

// One scene of the timeline. Its state changes happen in this order on its first frame: the
// composite mode, then the phase restart, then the cue.
struct SceneEntry {
    SceneDraws draws;
    int slots[3];       // catalogue slots it draws, in drawing order; NoSlot past the last
    int cue;            // the cue its first frame starts, or NoCue
    int compositeMode;  // Composite: the mode it sets on every frame; otherwise NoCompositeMode
    bool restartsPhase; // Composite: its first frame restarts the composite's phase
};

inline constexpr SceneEntry Scenes[SceneCount] = {
    {SceneDraws::Picture, {SlotZvq, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotLogo2, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotNewsLogo, NoSlot, NoSlot}, CueIntro, NoCompositeMode, false},
    // The background, then the sprite that the parade and both formations are made of.
    {SceneDraws::Parade, {SlotUnicycles, SlotUnicorn, NoSlot}, CueSoap, NoCompositeMode, false},
    {SceneDraws::Flicker, {SlotSnow, SlotSnow2, SlotSnow3}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotKestlog1, NoSlot, NoSlot}, CueKest, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotKestlog2, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotKestlog3, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotKestlog4, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotKestlog5, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Picture, {SlotKestlog6, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Flicker, {SlotSnow, SlotSnow2, SlotSnow3}, NoCue, NoCompositeMode, false},
    // About half a second of white between the snow and the composite. The slides Image1 to
    // Image9 are loaded with the catalogue but drawn by no scene.
    {SceneDraws::WhiteFlash, {NoSlot, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
    {SceneDraws::Composite, {NoSlot, NoSlot, NoSlot}, NoCue, 0, true},
    // Goes on with the phase that the scene before it started.
    {SceneDraws::Composite, {NoSlot, NoSlot, NoSlot}, NoCue, 1, false},
    {SceneDraws::Composite, {NoSlot, NoSlot, NoSlot}, NoCue, 0, true},
    {SceneDraws::Composite, {NoSlot, NoSlot, NoSlot}, NoCue, 1, true},
    // Goes on with the phase that the scene before it started.
    {SceneDraws::Composite, {NoSlot, NoSlot, NoSlot}, NoCue, 2, false},
    {SceneDraws::Composite, {NoSlot, NoSlot, NoSlot}, NoCue, 3, true},
    {SceneDraws::Picture, {SlotSunset, NoSlot, NoSlot}, NoCue, NoCompositeMode, false},
};

// The composite's pictures in each of its four modes, in drawing order; -1 past the last.
constexpr int CompositeModeCount = 4;
inline constexpr int CompositeModePictures[CompositeModeCount][2] = {
    {CompositeLight, -1},                 // the lit stage
    {CompositeLight, CompositeBang},      // the lit stage shaking, the burst pulsing in front
    {CompositeDark, -1},                  // the dark stage
    {CompositeDark, CompositeWomanfront}, // the dark stage, the figure rising into it
};
// The composite draws one layer in modes 0 and 2 and two in modes 1 and 3, each one of its
// pictures: another picture may stand in any place, but no place may be empty.
constexpr bool compositeModesHaveTheirLayers() {
    for (int mode = 0; mode < CompositeModeCount; ++mode) {
        const int layers = mode % 2 == 0 ? 1 : 2;
        for (int layer = 0; layer < 2; ++layer) {
            const int picture = CompositeModePictures[mode][layer];
            const bool inUse = layer < layers;
            if (inUse != (picture >= 0 && picture < CompositePictureCount)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(compositeModesHaveTheirLayers(), "a composite mode without the layers it draws");

// Whether every row of a scene table can be played: the slots its kind draws (one picture, the
// parade's background and sprite, a flicker's three) are catalogue slots, its composite mode is
// one of the composite's, its cue one of the cues. An edit of the table that breaks one of these
// does not compile.
constexpr bool slotsValid(const SceneEntry& entry, int count) {
    for (int i = 0; i < count; ++i) {
        if (entry.slots[i] < 0 || entry.slots[i] >= TextureSlotCount) {
            return false;
        }
    }
    return true;
}
constexpr bool sceneTablePlays(const SceneEntry* scenes) {
    for (int scene = 0; scene < SceneCount; ++scene) {
        const SceneEntry& entry = scenes[scene];
        bool valid = entry.cue == NoCue || (entry.cue >= 0 && entry.cue < CueCount);
        switch (entry.draws) {
        case SceneDraws::Picture:
            valid = valid && slotsValid(entry, 1);
            break;
        case SceneDraws::Parade:
            valid = valid && slotsValid(entry, 2);
            break;
        case SceneDraws::Flicker:
            valid = valid && slotsValid(entry, 3);
            break;
        case SceneDraws::WhiteFlash:
            break;
        case SceneDraws::Composite:
            valid = valid && entry.compositeMode >= 0 && entry.compositeMode < CompositeModeCount;
            break;
        }
        if (!valid) {
            return false;
        }
    }
    return true;
}
static_assert(sceneTablePlays(Scenes), "a scene draws a slot, a mode or a cue that is not there");

// The end of the show: the last clock value that shows a picture, the end of the last scene. The
// timeline is over one millisecond later.
inline constexpr uint32_t ShowEndMs = SceneEndTimes[SceneCount - 1];

// The first clock value that shows `scene` on a run from 0: 0 for scene 0, else one past the end
// of the scene before it.
constexpr uint32_t sceneStartMs(int scene) {
    return scene <= 0 ? 0 : SceneEndTimes[(scene < SceneCount ? scene : SceneCount) - 1] + 1;
}

// The scene whose first frame starts `cue`; -1 for none.
constexpr int sceneOfCue(int cue) {
    for (int scene = 0; scene < SceneCount; ++scene) {
        if (Scenes[scene].cue == cue) {
            return scene;
        }
    }
    return -1;
}

// A cue and the scene that starts it.
struct SceneCue {
    const char* file;
    int scene;
};
inline constexpr SceneCue SceneCues[CueCount] = {
    {CueFiles[CueIntro], sceneOfCue(CueIntro)},
    {CueFiles[CueSoap], sceneOfCue(CueSoap)},
    {CueFiles[CueKest], sceneOfCue(CueKest)},
};

// The picture files a scene draws, in drawing order; `count` of them (none for the white flash or
// past the end of the timeline).
struct ScenePictureList {
    const char* files[3] = {nullptr, nullptr, nullptr};
    int count = 0;
};
constexpr ScenePictureList scenePictures(int scene) {
    ScenePictureList list;
    if (scene < 0 || scene >= SceneCount) {
        return list;
    }
    const SceneEntry& entry = Scenes[scene];
    if (entry.draws == SceneDraws::Composite) {
        for (int picture : CompositeModePictures[entry.compositeMode]) {
            if (picture >= 0) {
                list.files[list.count++] = CompositePictures[picture];
            }
        }
        return list;
    }
    for (int slot : entry.slots) {
        if (slot != NoSlot) {
            list.files[list.count++] = CataloguePictures[slot];
        }
    }
    return list;
}

// Every file the show reads, and what it is to the show.
enum class FileRole {
    Music,            // started at start-up
    CataloguePicture, // loaded at start-up into its catalogue slot (`index`)
    CompositePicture, // loaded at start-up by the composite (`index`: CompositePicture)
    FishPicture,      // read only with the fish tableau, which the timeline never shows
    Cue,              // opened on its scene's first frame (`index`: CueIndex)
};

// The row order of a picture file that the show draws upright: the catalogue's pictures go to the
// screen with the file's first row at the bottom, the composite's and the fish tableau's with it
// at the top.
enum class UprightRows { BottomFirst, TopFirst };

struct ShowFile {
    const char* path;
    FileRole role;
    int index;
    UprightRows upright; // pictures only
};

constexpr int ShowFileCount =
    1 + TextureSlotCount + CompositePictureCount + FishPictureCount + CueCount;

// In the order a run meets them: the music, the catalogue, the composite, the fish tableau's
// pictures (read only when it is shown), then the cues in the order their scenes come.
struct ShowFileList {
    ShowFile files[ShowFileCount];
    constexpr const ShowFile* begin() const { return files; }
    constexpr const ShowFile* end() const { return files + ShowFileCount; }
    constexpr const ShowFile& operator[](int i) const { return files[i]; }
};
constexpr ShowFileList makeShowFiles() {
    ShowFileList list{};
    int n = 0;
    list.files[n++] = {MusicFile, FileRole::Music, 0, UprightRows::BottomFirst};
    for (int slot = 0; slot < TextureSlotCount; ++slot) {
        list.files[n++] = {CataloguePictures[slot], FileRole::CataloguePicture, slot,
                           UprightRows::BottomFirst};
    }
    for (int picture = 0; picture < CompositePictureCount; ++picture) {
        list.files[n++] = {CompositePictures[picture], FileRole::CompositePicture, picture,
                           UprightRows::TopFirst};
    }
    for (int picture = 0; picture < FishPictureCount; ++picture) {
        list.files[n++] = {FishPictures[picture], FileRole::FishPicture, picture,
                           UprightRows::TopFirst};
    }
    for (int scene = 0; scene < SceneCount; ++scene) {
        if (Scenes[scene].cue != NoCue) {
            list.files[n++] = {CueFiles[Scenes[scene].cue], FileRole::Cue, Scenes[scene].cue,
                               UprightRows::BottomFirst};
        }
    }
    return list;
}
inline constexpr ShowFileList ShowFiles = makeShowFiles();

constexpr bool isPicture(FileRole role) {
    return role == FileRole::CataloguePicture || role == FileRole::CompositePicture ||
           role == FileRole::FishPicture;
}

static_assert(ShowFiles[ShowFileCount - 1].path != nullptr, "a cue that no scene starts");
static_assert(sceneOfCue(CueIntro) >= 0 && sceneOfCue(CueSoap) >= 0 && sceneOfCue(CueKest) >= 0,
              "every cue is started by a scene");
