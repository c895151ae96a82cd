#include "platform/SoundProblem.h"

#include "platform/SoundErrors.h"

#include <cstdio>

const char* soundFileProblem(int code) {
    switch (code) {
    case SoundErrFileNotFound:
        return "missing";
    case SoundErrFileFormat:
        return "not a sound file the show can play";
    case SoundErrFileRead:
        return "unreadable or damaged";
    case SoundErrMemory:
        return "out of memory while opening it";
    default:
        return "cannot be opened";
    }
}

std::string describeBadSound(const std::string& name, int code) {
    return name + ": " + soundFileProblem(code) +
           " (the show stops with \"Error: " + soundErrorText(uint32_t(code)) + "\")";
}

std::string describeBadSound(const std::string& name, int code, double seconds) {
    // The layer decodes a first buffer before it calls the stream open: a failure before any
    // sound is one the show stops at.
    if (seconds <= 0.0) {
        return describeBadSound(name, code);
    }
    char after[64];
    std::snprintf(after, sizeof after, " after %.1f s", seconds);
    return name + ": " + soundFileProblem(code) + after + " (the show plays it only that far)";
}
