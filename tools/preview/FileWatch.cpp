#include "FileWatch.h"

#ifdef _WIN32
#include "platform/WindowsFiles.h"
#endif

#include <sys/stat.h>

FileWatch::FileWatch(std::vector<std::string> paths) : paths_(std::move(paths)) {
    for (const std::string& path : paths_) {
        seen_.push_back(look(path));
    }
}

FileWatch::Seen FileWatch::look(const std::string& path) {
    Seen seen;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return seen;
    }
    seen.exists = true;
#ifdef _WIN32
    // Windows' stat keeps whole seconds: two saves of one size within a second would look alike.
    seen.modifiedNs = fileModifiedNs(path);
#else
    seen.modifiedNs = (long long)status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
#endif
    seen.size = (long long)status.st_size;
    seen.device = (unsigned long long)status.st_dev;
    seen.inode = (unsigned long long)status.st_ino;
    return seen;
}

std::vector<std::string> FileWatch::changed() {
    std::vector<std::string> out;
    for (size_t i = 0; i < paths_.size(); ++i) {
        const Seen now = look(paths_[i]);
        if (!(now == seen_[i])) {
            seen_[i] = now;
            out.push_back(paths_[i]);
        }
    }
    return out;
}
