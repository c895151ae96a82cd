// show-assets import of sounds and whole folders as a pack maker runs it: music shorter and longer
// than the show made to cover it, cues from FLAC and Ogg, each checked after with check and read
// back with the show's own decoder; a folder of pictures, sounds and stray files; and a file
// that fails leaves the old one as it was.
#include "PictureFiles.h"
#include "TestPack.h"
#include "TestSupport.h"

#include "manifest/Manifest.h"
#include "platform/SoundFile.h"
#include "textures/TGALoader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using Outcome = testsupport::CommandRun; // standard output and standard error together

constexpr double Pi = 3.14159265358979323846;

// The binary's path is wrapped in single quotes so the shell keeps it as one word, but `args` goes
// in as written, so the shell splits it on spaces. The returned Outcome holds the exit status and
// the merged output.
Outcome showAssets(const std::string& args) {
    return testsupport::runCommand(std::string("'" SHOW_ASSETS "' ") + args);
}

// Splits on '\n', which getline drops. A final newline adds no empty last line, and empty text
// gives an empty vector, which the callers' size checks and at(0) then catch.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A tone through libsndfile in any format it writes: 440 Hz at half scale, or `hz`.
void writeTone(const std::string& path, int format, int rate, int channels, double seconds,
               double hz = 440) {
    // Zeroed because libsndfile reads samplerate, channels and format from it when writing.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // An ASSERT in a void helper returns from the helper only. sf_strerror(nullptr) gives the
    // error from the failed open.
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    // Truncated to whole frames, e.g. 1.5 s at 44100 Hz gives 66150 frames and 20 s at 48000 Hz
    // gives 960000.
    const long frames = long(seconds * rate);
    // Interleaved: frame i, channel c is at i * channels + c.
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Every channel gets the same sample, so Heard::level can measure the left channel
            // alone.
            s[size_t(i) * size_t(channels) + size_t(c)] =
                float(0.5 * std::sin(2 * Pi * hz * double(i) / rate));
        }
    }
    // The count is in frames, not samples, as the f in sf_writef_float means.
    sf_writef_float(f, s.data(), frames);
    // libsndfile finishes the file's header on close, so the file is read only after this.
    sf_close(f);
}

// An M4A (AAC) of the tone, through ffmpeg: the show's decoder does not read it.
void writeM4a(const std::string& path, double seconds) {
    // A 16-bit, 44.1 kHz stereo WAV is made beside the target and handed to ffmpeg. It is removed
    // only once ffmpeg has succeeded.
    const std::string wav = path + ".wav";
    writeTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, seconds);
    // -y lets ffmpeg overwrite the target, and -v error limits its output to errors, which the
    // assert below prints.
    const Outcome made =
        testsupport::runCommand("ffmpeg -v error -y -i '" + wav + "' -c:a aac '" + path + "'");
    ASSERT_EQ(made.status, 0) << made.out;
    fs::remove(wav);
}

// A file read back as the show plays it: 44.1 kHz stereo from the show's own decoder.
struct Heard {
    std::vector<float> samples;
    // Samples are interleaved stereo, so half the count is frames. For example, 14,817,600 samples
    // make 7,408,800 frames, or 168 s at 44.1 kHz.
    double seconds() const { return double(samples.size() / 2) / SoundMixRate; }
    // The root mean square of the left channel from `from` to `to` seconds.
    double level(double from, double to) const {
        double sum = 0;
        long n = 0;
        // Left-channel samples sit at even indices. Both bounds are truncated to frames, so
        // level(1, 2) averages 44100 frames at 44.1 kHz, and `to` must not pass seconds().
        for (long i = long(from * SoundMixRate); i < long(to * SoundMixRate); ++i) {
            sum += double(samples[size_t(i) * 2]) * samples[size_t(i) * 2];
            ++n;
        }
        // For a sine of amplitude 0.5 this comes to 0.5/√2 ≈ 0.354, which is ToneLevel. The range
        // must be non-empty, since n = 0 gives 0/0.
        return std::sqrt(sum / double(n));
    }
};

// EXPECT rather than ASSERT, so a decode error is recorded and the test still measures whatever
// samples came back.
Heard hear(const std::string& path) {
    DecodedSound d = decodeSoundFile(path);
    EXPECT_EQ(d.error, 0) << path;
    return {std::move(d.samples)};
}

// A half-scale sine's level.
constexpr double ToneLevel = 0.5 / 1.4142135623730951;

