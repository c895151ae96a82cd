#include "platform/SoundProblem.h"

#include "platform/SoundErrors.h"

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
