// The sound import's parts, in-process: the music made to cover the show, a cue cut to its scene,
// the resampler, and the decoders behind it (the show's own, and ffmpeg for what that does not
// read).
#include "SoundImport.h"

#include "TestSupport.h"
#include "manifest/Manifest.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using namespace art;
using testsupport::TempDir;

constexpr double Pi = 3.14159265358979323846;

long framesAtMs(uint32_t ms) {
    return long(std::llround(ms / 1000.0 * ImportRate));
}

// Stereo music whose every frame tells where in the song it is: left counts frames from 1 (so
// that no frame is silent), right is minus that.
std::vector<float> countingSong(long frames) {
    std::vector<float> s(size_t(frames) * 2);
    for (long i = 0; i < frames; ++i) {
        s[size_t(i) * 2] = float(i + 1) / float(frames);
        s[size_t(i) * 2 + 1] = -float(i + 1) / float(frames);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The music: exactly until a few seconds past the show's end, whatever it was.

TEST(MusicShaping, EndsAFewSecondsPastTheShowWithItsFadeThere) {
    EXPECT_GT(importedMusicFadeFromMs(), ShowEndMs - 1);
    EXPECT_GT(importedMusicEndMs(), importedMusicFadeFromMs());
    EXPECT_LE(importedMusicEndMs(), ShowEndMs + 10000);
}

struct ShapeCase {
    const char* what;
    long frames; // of the song
    bool loop;
    int plays;
    bool cut;
    bool padded;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.what;
}

class MusicShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MusicShapes, LastsExactlyToTheEndAndKeepsWhatIsHeard) {
    const ShapeCase c = GetParam();
    const long end = framesAtMs(importedMusicEndMs());
    const long fadeFrom = framesAtMs(importedMusicFadeFromMs());
    const long songFrames = c.frames > 0 ? c.frames : end + c.frames;
    const std::vector<float> song = countingSong(songFrames);
    std::vector<float> music = song;
    const MusicShaping shaping = shapeMusic(music, c.loop);

    ASSERT_EQ(long(music.size() / 2), end);
    EXPECT_EQ(shaping.plays, c.plays);
    EXPECT_EQ(shaping.cut, c.cut);
    EXPECT_EQ(shaping.paddedFrames > 0, c.padded);
    // Before the fade, frame i is the song's frame i modulo its length: played again, not
    // stretched or shifted.
    for (long i : {0L, songFrames / 2, songFrames - 1, songFrames, fadeFrom - 1}) {
        if (i >= fadeFrom || (i >= songFrames && !c.loop)) {
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(music[size_t(i) * 2], song[size_t(i % songFrames) * 2]);
        EXPECT_EQ(music[size_t(i) * 2 + 1], song[size_t(i % songFrames) * 2 + 1]);
    }
    if (c.padded) {
        EXPECT_EQ(shaping.paddedFrames, end - songFrames);
        for (long i = songFrames; i < end; i += 997) {
            ASSERT_EQ(music[size_t(i) * 2], 0.0f) << i;
        }
        EXPECT_EQ(music[size_t(end - 1) * 2], 0.0f);
    }
    if (c.cut) {
        // A raised cosine: whole where it starts, half way down in its middle, silent at the
        // end, and never louder than the song.
        const long mid = (fadeFrom + end) / 2;
        auto gainAt = [&](long i) {
            return double(music[size_t(i) * 2]) / song[size_t(i % songFrames) * 2];
        };
        EXPECT_NEAR(gainAt(fadeFrom), 1.0, 1e-3);
        EXPECT_NEAR(gainAt(mid), 0.5, 1e-3);
        EXPECT_NEAR(gainAt(end - 1), 0.0, 1e-6);
        for (long i = fadeFrom + 1; i < end; i += 1009) {
            ASSERT_LE(gainAt(i), gainAt(i - 1) + 1e-6) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, MusicShapes,
                         ::testing::Values(
                             // frames > 0: that many; frames <= 0: that many off the end's.
                             ShapeCase{"short", 30 * ImportRate, false, 1, false, true},
                             ShapeCase{"short, looped", 30 * ImportRate, true, 6, true, false},
                             ShapeCase{"a frame short", -1, false, 1, false, true},
                             ShapeCase{"a frame short, looped", -1, true, 2, true, false},
                             ShapeCase{"as long as the end", 0, false, 1, false, false},
                             ShapeCase{"as long as the end, looped", 0, true, 1, false, false},
                             ShapeCase{"longer", 200 * ImportRate, false, 1, true, false},
                             ShapeCase{"longer, looped", 200 * ImportRate, true, 1, true, false},
                             ShapeCase{"one frame, looped", 1, true,
                                       int(framesAtMs(importedMusicEndMs())), false, false}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// A cue and its scene.

TEST(CueScenes, ACueOutlastsItsSceneOnlyPastTheSceneEnd) {
    for (const SceneCue& cue : SceneCues) {
        const ShowFile* file = nullptr;
        for (const ShowFile& f : ShowFiles) {
            file = f.path == cue.file ? &f : file;
        }
        ASSERT_NE(file, nullptr);
        SCOPED_TRACE(file->path);
        // The scene lasts from its first clock value to its end time, both shown.
        const uint32_t sceneMs = SceneEndTimes[cue.scene] + 1 - sceneStartMs(cue.scene);
        EXPECT_EQ(cueSceneMs(file->index), sceneMs);
        std::string what, fix;
        EXPECT_FALSE(cueOutlastsScene(*file, sceneMs / 1000.0, "pack", what, fix));
        ASSERT_TRUE(cueOutlastsScene(*file, sceneMs / 1000.0 + 0.01, "pack", what, fix));
        EXPECT_NE(what.find("scene " + std::to_string(cue.scene)), std::string::npos) << what;
        EXPECT_NE(fix.find(std::string("`show-assets import pack/") + file->path + " " +
                           file->path + " pack --fit`"),
                  std::string::npos)
            << fix;
    }
    std::string what, fix;
    EXPECT_FALSE(cueOutlastsScene(ShowFiles[0], 1000.0, "pack", what, fix)) << "the music";
}

TEST(CueScenes, CuttingFadesTheEndAndLeavesAShorterCueAlone) {
    const long frames = 44100;
    std::vector<float> cue(size_t(frames) * 2, 0.5f);
    std::vector<float> shorter = cue;
    EXPECT_FALSE(cutCue(shorter, 2, frames, ImportRate));
    EXPECT_EQ(shorter, cue);
    EXPECT_FALSE(cutCue(shorter, 2, frames + 1, ImportRate));
    ASSERT_TRUE(cutCue(cue, 2, frames / 2, ImportRate));
    ASSERT_EQ(cue.size(), size_t(frames));
    EXPECT_EQ(cue[0], 0.5f);
    EXPECT_NEAR(cue[cue.size() - 1], 0.0f, 1e-6);
    // The fade is short: a tenth of a second before the end the cue is still at full level.
    EXPECT_EQ(cue[cue.size() - 2 * 4410 * 2 - 2], 0.5f);
    EXPECT_LT(cue[cue.size() - 2 * 2205], 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Resampling.

std::vector<float> tone(double hz, int rate, long frames, int channels, double amplitude) {
    std::vector<float> out(size_t(frames) * size_t(channels));
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            out[size_t(i) * size_t(channels) + size_t(c)] =
                float((c == 0 ? amplitude : -amplitude) * std::sin(2 * Pi * hz * double(i) / rate));
        }
    }
    return out;
}

TEST(Resampling, KeepsPitchLevelLengthAndChannels) {
    for (int from : {22050, 32000, 48000, 96000}) {
        SCOPED_TRACE(from);
        const std::vector<float> in = tone(1000, from, from * 2, 2, 0.5);
        const std::vector<float> out = resampleAudio(in, 2, from, ImportRate);
        ASSERT_NEAR(double(out.size() / 2), 2.0 * ImportRate, 2.0);
        // The exact 1 kHz tone at 44.1 kHz, away from the ends; the right channel stays the
        // left's opposite.
        const std::vector<float> exact = tone(1000, ImportRate, ImportRate * 2, 2, 0.5);
        double error = 0;
        for (size_t i = 2 * 4410; i < 2 * size_t(ImportRate) * 2 - 2 * 4410; ++i) {
            error = std::max(error, std::fabs(double(out[i]) - exact[i]));
        }
        EXPECT_LT(error, 1e-4);
    }
    const std::vector<float> same = tone(440, ImportRate, 1000, 1, 0.3);
    EXPECT_EQ(resampleAudio(same, 1, ImportRate, ImportRate), same);
}

// ---------------------------------------------------------------------------------------------
// Decoding: the show's decoder, and ffmpeg for the rest.

void writeTone(const std::string& path, int format, int rate, int channels, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const std::vector<float> s = tone(440, rate, long(seconds * rate), channels, 0.5);
    sf_writef_float(f, s.data(), sf_count_t(seconds * rate));
    sf_close(f);
}

struct DecodeCase {
    const char* file;
    int format; // libsndfile's; 0: made by ffmpeg from a WAV
    int rate;
    int channels;
    const char* name;
    bool ffmpeg;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.file;
}

class Decoding : public ::testing::TestWithParam<DecodeCase> {
  protected:
    TempDir dir;
};

TEST_P(Decoding, GivesTheWholeSoundAtItsOwnRateAndNamesItsFormat) {
    const DecodeCase c = GetParam();
    const std::string path = dir.file(c.file);
    if (c.format != 0) {
        writeTone(path, c.format, c.rate, c.channels, 3.0);
    } else {
        writeTone(dir.file("source.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, c.channels,
                  3.0);
        const auto made = testsupport::runCommand("ffmpeg -v error -y -i " +
                                                  dir.file("source.wav") + " -c:a aac " + path);
        ASSERT_EQ(made.status, 0) << made.out;
    }
    const DecodedAudio audio = decodeAudio(path);
    EXPECT_EQ(audio.format, c.name);
    EXPECT_EQ(audio.throughFfmpeg, c.ffmpeg);
    EXPECT_EQ(audio.rate, c.rate);
    EXPECT_EQ(audio.channels, c.channels);
    // AAC's encoder adds a few frames of its own at the end.
    EXPECT_NEAR(audio.seconds(), 3.0, c.ffmpeg ? 0.05 : 1e-3);
    EXPECT_EQ(audio.keptFrames(), audio.totalFrames);
    // Two channels always; one channel's sound on both.
    ASSERT_EQ(audio.samples.size(), size_t(audio.totalFrames) * 2);
    double peak = 0;
    for (size_t i = 0; i < audio.samples.size(); i += 2) {
        peak = std::max(peak, double(audio.samples[i]));
        if (c.channels == 1) {
            ASSERT_EQ(audio.samples[i], audio.samples[i + 1]) << i;
        }
    }
    EXPECT_NEAR(peak, 0.5, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Decoding,
    ::testing::Values(
        DecodeCase{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, "WAV", false},
        DecodeCase{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, "FLAC", false},
        DecodeCase{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, "Ogg Vorbis", false},
        DecodeCase{"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 32000, 1, "MP3", false},
        DecodeCase{"a.m4a", 0, 44100, 2, "M4A", true}),
    [](const auto& info) { return std::string(info.param.file).substr(2); });

TEST(DecodingLimits, KeepsNoMoreThanAskedButCountsTheWhole) {
    TempDir dir;
    writeTone(dir.file("long.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 5.0);
    const DecodedAudio audio = decodeAudio(dir.file("long.flac"), 1.5);
    EXPECT_EQ(audio.keptFrames(), 72000);
    EXPECT_EQ(audio.totalFrames, 240000);
}

TEST(DecodingLimits, SaysWhatIsWrongAndWhatToDo) {
    TempDir dir;
    testsupport::writeBytes(dir.file("words.ogg"), {'j', 'u', 's', 't', ' ', 'w', 'o', 'r', 'd'});
    writeTone(dir.file("cut.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 5.0);
    std::vector<uint8_t> cut = testsupport::readBytes(dir.file("cut.flac"));
    cut.resize(cut.size() / 3);
    testsupport::writeBytes(dir.file("cut.flac"), cut);
    writeTone(dir.file("source.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1.0);
    ASSERT_EQ(testsupport::runCommand("ffmpeg -v error -y -i " + dir.file("source.wav") +
                                      " -c:a aac " + dir.file("song.m4a"))
                  .status,
              0);
    struct {
        std::string path;
        bool ffmpeg; // on PATH
        std::string says;
    } cases[] = {
        {dir.file("nowhere.flac"), true, "there is no such file"},
        {dir.file("words.ogg"), true, "neither the show's decoder nor ffmpeg reads it as a sound"},
        {dir.file("cut.flac"), true, "cut short or damaged"},
        // Without ffmpeg: what the show's decoder reads, and how to get the rest.
        {dir.file("song.m4a"), false,
         "an M4A file that the show's decoder does not read (it reads WAV, MP3, FLAC and Ogg "
         "Vorbis); ffmpeg reads more, but there is none here: install ffmpeg (apt-get install "
         "ffmpeg), or save the sound as WAV or MP3"},
    };
    const std::string path = std::getenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        setenv("PATH", c.ffmpeg ? path.c_str() : dir.path().c_str(), 1);
        try {
            decodeAudio(c.path);
            ADD_FAILURE() << "decoded";
        } catch (const SoundImportError& e) {
            const std::string said = e.what();
            EXPECT_EQ(said.rfind(c.path + ": ", 0), 0u) << said;
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
    }
    setenv("PATH", path.c_str(), 1);
}

} // namespace
