#include "TestPack.h"

#include "manifest/Manifest.h"

#include <sndfile.h>

#include <stdexcept>

namespace testsupport {

const std::vector<std::string>& testPackPictures() {
    // The catalogue in slot order, the composite, then the fish tableau's pictures.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(std::begin(CataloguePictures), std::end(CataloguePictures));
        all.insert(all.end(), std::begin(CompositePictures), std::end(CompositePictures));
        all.insert(all.end(), std::begin(FishPictures), std::end(FishPictures));
        return all;
    }();
    return names;
}

Rgb testPackColour(const std::string& picture) {
    const auto& names = testPackPictures();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == picture) {
            // Spread over the colour cube so that any two differ by far more than filtering blurs.
            int k = int(i);
            return Rgb{40 + (k * 53) % 200, 40 + (k * 97) % 200, 40 + (k * 151) % 200};
        }
    }
    throw std::invalid_argument("not a test pack picture: " + picture);
}

void writeTestPack(const std::string& dir) {
    // Each header gives the row order the show draws that file upright from, as a well-made
    // pack's does (one colour a picture: the rows themselves are all alike).
    for (const ShowFile& file : ShowFiles) {
        if (isPicture(file.role)) {
            const uint8_t descriptor = file.upright == UprightRows::TopFirst ? 0x20 : 0x00;
            writeBytes(
                dir + "/" + file.path,
                makeTga(8, 8, 24, 2, solidPixels(8, 8, 24, testPackColour(file.path)), descriptor));
        }
    }
    writeSine(dir + "/data/fast.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 88200,
              220.0, 0.2);
    writeSine(dir + "/data/intro.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 6615, 440.0,
              0.2);
    writeSine(dir + "/data/soap.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 13230, 330.0,
              0.2);
    writeSine(dir + "/data/kest.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 14400, 550.0, 0.2);
}

} // namespace testsupport
