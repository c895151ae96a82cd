/*
 * Turns any sound file into the show's music or a cue, ready for the show to play. decodeAudio
 * sniffs the format from the file's first bytes, tries the show's own decoder, and falls back to
 * ffmpeg decoding into a temporary float WAV that the own decoder then reads. importSound
 * resamples the result to ImportRate with libsamplerate, then either shapes music to exactly the
 * music's end (looping, cutting with a fade, or padding with silence) or keeps a cue mono or
 * stereo, cutting it to its scene under --fit. Each output is written to a temporary file and
 * renamed over the target, and every failure is raised as a SoundImportError whose message names
 * the file.
 */
#include "SoundImport.h"

#include "ExternalProgram.h"
#include "SlotMap.h"
#include "Sounds.h"

#include "platform/SoundErrors.h"
#include "platform/SoundFile.h"
#include "platform/FilePath.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace art {

namespace fs = std::filesystem;

uint32_t importedMusicEndMs() {
    // Show milliseconds at which the imported music ends; shapeMusic, importSound and the report
    // all read it here.
    return MusicEndMs;
}

uint32_t importedMusicFadeFromMs() {
    return MusicFadeStartMs;
}

namespace {

// A cut cue fades out over this long, or over the whole of a shorter one.
constexpr double CueFadeSeconds = 0.2;

constexpr double Pi = 3.14159265358979323846;

// Rounds to the nearest frame: 0.2 s at 44100 Hz is 8820 frames.
long framesAt(double seconds, int rate) {
    return long(std::llround(seconds * rate));
}

std::string seconds1(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

std::string channelWord(int channels) {
    return channels == 1   ? "mono"
           : channels == 2 ? "stereo"
                           : std::to_string(channels) + " channels";
}

// The container or codec, from the file's first bytes; "" when none of these.
std::string formatOf(const std::string& path) {
    // At most 64 bytes are read; `at` refuses any test that would run past what was read, so a
    // short or empty file yields "".
    std::ifstream in(filePath(path), std::ios::binary);
    char b[64] = {};
    in.read(b, sizeof b);
    const std::string head(b, size_t(in.gcount()));
    auto at = [&](size_t offset, const char* text) {
        const size_t n = std::strlen(text);
        return head.size() >= offset + n && head.compare(offset, n, text) == 0;
    };
    if ((at(0, "RIFF") && at(8, "WAVE")) || at(0, "RF64")) {
        return "WAV";
    }
    if (at(0, "fLaC")) {
        return "FLAC";
    }
    if (at(0, "OggS")) {
        // The Ogg kind is found by searching for each codec's marker text within those 64 bytes; a
        // file whose marker lies further in reads as plain "Ogg".
        return head.find("OpusHead") != std::string::npos ? "Ogg Opus"
               : head.find("vorbis") != std::string::npos ? "Ogg Vorbis"
               : head.find("FLAC") != std::string::npos   ? "Ogg FLAC"
                                                          : "Ogg";
    }
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) {
        return "AIFF";
    }
    // An ISO media "ftyp" box at offset 4; every such file is named M4A here.
    if (at(4, "ftyp")) {
        return "M4A";
    }
    if (at(0, "caff")) {
        return "CAF";
    }
    if (head.size() >= 4 && uint8_t(head[0]) == 0x30 && uint8_t(head[1]) == 0x26 &&
        uint8_t(head[2]) == 0xB2 && uint8_t(head[3]) == 0x75) {
        return "WMA";
    }
    if (at(0, "ID3") ||
        (head.size() >= 2 && uint8_t(head[0]) == 0xFF && (uint8_t(head[1]) & 0xE0) == 0xE0)) {
        return "MP3";
    }
    return "";
}

// "a PNG picture" and the like, from the file's first bytes, for a picture given where a sound
// belongs; nullptr for anything else.
const char* pictureFormatOf(const std::string& path) {
    std::ifstream in(filePath(path), std::ios::binary);
    unsigned char b[8] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    // Fewer than four bytes can match none of the tests below.
    if (in.gcount() < 4) {
        return nullptr;
    }
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        return "a PNG picture";
    }
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        return "a JPEG picture";
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') {
        return "a GIF picture";
    }
    if (b[0] == '8' && b[1] == 'B' && b[2] == 'P' && b[3] == 'S') {
        return "a PSD picture";
    }
    return nullptr;
}

