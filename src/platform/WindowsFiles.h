#pragma once
// Windows only: what the tools need of the file system beyond the C library's. Paths are in the
// encoding that the C library's file functions take (the ANSI code page).
#include <string>

// The folder that holds the running program's file, ending in a path separator; "" if the system
// does not say. Files shipped beside the programs in the Windows archive (the tools' fonts) are
// found from here, whatever the working directory.
std::string programFolder();

// The file's last write time in nanoseconds since 1601, to the 100 ns that the file system keeps
// (the C library's stat keeps whole seconds); -1 if the file cannot be read.
long long fileModifiedNs(const std::string& path);
