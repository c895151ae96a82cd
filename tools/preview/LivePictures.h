#pragma once
// The show's pictures (the catalogue and the composite's four) in texture objects that outlive
// their files: loaded without ending the process on a bad file, and loaded again when a file
// changes, into the same texture, so the show draws the new picture at once. A bad file keeps
// the picture its texture had (a placeholder if it never had one) and is named in a problem line.
#include "FileProblem.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LivePictures {
  public:
    // Makes the textures, fills textureSlots and the composite's texture names, and loads every
    // file. Needs the GL context current.
    LivePictures();

    // Every picture file, relative to the working directory.
    static std::vector<std::string> files();

    // Loads `file` again; true when its picture changed. Files that are not the show's pictures
    // are ignored.
    bool reload(const std::string& file);

    // The files that are bad now, in load order.
    std::vector<FileProblem> problems() const;

  private:
    std::vector<std::string> order_;
    std::map<std::string, uint32_t*> textures_; // where the show keeps each file's texture name
    std::map<std::string, std::string> problems_;
};
