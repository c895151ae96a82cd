#pragma once
// Running another program quietly, for the decoders we do not link: ffmpeg reads what libsndfile
// and libmpg123 do not (M4A/AAC, and on Windows FLAC and Ogg too, whose decoders are not built
// there).
#include <string>
#include <vector>

namespace art {

// The program `name` ("ffmpeg"): its path when it is on PATH (on Windows also beside the running
// program, as NAME.exe), else "".
std::string findProgramOnPath(const std::string& name);

// Runs args[0] (a path, or a name looked up on PATH) with `args`, its standard input empty and its
// standard output and error into the file `logPath`, and waits for it. Returns its exit status,
// or -1 with `error` set when it cannot be started.
int runQuietly(const std::vector<std::string>& args, const std::string& logPath,
               std::string& error);

} // namespace art
