#include "show/Sound.h"

#include "platform/ReportBox.h"
#include "platform/SoundLayer.h"
#include "platform/SoundProblem.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
PlayedStream played;

// Prints the line on standard output, shows it where a person reads it if that stream will not
// (ReportBox.h) and ends the show with status 1.
[[noreturn]] void exitWithError(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    showReportBox(stdout, line.c_str());
    std::exit(1);
}

// The line names no file; where a box shows it, the file that failed (if any) is named under it.
[[noreturn]] void exitWithSoundError(const char* fileName = nullptr) {
    const int code = FSOUND_GetError();
    const std::string file = fileName ? fileName : "";
    const ReportSubject subject = reportSubject(
        [file, code] { return file.empty() ? std::string() : describeBadSound(file, code); });
    exitWithError(std::string("Error: ") + soundErrorText(uint32_t(code)));
}
} // namespace

void initSound() {
    if (FSOUND_GetVersion() < RequiredSoundVersion) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "Error: You have the wrong FMOD version - you should be using FMOD %.02f",
                      double(RequiredSoundVersion));
        exitWithError(line);
    }
    if (!openSoundDevice()) {
        exitWithSoundError();
    }
}

bool openSoundDevice() {
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    FSOUND_SetBufferSize(200);
    FSOUND_SetDriver(0);
    return FSOUND_Init(44100, 4, 0) != 0;
}

void playLive(const char* fileName, uint32_t) {
    playStream(fileName);
}

void playNothing(const char*, uint32_t) {}

const PlayedStream& lastPlayedStream() {
    return played;
}

void playStream(const char* fileName) {
    FSOUND_STREAM*& currentStream = played.currentStream;
    currentStream = FSOUND_Stream_Open(fileName, FSOUND_NONBLOCKING, 0, 0);
    // Waits without sleeping: for a cue this holds the frame that starts it. Yielding lets the
    // layer's worker have this core when the others are busy.
    while (FSOUND_Stream_GetOpenState(currentStream) == SoundOpening) {
        std::this_thread::yield();
    }
    if (FSOUND_Stream_GetOpenState(currentStream) != SoundReady) {
        exitWithSoundError(fileName);
    }
    played.currentChannel = FSOUND_Stream_Play(FSOUND_FREE, currentStream);
}
