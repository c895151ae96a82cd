#pragma once
// The order in which the page fetches the show's files: what the first frame needs, then each
// scene's pictures and cue in the order the timeline meets them, then what the show reads at
// start-up but no scene draws (the slides). Plain C++ with no browser in it: the page follows it,
// and scripts/web writes it into files.json for the page's loading bar.
#include "manifest/Manifest.h"

#include <cstdint>
#include <vector>

// How much of the streamed music the prompt waits for: some seconds of sound ahead of the clock,
// so that the rest keeps ahead of it on a slow line.
constexpr uint32_t PromptMusicBytes = 128 * 1024;

struct PlannedFetch {
    const ShowFile* file;
    // Needed before the prompt: the pictures of the first scene played and the music's first
    // PromptMusicBytes.
    bool forPrompt;
    // The first scene that reads it (SceneCount for a file that no scene reads).
    int scene;
};

// Every file a run of the timeline reads from `firstScene` on (0 for a run from the start; the
// scene of ?at for a still), each once, in fetch order. The fish tableau's pictures are not in it:
// the timeline never shows the tableau.
std::vector<PlannedFetch> planFetches(int firstScene);
