// show-assets icon OUT.ico: the show's program icon, for the Windows build.
#include "Commands.h"
#include "IconFile.h"

#include <cstdio>

int runIcon(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: show-assets icon OUT.ico\n");
        return 2;
    }
    std::vector<art::Rgba8Image> images;
    for (int size : art::iconSizes()) {
        images.push_back(art::renderIcon(size));
    }
    art::writeFileBytes(args[0], art::encodeIco(images));
    return 0;
}
