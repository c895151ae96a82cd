#pragma once
// A picture file that the strict TGA reader refuses, described in one line for the person who made
// it: the reader's own message (the one the show's fatal report gives) and what the file's header
// says about it, which the report leaves out. show-assets check and show-preview print the same
// words.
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

// One line without a newline: "<name>: missing (<message>)" for a file that is not there,
// "<name>: <message> (<detail>)" where the header tells more, else "<name>: <message>". `path`
// is where the file is read, `name` how the line calls it (the show's relative name, usually).
// An empty string for Failure::None.
std::string describeBadPicture(const std::string& path, const std::string& name,
                               tga::Failure failure);
