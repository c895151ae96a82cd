/*
 * Keeps the sound state that both backends share: the reported version, the set-up settings, the
 * last error code and a mutex-guarded record of started streams. The set-up calls succeed only
 * until markSoundLayerInitialised sets the initialised flag; after that they fail with
 * SoundErrAlreadyInitialised. takeChannel picks the channel for a play through a claim function
 * that the backend supplies. resetSoundLayerCommon puts every piece back to its defaults.
 */
#include "platform/SoundLayerCommon.h"

#include <atomic>
#include <mutex>

namespace {
float reportedVersion = SoundLayerVersion;
SoundLayerSettings settings;
std::atomic<int> lastError{SoundErrNone};

std::mutex recordMutex;
// Guarded by recordMutex; readers get a copy.
std::vector<StartedStream> startedStreams;

// The set-up calls only make sense before the device is opened.
bool acceptSetting() {
    if (settings.initialised) {
        setLastSoundError(SoundErrAlreadyInitialised);
        return false;
    }
    return true;
}
} // namespace

float FSOUND_GetVersion() {
    return reportedVersion;
}

void soundLayerSetReportedVersion(float version) {
    reportedVersion = version;
}

signed char FSOUND_SetOutput(int outputType) {
    if (!acceptSetting()) {
        return 0;
    }
    settings.outputType = outputType;
    return 1;
}

signed char FSOUND_SetBufferSize(int lengthMs) {
    if (!acceptSetting()) {
        return 0;
    }
    // Zero or a negative length is refused and leaves the earlier setting in place.
    if (lengthMs <= 0) {
        setLastSoundError(SoundErrInvalidParam);
        return 0;
    }
    settings.bufferLengthMs = lengthMs;
    return 1;
}

signed char FSOUND_SetDriver(int driver) {
    if (!acceptSetting()) {
        return 0;
    }
    settings.driver = driver;
    return 1;
}

int FSOUND_GetError() {
    return lastError.load();
}

void setLastSoundError(int code) {
    lastError.store(code);
}

SoundLayerSettings soundLayerSettings() {
    return settings;
}

void markSoundLayerInitialised(int mixRate, int maxChannels) {
    settings.initialised = true;
    settings.mixRate = mixRate;
    settings.maxChannels = maxChannels;
}

void recordStartedStream(const char* fileName, uint32_t clockMs, int channel, uint32_t positionMs) {
    std::lock_guard<std::mutex> lock(recordMutex);
    startedStreams.push_back(StartedStream{fileName, clockMs, channel, positionMs});
}

std::vector<StartedStream> soundLayerStartedStreams() {
    std::lock_guard<std::mutex> lock(recordMutex);
    // Copied under the lock, so the caller can walk it while workers keep appending.
    return startedStreams;
}

void soundLayerClearStartedStreams() {
    std::lock_guard<std::mutex> lock(recordMutex);
    startedStreams.clear();
}

int takeChannel(int channel, int count, const std::function<bool(int)>& take) {
    // FSOUND_FREE is tested first so that its value is never range-checked as an index.
    if (channel != FSOUND_FREE && (channel < 0 || channel >= count)) {
        setLastSoundError(SoundErrInvalidParam);
        return -1;
    }
    // With FSOUND_FREE and count 4 it tries 0 to 3 and returns the first claimed; with channel 2
    // it tries only 2. With FSOUND_FREE and count 0 the loop never runs and the result is the
    // allocation error.
    const int first = channel == FSOUND_FREE ? 0 : channel;
    const int last = channel == FSOUND_FREE ? count - 1 : channel;
    for (int c = first; c <= last; ++c) {
        if (take(c)) {
            return c;
        }
    }
    setLastSoundError(SoundErrChannelAlloc);
    return -1;
}

void resetSoundLayerCommon() {
    reportedVersion = SoundLayerVersion;
    settings = SoundLayerSettings{};
    lastError.store(SoundErrNone);
    // Through the locked clear, since workers may append concurrently.
    soundLayerClearStartedStreams();
}
