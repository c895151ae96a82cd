#pragma once
// Where the live sound layer's stream workers take their decoded frames from: the file, decoded a
// chunk at a time as the stream plays (SoundFile), unless a benchmark gives another kind of
// source to compare it with.
#include <memory>
#include <string>

class SoundSource {
  public:
    virtual ~SoundSource() = default;
    // Writes up to `frames` interleaved stereo frames at the mixing rate into `out`. Returns the
    // frames written, 0 at the end, -1 on a read error (error() then says which).
    virtual long read(float* out, long frames) = 0;
    virtual int error() const = 0;
    // Moves to mixing-rate frame `frame`; past the end nothing more is read.
    virtual void seek(long frame) = 0;
};

// Opens `path` for frames at `rate` Hz, on the stream's worker thread: the source, or nullptr with
// `error` set to the sound layer's code. A source whose first read fails fails the open.
using SoundSourceOpener = std::unique_ptr<SoundSource> (*)(const std::string& path, int rate,
                                                           int& error);

// From the next FSOUND_Stream_Open on, the live layer's workers open their files with `opener`;
// nullptr gives them back the file decoded as it plays. soundLayerShutdown does the same.
void soundMixerSetSourceOpener(SoundSourceOpener opener);