// "an MP3", "a WAV": the formats' names are said letter by letter, but Ogg's.
std::string withArticle(const std::string& format) {
    // "an" goes before a vowel or M: "an MP3", "an Ogg Vorbis", "a WAV", "a FLAC"; an empty format
    // gives "a ".
    return (std::strchr("AEIOUM", format.empty() ? 'x' : format[0]) ? "an " : "a ") + format;
}

// Whether the show's decoder here was built with FLAC and Ogg: Windows' libsndfile is not.
struct OwnDecoder {
    bool flac = false, ogg = false;
    // Asks libsndfile, with no open file, for its list of major formats, and records whether FLAC
    // and Ogg are among them. Each use builds a new one and queries the library again.
    OwnDecoder() {
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO info{};
            info.format = i;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0) {
                flac = flac || info.format == SF_FORMAT_FLAC;
                ogg = ogg || info.format == SF_FORMAT_OGG;
            }
        }
    }
    // "WAV, MP3, FLAC and Ogg Vorbis", or fewer.
    std::string formats() const {
        // With both formats this reads "WAV, MP3, FLAC and Ogg Vorbis"; with FLAC only, "WAV, MP3
        // and FLAC"; with neither, "WAV and MP3".
        return std::string("WAV") + (flac || ogg ? ", MP3" : " and MP3") +
               (flac ? ogg ? ", FLAC" : " and FLAC" : "") + (ogg ? " and Ogg Vorbis" : "");
    }
    // False for a format it was built without, which it would call damaged rather than unknown.
    bool reads(const std::string& format) const {
        // FLAC and every Ogg kind depend on the build and M4A never goes to the own decoder;
        // anything else, including an unrecognised "", is tried with it first.
        return format == "FLAC" ? flac : format.rfind("Ogg", 0) == 0 ? ogg : format != "M4A";
    }
};

std::string problemOf(int code) {
    // Only a missing file and running out of memory get their own wording; every other code reads
    // as damage.
    switch (code) {
    case SoundErrFileNotFound:
        return "there is no such file";
    case SoundErrMemory:
        return "out of memory while decoding it";
    default:
        return "it is cut short or damaged: save it again";
    }
}

