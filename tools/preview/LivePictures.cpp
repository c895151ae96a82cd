#include "LivePictures.h"

#include "draw/Composite.h"
#include "manifest/Manifest.h"
#include "textures/PictureProblem.h"
#include "textures/TextureLibrary.h"
#include "textures/TextureReload.h"

#include <GL/gl.h>

namespace {

// What a picture shows until its file has been read once: a 2 x 2 magenta and grey check,
// drawn as the show draws any picture.
tga::Image placeholder() {
    tga::Image image;
    image.width = 2;
    image.height = 2;
    image.bitsPerPixel = 24;
    image.format = GL_RGB;
    static const uint8_t check[12] = {255, 0, 255, 64, 64, 64, 64, 64, 64, 255, 0, 255};
    image.pixels.reset(new uint8_t[sizeof check]);
    std::copy(check, check + sizeof check, image.pixels.get());
    return image;
}

uint32_t* compositeName(int picture) {
    switch (picture) {
    case CompositeBang:
        return &bangTexture;
    case CompositeDark:
        return &darkTexture;
    case CompositeLight:
        return &lightTexture;
    default:
        return &womanfrontTexture;
    }
}

} // namespace

std::vector<std::string> LivePictures::files() {
    // The pictures the show loads at start-up, in its order: the catalogue, then the composite.
    std::vector<std::string> all;
    for (const ShowFile& file : ShowFiles) {
        if (file.role == FileRole::CataloguePicture || file.role == FileRole::CompositePicture) {
            all.push_back(file.path);
        }
    }
    return all;
}

LivePictures::LivePictures() {
    order_ = files();
    for (int slot = 0; slot < TextureSlotCount; ++slot) {
        textures_[CataloguePictures[slot]] = &textureSlots[slot];
    }
    for (int picture = 0; picture < CompositePictureCount; ++picture) {
        textures_[CompositePictures[picture]] = compositeName(picture);
    }
    // The show's order: the catalogue, then the composite.
    for (const std::string& file : order_) {
        GLuint name = 0;
        glGenTextures(1, &name);
        *textures_[file] = name;
        if (!reload(file)) {
            uploadImage(name, placeholder());
        }
    }
}

bool LivePictures::reload(const std::string& file) {
    auto it = textures_.find(file);
    if (it == textures_.end()) {
        return false;
    }
    const tga::Failure failure = reloadTexture(*it->second, file);
    if (failure != tga::Failure::None) {
        problems_[file] = describeBadPicture(file, file, failure);
        return false;
    }
    problems_.erase(file);
    return true;
}

std::vector<FileProblem> LivePictures::problems() const {
    std::vector<FileProblem> out;
    for (const std::string& file : order_) {
        if (auto it = problems_.find(file); it != problems_.end()) {
            out.push_back(FileProblem{file, it->second});
        }
    }
    return out;
}
