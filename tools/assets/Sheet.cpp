// show-assets sheet DIR OUT.png: every picture the show reads, as found in DIR, read by the show's
// own reader and drawn as the show draws it: the file's first row at the bottom or at the top as
// its slot puts it, whatever the header says, at the shape the show gives it on a 16:9 screen,
// over a checkerboard where it is transparent. Under it its name, its size and which way its rows
// run; a file the show cannot read gets a red tile that says why.
#include "Commands.h"
#include "Pack.h"
#include "RowOrder.h"
#include "SlotMap.h"
#include "Text.h"

#include "textures/PictureProblem.h"
#include "textures/TGALoader.h"
#include "textures/TGAHeader.h"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace art;

constexpr int TileHeight = 200;
constexpr int Gap = 24;
constexpr int LabelHeight = 44;
constexpr int SheetWidth = 1840;

// The picture as the show puts it on screen, as a premultiplied canvas, top row first:
// `topRowFirst` when the show draws the file's first row at the top.
Canvas toCanvas(const tga::Image& image, bool topRowFirst) {
    Canvas c(int(image.width), int(image.height));
    int bytes = int(image.bitsPerPixel / 8);
    for (int y = 0; y < c.height(); ++y) {
        int row = topRowFirst ? y : c.height() - 1 - y;
        for (int x = 0; x < c.width(); ++x) {
            const uint8_t* s = &image.pixels[(size_t(row) * image.width + x) * bytes];
            float a = bytes == 4 ? float(s[3]) / 255.0f : 1.0f;
            float* d = c.at(x, y);
            d[0] = float(s[0]) / 255.0f * a;
            d[1] = float(s[1]) / 255.0f * a;
            d[2] = float(s[2]) / 255.0f * a;
            d[3] = a;
        }
    }
    return c;
}

void label(Canvas& sheet, const std::string& text, float cx, float cy, float size, Rgba colour,
           float maxWidth = 1e9f) {
    TextStyle s;
    s.face = FontFace::Sans;
    s.pixelSize = size;
    s = fitted(text, s, maxWidth);
    TitleLook look;
    look.fill = colour;
    look.shadow.a = 0;
    drawTitle(sheet, text, s, cx, cy, look);
}

} // namespace

int runSheet(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: show-assets sheet DIR OUT.png\n");
        return 2;
    }
    const std::string& dir = args[0];
    const std::string& out = args[1];
    std::vector<const ShowFile*> pictures;
    for (const ShowFile& file : ShowFiles) {
        if (isPicture(file.role)) {
            pictures.push_back(&file);
        }
    }

    // Lay the tiles out in rows, left to right, each at the shape the show gives its picture.
    struct Place {
        int x, y, w;
    };
    std::vector<Place> places;
    int x = Gap, y = 70;
    for (const ShowFile* file : pictures) {
        int w = int(std::lround(TileHeight * shapeOnScreen(*file, 16.0 / 9.0)));
        if (x + w + Gap > SheetWidth) {
            x = Gap;
            y += TileHeight + LabelHeight + Gap;
        }
        places.push_back({x, y, w});
        x += w + Gap;
    }
    int height = y + TileHeight + LabelHeight + Gap;
    Canvas sheet(SheetWidth, height, hex(0x202024));
    label(sheet, "show-assets sheet: " + dir + ", each picture as the show draws it",
          SheetWidth * 0.5f, 32, 26, hex(0xffffff));

    int bad = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const ShowFile& file = *pictures[i];
        const Place& at = places[i];
        std::string path = dir + "/" + file.path;
        tga::Image image;
        const tga::Failure failure = tga::readFile(path, image);
        // A checkerboard shows where the picture is transparent.
        fillRect(sheet, float(at.x), float(at.y), float(at.x + at.w), float(at.y + TileHeight), 0,
                 [](float px, float py) {
                     bool dark = (int(px) / 12 + int(py) / 12) % 2 == 0;
                     return dark ? hex(0x8a8a8a) : hex(0xb8b8b8);
                 });
        std::string form;
        bool warn = false;
        if (failure != tga::Failure::None) {
            ++bad;
            fillRect(sheet, float(at.x), float(at.y), float(at.x + at.w), float(at.y + TileHeight),
                     0, hex(0x801818));
            label(sheet, pictureReason(path, failure), at.x + at.w * 0.5f, at.y + TileHeight * 0.5f,
                  15, hex(0xffffff), float(at.w - 8));
            form = std::string("the show stops with \"") + tga::messageOf(failure) + "\"";
            warn = true;
        } else {
            Canvas picture = toCanvas(image, file.upright == UprightRows::TopFirst);
            Canvas tile(at.w, TileHeight);
            stbir_resize_float(picture.data().data(), picture.width(), picture.height(), 0,
                               tile.data().data(), at.w, TileHeight, 0, 4);
            for (float& v : tile.data()) {
                v = clamp01(v);
            }
            for (int ty = 0; ty < TileHeight; ++ty) {
                for (int tx = 0; tx < at.w; ++tx) {
                    Rgba c = tile.colourAt(tx, ty);
                    sheet.blend(at.x + tx, at.y + ty, withAlpha(c, 1.0f), c.a);
                }
            }
            const tga::Header header = tga::readHeader(path);
            const RowVerdict rows = judgeRows(path, image, file.upright);
            warn = rows.noted();
            form = std::to_string(image.width) + " x " + std::to_string(image.height) + ", " +
                   std::to_string(image.bitsPerPixel) + "-bit, type " +
                   std::to_string(header.type()) + ", " + rowsLabel(rows);
        }
        label(sheet, file.path, at.x + at.w * 0.5f, float(at.y + TileHeight + 14), 15,
              hex(0xffffff), float(at.w));
        label(sheet, form, at.x + at.w * 0.5f, float(at.y + TileHeight + 32), 12,
              warn ? hex(0xffb040) : hex(0xa0a0b0), float(at.w));
    }

    std::vector<uint8_t> rgb(size_t(sheet.width()) * sheet.height() * 3);
    for (int py = 0; py < sheet.height(); ++py) {
        for (int px = 0; px < sheet.width(); ++px) {
            const float* s = sheet.at(px, py);
            for (int k = 0; k < 3; ++k) {
                rgb[(size_t(py) * sheet.width() + px) * 3 + k] =
                    uint8_t(std::min(255.0f, s[k] * 255.0f + 0.5f));
            }
        }
    }
    if (!stbi_write_png(out.c_str(), sheet.width(), sheet.height(), 3, rgb.data(),
                        sheet.width() * 3)) {
        std::fprintf(stderr, "show-assets sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("Wrote %s: %zu pictures from %s%s\n", out.c_str(), pictures.size(), dir.c_str(),
                bad ? " (some not readable: run show-assets check)" : "");
    return 0;
}
