// Writing the pack's sounds: MP3 and WAV through libsndfile, and the recipe for each file.
#include "Sounds.h"

#include "platform/FilePath.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace art {

// Describes the samples to libsndfile by format, rate and channel count, checks that it can write
// them, then writes every frame at once. The first error found is the one thrown.
void writeSound(const std::string& path, SoundFormat format, int rate, int channels,
                const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
    case SoundFormat::Mp3:
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        break;
    case SoundFormat::Wav16:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case SoundFormat::WavFloat:
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        break;
    }
    // Checking before opening turns an unsupported format, such as MP3 without LAME, into this
    // specific message instead of a generic open failure.
    if (!sf_format_check(&info)) {
        throw std::runtime_error("this libsndfile cannot write the format of " + path +
                                 " (MP3 needs libsndfile 1.1 or later built with LAME)");
    }
    const std::filesystem::path p = filePath(path);
    if (p.has_parent_path()) {
        std::error_code ec;
        // The error-code overload keeps a failure here from throwing; sf_open then reports the
        // path it cannot create.
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // With no handle yet, a null argument asks libsndfile for the error of the failed open.
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // Samples beyond full scale are clipped rather than wrapped in the integer formats.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The PEAK chunk of float files carries the time of writing: leave it out so the same
    // samples always make the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // A frame holds one sample per channel: 88200 stereo samples make 44100 frames.
    sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // The write error is taken while the handle is still open, because it is read through that
    // handle.
    std::string error = written == frames ? "" : sf_strerror(file);
    // The file is closed even after a short write; a close failure is reported only when writing
    // went well, so the first error wins.
    if (sf_close(file) != 0 && error.empty()) {
        error = "closing failed";
    }
    if (!error.empty()) {
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
}

// Picks the renderer, rate, channel count and format by the spec's file name: the music as MP3,
// the intro jingle as mono 16-bit at 22050 Hz, the soap sting as stereo 16-bit at 44100 Hz and the
// Kest fanfare as stereo float at 48000 Hz.
std::string makeSound(const SoundSpec& item, const std::string& path) {
    std::string file = item.file;
    synth::Buffer b(1, 0);
    SoundFormat format;
    int channels = 2;
    if (file == MusicFile) {
        b = renderMusic();
        format = SoundFormat::Mp3;
    } else if (file == SceneCues[CueIntro].file) {
        b = renderNewsJingle(22050);
        format = SoundFormat::Wav16;
        channels = 1;
    } else if (file == SceneCues[CueSoap].file) {
        b = renderOrganSting(44100);
        format = SoundFormat::Wav16;
    } else if (file == SceneCues[CueKest].file) {
        b = renderFanfare(48000);
        format = SoundFormat::WavFloat;
    } else {
        throw std::invalid_argument("no recipe for " + file);
    }
    writeSound(path, format, b.rate(), channels, channels == 1 ? b.mono() : b.interleaved());
    char line[160];
    // The length comes from the buffer's own rate: 66150 frames at 22050 Hz print as "  3.0 s".
    std::snprintf(line, sizeof line, "%5.1f s  %s", double(b.frames()) / b.rate(), item.what);
    return line;
}

} // namespace art
