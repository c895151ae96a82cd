#pragma once
// The pictures and sounds a benchmark runs on, made the working directory for the whole run:
// SHOW_BENCH_DATA=DIR (a folder that holds data/) when set, else the default pack made by
// show-assets generate into a temporary folder, else the small test pack.
#include <string>

namespace benchsupport {

// Makes the pack the working directory on the first call; returns which pack it is, for the
// benchmarks' labels.
const std::string& enterBenchPack();

} // namespace benchsupport
