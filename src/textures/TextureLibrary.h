#pragma once
// The fixed catalogue of 23 pictures, addressed everywhere by slot, and the one operation that
// turns a picture file into an OpenGL texture.
#include "manifest/Manifest.h"
#include "textures/OpaqueRuns.h"

#include <array>
#include <cstdint>
#include <string>

// File names in slot order (CataloguePictures), relative to the working directory, made before
// main runs.
extern const std::array<std::string, TextureSlotCount> TextureCatalogue;
// OpenGL texture names by slot; 0 until loadCatalogueTextures has run.
extern uint32_t textureSlots[TextureSlotCount];

// Reads `f` with the strict TGA reader and uploads it into a new texture object, which is left
// bound to GL_TEXTURE_2D. Needs a current context. Any failure is a fatal report.
uint32_t loadTexture(std::string f);
uint32_t uploadTexture(std::string f);
// The upload's settings and pixels for the texture bound to GL_TEXTURE_2D: linear filtering,
// repeat wrapping, unpack alignment 1, GL_MODULATE; rows in file order, `format` GL_RGB or
// GL_RGBA. Shared by every path that puts a picture into a texture.
void specifyBoundTexture(uint32_t bitsPerPixel, uint32_t width, uint32_t height, uint32_t format,
                         const uint8_t* pixels);
// Loads slots 0 to 22 in order.
void loadCatalogueTextures();
// Loads the one slot `slot` (0 to 22), as loadCatalogueTextures does it. For a host that gets
// its pictures one at a time (the page, as they arrive); the show's start-up loads them all.
void loadCatalogueSlot(int slot);

// From the next upload on, each texture's opaque runs are kept beside it, for drawing that leaves
// out what a picture hides (a software renderer's capture). Off by default: it costs a pass over
// every picture.
void keepOpaqueRuns(bool keep);
// The runs of the texture object `name` as last specified, or null when none were kept.
const OpaqueRuns* opaqueRunsOf(uint32_t name);
