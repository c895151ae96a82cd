/*
 * Lists every picture the asset pack holds and turns a picture's drawing into the 8-bit RGBA the
 * pack stores. Each PictureSpec pairs a file slot with its stored size, the shape the show
 * displays it at, a TGA format, a dither flag, a label and a draw function. renderPicture draws on
 * a Canvas that designSize gives the displayed shape, so the drawing keeps its proportions on
 * screen. toRgba8 then squeezes that canvas to the stored size and quantises it. packSounds lists
 * the sound files, each with a description.
 */
#include "Pack.h"

#include "Pictures.h"

#include "manifest/Manifest.h"

#include <stb_image_resize.h>

namespace art {

namespace {

// Width over height of the screen the show is laid out for, about 1.778; shownAspect values are
// built from it.
constexpr float Screen = 16.0f / 9.0f;

// Catalogue pictures are stored bottom row first, the composite and the fish tableau top row
// first: each way the show puts them upright, and so does a viewer that reads the descriptor.
constexpr TgaFormat Rle24{10, 24, false};
// Each format is an image type (2 is written uncompressed, 10 run-length, as the import report
// below names them), bits per pixel, and whether rows are stored top first.
constexpr TgaFormat Raw24{2, 24, false};
constexpr TgaFormat Rle32{10, 32, false};
constexpr TgaFormat Raw24Top{2, 24, true};
constexpr TgaFormat Rle32Top{10, 32, true};
constexpr TgaFormat Raw32Top{2, 32, true};

} // namespace

// The list is built once, on first call, and the same vector is returned after that. The fourth
// field is the width over height the picture is shown at. For a layer scaled sx by sy of the
// screen's half-widths it is sx / sy * Screen, so the portrait's 0.54 / 0.6 gives 1.6.
const std::vector<PictureSpec>& packPictures() {
    // Where the fish tableau's layers land follows from its scalings: the background 3.6 x 2 of
    // the screen's half-widths, the portrait and the fish 0.54 x 0.6, the figure 0.378 x 0.6, the
    // bubble 0.227 x 0.24 and the shotgun 0.227 x 0.168.
    static const std::vector<PictureSpec> pictures = {
        {CataloguePictures[SlotZvq], 1024, 512, Screen, Raw24, true, "ZVQ presents", drawZvq},
        {CataloguePictures[SlotLogo2], 1024, 512, Screen, Raw24, true, "title card", drawTitleCard},
        {CataloguePictures[SlotNewsLogo], 1024, 512, Screen, Rle24, false, "news ident",
         drawNewsLogo},
        {CataloguePictures[SlotUnicorn], 512, 512, 0.25f / 0.5f * Screen, Rle32, false,
         "unicorn on a unicycle", drawUnicorn},
        {CataloguePictures[SlotUnicycles], 1024, 512, Screen, Raw24, true, "parade ground",
         drawParadeGround},
        {CataloguePictures[SlotKestlog1], 1024, 512, Screen, Rle24, false, "crew card 1: code",
         drawCrewCard1},
        // Static has no shape to keep: it is drawn at the file's own size, noise per texel.
        {CataloguePictures[SlotSnow], 1024, 512, 2.0f, Raw24, false, "static, frame 1", drawSnow1},
        {CataloguePictures[SlotSnow2], 1024, 512, 2.0f, Raw24, false, "static, frame 2", drawSnow2},
        {CataloguePictures[SlotSnow3], 1024, 512, 2.0f, Raw24, false, "static, frame 3", drawSnow3},
        {CataloguePictures[SlotKestlog2], 1024, 512, Screen, Rle24, false, "crew card 2: graphics",
         drawCrewCard2},
        {CataloguePictures[SlotKestlog3], 1024, 512, Screen, Rle24, false, "crew card 3: music",
         drawCrewCard3},
        {CataloguePictures[SlotKestlog4], 1024, 512, Screen, Rle24, false, "crew card 4: greetings",
         drawCrewCard4},
        {CataloguePictures[SlotKestlog5], 1024, 512, Screen, Rle24, false,
         "crew card 5: more greetings", drawCrewCard5},
        {CataloguePictures[SlotKestlog6], 1024, 512, Screen, Rle24, false,
         "crew card 6: the whole emblem", drawCrewCard6},
        {CataloguePictures[SlotSunset], 1024, 512, Screen, Raw24, true, "sunset, the end",
         drawSunset},
        // The slides are loaded but never shown: all run-length encoded, which keeps their pixels
        // in 1.0 MB for the eight, where four uncompressed ones took 6.3.
        {CataloguePictures[SlotImage1 + 0], 1024, 512, Screen, Rle24, false, "slide 1: mountains",
         drawSlide1},
        {CataloguePictures[SlotImage1 + 1], 1024, 512, Screen, Rle24, false, "slide 2: lake",
         drawSlide2},
        {CataloguePictures[SlotImage1 + 2], 1024, 512, Screen, Rle24, false, "slide 3: forest",
         drawSlide3},
        {CataloguePictures[SlotImage1 + 3], 1024, 512, Screen, Rle24, false, "slide 4: desert",
         drawSlide4},
        {CataloguePictures[SlotImage1 + 4], 1024, 512, Screen, Rle24, false,
         "slide 5: city at night", drawSlide5},
        {CataloguePictures[SlotImage1 + 5], 1024, 512, Screen, Rle24, false, "slide 7: beach",
         drawSlide7},
        {CataloguePictures[SlotImage1 + 6], 1024, 512, Screen, Rle24, false, "slide 8: lighthouse",
         drawSlide8},
        {CataloguePictures[SlotImage1 + 7], 1024, 512, Screen, Rle24, false, "slide 9: balloons",
         drawSlide9},
        {CompositePictures[CompositeBang], 1024, 512, Screen, Rle32Top, false, "BANG! burst",
         drawBang},
        {CompositePictures[CompositeDark], 1024, 512, Screen, Raw24Top, true, "stage, dark",
         drawStageDark},
        {CompositePictures[CompositeLight], 1024, 512, Screen, Raw24Top, true, "stage, lit",
         drawStageLit},
        {CompositePictures[CompositeWomanfront], 1024, 512, 2.0f / 1.3f * Screen, Raw32Top, false,
         "standing figure", drawWomanFront},
        {FishPictures[FishOmgponies], 1024, 512, 0.2268f / 0.24f * Screen, Rle32Top, false,
         "speech bubble of ponies", drawPonyBubble},
        {FishPictures[FishOss], 1024, 512, 0.54f / 0.6f * Screen, Rle32Top, false, "group portrait",
         drawGroupPortrait},
        {FishPictures[FishRulle], 1024, 512, 3.6f / 2.0f * Screen, Raw24Top, true,
         "harbour panorama", drawPanorama},
        {FishPictures[FishSnillfisk], 1024, 512, 0.54f / 0.6f * Screen, Rle32Top, false,
         "friendly fish", drawFriendlyFish},
        {FishPictures[FishFlippfisk], 1024, 512, 0.54f / 0.6f * Screen, Rle32Top, false,
         "the fish, flipped out", drawFlippedFish},
        {FishPictures[FishBrakko], 512, 512, 0.378f / 0.6f * Screen, Rle32Top, false, "a figure",
         drawBrakko},
        {FishPictures[FishShotgun], 1024, 512, 0.2268f / 0.168f * Screen, Rle32Top, false,
         "cartoon shotgun", drawShotgun},
    };
    // The reference stays valid for the whole program, since the vector is a function-local
    // static.
    return pictures;
}

// Chooses a canvas with the shown aspect that keeps one side of the stored size. For 1024 x 512
// shown at Screen, 1.778 < 2, so the width stays 1024 and the height becomes lround(1024 / 1.778)
// = 576. For the panorama, 3.6 / 2 * Screen = 3.2 >= 2, so the height stays 512 and the width
// becomes lround(1638.4) = 1638.
void designSize(const PictureSpec& picture, int& width, int& height) {
    float fileAspect = float(picture.width) / float(picture.height);
    if (picture.shownAspect >= fileAspect) {
        // Wider than the file: keep the file's height, widen.
        height = picture.height;
        width = int(std::lround(float(picture.height) * picture.shownAspect));
    } else {
        width = picture.width;
        height = int(std::lround(float(picture.width) / picture.shownAspect));
    }
}

// The design canvas always matches the shown shape, and toRgba8 squashes it to the stored size.
// Shown at the intended aspect, the picture is then stretched back to its drawn proportions.
Rgba8Image renderPicture(const PictureSpec& picture) {
    int w = 0, h = 0;
    designSize(picture, w, h);
    Canvas c(w, h);
    picture.draw(c);
    return toRgba8(c, picture.width, picture.height, picture.dither);
}

// Reads the canvas as premultiplied RGBA floats, since colour is divided by alpha below. Returns
// width x height straight, unpremultiplied 8-bit RGBA.
Rgba8Image toRgba8(const Canvas& design, int width, int height, bool dither) {
    std::vector<float> px;
    // A canvas already at the stored size is copied, not filtered; the static frames, shown at 2.0
    // on 1024 x 512, take this path.
    if (design.width() == width && design.height() == height) {
        px = design.data();
    } else {
        // Four packed float channels per texel; a stride of 0 tells stbir the rows are tightly
        // packed.
        px.resize(size_t(width) * height * 4);
        stbir_resize_float(design.data().data(), design.width(), design.height(), 0, px.data(),
                           width, height, 0, 4);
    }
    // Clamping happens before any test or quantisation, so every later step sees values in 0..1.
    for (float& v : px) {
        v = clamp01(v);
    }
    // Colour for the transparent texels: the ink around them, spread by a blur. Opaque pictures
    // have none.
    bool transparent = false;
    // The test matches the rounding below: alpha under half an 8-bit step is exactly what becomes
    // a8 == 0.
    for (size_t i = 3; i < px.size() && !transparent; i += 4) {
        transparent = px[i] < 0.5f / 255.0f;
    }
    // When nothing is transparent, a 1 x 1 placeholder is never read, because every texel then
    // takes the a8 > 0 branch.
    Canvas bled(transparent ? width : 1, transparent ? height : 1);
    if (transparent) {
        bled.data() = px;
        // Blurring premultiplied values, then dividing colour by the blurred alpha, gives the
        // coverage-weighted colour of nearby ink.
        bled = blurred(bled, 6);
    }
    // An alpha-weighted mean colour of the whole picture, used where the blur reached no ink at
    // all.
    double sum[3] = {0, 0, 0}, weight = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        sum[0] += px[i];
        sum[1] += px[i + 1];
        sum[2] += px[i + 2];
        weight += px[i + 3];
    }
    float fallback[3] = {0, 0, 0};
    // When every texel has zero alpha, weight stays 0 and the fallback stays black rather than
    // dividing by zero.
    for (int k = 0; k < 3 && weight > 0; ++k) {
        fallback[k] = float(sum[k] / weight);
    }

