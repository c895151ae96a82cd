#include "SoundFollower.h"

#include "platform/SoundFile.h"
#include "platform/SoundLayer.h"
#include "platform/SoundProblem.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

namespace {

// A place past the end of any sound: setting it ends a stream as if it had played out.
constexpr int PastAnyEnd = INT_MAX;
// How far a playing sound may drift from the clock before it is put back on it: beyond a frame's
// jitter, well below what is heard as out of step. A device a little slow or fast is put back now
// and then, not every frame.
constexpr int64_t DriftLimitMs = 40;
// A sound starts later than its place by the device's latency (a period or two), as the show's
// own sounds do; the follower takes that lateness as it is, and counts drift from it, so that
// nothing jumps just after each start. A start further off than this is put on the clock at once.
constexpr int64_t StartLagLimitMs = 100;

// Reads the whole file as the sound layer plays it: the error code (0 when good) and the seconds
// of sound, or the seconds before a read error. Gives up, saying nothing useful, once `stop` is
// set.
std::pair<int, double> survey(const std::string& file, const std::atomic<bool>* stop) {
    int error = 0;
    std::unique_ptr<SoundFile> sound = SoundFile::open(file, error);
    if (!sound) {
        return {error, -1.0};
    }
    std::vector<float> chunk(8192 * SoundMixChannels);
    long frames = 0;
    while (!stop->load()) {
        const long n = sound->read(chunk.data(), 8192);
        if (n < 0) {
            return {sound->error(), double(frames) / SoundMixRate};
        }
        if (n == 0) {
            return {0, double(frames) / SoundMixRate};
        }
        frames += n;
    }
    return {0, -1.0};
}

} // namespace

SoundFollower::SoundFollower(const std::vector<std::string>& files, bool deviceOpen)
    : deviceOpen_(deviceOpen) {
    for (const std::string& file : files) {
        startSurvey(file);
    }
}

SoundFollower::~SoundFollower() {
    stopping_.store(true);
    for (auto& entry : surveys_) {
        if (entry.second.pending.valid()) {
            entry.second.pending.wait();
        }
    }
}

void SoundFollower::startSurvey(const std::string& file) {
    // Done ones go; the one still reading the file's old version finishes on its own.
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                  [](const std::future<std::pair<int, double>>& f) {
                                      return f.wait_for(std::chrono::seconds(0)) ==
                                             std::future_status::ready;
                                  }),
                   retired_.end());
    Survey& s = surveys_[file];
    if (s.pending.valid()) {
        retired_.push_back(std::move(s.pending));
    }
    s = Survey{};
    s.pending = std::async(std::launch::async, survey, file, &stopping_);
}

void SoundFollower::collectSurveys() {
    for (auto& entry : surveys_) {
        Survey& s = entry.second;
        if (!s.done && s.pending.valid() &&
            s.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            const std::pair<int, double> result = s.pending.get();
            s.error = result.first;
            s.seconds = result.second;
            s.done = true;
        }
    }
}

void SoundFollower::waitForSurveys() {
    for (auto& entry : surveys_) {
        if (entry.second.pending.valid()) {
            entry.second.pending.wait();
        }
    }
    collectSurveys();
}

int64_t SoundFollower::knownLengthMs(const std::string& file) {
    collectSurveys();
    auto it = surveys_.find(file);
    if (it == surveys_.end() || !it->second.done || it->second.error != 0) {
        return -1;
    }
    return int64_t(it->second.seconds * 1000.0 + 0.5);
}

void SoundFollower::setStarted(const std::vector<StartedSound>& sounds) {
    std::vector<Voice> next;
    for (const StartedSound& sound : sounds) {
        Voice voice;
        voice.sound = sound;
        for (Voice& old : voices_) {
            if (old.sound.file == sound.file && old.stream) {
                // The same file keeps its stream; jump() places it.
                voice.stream = old.stream;
                voice.streamPlays = old.streamPlays;
                voice.placedMs = old.placedMs;
                old.stream = nullptr;
            }
        }
        next.push_back(voice);
    }
    for (Voice& old : voices_) {
        stop(old);
    }
    voices_ = std::move(next);
}

void SoundFollower::add(const StartedSound& sound) {
    Voice voice;
    voice.sound = sound;
    voices_.push_back(voice);
}

void SoundFollower::stop(Voice& voice) {
    if (voice.stream && voice.streamPlays) {
        // Fails harmlessly for a stream that has ended already.
        FSOUND_Stream_SetTime(voice.stream, PastAnyEnd);
        voice.stream = nullptr;
        voice.streamPlays = false;
    }
    // A stream opened but never started is kept: it is placed and started when it is due.
}