// Before each test, a test pack is written into its own temporary folder. A second folder holds
// the source sounds the tests make.
class SoundImport : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeTestPack(pack.path()); }
    // check on the pack: passes, with no note about `file`.
    void expectCheckedGood(const std::string& file) {
        // Only a note that begins with `file` fails this, so notes about other files in the pack
        // are allowed.
        const Outcome checked = showAssets("check " + pack.path());
        EXPECT_EQ(checked.status, 0) << checked.out;
        EXPECT_EQ(checked.out.find(file + ": note"), std::string::npos) << checked.out;
    }
    TempDir pack;
    TempDir sounds;
};

// ---------------------------------------------------------------------------------------------
// The music: covers the show, whatever its length.

struct MusicCase {
    // Used both as the source's file name and, through its extension, to choose the encoder.
    const char* name;
    double seconds;
    // Added to the end of the import command line, and may be empty.
    const char* options;
    const char* says;    // in the command's output
    bool soundingAt100s; // heard 100 s in: the song itself or its repeat
    bool soundingAt166s; // heard past the show's end, in the fade
};

// gtest calls this to show the case in test names and failures instead of dumping the struct's
// bytes.
void PrintTo(const MusicCase& c, std::ostream* os) {
    *os << c.name << " " << c.options;
}

class MusicImport : public SoundImport, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicImport, CoversTheShowAndPassesCheck) {
    const MusicCase c = GetParam();
    const std::string song = sounds.file(c.name);
    // .m4a goes through ffmpeg at 44.1 kHz, .flac is 16-bit FLAC, and anything else is Ogg Vorbis.
    // Both of the latter are written at 48 kHz stereo.
    const std::string ending = fs::path(c.name).extension().string();
    if (ending == ".m4a") {
        writeM4a(song, c.seconds);
    } else {
        writeTone(song,
                  ending == ".flac" ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                    : SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                  48000, 2, c.seconds);
    }
    // The target is the bare name fast.mp3 with the pack as a separate folder, and the first line
    // below expects the write to land on pack.file(MusicFile).
    const Outcome r = showAssets("import " + song + " fast.mp3 " + pack.path() + " " + c.options);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "Wrote " + pack.file(MusicFile) +
                            ": MP3, 44.1 kHz stereo, 168.0 s, "
                            "covering the show");
    EXPECT_NE(lines[1].find(c.says), std::string::npos) << lines[1];

    // Opened only so libsndfile fills `info` from the header.
    SF_INFO info{};
    SNDFILE* f = sf_open(pack.file(MusicFile).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);

    // The encoder's own delay and padding are trimmed on playing: it lasts to the frame.
    const Heard heard = hear(pack.file(MusicFile));
    // Exact to within one frame at 44.1 kHz.
    EXPECT_NEAR(heard.seconds(), 168.0, 1.0 / 44100);
    EXPECT_NEAR(heard.level(1, 2), ToneLevel, 0.02);
    // At 100 s, the 20 s FLAC without --loop has gone silent, while the looped Ogg and the 175 s
    // M4A are still sounding.
    EXPECT_NEAR(heard.level(100, 101), c.soundingAt100s ? ToneLevel : 0.0, 0.02);
    // The last second before ShowEndMs must match the 100 s case: silence, or full level that has
    // not yet begun its fade.
    EXPECT_NEAR(heard.level(ShowEndMs / 1000.0 - 1, ShowEndMs / 1000.0),
                c.soundingAt100s ? ToneLevel : 0.0, 0.02);
    // Faded to nothing at its end.
    EXPECT_EQ(heard.level(166, 166.5) > 0.05, c.soundingAt166s);
    // The final 50 ms must be near silent in every case, looped or not.
    EXPECT_LT(heard.level(167.95, 168.0), 0.01);
    expectCheckedGood(MusicFile);
}

// Worked numbers from the expected texts: 168 − 20 = 148 s of silence, and 168 / 20 = 8.4, so nine
// plays are needed to reach 168 s.
INSTANTIATE_TEST_SUITE_P(
    ShorterAndLonger, MusicImport,
    ::testing::Values(
        MusicCase{"short.flac", 20, "",
                  "FLAC, 48000 Hz, stereo, 20.0 s; resampled to 44.1 kHz; followed by 148.0 s of "
                  "silence to 168.0 s (the show ends at 165.0 s; --loop plays it again instead)",
                  false, false},
        MusicCase{"short.ogg", 20, "--loop",
                  "Ogg Vorbis, 48000 Hz, stereo, 20.0 s; resampled to 44.1 kHz; played 9 times "
                  "over (--loop); cut at 168.0 s with a fade-out from 165.0 s",
                  true, true},
        MusicCase{"long.m4a", 175, "",
                  "M4A (decoded by ffmpeg), 44100 Hz, stereo, 175.0 s; cut at 168.0 s with a "
                  "fade-out from 165.0 s (the show ends at 165.0 s)",
                  true, true}),
    [](const auto& info) {
        const fs::path name(info.param.name);
        // gtest names allow only letters, digits and underscores, so "short.flac" becomes
        // "short_flac", with substr(1) dropping the dot.
        return name.stem().string() + "_" + name.extension().string().substr(1);
    });

