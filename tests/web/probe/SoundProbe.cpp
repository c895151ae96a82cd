// Puts the Web Audio sound layer through the calls the show makes, across animation frames as a
// page must, and prints what each returned: one JSON record a line, then {"done":true}. The page's
// sound never starts (no gesture), so no stream ends and every channel it takes stays taken.
//
// It reads data/intro.wav (a real sound), data/empty.wav, data/notes.wav (text) and
// data/nothing.wav (missing), fetched from beside the page.
#include "platform/PageWeb.h"
#include "platform/SoundLayer.h"
#include "platform/SoundWeb.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const Sound = "data/intro.wav";
const std::vector<std::string> Files = {Sound, "data/empty.wav", "data/notes.wav",
                                        "data/nothing.wav"};

enum class Step { Fetching, Opening, Done };
Step step = Step::Fetching;
int framesWaited = 0;

struct Opened {
    std::string file;
    FSOUND_STREAM* stream;
    bool settled;
};
std::vector<Opened> opened;

// Error code after a failing call, 0 after a succeeding one.
int errorIf(bool failed) {
    return failed ? FSOUND_GetError() : 0;
}

void printOpen(const char* kind, const std::string& file, int state) {
    std::printf("{\"%s\":\"%s\",\"state\":%d,\"error\":%d,\"frames\":%d}\n", kind, file.c_str(),
                state, errorIf(state == SoundOpenFailed), framesWaited);
}

void startOpening() {
    const int first = FSOUND_Init(44100, 4, 0);
    const int second = FSOUND_Init(44100, 4, 0);
    std::printf("{\"init\":[%d,%d],\"error\":%d}\n", first, second, errorIf(second == 0));
    for (const std::string& file : Files) {
        FSOUND_STREAM* stream = FSOUND_Stream_Open(file.c_str(), FSOUND_NONBLOCKING, 0, 0);
        const int state = FSOUND_Stream_GetOpenState(stream);
        printOpen("open", file, state);
        opened.push_back(Opened{file, stream, state != SoundOpening});
    }
    // A blocking open cannot wait on a page: a file still decoding gives no stream.
    FSOUND_STREAM* blocking = FSOUND_Stream_Open(Sound, 0, 0, 0);
    std::printf("{\"blocking\":%s,\"error\":%d}\n", blocking ? "true" : "false",
                errorIf(blocking == nullptr));
}

// Polls each stream still opening once a frame; true when none is.
bool pollOpening() {
    bool all = true;
    for (Opened& o : opened) {
        if (o.settled) {
            continue;
        }
        const int state = FSOUND_Stream_GetOpenState(o.stream);
        if (state == SoundOpening) {
            all = false;
        } else {
            o.settled = true;
            printOpen("settled", o.file, state);
        }
    }
    return all;
}

void play() {
    // Five streams of a decoded file: each ready at once; four channels, then none free.
    std::vector<FSOUND_STREAM*> streams;
    std::vector<int> channels;
    int lastError = 0;
    for (int i = 0; i < 5; ++i) {
        streams.push_back(FSOUND_Stream_Open(Sound, FSOUND_NONBLOCKING, 0, 0));
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, streams.back());
        channels.push_back(channel);
        lastError = errorIf(channel < 0);
    }
    std::printf("{\"channels\":[%d,%d,%d,%d,%d],\"error\":%d}\n", channels[0], channels[1],
                channels[2], channels[3], channels[4], lastError);

    const int again = FSOUND_Stream_Play(FSOUND_FREE, streams[0]);
    std::printf("{\"playAgain\":%d,\"error\":%d}\n", again, errorIf(again < 0));
    FSOUND_STREAM* fresh = FSOUND_Stream_Open(Sound, FSOUND_NONBLOCKING, 0, 0);
    const int outOfRange = FSOUND_Stream_Play(7, fresh);
    std::printf("{\"channel7\":%d,\"error\":%d}\n", outOfRange, errorIf(outOfRange < 0));
    const int failed = FSOUND_Stream_Play(FSOUND_FREE, opened[2].stream);
    std::printf("{\"playFailed\":%d,\"error\":%d}\n", failed, errorIf(failed < 0));

    const std::vector<StartedStream> started = soundLayerStartedStreams();
    std::printf("{\"started\":%d}\n", int(started.size()));

    // A fresh layer: the device again, nothing started, and the decoded sounds still there.
    soundLayerShutdown();
    const int init = FSOUND_Init(44100, 4, 0);
    FSOUND_STREAM* reopened = FSOUND_Stream_Open(Sound, FSOUND_NONBLOCKING, 0, 0);
    std::printf("{\"afterShutdown\":{\"init\":%d,\"started\":%d,\"state\":%d,\"channel\":%d}}\n",
                init, int(soundLayerStartedStreams().size()), FSOUND_Stream_GetOpenState(reopened),
                FSOUND_Stream_Play(FSOUND_FREE, reopened));
}

void onAnimationFrame() {
    switch (step) {
    case Step::Fetching:
        if (pageFilesFetching() == 0) {
            startOpening();
            step = Step::Opening;
        }
        break;
    case Step::Opening:
        framesWaited += 1;
        if (pollOpening()) {
            play();
            std::printf("{\"done\":true}\n");
            stopPageFrames();
            step = Step::Done;
        }
        break;
    case Step::Done:
        break;
    }
}

} // namespace

int main() {
    fetchPageFiles(Files);
    runPageFrames(onAnimationFrame);
    return 0;
}
