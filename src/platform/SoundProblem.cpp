#include "platform/SoundProblem.h"

#include "platform/SoundErrors.h"

#include <cstdio>

const char* soundFileProblem(int code) {
    switch (code) {
    case SoundErrFileNotFound:
        return "missing";
    case SoundErrFileFormat:
        return "not a sound file the sound layer can decode";
    case SoundErrFileRead:
        return "unreadable or broken";
    case SoundErrMemory:
        return "out of memory while opening it";
    default:
        return "cannot be opened";
    }
}

std::string describeBadSound(const std::string& name, int code) {
    return name + ": " + soundFileProblem(code) + " (sound error " + std::to_string(code) + ")";
}

std::string describeBadSound(const std::string& name, int code, double seconds) {
    char after[64];
    std::snprintf(after, sizeof after, " after %.1f s", seconds);
    return name + ": " + soundFileProblem(code) + after + " (sound error " + std::to_string(code) +
           ")";
}
