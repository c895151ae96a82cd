#pragma once
// Pictures put into texture objects that already exist, for a host that changes pictures while
// the show runs (the preview, when a file changes on disk). Failures are values: nothing here
// reports or ends the process.
#include "textures/TGALoader.h"

#include <cstdint>
#include <string>

// Gives texture `name` the picture `image` with the show's upload settings (specifyBoundTexture)
// and leaves it bound to GL_TEXTURE_2D. Needs a current context.
void uploadImage(uint32_t name, const tga::Image& image);

// Reads `file` with the reader core and, when it is good, gives texture `name` its picture as
// uploadImage does. On a failure the texture keeps the picture it had, no GL call is made, and
// the failure is returned.
tga::Failure reloadTexture(uint32_t name, const std::string& file);
