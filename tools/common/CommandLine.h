#pragma once
// The pieces of the tools' command lines: whole numbers in a range, pairs of them ("1280x720",
// "1000:2000"), a scan of argv into named options, flags and plain words, and --version.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A whole decimal number in [low, high]; no sign, no spaces, nothing after the digits.
std::optional<uint32_t> parseWholeNumber(const std::string& text, uint32_t low, uint32_t high);

// Two whole numbers in [low, high] joined by one of `separators`. False when `text` is not that.
bool parseNumberPair(const std::string& text, const char* separators, uint32_t low, uint32_t high,
                     uint32_t& first, uint32_t& second);

// An option that takes a value, given as "--name VALUE" or "--name=VALUE"; the last one given
// counts.
struct ValuedOption {
    const char* name;
    std::optional<std::string>* value;
};
// An option that takes none.
struct FlagOption {
    const char* name;
    bool* set;
};

struct ScannedCommandLine {
    bool help = false;              // --help or -h was given: nothing else was looked at after it
    std::string error;              // one line naming what is wrong, or empty
    std::vector<std::string> words; // the arguments that are not options, in order
};

// Reads argv[1] to argv[argc - 1]. An argument that starts with '-' and is none of the options is
// an error ("unknown option -x"), and so is a valued option at the end without its value.
ScannedCommandLine scanCommandLine(int argc, const char* const* argv,
                                   const std::vector<ValuedOption>& valued,
                                   const std::vector<FlagOption>& flags = {});

// Whether argv asks for the version: "--version" among the arguments, with no --help or -h
// before it (the program's own scan answers those). Prints "PROGRAM VERSION" on standard output
// when it does; every program of the show prints the one version of the build.
bool answerVersion(const char* program, int argc, const char* const* argv);

// The usage lines of --help and --version, their descriptions starting at `column`, for the end of
// a tool's usage text.
std::string infoOptionsUsage(int column);
