/*
 * Puts a freshly read picture into an existing texture; only a good read reaches GL, so a failed
 * reload leaves the old picture in place.
 */
#include "textures/TextureReload.h"

#include "textures/TextureLibrary.h"

#include <GL/gl.h>

void uploadImage(uint32_t name, const tga::Image& image) {
    // specifyBoundTexture acts on whichever texture is bound, so binding must come first.
    glBindTexture(GL_TEXTURE_2D, name);
    specifyBoundTexture(image.bitsPerPixel, image.width, image.height, image.format,
                        image.pixels.get());
}

tga::Failure reloadTexture(uint32_t name, const std::string& file) {
    tga::Image image;
    const tga::Failure failure = tga::readFile(file, image);
    if (failure == tga::Failure::None) {
        uploadImage(name, image);
    }
    return failure;
}
