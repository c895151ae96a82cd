#pragma once
#include <string>

// A data file that cannot be used as it is now, with one line that names it and says why, in the
// words of show-assets check.
struct FileProblem {
    std::string file;
    std::string line;
};
