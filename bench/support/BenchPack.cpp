/*
 * Chooses the benchmarks' data folder once per process (the SHOW_BENCH_DATA folder, else a pack
 * generated into a temporary folder, else the test pack written there) and changes into it; later
 * calls return the same label.
 */
#include "BenchPack.h"

#include "Process.h"
#include "TestPack.h"
#include "TestSupport.h"

#include <cstdlib>
#include <memory>

namespace benchsupport {

const std::string& enterBenchPack() {
    // Statics keep the temporary folder and the directory change alive until the process exits.
    static std::unique_ptr<testsupport::TempDir> made;
    static std::unique_ptr<testsupport::ScopedChdir> inPack;
    static std::string kind;
    if (inPack) {
        return kind;
    }
    std::string dir;
    if (const char* own = std::getenv("SHOW_BENCH_DATA")) {
        dir = own;
        kind = "SHOW_BENCH_DATA";
    } else {
        made = std::make_unique<testsupport::TempDir>();
        dir = made->path();
        std::string error;
        // Any nonzero exit status from the generator falls back to writing the test pack into the
        // same temporary folder.
        if (runProgram({SHOW_ASSETS_PATH, "generate", dir}, error) == 0) {
            kind = "default pack";
        } else {
            testsupport::writeTestPack(dir);
            kind = "test pack (8x8 pictures)";
        }
    }
    inPack = std::make_unique<testsupport::ScopedChdir>(dir);
    return kind;
}

} // namespace benchsupport
