#pragma once
// The show's pictures (the catalogue and the composite's four) in texture objects that outlive
// their files: loaded without ending the process on a bad file, and loaded again when a file
// changes, so the show draws the new picture. A bad file keeps the picture its texture had (a
// placeholder if it never had one) and is named in a problem line.
//
// A changed file is read on a worker thread while frames go on; the worker makes no GL call.
// The frame loop puts the picture into a texture of its own (swapIn), a band of rows a frame for
// a large one, and the show draws it from the frame of the last band on. The texture it replaces
// is kept for the next picture of the same size, whose storage then costs nothing: a software
// renderer clears new storage, which for a 4096 x 4096 picture takes tens of milliseconds.
#include "FileProblem.h"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LivePictures {
  public:
    // Makes the textures, fills textureSlots and the composite's texture names, and loads every
    // file. Needs the GL context current.
    LivePictures();
    // Waits for the reads under way; deletes no texture the show draws (its names stay valid).
    ~LivePictures();
    LivePictures(const LivePictures&) = delete;
    LivePictures& operator=(const LivePictures&) = delete;

    // Every picture file, relative to the working directory.
    static std::vector<std::string> files();

    // Reads `file` again and puts it into its texture now; true when its picture changed. Files
    // that are not the show's pictures are ignored.
    bool reload(const std::string& file);

    // Starts reading `file` again on a worker and returns at once; false for a file that is not
    // one of the show's pictures. While a read of it is under way, another is made once that
    // one ends, so the version last written is the one that shows.
    bool reloadLater(const std::string& file);
    // Once a frame, on the thread that has the GL context: takes the reads that have ended, names
    // the files that are bad, and uploads at most `rowBytes` bytes of pixel rows of the good
    // pictures (always at least one row). Returns the files whose new picture the show draws
    // from now on.
    std::vector<std::string> swapIn(size_t rowBytes = DefaultRowBytes);
    // Whether a read or an upload is under way.
    bool busy() const;

    // The files that are bad now, in load order.
    std::vector<FileProblem> problems() const;

    // A frame's share of an upload: 12 MiB of rows, a quarter of a 4096 x 4096 picture at 24 bits,
    // which a software renderer takes in well within a frame.
    static constexpr size_t DefaultRowBytes = size_t(12) << 20;

  private:
    struct Read;
    struct Upload;
    void startRead(const std::string& file);
    // Uploads rows of the picture in `upload`; true once it is whole and in the show's hands.
    bool upload(Upload& upload, size_t& budget);

    // A picture's size and depth, to know whether a texture's storage fits another.
    struct Shape {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bitsPerPixel = 0;
        bool operator==(const Shape& o) const {
            return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel;
        }
    };

    std::vector<std::string> order_;
    std::map<std::string, uint32_t*> textures_; // where the show keeps each file's texture name
    std::map<std::string, Shape> shapes_;       // of the picture in each file's texture now
    std::map<std::string, std::string> problems_;
    // Reads under way, and the files changed again meanwhile.
    std::map<std::string, std::future<std::shared_ptr<Read>>> reads_;
    std::map<std::string, bool> readAgain_;
    // Good pictures read and not yet wholly uploaded, oldest first; one a file.
    std::vector<std::unique_ptr<Upload>> uploads_;
    // The texture the last picture swapped in replaced, no longer drawn: 0 when none.
    uint32_t spare_ = 0;
    Shape spareShape_;
};
