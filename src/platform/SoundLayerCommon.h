#pragma once
// Private to the sound backends: the state both keep in the same way. Called from the thread that
// drives the layer, except setLastSoundError, which stream workers call too.
#include "platform/SoundLayer.h"

#include <functional>

// The version the layer reports unless a test sets another: the lowest that the start-up gate
// accepts.
constexpr float SoundLayerVersion = 3.71f;

void setLastSoundError(int code);
// Marks the layer initialised with its mixing rate and channel count.
void markSoundLayerInitialised(int mixRate, int maxChannels);
// Appends to the started-streams record; `clockMs` is the show clock at the start, `positionMs`
// where in the sound it started.
void recordStartedStream(const char* fileName, uint32_t clockMs, int channel,
                         uint32_t positionMs = 0);
// The channel a Stream_Play call gets: `channel` itself, or with FSOUND_FREE the lowest of the
// `count` channels, the first for which `take(c)` succeeds (take claims the channel when it is
// free). -1, with the error set, for a channel out of range or when none could be taken.
int takeChannel(int channel, int count, const std::function<bool(int)>& take);
// Back to the state at process start.
void resetSoundLayerCommon();
