/*
 * Maps the sound layer's error codes to their texts through a table whose position is the code.
 * The static_assert ties the table's length to the last enum value, so adding a code without a
 * text fails to compile.
 */
#include "platform/SoundErrors.h"

namespace {
// Indexed by code. Text 1 has two spaces after its first full stop and text 12 ends in a space.
const char* const ErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};
static_assert(sizeof(ErrorTexts) / sizeof(ErrorTexts[0]) == SoundErrMediaPlayer + 1,
              "one text for every code");
} // namespace

const char* soundErrorText(uint32_t code) {
    // The table holds 19 texts, so codes 0 to 18 index it. A code of 19, or a negative code turned
    // into a large uint32_t, gets the fallback text.
    if (code < sizeof(ErrorTexts) / sizeof(ErrorTexts[0])) {
        return ErrorTexts[code];
    }
    return "Unknown error";
}
