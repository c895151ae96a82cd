#pragma once
// Turning a person's sound into one of the show's sound files. It is decoded by the show's own
// decoder (libsndfile and libmpg123: WAV, FLAC, Ogg Vorbis, MP3 and the rest libsndfile reads),
// or, for what that cannot read (M4A/AAC among others), by the ffmpeg program when there is one;
// resampled to 44.1 kHz with libsamplerate; the music made to cover the show; and written whole
// or not at all: the music as MP3 (libsndfile driving LAME, as the default pack's is made), a cue
// as 16-bit PCM WAV.
#include "manifest/Manifest.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// A sound that cannot be imported, with the reason in words for the person.
class SoundImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The rate of every file import writes, the show's mixing rate.
constexpr int ImportRate = 44100;

// Where an imported music track ends and where its fade-out begins (show-clock milliseconds, the
// track starting with the show): a few seconds past the show's end, as the default pack's track
// does, so that a start-up that puts the music a little behind the clock never runs it dry.
uint32_t importedMusicEndMs();
uint32_t importedMusicFadeFromMs();

// A decoded sound: interleaved stereo floats at `rate` (the file's own), as the show's decoder
// delivers it. A file of one channel gives two equal ones.
struct DecodedAudio {
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;     // the file's own count
    long totalFrames = 0; // the whole file's, at `rate`, also past `keptFrames`
    std::string format;   // "WAV", "FLAC", "Ogg", "MP3", "M4A", ... from its first bytes
    bool throughFfmpeg = false;
    long keptFrames() const { return long(samples.size() / 2); }
    double seconds() const { return rate > 0 ? double(totalFrames) / rate : 0.0; }
};

// Decodes `path`, keeping at most `keepSeconds` of it (all when negative) while still counting
// the rest. Tries the show's decoder first; a file it does not know goes to ffmpeg (`ffmpeg`: the
// program to run; when empty, found on PATH, or beside the tool on Windows), which decodes it
// into a temporary file named `scratch` and a suffix (the system's temporary folder when empty).
// Throws SoundImportError.
DecodedAudio decodeAudio(const std::string& path, double keepSeconds = -1,
                         const std::string& ffmpeg = "", const std::string& scratch = "");

// libsamplerate's converters: its sinc ones, best (the slowest), medium and fastest.
enum class Resampler { SincBest, SincMedium, SincFastest };
// The one import uses (see bench/assets for the figures that chose it).
extern const Resampler ImportResampler;

// Interleaved frames of `channels` channels at `fromRate` resampled to `toRate` with
// libsamplerate. The same samples when the rates agree.
std::vector<float> resampleAudio(const std::vector<float>& samples, int channels, int fromRate,
                                 int toRate, Resampler resampler = ImportResampler);

// What shaping the music did, for the person.
struct MusicShaping {
    long sourceFrames = 0; // at ImportRate, before shaping
    int plays = 1;         // the times it is heard (--loop), the last perhaps in part
    long paddedFrames = 0; // silence added at the end
    bool cut = false;      // cut at the end with a fade-out
};

// Makes 44.1 kHz stereo music last exactly until importedMusicEndMs(): shorter music is followed
// by silence (or, with `loop`, played again and again), and what then runs longer is cut there
// with a raised-cosine fade-out from importedMusicFadeFromMs().
MusicShaping shapeMusic(std::vector<float>& stereo, bool loop);

// How long the scene that starts `cue` lasts on a run from the start, in milliseconds: from its
// first clock value to its end time, both included.
uint32_t cueSceneMs(int cue);

// Cuts a cue to `frames` frames of `channels` channels with a short fade-out at the end. Returns
// whether it was longer.
bool cutCue(std::vector<float>& samples, int channels, long frames, int rate);

// What `import SOUND FILE` did, in lines for the person (no newlines).
struct SoundImportReport {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
};

struct SoundImportOptions {
    bool loop = false;  // the music: played again and again to cover the show
    bool fit = false;   // a cue: cut to the length of its scene
    std::string ffmpeg; // see decodeAudio
};

// Imports the sound at `source` as the show's `file` (the music or a cue) into the folder `dir`
// that holds data/. The file is written whole through a temporary file beside it, or not at
// all. Throws SoundImportError (and std::runtime_error when the file cannot be written).
SoundImportReport importSound(const std::string& source, const ShowFile& file,
                              const std::string& dir, const SoundImportOptions& options);

// check's note for a cue of `seconds` that sounds on past the end of the scene that starts it:
// false when it does not. `what` and `fix` are the note's two halves; the fix is the command
// that cuts it there.
bool cueOutlastsScene(const ShowFile& cue, double seconds, const std::string& dir,
                      std::string& what, std::string& fix);

} // namespace art
