#pragma once
// A sound file that the sound layer cannot open, described for the person who made it.
// show-assets check and show-preview print the same words.
#include <string>

// What an open or read error code of the sound layer means for the file, in plain words:
// "missing", "not a sound file the show can play", "unreadable or damaged", "out of
// memory while opening it", or "cannot be opened" for any other code.
const char* soundFileProblem(int code);

// One line without a newline, the plain words first and the show's own after them:
// "<name>: <problem> (the show stops with "Error: <the code's text>")" for a file that does not
// open or fails before any sound; "<name>: <problem> after <s> s (the show plays it only that
// far)" for one that fails `seconds` into its sound (one decimal), where the show goes on without
// the rest of it.
std::string describeBadSound(const std::string& name, int code);
std::string describeBadSound(const std::string& name, int code, double seconds);
