// show-assets check DIR: reads every file the show (and the fish tableau) would load from DIR with
// the show's own readers, the TGA reader core and the sound layer's decoder, and names each file
// that would stop the show, with the reason. The show's own report names no file.
#include "Commands.h"
#include "Pack.h"

#include "manifest/Manifest.h"
#include "platform/SoundFile.h"
#include "platform/SoundProblem.h"
#include "textures/PictureProblem.h"
#include "textures/TGALoader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool powerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// One line per problem on standard output. Returns false if the picture would stop the show.
bool checkPicture(const std::string& dir, const std::string& file) {
    std::string path = dir + "/" + file;
    tga::Image image;
    const tga::Failure failure = tga::readFile(path, image);
    if (failure != tga::Failure::None) {
        std::printf("%s\n", describeBadPicture(path, file, failure).c_str());
        return false;
    }
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height)) {
        // Today's drivers take any size; OpenGL 1.1 itself leaves such a texture blank.
        std::printf("%s: note: %u x %u is not a power of two on each side; OpenGL 1.1 "
                    "drivers show it blank\n",
                    file.c_str(), image.width, image.height);
    }
    return true;
}

// Decodes the whole file as the sound layer would play it. Returns the seconds of sound, or a
// negative value after printing the problem.
double checkSound(const std::string& dir, const std::string& file) {
    std::string path = dir + "/" + file;
    int error = 0;
    std::unique_ptr<SoundFile> sound = SoundFile::open(path, error);
    if (!sound) {
        std::printf("%s\n", describeBadSound(file, error).c_str());
        return -1;
    }
    std::vector<float> chunk(4096 * SoundMixChannels);
    long frames = 0;
    for (;;) {
        long n = sound->read(chunk.data(), 4096);
        if (n < 0) {
            std::printf(
                "%s\n",
                describeBadSound(file, sound->error(), double(frames) / SoundMixRate).c_str());
            return -1;
        }
        if (n == 0) {
            break;
        }
        frames += n;
    }
    if (frames == 0) {
        std::printf("%s: holds no sound\n", file.c_str());
        return -1;
    }
    return double(frames) / SoundMixRate;
}

} // namespace

int runCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: show-assets check DIR\n");
        return 2;
    }
    const std::string& dir = args[0];
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::printf("%s: no such folder\n", dir.c_str());
        return 1;
    }
    int bad = 0;
    for (const art::PictureSpec& p : art::packPictures()) {
        bad += checkPicture(dir, p.file) ? 0 : 1;
    }
    double music = 0;
    for (const art::SoundSpec& s : art::packSounds()) {
        double seconds = checkSound(dir, s.file);
        bad += seconds < 0 ? 1 : 0;
        if (std::strcmp(s.file, MusicFile) == 0) {
            music = seconds;
            if (seconds >= 0 && seconds < 165.0) {
                // Not fatal: the show goes on in silence once the music has ended.
                std::printf("%s: note: %.1f s of music; the timeline runs 165 s\n", s.file,
                            seconds);
            }
        }
    }
    size_t total = art::packPictures().size() + art::packSounds().size();
    if (bad > 0) {
        std::printf("%d of %zu files in %s are bad\n", bad, total, dir.c_str());
        return 1;
    }
    std::printf("All %zu files in %s are good: %zu pictures, %zu sounds, %.1f s of music\n", total,
                dir.c_str(), art::packPictures().size(), art::packSounds().size(), music);
    return 0;
}
