// show-assets icon OUT.ico | OUT.png: the show's program icon, as a Windows icon file for the
// Windows build, or as one 256-pixel PNG for the desktop entry of the Debian package.
#include "Commands.h"
#include "IconFile.h"

#include <cstdio>
#include <cstring>

int runIcon(const std::vector<std::string>& args) {
    const auto endsWith = [](const std::string& s, const char* tail) {
        const size_t n = std::strlen(tail);
        return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
    };
    if (args.size() != 1 || !(endsWith(args[0], ".ico") || endsWith(args[0], ".png"))) {
        std::fprintf(stderr, "usage: show-assets icon OUT.ico|OUT.png\n");
        return 2;
    }
    if (endsWith(args[0], ".png")) {
        art::writeFileBytes(args[0], art::encodePng(art::renderIcon(art::IconPngSide)));
        return 0;
    }
    std::vector<art::Rgba8Image> images;
    for (int size : art::iconSizes()) {
        images.push_back(art::renderIcon(size));
    }
    art::writeFileBytes(args[0], art::encodeIco(images));
    return 0;
}
