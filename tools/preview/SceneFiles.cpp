#include "SceneFiles.h"

#include "manifest/Manifest.h"

namespace {
std::string slot(int s) {
    return CataloguePictures[s];
}
std::string composite(int p) {
    return CompositePictures[p];
}
} // namespace

std::vector<std::string> scenePictureFiles(int scene) {
    switch (scene) {
    case 0:
        return {slot(SlotZvq)};
    case 1:
        return {slot(SlotLogo2)};
    case 2:
        return {slot(SlotNewsLogo)};
    case 3:
        return {slot(SlotUnicycles), slot(SlotUnicorn)};
    case 4:
    case 11:
        return {slot(SlotSnow), slot(SlotSnow2), slot(SlotSnow3)};
    case 5:
        return {slot(SlotKestlog1)};
    case 6:
        return {slot(SlotKestlog2)};
    case 7:
        return {slot(SlotKestlog3)};
    case 8:
        return {slot(SlotKestlog4)};
    case 9:
        return {slot(SlotKestlog5)};
    case 10:
        return {slot(SlotKestlog6)};
    case 13:
    case 15:
        // Composite mode 0.
        return {composite(CompositeLight)};
    case 14:
    case 16:
        // Mode 1: the light picture shaking, the bang pulsing in front.
        return {composite(CompositeLight), composite(CompositeBang)};
    case 17:
        return {composite(CompositeDark)};
    case 18:
        return {composite(CompositeDark), composite(CompositeWomanfront)};
    case 19:
        return {slot(SlotSunset)};
    default:
        // Scene 12 is a white flash.
        return {};
    }
}

std::string sceneCueFile(int scene) {
    for (const SceneCue& cue : SceneCues) {
        if (cue.scene == scene) {
            return cue.file;
        }
    }
    return "";
}
