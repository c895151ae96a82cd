#pragma once
// A picture file that the strict TGA reader refuses, described in one line for the person who made
// it: the reader's own message (the one the show's fatal report gives) and what the file's header
// says about it, which the report leaves out. show-assets check and show-preview print the same
// words.
#include "textures/TGALoader.h"

#include <string>

// One line without a newline: "<name>: missing (<message>)" for a file that is not there,
// "<name>: <message> (<detail>)" where the header tells more, else "<name>: <message>". `path`
// is where the file is read, `name` how the line calls it (the show's relative name, usually).
// An empty string for Failure::None.
std::string describeBadPicture(const std::string& path, const std::string& name,
                               tga::Failure failure);
