#pragma once
// Paths between the programs' strings and std::filesystem. The programs keep paths in narrow
// strings, in the encoding that the C library's file functions take: UTF-8 on Linux; on Windows
// the ANSI code page, which the programs' manifest makes UTF-8 (Windows 10 version 1903 and
// later, and Wine), so that a folder named in any letters reaches fopen, libsndfile and FreeType
// as it is. std::filesystem on Windows does not follow that code page: a path made from a narrow
// string reads it as Latin-1 and gives UTF-8 back, so "Zoë" would name another folder, one that
// create_directories would make. Paths for std::filesystem are made with filePath and turned back
// with pathString (or genericPathString), in the programs' encoding.
#include <filesystem>
#include <string>

std::filesystem::path filePath(const std::string& path);
// The path in the programs' encoding, with the system's separators.
std::string pathString(const std::filesystem::path& path);
// The same with "/" between the names, as the tools print paths everywhere.
std::string genericPathString(const std::filesystem::path& path);
