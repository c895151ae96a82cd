#include "show/LiveShow.h"
#include "show/ShowHelp.h"

#include <cstdio>

// The show reads no configuration. It answers --help and --version and ignores any other argument.
int main(int argc, char** argv) {
    // Reports reach the console as they are written, also through a pipe or into a file, where
    // Windows' C runtime would otherwise buffer standard error.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (answerShowCommandLine(argc, argv, stdout)) {
        return 0;
    }
    ShowState show;
    return showMain(show);
}
