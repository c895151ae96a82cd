#include "LivePictures.h"

#include "draw/Composite.h"
#include "manifest/Manifest.h"
#include "textures/PictureProblem.h"
#include "textures/TextureLibrary.h"
#include "textures/TextureReload.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>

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

template <typename T> bool ready(const std::future<T>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

// A file as a worker read it: the picture, or the failure and its line.
struct LivePictures::Read {
    tga::Failure failure = tga::Failure::None;
    tga::Image image;
    std::string line;
};

// A good picture on its way into a texture of its own, rows in file order; the show's texture
// is swapped for it once every row is in.
struct LivePictures::Upload {
    std::string file;
    tga::Image image;
    GLuint texture = 0;
    uint32_t rowsDone = 0;
};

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
        textures_[CompositePictures[picture]] = &compositeTextures[picture];
    }
    // The show's order: the catalogue, then the composite.
    for (const std::string& file : order_) {
        GLuint name = 0;
        glGenTextures(1, &name);
        *textures_[file] = name;
        if (!reload(file)) {
            const tga::Image check = placeholder();
            uploadImage(name, check);
            shapes_[file] = Shape{check.width, check.height, check.bitsPerPixel};
        }
    }
}

LivePictures::~LivePictures() {
    for (auto& read : reads_) {
        read.second.wait();
    }
    for (auto& upload : uploads_) {
        glDeleteTextures(1, &upload->texture);
    }
    if (spare_ != 0) {
        glDeleteTextures(1, &spare_);
    }
}

bool LivePictures::reload(const std::string& file) {
    auto it = textures_.find(file);
    if (it == textures_.end()) {
        return false;
    }
    tga::Image image;
    const tga::Failure failure = tga::readFile(file, image);
    if (failure != tga::Failure::None) {
        problems_[file] = describeBadPicture(file, file, failure);
        return false;
    }
    uploadImage(*it->second, image);
    shapes_[file] = Shape{image.width, image.height, image.bitsPerPixel};
    problems_.erase(file);
    return true;
}

void LivePictures::startRead(const std::string& file) {
    // The reader core and the problem's line only: no GL call off the frame loop's thread.
    reads_[file] = std::async(std::launch::async, [file] {
        auto read = std::make_shared<Read>();
        read->failure = tga::readFile(file, read->image);
        if (read->failure != tga::Failure::None) {
            read->line = describeBadPicture(file, file, read->failure);
        }
        return read;
    });
}

bool LivePictures::reloadLater(const std::string& file) {
    if (textures_.count(file) == 0) {
        return false;
    }
    if (reads_.count(file) != 0) {
        readAgain_[file] = true;
    } else {
        startRead(file);
    }
    return true;
}

bool LivePictures::busy() const {
    return !reads_.empty() || !uploads_.empty();
}

bool LivePictures::upload(Upload& u, size_t& budget) {
    const tga::Image& image = u.image;
    const Shape shape{image.width, image.height, image.bitsPerPixel};
    if (u.texture == 0 && spare_ != 0 && spareShape_ == shape) {
        // Storage of the right size, with the show's settings: only the rows go in.
        u.texture = spare_;
        spare_ = 0;
    }
    if (u.texture == 0) {
        glGenTextures(1, &u.texture);
        glBindTexture(GL_TEXTURE_2D, u.texture);
        specifyBoundTexture(image.bitsPerPixel, image.width, image.height, image.format, nullptr);
        // Clearing new storage costs about what filling it does: a large picture's takes a
        // frame's share on its own.
        const size_t storage = size_t(image.width) * image.height * 4;
        budget -= std::min(budget, storage);
        if (budget == 0) {
            return false;
        }
    }
    const size_t rowBytes = size_t(image.width) * (image.bitsPerPixel / 8);
    const uint32_t rows = std::max<uint32_t>(
        1, uint32_t(std::min<size_t>(budget / std::max<size_t>(rowBytes, 1), image.height)));
    const uint32_t count = std::min(rows, image.height - u.rowsDone);
    glBindTexture(GL_TEXTURE_2D, u.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(u.rowsDone), GLsizei(image.width), GLsizei(count),
                    image.format, GL_UNSIGNED_BYTE, image.pixels.get() + rowBytes * u.rowsDone);
    u.rowsDone += count;
    budget -= std::min(budget, rowBytes * count);
    if (u.rowsDone < image.height) {
        return false;
    }
    uint32_t* name = textures_[u.file];
    if (spare_ != 0) {
        glDeleteTextures(1, &spare_);
    }
    spare_ = *name;
    spareShape_ = shapes_[u.file];
    *name = u.texture;
    u.texture = 0;
    shapes_[u.file] = shape;
    return true;
}

std::vector<std::string> LivePictures::swapIn(size_t rowBytes) {
    for (auto it = reads_.begin(); it != reads_.end();) {
        if (!ready(it->second)) {
            ++it;
            continue;
        }
        const std::string file = it->first;
        std::shared_ptr<Read> read = it->second.get();
        it = reads_.erase(it);
        if (readAgain_[file]) {
            // Changed while it was read: this version may be half-written already.
            readAgain_[file] = false;
            startRead(file);
            continue;
        }
        if (read->failure != tga::Failure::None) {
            // The picture on screen stays; what is on its way in is an older good version.
            problems_[file] = read->line;
            continue;
        }
        problems_.erase(file);
        auto older =
            std::find_if(uploads_.begin(), uploads_.end(),
                         [&](const std::unique_ptr<Upload>& u) { return u->file == file; });
        if (older != uploads_.end()) {
            glDeleteTextures(1, &(*older)->texture);
            uploads_.erase(older);
        }
        auto u = std::make_unique<Upload>();
        u->file = file;
        u->image = std::move(read->image);
        uploads_.push_back(std::move(u));
    }
    std::vector<std::string> shown;
    size_t budget = std::max<size_t>(rowBytes, 1);
    while (!uploads_.empty() && budget > 0) {
        if (!upload(*uploads_.front(), budget)) {
            break;
        }
        shown.push_back(uploads_.front()->file);
        uploads_.erase(uploads_.begin());
    }
    return shown;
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