// ---------------------------------------------------------------------------------------------
// Cues: 16-bit PCM WAV at 44.1 kHz, one channel kept one.

TEST_F(SoundImport, CuesFromFlacAndOggAreWavsThatCheckPasses) {
    struct Cue {
        const char* source;
        int format;
        int rate, channels;
        double seconds;
        const char* file;
    };
    // Three sources that differ in rate, depth, channels and codec. Each is sent to a different
    // cue slot, so all three can be checked together at the end.
    const Cue cues[] = {
        {"sting.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 2.0, CueFiles[CueSoap]},
        {"jingle.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 3.0, CueFiles[CueIntro]},
        {"fanfare.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 1.5, CueFiles[CueKest]},
    };
    for (const Cue& c : cues) {
        SCOPED_TRACE(c.source);
        writeTone(sounds.file(c.source), c.format, c.rate, c.channels, c.seconds);
        // Named by its bare name, as slots lists it without data/.
        const Outcome r = showAssets("import " + sounds.file(c.source) + " " +
                                     fs::path(c.file).filename().string() + " " + pack.path());
        // An ASSERT inside the loop ends the whole test at the first failed import.
        ASSERT_EQ(r.status, 0) << r.out;
        // The length text is picked for the three lengths used here: 1.5 prints "1.5", 2 prints
        // "2.0" and 3 prints "3.0".
        EXPECT_EQ(linesOf(r.out).at(0), "Wrote " + pack.file(c.file) +
                                            ": 16-bit PCM WAV, 44.1 kHz " +
                                            (c.channels == 1 ? "mono" : "stereo") + ", " +
                                            (c.seconds == 1.5 ? "1.5"
                                             : c.seconds == 2 ? "2.0"
                                                              : "3.0") +
                                            " s");
        SF_INFO info{};
        SNDFILE* f = sf_open(pack.file(c.file).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        sf_close(f);
        // Compares the whole format word, so both the WAV container and the 16-bit PCM subtype
        // must match.
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.channels, c.channels);
        // Resampling must keep the length to one frame. For example, 2.0 s at 96 kHz must become
        // 88200 frames.
        EXPECT_NEAR(double(info.frames) / 44100, c.seconds, 1.0 / 44100);
        const Heard heard = hear(pack.file(c.file));
        // The window ends inside even the shortest cue (1.5 s). Level must survive resampling and
        // mixing to mono or stereo within 0.01.
        EXPECT_NEAR(heard.level(0.5, 1.0), ToneLevel, 0.01);
    }
    // Check runs only after all three cues are imported, once for each cue's own file.
    for (const Cue& c : cues) {
        expectCheckedGood(c.file);
    }
}

// A cue that sounds on past its scene: a note from import and from check, whose fix, run as
// printed, cuts it to the scene, and check has nothing more to say.
TEST_F(SoundImport, ACueLongerThanItsSceneIsNotedAndTheFixCutsIt) {
    const std::string kest = CueFiles[CueKest];
    const int scene = sceneOfCue(CueKest);
    // The end time counts as part of the scene, hence + 1. For example, a start of 10000 ms and an
    // end of 14999 ms give 5.0 s.
    const double sceneSeconds = (SceneEndTimes[scene] + 1 - sceneStartMs(scene)) / 1000.0;
    // Three seconds longer than the scene, so the cue must sound on past the scene.
    writeTone(sounds.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2,
              sceneSeconds + 3);
    Outcome r = showAssets("import " + sounds.file("long.ogg") + " " + kest + " " + pack.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("note: "), std::string::npos) << r.out;

    const Outcome checked = showAssets("check " + pack.path());
    EXPECT_EQ(checked.status, 0) << checked.out;
    std::string note;
    // rfind(…, 0) == 0 tests for a prefix. The last matching line wins, and if none matches `note`
    // stays empty and the asserts below fail.
    for (const std::string& line : linesOf(checked.out)) {
        note = line.rfind(kest + ": note: ", 0) == 0 ? line : note;
    }
    // snprintf truncates to the buffer, so a longer text would stop matching.
    char what[160];
    std::snprintf(what, sizeof what,
                  "%.1f s of sound; scene %d, whose first frame starts it, lasts %.1f s: it sounds "
                  "on into the scenes after it",
                  sceneSeconds + 3, scene, sceneSeconds);
    // Matches the note only up to the backtick that opens the fix.
    EXPECT_EQ(note.rfind(kest + ": note: " + what + "; fix: if it should end with its scene, `", 0),
              0u)
        << checked.out;
    // The fix lies between the first and last backtick. Equal positions mean no backtick or only
    // one.
    const size_t open = note.find('`'), close = note.rfind('`');
    ASSERT_NE(open, close) << note;
    const std::string fix = note.substr(open + 1, close - open - 1);
    ASSERT_EQ(fix.rfind("show-assets ", 0), 0u) << fix;
    // The printed command, minus its program name, runs through the shell as shown, so the fix
    // must work when pasted as is.
    r = showAssets(fix.substr(std::string("show-assets ").size()));
    ASSERT_EQ(r.status, 0) << r.out;

    // After the fix, the cue must last exactly the scene, to within one frame.
    EXPECT_NEAR(hear(pack.file(kest)).seconds(), sceneSeconds, 1.0 / 44100);
    expectCheckedGood(kest);
}

// ---------------------------------------------------------------------------------------------
// What import will not do, said plainly.

TEST_F(SoundImport, WrongCommandLinesSayWhatIsWrong) {
    writeTone(sounds.file("song.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 1);
    const std::string song = sounds.file("song.flac");
    // Misusing an option exits with 2. Giving a full path where the bare name and the folder are
    // wanted exits with 1 and prints the corrected command.
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {song + " data/kest.wav " + pack.path() + " --loop", 2, "--loop is for the music"},
        {song + " fast.mp3 " + pack.path() + " --fit", 2, "--fit is for a cue"},
        {song + " fast.mp3 " + pack.path() + " --size 8x8", 2, "no option --size for a sound"},
        {song + " " + pack.file(MusicFile), 1,
         "FILE is the show's name for it, DIR the folder that holds it: show-assets import " +
             song + " " + MusicFile + " " + pack.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The music file is read before each command and compared after, so no rejected command
        // may touch it.
        const std::vector<uint8_t> before = testsupport::readBytes(pack.file(MusicFile));
        const Outcome r = showAssets("import " + c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(testsupport::readBytes(pack.file(MusicFile)), before);
    }
}

// ---------------------------------------------------------------------------------------------
// A whole folder.

std::set<std::string> filesIn(const std::string& dir) {
    // Names only, one level deep, in a set so comparisons ignore order.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Each kind of entry gets a different verdict: a show picture in PNG and JPEG, music, a cue, a
// text file, a name close to a show file, and a subfolder.
TEST_F(SoundImport, AFolderOfPicturesSoundsAndStrayFilesImportsWhatTheShowReads) {
    TempDir folder;
    testsupport::writeBytes(folder.file("zvq.png"),
                            picturefiles::png(64, 32, picturefiles::redOverBlue(64, 32), 3));
    testsupport::writeBytes(folder.file("Light.jpg"),
                            picturefiles::jpeg(64, 32, picturefiles::redOverBlue(64, 32)));
    writeTone(folder.file("fast.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 10);
    writeTone(folder.file("intro.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 2);
    testsupport::writeBytes(folder.file("notes.txt"), {'h', 'i'});
    testsupport::writeBytes(folder.file("kestlog1.png"),
                            picturefiles::png(8, 8, picturefiles::redOverBlue(8, 8), 3));
    fs::create_directory(folder.file("old"));
    // Import replaces existing files, so an unchanged name set after it means every import target
    // was already in the pack and no stray file was added.
    const std::set<std::string> dataBefore = filesIn(pack.file("data"));

    const Outcome r = showAssets("import " + folder.path() + " " + pack.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = linesOf(r.out);
    // One line a file, in the folder's order, and a last one that counts them.
    const std::vector<std::string> starts = {
        "fast.flac: imported as data/fast.mp3: MP3, 44.1 kHz stereo, 168.0 s",
        "intro.ogg: imported as data/intro.wav: 16-bit PCM WAV, 44.1 kHz mono, 2.0 s",
        "kestlog1.png: skipped: the show reads no file named kestlog1; did you mean "
        "kestlog-1.png?",
        "Light.jpg: imported as data/light.tga: ",
        "notes.txt: skipped: the show reads no file named notes",
        "old: skipped: a folder",
        "zvq.png: imported as data/zvq.tga: ",
        "4 imported into " + pack.path() +
            ", 3 skipped, 0 failed; see them as the show draws "
            "them with `show-assets sheet " +
            pack.path() + " sheet.png`",
    };
    // The expected order puts Light.jpg between kestlog1.png and notes.txt, not first as plain
    // byte order would. The count line gives 4 imported (fast, intro, Light, zvq) and 3 skipped.
    ASSERT_EQ(lines.size(), starts.size()) << r.out;
    for (size_t i = 0; i < starts.size(); ++i) {
        // Prefix matches only, since the picture lines go on with details not fixed here.
        EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    }

    // Written where the show reads them, nothing else left behind.
    EXPECT_EQ(filesIn(pack.file("data")), dataBefore);
    // Both pictures must read back as TGA at their source height of 32.
    tga::Image zvq, light;
    ASSERT_EQ(tga::readFile(pack.file("data/zvq.tga"), zvq), tga::Failure::None);
    ASSERT_EQ(tga::readFile(pack.file("data/light.tga"), light), tga::Failure::None);
    EXPECT_EQ(zvq.height, 32u);
    EXPECT_EQ(light.height, 32u);
    EXPECT_NEAR(hear(pack.file(MusicFile)).seconds(), 168.0, 1.0 / 44100);
    expectCheckedGood(MusicFile);
    // The sheet is written into the source folder, not the pack.
    const Outcome sheet = showAssets("sheet " + pack.path() + " " + folder.file("sheet.png"));
    EXPECT_EQ(sheet.status, 0) << sheet.out;
}

// A file that fails leaves the show's file as it was; the others are imported all the same, and
// the status says that one failed.
TEST_F(SoundImport, AFolderWithABadFileImportsTheRestAndFails) {
    // The six-byte soap.wav is only the start of a RIFF header, and snow.png and snow.jpg both map
    // to data/snow.tga.
    TempDir folder;
    testsupport::writeBytes(folder.file("soap.wav"), {'R', 'I', 'F', 'F', 0, 0});
    writeTone(folder.file("kest.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 1);
    testsupport::writeBytes(folder.file("snow.png"),
                            picturefiles::png(16, 16, picturefiles::redOverBlue(16, 16), 3));
    testsupport::writeBytes(folder.file("snow.jpg"),
                            picturefiles::jpeg(16, 16, picturefiles::redOverBlue(16, 16)));
    // Snapshots of the two files that the failed imports target, to prove below that they stay
    // byte for byte.
    const std::vector<uint8_t> soap = testsupport::readBytes(pack.file(CueFiles[CueSoap]));
    const std::vector<uint8_t> snow = testsupport::readBytes(pack.file("data/snow.tga"));
    const std::set<std::string> dataBefore = filesIn(pack.file("data"));

    const Outcome r = showAssets("import " + folder.path() + " " + pack.path());
    // Exit status 1 when any file failed, even though kest.flac was imported.
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> lines = linesOf(r.out);
    // Four file lines in name order, then the count line: 1 imported, 0 skipped, 3 failed.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0].rfind("kest.flac: imported as data/kest.wav: 16-bit PCM WAV", 0), 0u);
    // Neither picture is imported, and both lines name the same clash.
    EXPECT_EQ(lines[1], "snow.jpg: failed: snow.jpg and snow.png are both named for "
                        "data/snow.tga: keep one of them in " +
                            folder.path());
    EXPECT_EQ(lines[2], "snow.png: failed: snow.jpg and snow.png are both named for "
                        "data/snow.tga: keep one of them in " +
                            folder.path());
    EXPECT_EQ(lines[3].rfind("soap.wav: failed as data/soap.wav: ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("1 imported into " + pack.path() + ", 0 skipped, 3 failed", 0), 0u);
    EXPECT_EQ(testsupport::readBytes(pack.file(CueFiles[CueSoap])), soap);
    EXPECT_EQ(testsupport::readBytes(pack.file("data/snow.tga")), snow);
    // No new file appeared, so the imported kest.wav replaced one that was already there.
    EXPECT_EQ(filesIn(pack.file("data")), dataBefore);
}

TEST_F(SoundImport, AFolderThatIsNotThereIsNamed) {
    // Only a missing folder is given, with no pack, and the first line must name that path.
    const Outcome r = showAssets("import " + sounds.file("nowhere"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(linesOf(r.out).at(0),
              "show-assets import: " + sounds.file("nowhere") + ": no such folder");
}

} // namespace
