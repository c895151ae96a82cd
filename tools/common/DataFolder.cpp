#include "DataFolder.h"

#include "platform/FilePath.h"

#include <filesystem>

std::string folderHoldingData(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = filePath(dir);
    if (!path.has_filename()) {
        path = path.parent_path(); // "pack/data/"
    }
    if (fs::is_directory(path / "data", ec) || !path.has_parent_path()) {
        return dir;
    }
    const fs::path around = path.parent_path() / "data";
    // The same folder whatever the letters' case: Windows' names ignore it.
    if (fs::is_directory(around, ec) && fs::equivalent(around, path, ec)) {
        return pathString(path.parent_path());
    }
    return dir;
}