void SoundFollower::jump(uint32_t now, bool audible) {
    for (Voice& voice : voices_) {
        voice.due = false;
        if (!audible || voice.sound.startMs > now) {
            stop(voice);
            continue;
        }
        const uint32_t offset = now - voice.sound.startMs;
        const int64_t length = knownLengthMs(voice.sound.file);
        if (length >= 0 && int64_t(offset) >= length) {
            stop(voice);
            continue;
        }
        if (voice.stream && voice.streamPlays && FSOUND_Stream_SetTime(voice.stream, int(offset))) {
            placed(voice, offset, false);
            continue;
        }
        if (voice.streamPlays) {
            // It had played to its end; a new stream takes its place.
            voice.stream = nullptr;
            voice.streamPlays = false;
        }
        voice.due = true;
    }
    update(now, audible);
}

void SoundFollower::start(Voice& voice, uint32_t now) {
    const std::string& file = voice.sound.file;
    if (!voice.stream) {
        if (openFailures_.count(file) != 0) {
            return; // until the file changes
        }
        FSOUND_STREAM* stream = FSOUND_Stream_Open(file.c_str(), FSOUND_NONBLOCKING, 0, 0);
        while (FSOUND_Stream_GetOpenState(stream) == SoundOpening) {
            std::this_thread::yield();
        }
        if (FSOUND_Stream_GetOpenState(stream) != SoundReady) {
            openFailures_[file] = FSOUND_GetError();
            return;
        }
        voice.stream = stream;
    }
    const uint32_t offset = now - voice.sound.startMs;
    FSOUND_Stream_SetTime(voice.stream, int(offset));
    if (FSOUND_Stream_Play(FSOUND_FREE, voice.stream) < 0) {
        return; // no free channel yet: the next update tries again from its place then
    }
    voice.streamPlays = true;
    placed(voice, offset, false);
    voice.due = false;
}

void SoundFollower::placed(Voice& voice, uint32_t offset, bool onTheClock) {
    voice.placedMs = offset;
    // Put on a running clock, it sounds where the clock is; else its lateness is measured.
    voice.lagKnown = onTheClock;
    voice.lagMs = 0;
}

void SoundFollower::keepInStep(Voice& voice, uint32_t now) {
    const int64_t heard = soundStreamPlayingMs(voice.stream);
    if (heard < 0) {
        return; // not sounding yet from where it was last put
    }
    const int64_t due = int64_t(now) - int64_t(voice.sound.startMs);
    const int64_t lag = due - heard;
    if (!voice.lagKnown && std::llabs(lag) <= StartLagLimitMs) {
        voice.lagKnown = true;
        voice.lagMs = lag;
        return;
    }
    if (voice.lagKnown && std::llabs(lag - voice.lagMs) <= DriftLimitMs) {
        return;
    }
    const int64_t length = knownLengthMs(voice.sound.file);
    if (due < 0 || (length >= 0 && due >= length)) {
        stop(voice);
        return;
    }
    // Onto the clock itself: the stream makes up for the time it takes to get there.
    if (soundStreamSetRunningTime(voice.stream, int(due))) {
        placed(voice, uint32_t(due), true);
        ++resyncs_;
    }
}

void SoundFollower::update(uint32_t now, bool audible) {
    if (!audible || !deviceOpen_) {
        return;
    }
    for (Voice& voice : voices_) {
        if (voice.stream && voice.streamPlays) {
            keepInStep(voice, now);
        }
    }
    for (Voice& voice : voices_) {
        if (!voice.due || voice.sound.startMs > now) {
            continue;
        }
        const int64_t length = knownLengthMs(voice.sound.file);
        if (length >= 0 && int64_t(now - voice.sound.startMs) >= length) {
            voice.due = false;
            continue;
        }
        start(voice, now);
    }
}

void SoundFollower::fileChanged(const std::string& file) {
    openFailures_.erase(file);
    startSurvey(file);
    for (Voice& voice : voices_) {
        if (voice.sound.file != file) {
            continue;
        }
        if (voice.stream && !voice.streamPlays) {
            // Opened on the old file and never started: let it end at once on a channel.
            FSOUND_Stream_SetTime(voice.stream, PastAnyEnd);
            FSOUND_Stream_Play(FSOUND_FREE, voice.stream);
            voice.stream = nullptr;
        }
        stop(voice);
        voice.due = true;
    }
}

std::vector<FileProblem> SoundFollower::problems() {
    collectSurveys();
    std::vector<FileProblem> out;
    for (const auto& entry : surveys_) {
        const std::string& file = entry.first;
        const Survey& s = entry.second;
        if (s.done && s.error != 0) {
            out.push_back(FileProblem{file, s.seconds < 0
                                                ? describeBadSound(file, s.error)
                                                : describeBadSound(file, s.error, s.seconds)});
        } else if (auto failed = openFailures_.find(file); failed != openFailures_.end()) {
            out.push_back(FileProblem{file, describeBadSound(file, failed->second)});
        }
    }
    return out;
}

std::vector<SoundFollower::Playing> SoundFollower::playing() const {
    std::vector<Playing> out;
    for (const Voice& voice : voices_) {
        if (voice.stream && voice.streamPlays) {
            out.push_back(Playing{voice.sound.file, voice.placedMs});
        }
    }
    return out;
}
