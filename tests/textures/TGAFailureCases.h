#pragma once
// Every way a file can fail the strict reader, as small files with the message each must give.
// The reader's core tests and the fatal report tests share this table.
#include "textures/TGALoader.h"

#include "TestSupport.h"
#include "TGAFixtures.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tgafixture {

// Which part of the loader meets the failure: loadTGA itself (open, file header, image type) or
// one of its two decoders, each of which keeps its own copy of the later checks.
enum class Stage { Loader, Uncompressed, Compressed };

// What a case's path names: a file holding the case's bytes, nothing at all, or a folder.
enum class Place { File, Missing, Folder };

struct FailureCase {
    const char* name;
    Place place;
    Bytes file;
    const char* message;
    Stage stage;
    tga::Check check; // the check that refuses the file
};

// Makes what the case's path names inside `dir` and returns the path.
inline std::string placeCase(const FailureCase& c, const testsupport::TempDir& dir) {
    const std::string path = dir.file(std::string(c.name) + ".tga");
    if (c.place == Place::File) {
        testsupport::writeBytes(path, c.file);
    } else if (c.place == Place::Folder) {
        std::filesystem::create_directory(path);
    }
    return path;
}

inline std::vector<FailureCase> failureCases() {
    using testsupport::makeTga;
    const Bytes pixel24 = {1, 2, 3};
    const Bytes pixel32 = {1, 2, 3, 4};
    const Bytes good = join({header(2, 1, 1, 24), pixel24});
    const Bytes big24 = makeTga(300, 200, 24, 2, mixedPicture(300, 200, 24));
    const Bytes bigRle32 = makeTga(300, 200, 32, 10, mixedPicture(300, 200, 32));
    const char* open = "could not open texture file";
    const char* fileHeader = "Could not read file header";
    const char* type = "TGA file be type 2 or type 10: Invalid Image";
    const char* infoHeader = "Could not read info header";
    const char* info = "Invalid texture information";
    const char* allocation = "Could not allocate memory for image";
    const char* data = "Could not read image data";
    const char* rleHeader = "Could not read RLE header";
    const char* tooMany = "Too many Pixels read";
    const Stage L = Stage::Loader, U = Stage::Uncompressed, C = Stage::Compressed;
    const Place F = Place::File;
    return {
        {"MissingFile", Place::Missing, {}, open, L, tga::Check::Open},
        // A folder opens as a stream on Linux, but it is no file: the show's first platform
        // cannot open it, so neither does the reader.
        {"Folder", Place::Folder, {}, open, L, tga::Check::Open},
        {"EmptyFile", F, {}, fileHeader, L, tga::Check::FileHeader},
        {"ElevenBytes", F, cut(header(2, 1, 1, 24), 7), fileHeader, L, tga::Check::FileHeader},
        {"ImageId", F, with(good, 0, 1), type, L, tga::Check::ImageType},
        {"ColourMapType", F, with(good, 1, 1), type, L, tga::Check::ImageType},
        {"ColourMapLength", F, with(good, 5, 1), type, L, tga::Check::ImageType},
        {"ColourMapEntrySize", F, with(good, 7, 24), type, L, tga::Check::ImageType},
        {"XOrigin", F, with(good, 8, 1), type, L, tga::Check::ImageType},
        {"YOriginHighByte", F, with(good, 11, 1), type, L, tga::Check::ImageType},
        {"ColourMappedType1", F, with(good, 2, 1), type, L, tga::Check::ImageType},
        {"GreyscaleType3", F, with(good, 2, 3), type, L, tga::Check::ImageType},
        {"RunLengthColourMappedType9", F, with(good, 2, 9), type, L, tga::Check::ImageType},
        {"RunLengthGreyscaleType11", F, with(good, 2, 11), type, L, tga::Check::ImageType},
        {"NoImageType0", F, with(good, 2, 0), type, L, tga::Check::ImageType},

        {"Type2InfoHeaderFiveBytes", F, cut(header(2, 1, 1, 24), 1), infoHeader, U,
         tga::Check::InfoHeader},
        {"Type2Depth16", F, join({header(2, 1, 1, 16), {1, 2}}), info, U, tga::Check::Info},
        {"Type2Depth8", F, join({header(2, 1, 1, 8), {1}}), info, U, tga::Check::Info},
        {"Type2WidthZero", F, header(2, 0, 1, 24), info, U, tga::Check::Info},
        {"Type2HeightZero", F, header(2, 1, 0, 32), info, U, tga::Check::Info},
        {"Type2Largest24Bit", F, header(2, 65535, 65535, 24), allocation, U,
         tga::Check::Allocation},
        {"Type2OneByteShort", F, cut(join({header(2, 2, 1, 24), pixel24, pixel24}), 1), data, U,
         tga::Check::PixelData},
        {"Type2NoPixelData", F, header(2, 2, 2, 32), data, U, tga::Check::PixelData},
        {"Type2LargeFileOneByteShort", F, cut(big24, 1), data, U, tga::Check::PixelData},

        {"Type10InfoHeaderFiveBytes", F, cut(header(10, 1, 1, 24), 1), infoHeader, C,
         tga::Check::InfoHeader},
        {"Type10Depth16", F, join({header(10, 1, 1, 16), {0, 1, 2}}), info, C, tga::Check::Info},
        {"Type10WidthZero", F, header(10, 0, 5, 24), info, C, tga::Check::Info},
        {"Type10HeightZero", F, header(10, 5, 0, 24), info, C, tga::Check::Info},
        // 4 x 32768 x 32768 is 2^32: in 32-bit arithmetic the buffer would be 0 bytes.
        {"Type10SizeWrapsIn32Bits", F, header(10, 32768, 32768, 32), allocation, C,
         tga::Check::Allocation},
        {"Type10NoPackets", F, header(10, 2, 1, 24), rleHeader, C, tga::Check::RleHeader},
        {"Type10StopsAtPacketBoundary", F, join({header(10, 2, 1, 24), {128}, pixel24}), rleHeader,
         C, tga::Check::RleHeader},
        {"Type10StopsInsideRawValue", F, join({header(10, 2, 1, 32), {1}, pixel32, {1, 2}}), data,
         C, tga::Check::RawValue},
        {"Type10StopsInsideRunValue", F, join({header(10, 2, 1, 24), {129, 1, 2}}), data, C,
         tga::Check::RunValue},
        {"Type10StopsAfterRawHeader", F, join({header(10, 2, 1, 24), {1}}), data, C,
         tga::Check::RawValue},
        {"Type10LargeFileStopsInsideLastValue", F, cut(bigRle32, 1), data, C, tga::Check::RunValue},
        {"Type10RunPastImage", F, join({header(10, 2, 2, 24), {132}, pixel24}), tooMany, C,
         tga::Check::RunPastImage},
        {"Type10RawPastImage", F, join({header(10, 2, 1, 24), {2}, pixel24, pixel24, pixel24}),
         tooMany, C, tga::Check::RawPastImage},
        {"Type10LastPacketPastImage", F,
         join({header(10, 2, 2, 32), {129}, pixel32, {2}, pixel32, pixel32, pixel32}), tooMany, C,
         tga::Check::RawPastImage},
        // The value after the last pixel is read before the count is tested.
        {"Type10RawPastImageCutInsideExtraValue", F,
         join({header(10, 1, 1, 24), {1}, pixel24, {1, 2}}), data, C, tga::Check::RawValue},
    };
}

} // namespace tgafixture
