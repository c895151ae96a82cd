#include "show/LiveShow.h"

#include <cstdio>

// The show takes no arguments and reads no configuration.
int main() {
    // Reports reach the console as they are written, also through a pipe or into a file, where
    // Windows' C runtime would otherwise buffer standard error.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    ShowState show;
    return showMain(show);
}
