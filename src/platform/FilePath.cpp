/*
 * Converts paths between narrow strings and std::filesystem. On Windows both directions go through
 * wide strings in the ANSI code page (CP_ACP), so std::filesystem's own narrow conversion is never
 * used. Elsewhere the narrow string passes through unchanged.
 */
#include "platform/FilePath.h"

#ifdef _WIN32
#include <windows.h>

std::filesystem::path filePath(const std::string& path) {
    // An empty string returns an empty path before the conversion calls, since a zero input length
    // makes them fail.
    if (path.empty()) {
        return {};
    }
    // The first call, with no buffer, measures the wide length; the second fills a buffer of
    // exactly that size.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), int(path.size()), &wide[0], length);
    return std::filesystem::path(wide);
}

namespace {
std::string narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return "";
    }
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &out[0], length, nullptr,
                        nullptr);
    return out;
}
} // namespace

std::string pathString(const std::filesystem::path& path) {
    return narrow(path.wstring());
}

std::string genericPathString(const std::filesystem::path& path) {
    return narrow(path.generic_wstring());
}

#else

std::filesystem::path filePath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string pathString(const std::filesystem::path& path) {
    return path.string();
}

std::string genericPathString(const std::filesystem::path& path) {
    return path.generic_string();
}

#endif
