// The page's fetch order: what the first scene played needs first, then the timeline's order,
// then what no scene from there on reads; every file the show reads once, the fish tableau's not.
#include "FetchPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The scene a planned file is first read in, as the plan must give it: the first scene from
// `first` on whose pictures or cue it is, else SceneCount.
int firstSceneReading(const ShowFile& file, int first) {
    for (int scene = first; scene < SceneCount; ++scene) {
        const ScenePictureList pictures = scenePictures(scene);
        for (int i = 0; i < pictures.count; ++i) {
            if (std::string(pictures.files[i]) == file.path) {
                return scene;
            }
        }
        if (Scenes[scene].cue != NoCue && std::string(CueFiles[Scenes[scene].cue]) == file.path) {
            return scene;
        }
    }
    return SceneCount;
}

TEST(FetchPlan, FromAnySceneTheFirstScenesPicturesAndTheMusicComeFirstThenTheTimelinesOrder) {
    for (const int first : {0, 3, 4, 12, 14, 19}) {
        SCOPED_TRACE("first scene " + std::to_string(first));
        const std::vector<PlannedFetch> plan = planFetches(first);
        const ScenePictureList firstPictures = scenePictures(first);
        ASSERT_EQ(plan.size(), size_t(ShowFileCount - FishPictureCount));
        // The prompt's files lead, and are the only ones it waits for.
        for (size_t i = 0; i < plan.size(); ++i) {
            const bool leading = i <= size_t(firstPictures.count);
            EXPECT_EQ(plan[i].forPrompt, leading) << plan[i].file->path;
            if (i < size_t(firstPictures.count)) {
                EXPECT_STREQ(plan[i].file->path, firstPictures.files[i]);
            }
        }
        EXPECT_STREQ(plan[size_t(firstPictures.count)].file->path, MusicFile);
        // Then each file at its first scene, in scene order; what no scene reads last.
        std::set<std::string> seen;
        int lastScene = first;
        for (size_t i = size_t(firstPictures.count) + 1; i < plan.size(); ++i) {
            const PlannedFetch& p = plan[i];
            EXPECT_NE(p.file->role, FileRole::FishPicture);
            EXPECT_EQ(p.scene, firstSceneReading(*p.file, first)) << p.file->path;
            EXPECT_GE(p.scene, lastScene) << p.file->path;
            lastScene = p.scene;
        }
        for (const PlannedFetch& p : plan) {
            EXPECT_TRUE(seen.insert(p.file->path).second) << p.file->path << " twice";
        }
    }
}

TEST(FetchPlan, TheSlidesThatNoSceneDrawsComeLast) {
    const std::vector<PlannedFetch> plan = planFetches(0);
    for (int slot = SlotImage1; slot <= SlotImage9; ++slot) {
        const auto at = std::find_if(plan.begin(), plan.end(), [slot](const PlannedFetch& p) {
            return std::string(p.file->path) == CataloguePictures[slot];
        });
        ASSERT_NE(at, plan.end());
        EXPECT_GE(at - plan.begin(), ptrdiff_t(plan.size()) - (SlotImage9 - SlotImage1 + 1));
        EXPECT_EQ(at->scene, SceneCount);
    }
}

} // namespace