// Decodes with the show's own decoder. False (nothing thrown) when it does not know the format.
bool decodeOwn(const std::string& path, const std::string& name, double keepSeconds,
               DecodedAudio& out) {
    int error = 0;
    // A format error means the decoder does not recognise the file, which tells decodeAudio to try
    // ffmpeg; any other failure ends the import.
    std::unique_ptr<SoundFile> probe = SoundFile::open(path, error);
    if (!probe) {
        if (error == SoundErrFileFormat) {
            return false;
        }
        throw SoundImportError(name + ": " + problemOf(error));
    }
    // Again at the file's own rate, so that only libsamplerate resamples.
    out.rate = probe->sourceRate();
    out.channels = probe->sourceChannels();
    probe.reset();
    // Reopened asking for the file's own rate, so the samples come out unresampled and only
    // resampleAudio changes the rate.
    std::unique_ptr<SoundFile> file = SoundFile::open(path, error, out.rate);
    if (!file) {
        throw SoundImportError(name + ": " + problemOf(error));
    }
    // `keep` is a frame count at the source's rate; -1 keeps everything.
    const long keep = keepSeconds < 0 ? -1 : framesAt(keepSeconds, out.rate);
    constexpr long Chunk = 16384;
    // Each read fills up to Chunk frames of SoundMixChannels interleaved samples, and out.samples
    // keeps that layout whatever the file's own channel count.
    std::vector<float> scratch(size_t(Chunk) * SoundMixChannels);
    try {
        for (;;) {
            const long n = file->read(scratch.data(), Chunk);
            // A negative count is a read error; the message gives how far decoding got, from the
            // frames counted so far.
            if (n < 0) {
                throw SoundImportError(name + ": unreadable after " +
                                       seconds1(double(out.totalFrames) / out.rate) + ": " +
                                       problemOf(file->error()));
            }
            if (n == 0) {
                break;
            }
            // Keeps only the frames still owed: with keep at 100000 and 16384-frame reads, the
            // seventh read keeps 1696 frames and later reads keep none, but totalFrames still
            // counts every frame, so the full length stays known.
            const long wanted = keep < 0 ? n : std::clamp(keep - out.keptFrames(), 0L, n);
            out.samples.insert(out.samples.end(), scratch.begin(),
                               scratch.begin() + wanted * SoundMixChannels);
            out.totalFrames += n;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory while growing the samples becomes a SoundImportError instead of
        // escaping as bad_alloc.
        throw SoundImportError(name + ": too long to hold in memory");
    }
    return true;
}

std::string lastLineOf(const std::string& path) {
    std::ifstream in{filePath(path)};
    std::string line, last;
    while (std::getline(in, line)) {
        // Trailing carriage returns and spaces are trimmed and blank lines skipped, so ffmpeg's
        // last message survives Windows line endings and a final newline.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

std::string temporaryPath(const std::string& near, const char* ending) {
    std::random_device random;
    char suffix[40];
    // A dot, eight hex digits from random_device, then `ending`, all appended to `near`:
    // "music.mp3" becomes something like "music.mp3.1a2b3c4d.wav".
    std::snprintf(suffix, sizeof suffix, ".%08x%s", unsigned(random()), ending);
    return near + suffix;
}

// Removes a file when it goes out of scope.
struct Leftover {
    std::string path;
    // Failure is ignored; a path that no longer exists, as after a successful rename, leaves
    // nothing to remove.
    ~Leftover() {
        std::error_code ec;
        fs::remove(filePath(path), ec);
    }
};

// Decodes through ffmpeg into a float WAV beside the source's name in the temporary folder, then
// with the show's decoder.
void decodeThroughFfmpeg(const std::string& path, const std::string& name,
                         const std::string& format, double keepSeconds, std::string ffmpeg,
                         std::string base, DecodedAudio& out) {
    const std::string what = format.empty() ? "a format" : withArticle(format) + " file";
    if (ffmpeg.empty()) {
        // An empty program path means searching PATH for one.
        ffmpeg = findProgramOnPath("ffmpeg");
    }
    if (ffmpeg.empty()) {
#ifdef _WIN32
        const char* install = "put ffmpeg.exe beside show-assets.exe or on PATH";
#else
        const char* install = "install ffmpeg (apt-get install ffmpeg)";
#endif
        throw SoundImportError(
            name + ": " + what + " that the show's decoder does not read (it reads " +
            OwnDecoder().formats() + "); ffmpeg reads more, but there is none here: " + install +
            ", or save the sound as WAV or MP3");
    }
    if (base.empty()) {
        std::error_code ec;
        // Without a scratch base the temporary files go under a fixed name in the system's
        // temporary folder.
        base = genericPathString(fs::temp_directory_path(ec) / "show-assets-decoded");
    }
    // Both files are removed when this function returns or throws, so neither the decoded WAV nor
    // ffmpeg's log outlives the decode.
    Leftover wav{temporaryPath(base, ".wav")};
    Leftover log{temporaryPath(base, ".log")};
    std::string error;
    // "file:" keeps a name with a colon from being read as one of ffmpeg's protocols.
    const int status =
        runQuietly({ffmpeg, "-nostdin", "-hide_banner", "-v", "error", "-y", "-i", "file:" + path,
                    "-map", "0:a:0", "-c:a", "pcm_f32le", "-f", "wav", "file:" + wav.path},
                   log.path, error);
    if (status != 0) {
        // A negative status means ffmpeg could not be run, with `error` saying why; otherwise the
        // last line ffmpeg wrote to its log is used.
        std::string said = status < 0 ? error : lastLineOf(log.path);
        // ffmpeg starts its line with the file's name, which the person knows.
        const std::string input = "file:" + path + ": ";
        if (said.rfind(input, 0) == 0) {
            said.erase(0, input.size());
        }
        throw SoundImportError(name + ": " +
                               (format.empty()
                                    ? std::string("neither the show's decoder nor "
                                                  "ffmpeg reads it as a sound")
                                    : withArticle(format) + " file that neither the show's decoder "
                                                            "nor ffmpeg can read") +
                               (said.empty() ? "" : " (ffmpeg: " + said + ")"));
    }
    // The float WAV is read by the own decoder, which applies `keepSeconds` and fills `out` as a
    // direct decode would.
    if (!decodeOwn(wav.path, name, keepSeconds, out)) {
        throw SoundImportError(name + ": ffmpeg decoded it, but not into a WAV the show reads");
    }
    out.throughFfmpeg = true;
}

// Turns `samples` (interleaved, `channels`) down to silence over its last `frames` frames with a
// raised cosine.
void fadeOut(std::vector<float>& samples, int channels, long frames) {
    // The fade is clamped to the whole sound, so a cue shorter than the fade fades over all of it.
    const long total = long(samples.size()) / channels;
    frames = std::min(frames, total);
    for (long i = 0; i < frames; ++i) {
        // u rises from 1/frames to 1, so the gain falls from just under 1 to exactly 0 on the last
        // frame: over 4 frames the gains are 0.854, 0.5, 0.146 and 0. Frames before the fade keep
        // their level.
        const double u = double(i + 1) / double(frames);
        const float gain = float(0.5 * (1.0 + std::cos(Pi * u)));
        for (int c = 0; c < channels; ++c) {
            samples[size_t(total - frames + i) * channels + c] *= gain;
        }
    }
}

// Writes through a temporary file beside `path`, renamed over it once complete.
void writeSoundAtomically(const std::string& path, SoundFormat format, int channels,
                          const std::vector<float>& samples) {
    Leftover part{temporaryPath(path, ".part")};
    // Always written at ImportRate, so the samples must already be resampled to it.
    writeSound(part.path, format, ImportRate, channels, samples);
    std::error_code ec;
    // The rename happens only after writeSound has returned; if writing throws, Leftover deletes
    // the partial file and any earlier file at `path` stays as it was.
    fs::rename(filePath(part.path), filePath(path), ec);
    if (ec) {
        throw std::runtime_error("cannot write " + path + ": " + ec.message());
    }
}

} // namespace

DecodedAudio decodeAudio(const std::string& path, double keepSeconds, const std::string& ffmpeg,
                         const std::string& scratch) {
    DecodedAudio out;
    // The format decides the route and also names the source in the report.
    const std::string format = formatOf(path);
    // The own decoder is tried first unless this build lacks the format; ffmpeg runs when it is
    // skipped or the own decoder does not recognise the file, but a file it calls damaged is not
    // retried.
    if (!OwnDecoder().reads(format) || !decodeOwn(path, path, keepSeconds, out)) {
        decodeThroughFfmpeg(path, path, format, keepSeconds, ffmpeg, scratch, out);
    }
    // The name comes from the file's signature even when ffmpeg decoded it, and is "sound" when
    // unrecognised.
    out.format = format.empty() ? "sound" : format;
    // Checked against every frame decoded, not just those kept.
    if (out.totalFrames == 0) {
        throw SoundImportError(path + ": holds no sound");
    }
    return out;
}

// The medium sinc: its error (134 dB under a 1 kHz tone, 115 dB under 15 kHz) lies far below what
// a 16-bit WAV or an MP3 keeps, at a quarter of the best one's time (a 168 s track takes about
// 1.5 s rather than 6); it leaves 20 kHz 3 dB down, above the band LAME keeps for the music.
const Resampler ImportResampler = Resampler::SincMedium;

std::vector<float> resampleAudio(const std::vector<float>& samples, int channels, int fromRate,
                                 int toRate, Resampler resampler) {
    if (fromRate == toRate || samples.empty()) {
        // Returned as given when the rates match or there is nothing to convert.
        return samples;
    }
    const double ratio = double(toRate) / double(fromRate);
    const long frames = long(samples.size() / size_t(channels));
    // Room for the exact ratio plus 16 spare frames: 48000 frames going from 48 kHz to 44.1 kHz is
    // a ratio of 0.91875, room for 44116 frames; the result is trimmed to what the converter
    // actually produced.
    std::vector<float> out((size_t(double(frames) * ratio) + 16) * size_t(channels));
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = frames;
    data.data_out = out.data();
    data.output_frames = long(out.size() / size_t(channels));
    data.src_ratio = ratio;
    // Everything passes in one call, so marking the end of input lets the converter flush its last
    // frames.
    data.end_of_input = 1;
    const int converter = resampler == Resampler::SincBest     ? SRC_SINC_BEST_QUALITY
                          : resampler == Resampler::SincMedium ? SRC_SINC_MEDIUM_QUALITY
                                                               : SRC_SINC_FASTEST;
    if (int error = src_simple(&data, converter, channels)) {
        throw SoundImportError(std::string("resampling failed: ") + src_strerror(error));
    }
    out.resize(size_t(data.output_frames_gen) * size_t(channels));
    return out;
}

MusicShaping shapeMusic(std::vector<float>& stereo, bool loop) {
    MusicShaping shaping;
    const long source = long(stereo.size() / 2);
    // Samples are stereo pairs at ImportRate by now, and `end` is the frame where the music must
    // stop.
    const long end = framesAt(importedMusicEndMs() / 1000.0, ImportRate);
    shaping.sourceFrames = source;
    if (source == 0) {
        return shaping;
    }
    // Looping only adds whole copies until the length reaches the end, counting each in `plays`:
    // if the end were 150 s, a 60 s track would gain two copies to 180 s and then be cut below.
    if (loop && source < end) {
        const std::vector<float> once = stereo;
        while (long(stereo.size() / 2) < end) {
            stereo.insert(stereo.end(), once.begin(), once.end());
            ++shaping.plays;
        }
    }
    const long length = long(stereo.size() / 2);
    // Longer music is cut exactly at the end and faded from the fade start; shorter music is
    // padded with silence; either way it leaves lasting exactly `end` frames.
    if (length > end) {
        stereo.resize(size_t(end) * 2);
        shaping.cut = true;
        const long fadeFrom = framesAt(importedMusicFadeFromMs() / 1000.0, ImportRate);
        fadeOut(stereo, 2, end - fadeFrom);
    } else if (length < end) {
        shaping.paddedFrames = end - length;
        stereo.resize(size_t(end) * 2, 0.0f);
    }
    return shaping;
}

uint32_t cueSceneMs(int cue) {
    const int scene = sceneOfCue(cue);
    // The end time counts as part of the scene, hence the +1: a scene from 1000 to 2999 ms lasts
    // 2000 ms.
    return SceneEndTimes[scene] + 1 - sceneStartMs(scene);
}

bool cutCue(std::vector<float>& samples, int channels, long frames, int rate) {
    // A cue no longer than `frames` is left alone; the result says whether it was cut.
    if (long(samples.size() / size_t(channels)) <= frames) {
        return false;
    }
    samples.resize(size_t(frames) * size_t(channels));
    // The fade covers the last 0.2 s, or all of the cue if that is shorter.
    fadeOut(samples, channels, framesAt(CueFadeSeconds, rate));
    return true;
}

SoundImportReport importSound(const std::string& source, const ShowFile& file,
                              const std::string& dir, const SoundImportOptions& options) {
    const bool music = file.role == FileRole::Music;
    // Only music and cues take a sound.
    if (!music && file.role != FileRole::Cue) {
        throw SoundImportError(std::string(file.path) + " is a picture, not a sound");
    }
    std::error_code ec;
    if (fs::is_directory(filePath(source), ec)) {
        throw SoundImportError(source + " is a folder, not a sound");
    }
    // A picture is caught by its signature before any decoding, with a message naming the slot.
    if (const char* picture = pictureFormatOf(source)) {
        throw SoundImportError(source + " is " + picture + ", not a sound: " + file.path +
                               " is the show's " + (music ? "music" : "cue"));
    }
    std::string out = genericPathString(filePath(dir));
    // Joined with one slash, whether or not `dir` ended with one.
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    out += file.path;
    // A failure to create the folders is not reported here; it surfaces when the write fails.
    fs::create_directories(filePath(out).parent_path(), ec);
    // The music is needed only up to its end, and a little more for the resampler's sake. What
    // ffmpeg decodes goes beside the file it becomes, in the folder import was given.
    const double keep = music ? importedMusicEndMs() / 1000.0 + 1.0 : -1.0;
    const DecodedAudio decoded = decodeAudio(source, keep, options.ffmpeg, out);

    SoundImportReport report;
    std::string from = "  from " + source + ": " + decoded.format +
                       (decoded.throughFfmpeg ? " (decoded by ffmpeg)" : "") + ", " +
                       std::to_string(decoded.rate) + " Hz, " + channelWord(decoded.channels) +
                       ", " + seconds1(decoded.seconds());
    // Resampling and any mixdown have already been done or are done below; these notes only report
    // them.
    if (decoded.rate != ImportRate) {
        from += "; resampled to 44.1 kHz";
    }
    if (decoded.channels > 2) {
        from += "; mixed down to stereo";
    }

    const double showEnd = ShowEndMs / 1000.0;
    const double musicEnd = importedMusicEndMs() / 1000.0;

    if (music) {
        // Music is always resampled as two channels.
        std::vector<float> stereo = resampleAudio(decoded.samples, 2, decoded.rate, ImportRate);
        const MusicShaping shaping = shapeMusic(stereo, options.loop);
        const std::string fade = " with a fade-out from " +
                                 seconds1(importedMusicFadeFromMs() / 1000.0) +
                                 " (the show ends at " + seconds1(showEnd) + ")";
        if (shaping.plays > 1) {
            from += "; played " + std::to_string(shaping.plays) + " times over (--loop)";
        }
        if (shaping.cut) {
            from += "; cut at " + seconds1(musicEnd) + fade;
        } else if (shaping.paddedFrames > 0) {
            from += "; followed by " + seconds1(double(shaping.paddedFrames) / ImportRate) +
                    " of silence to " + seconds1(musicEnd) + " (the show ends at " +
                    seconds1(showEnd) + "; --loop plays it again instead)";
        }
        writeSoundAtomically(out, SoundFormat::Mp3, 2, stereo);
        report.lines.push_back("Wrote " + out + ": MP3, 44.1 kHz stereo, " +
                               seconds1(double(stereo.size() / 2) / ImportRate) +
                               ", covering the show");
        report.lines.push_back(from);
        return report;
    }

    // A cue keeps one channel when it has one: the mixer plays it on both sides.
    const int channels = decoded.channels == 1 ? 1 : 2;
    std::vector<float> samples;
    if (channels == 1) {
        samples.reserve(decoded.samples.size() / 2);
        // Taking every second sample keeps the first of each interleaved pair.
        for (size_t i = 0; i < decoded.samples.size(); i += 2) {
            samples.push_back(decoded.samples[i]);
        }
        samples = resampleAudio(samples, 1, decoded.rate, ImportRate);
    } else {
        samples = resampleAudio(decoded.samples, 2, decoded.rate, ImportRate);
    }
    const int scene = sceneOfCue(file.index);
    const double sceneSeconds = cueSceneMs(file.index) / 1000.0;
    const long sceneFrames = framesAt(sceneSeconds, ImportRate);
    // Cut only under --fit and only when the cue is longer than its scene.
    if (options.fit && cutCue(samples, channels, sceneFrames, ImportRate)) {
        from += "; cut to " + seconds1(sceneSeconds) + ", the length of scene " +
                std::to_string(scene) + ", with a short fade-out (--fit)";
    }
    writeSoundAtomically(out, SoundFormat::Wav16, channels, samples);
    const double length = double(samples.size() / size_t(channels)) / ImportRate;
    report.lines.push_back("Wrote " + out + ": 16-bit PCM WAV, 44.1 kHz " + channelWord(channels) +
                           ", " + seconds1(length));
    report.lines.push_back(from);
    std::string what, fix;
    // Only the description goes into the note; the suggested command is dropped here.
    if (cueOutlastsScene(file, length, dir, what, fix)) {
        report.notes.push_back(what + "; --fit cuts it there");
    }
    return report;
}

bool cueOutlastsScene(const ShowFile& cue, double seconds, const std::string& dir,
                      std::string& what, std::string& fix) {
    if (cue.role != FileRole::Cue) {
        return false;
    }
    // Compared in milliseconds: a 5.0 s cue against a 2000 ms scene outlasts it.
    const uint32_t sceneMs = cueSceneMs(cue.index);
    if (seconds * 1000.0 <= double(sceneMs)) {
        return false;
    }
    const int scene = sceneOfCue(cue.index);
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.1f s of sound; scene %d, whose first frame starts it, lasts %.1f s: it "
                  "sounds on into the scenes after it",
                  seconds, scene, sceneMs / 1000.0);
    what = text;
    const std::string path = genericPathString(filePath(dir) / cue.path);
    // The suggested command re-imports the file already written to the slot, with --fit.
    fix = "if it should end with its scene, `" + importCommand(path, cue.path, dir, "--fit") +
          "` cuts it to " + seconds1(sceneMs / 1000.0);
    return true;
}

} // namespace art
