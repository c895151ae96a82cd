// Prints the page's fetch order for a run from the start, one file a line: its path, then
// "prompt" for the files the prompt waits for (the music's first part only) or the first scene
// that reads it, or "-". scripts/web builds it natively and writes the list into files.json.
#include "FetchPlan.h"

#include <cstdio>

int main() {
    for (const PlannedFetch& p : planFetches(0)) {
        if (p.forPrompt) {
            std::printf("%s prompt %u\n", p.file->path,
                        p.file->role == FileRole::Music ? PromptMusicBytes : 0u);
        } else if (p.scene < SceneCount) {
            std::printf("%s %d\n", p.file->path, p.scene);
        } else {
            std::printf("%s -\n", p.file->path);
        }
    }
    return 0;
}
