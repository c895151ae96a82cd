#pragma once
// A sound file that the sound layer cannot open, described for the person who made it.
// show-assets check and show-preview print the same words.
#include <string>

// What an open or read error code of the sound layer means for the file: "missing", "not a sound
// file the sound layer can decode", "unreadable or broken", "out of memory while opening it", or
// "cannot be opened" for any other code.
const char* soundFileProblem(int code);

// One line without a newline: "<name>: <problem> (sound error <code>)" for a file that does not
// open, "<name>: <problem> after <s> s (sound error <code>)" for one that fails `seconds` into
// its sound (one decimal).
std::string describeBadSound(const std::string& name, int code);
std::string describeBadSound(const std::string& name, int code, double seconds);
