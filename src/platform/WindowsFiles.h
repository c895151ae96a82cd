#pragma once
// Windows only: what the tools need of the file system and the console beyond the C library's.
// Paths are in the encoding that the C library's file functions take (the ANSI code page, UTF-8
// by the programs' manifest).
#include <string>

// The folder that holds the running program's file, ending in a path separator; "" if the system
// does not say. Files shipped beside the programs in the Windows archive (the tools' fonts) are
// found from here, whatever the working directory.
std::string programFolder();

// The file's last write time in nanoseconds since 1601, to the 100 ns that the file system keeps
// (the C library's stat keeps whole seconds); -1 if the file cannot be read.
long long fileModifiedNs(const std::string& path);

// A console on standard output or error shows text in its own code page (the system's OEM one,
// 437 or 850 say), not the program's: from this call until the program ends, it shows the
// program's (UTF-8, so that "Zoë" prints as it is), then the one it had again, for the Command
// Prompt that the program may share. Each such stream then hands the console its bytes as they
// are, a buffer at a time, so that no character is cut in two (fflush to show a line at once).
void showConsoleTextInProgramCodePage();
