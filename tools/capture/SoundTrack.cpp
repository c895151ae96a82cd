#include "SoundTrack.h"

#include "AudioMix.h"
#include "CaptureRange.h"
#include "VideoFile.h"

#include "platform/SoundFile.h"

#include <algorithm>

namespace {
// Mixed and encoded at a time: the muxer gets sound soon and often enough to interleave it with
// the pictures.
constexpr int64_t ChunkSamples = MixRate;
} // namespace

SoundTrack::SoundTrack(VideoFile& video, std::vector<std::string> early)
    : video_(video), thread_([this, early] { run(early); }) {}

SoundTrack::~SoundTrack() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SoundTrack::mix(std::vector<StartedStream> started, int64_t firstSample, int64_t endSample) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = std::move(started);
        firstSample_ = firstSample;
        endSample_ = endSample;
        given_ = true;
    }
    changed_.notify_all();
}

bool SoundTrack::finish(std::map<std::string, int>& undecodable, std::string& error) {
    thread_.join();
    undecodable = undecodable_;
    error = error_;
    return error_.empty();
}

void SoundTrack::run(std::vector<std::string> early) {
    std::map<std::string, std::vector<float>> decoded;
    auto decode = [&](const std::string& file) {
        if (decoded.count(file) != 0 || undecodable_.count(file) != 0) {
            return;
        }
        DecodedSound sound = decodeSoundFile(file, int(MixRate));
        if (sound.error != 0) {
            undecodable_[file] = sound.error;
        } else {
            decoded.emplace(file, std::move(sound.samples));
        }
    };
    for (const std::string& file : early) {
        decode(file);
    }

    std::vector<StartedStream> started;
    int64_t first = 0, end = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return given_ || cancelled_; });
        if (!given_) {
            return;
        }
        started = started_;
        first = firstSample_;
        end = endSample_;
    }
    std::vector<PlacedSound> placed;
    for (const StartedStream& s : started) {
        if (s.channel < 0) {
            continue; // no free channel: the show did not hear it either
        }
        decode(s.fileName);
        auto it = decoded.find(s.fileName);
        if (it != decoded.end()) {
            placed.push_back(PlacedSound{&it->second, clockSample(s.clockMs)});
        }
    }
    for (int64_t from = first; from < end; from += ChunkSamples) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (cancelled_) {
                return;
            }
        }
        const std::vector<float> chunk =
            mixSounds(placed, from, std::min(end, from + ChunkSamples));
        std::string error;
        if (!video_.addSound(chunk.data(), int64_t(chunk.size() / 2), error)) {
            error_ = error;
            break;
        }
    }
    video_.endSound();
}
