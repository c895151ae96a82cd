/*
 * Builds the list in three passes: the first scene's pictures and the music, both marked for the
 * prompt; then each scene's pictures and cue from `first` on; then every other file except the
 * fish pictures, under SceneCount. `add` skips a path already in the plan, so each file keeps the
 * earliest place and scene it is met at. A path not found in ShowFiles adds nothing.
 */
#include "FetchPlan.h"

#include <algorithm>
#include <string>

std::vector<PlannedFetch> planFetches(int firstScene) {
    std::vector<PlannedFetch> plan;
    auto planned = [&plan](const char* path) {
        return std::any_of(plan.begin(), plan.end(), [path](const PlannedFetch& p) {
            return std::string(p.file->path) == path;
        });
    };
    auto add = [&](const char* path, bool forPrompt, int scene) {
        if (planned(path)) {
            return;
        }
        for (const ShowFile& file : ShowFiles) {
            if (std::string(file.path) == path) {
                plan.push_back(PlannedFetch{&file, forPrompt, scene});
                return;
            }
        }
    };
    // An out-of-range scene is pulled into range: -5 becomes 0, and anything past the end becomes
    // SceneCount - 1.
    const int first = std::clamp(firstScene, 0, SceneCount - 1);
    const ScenePictureList firstPictures = scenePictures(first);
    for (int i = 0; i < firstPictures.count; ++i) {
        add(firstPictures.files[i], true, first);
    }
    // The music is always recorded as scene 0, even when `first` is later.
    add(MusicFile, true, 0);
    for (int scene = first; scene < SceneCount; ++scene) {
        const ScenePictureList pictures = scenePictures(scene);
        for (int i = 0; i < pictures.count; ++i) {
            add(pictures.files[i], false, scene);
        }
        if (Scenes[scene].cue != NoCue) {
            add(CueFiles[Scenes[scene].cue], false, scene);
        }
    }
    // What start-up reads but no scene from `first` on draws or plays: the slides, and the
    // pictures and cues of the scenes before a still's.
    for (const ShowFile& file : ShowFiles) {
        if (file.role != FileRole::FishPicture) {
            add(file.path, false, SceneCount);
        }
    }
    return plan;
}
