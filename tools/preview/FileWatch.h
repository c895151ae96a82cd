#pragma once
// Noticing that files have changed, by looking: each look compares every file's modification
// time, size and identity (device and inode) with the look before, so a file written in place,
// replaced by a rename, removed or made anew all count. Nothing is watched between looks.
#include <string>
#include <vector>

class FileWatch {
  public:
    // Takes the first look at `paths`.
    explicit FileWatch(std::vector<std::string> paths);
    // The paths whose file differs from the last look, in the order given; takes a new look.
    std::vector<std::string> changed();

  private:
    struct Seen {
        bool exists = false;
        long long modifiedNs = 0;
        long long size = 0;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool operator==(const Seen& o) const {
            return exists == o.exists && modifiedNs == o.modifiedNs && size == o.size &&
                   device == o.device && inode == o.inode;
        }
    };
    static Seen look(const std::string& path);

    std::vector<std::string> paths_;
    std::vector<Seen> seen_;
};
