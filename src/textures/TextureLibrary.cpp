#include "textures/TextureLibrary.h"

#include "textures/FatalReport.h"
#include "textures/PictureProblem.h"
#include "textures/TGALoader.h"
#include <GL/gl.h>

#include <map>

const std::array<std::string, TextureSlotCount> TextureCatalogue = [] {
    std::array<std::string, TextureSlotCount> names;
    for (int slot = 0; slot < TextureSlotCount; ++slot) {
        names[size_t(slot)] = CataloguePictures[slot];
    }
    return names;
}();

uint32_t textureSlots[TextureSlotCount] = {};

namespace {
bool keepingOpaqueRuns = false;
std::map<uint32_t, OpaqueRuns>& opaqueRunsByName() {
    static std::map<uint32_t, OpaqueRuns> runs;
    return runs;
}
} // namespace

void keepOpaqueRuns(bool keep) {
    keepingOpaqueRuns = keep;
}

const OpaqueRuns* opaqueRunsOf(uint32_t name) {
    const auto& runs = opaqueRunsByName();
    const auto found = runs.find(name);
    return found == runs.end() ? nullptr : &found->second;
}

uint32_t loadTexture(std::string f) {
    REPORT_CHECK(!f.empty() && "no filename given, a silly problem");
    return uploadTexture(f);
}

uint32_t uploadTexture(std::string f) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // A report while reading names no file; where a box shows it, the file is named under it,
    // with what is wrong with it (read again then: the report's line does not say).
    const ReportSubject subject = reportSubject([&f] {
        tga::Image again;
        return describeBadPicture(f, f, tga::readFile(f, again));
    });
    // Making the record generates and binds a texture name of its own, which is not used here.
    TextureImage* image = loadTGA(f);
    glBindTexture(GL_TEXTURE_2D, name);
    specifyBoundTexture(image->bitsPerPixel, image->width, image->height, image->format,
                        image->pixels);
    // OpenGL has its own copy now; the show keeps no CPU copy of its pictures. This deletes only
    // the record's own texture name, never `name`.
    delete image;
    return name;
}

void specifyBoundTexture(uint32_t bitsPerPixel, uint32_t width, uint32_t height, uint32_t format,
                         const uint8_t* pixels) {
    // Rows are tightly packed whatever the width (a 5-pixel 24-bit row is 15 bytes).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Belongs to the texture unit: every later quad is the texture times the current colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_MODULATE));
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(bitsPerPixel / 8), GLsizei(width), GLsizei(height), 0,
                 format, GL_UNSIGNED_BYTE, pixels);
    if (keepingOpaqueRuns) {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        opaqueRunsByName()[uint32_t(name)] = findOpaqueRuns(bitsPerPixel, width, height, pixels);
    }
}

void loadCatalogueTextures() {
    for (int slot = 0; slot < TextureSlotCount; ++slot) {
        textureSlots[slot] = loadTexture(TextureCatalogue[size_t(slot)]);
    }
}

void loadCatalogueSlot(int slot) {
    textureSlots[slot] = loadTexture(TextureCatalogue[size_t(slot)]);
}
