#pragma once
// The show's answers to --help and --version. The show takes no arguments: these two print and
// end the program before anything opens; any other argument is ignored.
#include <cstdio>

// The help: what the show is, its keys and every file it reads (from the manifest).
void printShowHelp(std::FILE* out);

// When an argument is --help, -h or --version (the first of them counts), prints its answer on
// `out` and returns true; otherwise prints nothing and returns false.
bool answerShowCommandLine(int argc, const char* const* argv, std::FILE* out);
