#pragma once
// Running programs: finding one on PATH, running one and reading its exit status.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The full path of `name` on PATH, if an executable file of that name is there.
std::optional<std::string> findProgram(const std::string& name);

// Runs args[0] with args, standard input closed, and waits. Returns its exit status, or 128 + the
// signal that ended it, or -1 with `error` set if it cannot start.
int runProgram(const std::vector<std::string>& args, std::string& error);
