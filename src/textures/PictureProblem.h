#pragma once
// A picture file that the strict TGA reader refuses, described for the person who made it: what
// is wrong in plain words first ("ends early: 5,000 of the 1,572,882 bytes it needs"), then the
// reader's own message, the one the show's fatal report gives and which names neither the file
// nor what was found. show-assets check, its sheet and show-preview all say it in these words.
#include "textures/TGALoader.h"

#include <string>

// What is wrong with a refused file, as far as its header tells: show-assets check picks its
// advice by it.
enum class PictureFault {
    None,
    Missing,         // no such file
    Folder,          // a folder where the file should be
    Unreadable,      // there, but cannot be opened for reading
    TooShort,        // ends inside the 18-byte header
    NotTga,          // another format, or a header that no TGA writer makes
    ImageId,         // an image ID field
    ColourMapped,    // image type 1 or 9
    Greyscale,       // image type 3 or 11
    ColourMapFields, // true colour, but with a colour map or colour-map fields set
    Origin,          // a non-zero x or y origin
    Depth,           // a true-colour depth other than 24 and 32
    ZeroSide,        // a width or height of 0
    TooLarge,        // more pixel bytes than the reader will take
    Damaged,         // the pixel data ends early, or a run-length packet runs past the last pixel
};

// The fault of a file that the reader refused with `failure` (None for Failure::None).
PictureFault pictureFault(const std::string& path, tga::Failure failure);

// Why the reader refuses the file at `path`, in plain words, without the file's name or the
// reader's message: "missing", "a PNG picture, not a TGA", "greyscale; the show reads only true
// colour", "ends early: 5,000 of the 1,572,882 bytes it needs". Numbers are written with
// thousands separated by commas. An empty string for Failure::None.
std::string pictureReason(const std::string& path, tga::Failure failure);

// One line without a newline: "<name>: <reason> (the show stops with "<message>")", `reason` as
// pictureReason gives it and `message` the reader's. `path` is where the file is read, `name` how
// the line calls it (the show's relative name, usually). An empty string for Failure::None.
std::string describeBadPicture(const std::string& path, const std::string& name,
                               tga::Failure failure);

// `n` with its thousands separated by commas: 1572882 as "1,572,882".
std::string withThousands(unsigned long long n);