    // A 4 x 4 ordered-dither matrix holding 0..15 once each, indexed by the low two bits of y and
    // x.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Rgba8Image out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = (size_t(y) * width + x) * 4;
            // With dither the rounding threshold moves per texel from 1/32 to 31/32, otherwise it
            // is 0.5, which rounds to nearest. A value of 0.5 is 127.5 after scaling: it becomes
            // 127 where the matrix holds 0 and 128 where it holds 15.
            float offset = dither ? (float(bayer[y & 3][x & 3]) + 0.5f) / 16.0f : 0.5f;
            float a = px[i + 3];
            // Alpha is rounded to nearest and never dithered; the cap keeps exactly 1.0 at 255.
            int a8 = std::min(255, int(a * 255.0f + 0.5f));
            float rgb[3];
            if (a8 > 0) {
                for (int k = 0; k < 3; ++k) {
                    // Premultiplied colour is divided back by alpha, then clamped again because
                    // dividing by a small alpha can overshoot 1.
                    rgb[k] = clamp01(px[i + k] / a);
                }
            } else {
                const float* b = bled.at(x, y);
                for (int k = 0; k < 3; ++k) {
                    // Blurred alpha at or below 1e-4 means no ink within reach, and the
                    // whole-picture mean is used instead.
                    rgb[k] = b[3] > 1e-4f ? clamp01(b[k] / b[3]) : fallback[k];
                }
            }
            for (int k = 0; k < 3; ++k) {
                // Truncation after adding the offset is what makes the offset act as a rounding
                // threshold.
                out.rgba[i + k] = uint8_t(std::min(255, int(rgb[k] * 255.0f + offset)));
            }
            out.rgba[i + 3] = uint8_t(a8);
        }
    }
    return out;
}

// Each entry names a sound file by the same path the show uses and describes its format. Like
// packPictures, it is built once and returned by reference.
const std::vector<SoundSpec>& packSounds() {
    static const std::vector<SoundSpec> sounds = {
        {MusicFile, "music, 168 s, 44.1 kHz stereo MP3"},
        {SceneCues[CueIntro].file, "news jingle, mono 22050 Hz 16-bit"},
        {SceneCues[CueSoap].file, "soap-opera organ sting, stereo 44100 Hz 16-bit"},
        {SceneCues[CueKest].file, "fanfare, stereo 48000 Hz 32-bit float"},
    };
    return sounds;
}

} // namespace art
