/*
 * Reads the manifest's scene tables to name each scene's picture files and its starting cue file.
 */
#include "SceneFiles.h"

#include "manifest/Manifest.h"

std::vector<std::string> scenePictureFiles(int scene) {
    const ScenePictureList list = scenePictures(scene);
    return std::vector<std::string>(list.files, list.files + list.count);
}

std::string sceneCueFile(int scene) {
    // A scene out of range and a scene with NoCue both give an empty name.
    if (scene < 0 || scene >= SceneCount || Scenes[scene].cue == NoCue) {
        return "";
    }
    return CueFiles[Scenes[scene].cue];
}
