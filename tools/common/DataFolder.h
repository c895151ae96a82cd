#pragma once
// The folder that holds data/, for a folder that a person gave (dropped on a program, most
// often): the folder itself, or, when it is the data folder, the one around it.
#include <string>

// `dir` when it has no data folder of its own but is its parent's data folder: the parent, in the
// programs' encoding (FilePath.h); otherwise `dir` as it is.
std::string folderHoldingData(const std::string& dir);
