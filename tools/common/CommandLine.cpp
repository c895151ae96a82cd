#include "CommandLine.h"

#include "ShowVersion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::optional<uint32_t> parseWholeNumber(const std::string& text, uint32_t low, uint32_t high) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        value = value * 10 + uint64_t(c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

bool parseNumberPair(const std::string& text, const char* separators, uint32_t low, uint32_t high,
                     uint32_t& first, uint32_t& second) {
    const size_t at = text.find_first_of(separators);
    if (at == std::string::npos) {
        return false;
    }
    const auto a = parseWholeNumber(text.substr(0, at), low, high);
    const auto b = parseWholeNumber(text.substr(at + 1), low, high);
    if (!a || !b) {
        return false;
    }
    first = *a;
    second = *b;
    return true;
}

ScannedCommandLine scanCommandLine(int argc, const char* const* argv,
                                   const std::vector<ValuedOption>& valued,
                                   const std::vector<FlagOption>& flags) {
    ScannedCommandLine scan;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            scan.help = true;
            return scan;
        }
        if (arg.empty() || arg[0] != '-') {
            scan.words.push_back(arg);
            continue;
        }
        auto flag = std::find_if(flags.begin(), flags.end(),
                                 [&](const FlagOption& f) { return arg == f.name; });
        if (flag != flags.end()) {
            *flag->set = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        auto option = std::find_if(valued.begin(), valued.end(),
                                   [&](const ValuedOption& o) { return name == o.name; });
        if (option == valued.end()) {
            scan.error = "unknown option " + arg;
            return scan;
        }
        if (!value) {
            if (i + 1 >= argc) {
                scan.error = name + " needs a value";
                return scan;
            }
            value = argv[++i];
        }
        *option->value = *value;
    }
    return scan;
}

bool answerVersion(const char* program, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return false;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program, SHOW_VERSION);
            return true;
        }
    }
    return false;
}

std::string infoOptionsUsage(int column) {
    auto line = [column](std::string option, const char* what) {
        option.resize(std::max<size_t>(option.size() + 1, size_t(column)), ' ');
        return option + what + "\n";
    };
    return line("  --help", "this text") + line("  --version", "the program's name and version");
}
