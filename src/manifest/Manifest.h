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

// The cues: each starts on the first frame of its scene.
struct SceneCue {
    const char* file;
    int scene;
};
enum CueIndex : int { CueIntro, CueSoap, CueKest };
constexpr int CueCount = 3;
inline constexpr SceneCue SceneCues[CueCount] = {
    {"data/intro.wav", 2},
    {"data/soap.wav", 3},
    {"data/kest.wav", 5},
};
