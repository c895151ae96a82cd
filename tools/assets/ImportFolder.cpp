// show-assets import FOLDER [DIR] [--loop]: every file in FOLDER whose name, less its ending, is
// one of the show's files goes into DIR as that file: zvq.png becomes data/zvq.tga, a FLAC named
// after the music data/fast.mp3, an Ogg named after a cue that cue's WAV. Pictures go through the
// picture import, sounds through the sound import, each file written whole or not at all; one
// line a file says what was done or why not.
#include "Commands.h"
#include "PictureImport.h"
#include "SlotMap.h"
#include "SoundImport.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

namespace {

using namespace art;
namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: show-assets import FOLDER [DIR] [--loop] [picture options]\n"
    "  FOLDER  pictures and sounds named by the show's files: zvq.png for data/zvq.tga, a FLAC or\n"
    "          MP3 named after the music, a WAV or Ogg named after a cue (show-assets slots lists\n"
    "          the names)\n"
    "  DIR     the folder that holds data/ (the working directory when not given)\n"
    "  --loop  the music: play a song shorter than the show again and again\n"
    "  --fit   pictures to the default pack's size, cues cut to their scenes\n"
    "  the picture options (--crop, --pad, --stretch, --size ...; show-assets import lists them)\n"
    "  go to every picture\n";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The name a show's file is known by here: its file name less the ending ("zvq", "Image1").
std::string stemOf(const ShowFile& file) {
    return pathString(filePath(file.path).stem());
}

// The edits that turn one word into the other (Levenshtein), for a "did you mean".
size_t distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The show's file whose name is `stem`, ignoring letter case; nullptr if none.
const ShowFile* showFileNamed(const std::string& stem) {
    for (const ShowFile& file : ShowFiles) {
        if (lower(stemOf(file)) == lower(stem)) {
            return &file;
        }
    }
    return nullptr;
}

// A show's file whose name is one or two letters away from `stem`; nullptr if none.
const ShowFile* nearestShowFile(const std::string& stem) {
    const ShowFile* best = nullptr;
    size_t bestDistance = 3;
    for (const ShowFile& file : ShowFiles) {
        const size_t d = distance(lower(stemOf(file)), lower(stem));
        if (d < bestDistance && stem.size() > d + 2) {
            best = &file;
            bestDistance = d;
        }
    }
    return best;
}

// The lines of one import joined into the rest of one line: "Wrote PATH: " left off the first,
// the rest after semicolons.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::string line : lines) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("Wrote ", 0) == 0 && line.find(": ") != std::string::npos) {
            line.erase(0, line.find(": ") + 2);
        }
        text += (text.empty() ? "" : "; ") + line;
    }
    return text;
}

} // namespace

bool importsFolder(const std::vector<std::string>& args) {
    const std::vector<std::string> words = importWords(args);
    // One word that is not a file is a folder, there or not: a missing one is then named as such.
    // A folder followed by one of the show's names is a picture or sound import gone wrong, for
    // that import to name.
    std::error_code ec;
    return (words.size() == 1 && !fs::is_regular_file(filePath(words[0]), ec)) ||
           (words.size() == 2 && fs::is_directory(filePath(words[0]), ec) &&
            !findShowFile(words[1]));
}

int runFolderImport(const std::vector<std::string>& args) {
    bool loop = false;
    ImportOptions pictureOptions;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        try {
            if (parseImportOption(args, i, pictureOptions)) {
                continue;
            }
        } catch (const ImportError& e) {
            std::fprintf(stderr, "show-assets import: %s\n", e.what());
            std::fputs(Usage, stderr);
            return 2;
        }
        if (a == "--loop") {
            loop = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "show-assets import: no option %s for a folder\n", a.c_str());
            std::fputs(Usage, stderr);
            return 2;
        } else {
            words.push_back(a);
        }
    }
    if (words.empty() || words.size() > 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string folder = words[0];
    const std::string dir = words.size() == 2 ? words[1] : ".";
    std::error_code ec;
    if (!fs::is_directory(filePath(folder), ec)) {
        std::fprintf(stderr, "show-assets import: %s: no such folder\n", folder.c_str());
        std::fputs(Usage, stderr);
        return 2;
    }

    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(filePath(folder), ec)) {
        entries.push_back(e);
    }
    if (ec) {
        std::fprintf(stderr, "show-assets import: cannot read the folder %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return lower(pathString(a.path().filename())) < lower(pathString(b.path().filename()));
    });

    // Which of the show's files each one is named for, to find two named for one file.
    std::map<const ShowFile*, std::vector<std::string>> namedFor;
    for (const fs::directory_entry& e : entries) {
        if (const ShowFile* file = showFileNamed(pathString(e.path().stem()));
            file && !e.is_directory(ec)) {
            namedFor[file].push_back(pathString(e.path().filename()));
        }
    }

    int done = 0, skipped = 0, failed = 0;
    for (const fs::directory_entry& e : entries) {
        const std::string name = pathString(e.path().filename());
        const std::string stem = pathString(e.path().stem());
        if (e.is_directory(ec)) {
            std::printf("%s: skipped: a folder; import takes the files in %s itself\n",
                        name.c_str(), folder.c_str());
            ++skipped;
            continue;
        }
        const ShowFile* file = showFileNamed(stem);
        if (!file) {
            const ShowFile* near = nearestShowFile(stem);
            std::printf("%s: skipped: the show reads no file named %s%s%s%s\n", name.c_str(),
                        stem.c_str(), near ? "; did you mean " : "",
                        near ? (stemOf(*near) + pathString(e.path().extension())).c_str() : "",
                        near ? "?" : "");
            ++skipped;
            continue;
        }
        const std::vector<std::string>& rivals = namedFor[file];
        if (rivals.size() > 1) {
            std::string names;
            for (size_t i = 0; i < rivals.size(); ++i) {
                names += (i == 0 ? "" : i + 1 == rivals.size() ? " and " : ", ") + rivals[i];
            }
            std::printf("%s: failed: %s are %s named for %s: keep one of them in %s\n",
                        name.c_str(), names.c_str(), rivals.size() == 2 ? "both" : "all",
                        file->path, folder.c_str());
            ++failed;
            continue;
        }
        const std::string path = genericPathString(e.path());
        std::string how;
        bool ok = false;
        try {
            if (isPicture(file->role)) {
                how = joined(importPicture(path, *file, dir, pictureOptions).lines);
            } else {
                SoundImportOptions options;
                options.loop = loop && file->role == FileRole::Music;
                options.fit = pictureOptions.fit && file->role == FileRole::Cue;
                const SoundImportReport report = importSound(path, *file, dir, options);
                std::vector<std::string> lines = report.lines;
                for (const std::string& n : report.notes) {
                    lines.push_back("note: " + n);
                }
                how = joined(lines);
            }
            ok = true;
        } catch (const std::exception& error) {
            how = error.what();
            // The imports name the file first; here the line already does.
            if (how.rfind(path + ": ", 0) == 0) {
                how.erase(0, path.size() + 2);
            }
        }
        std::printf("%s: %s %s: %s\n", name.c_str(), ok ? "imported as" : "failed as", file->path,
                    how.c_str());
        ++(ok ? done : failed);
    }

    const std::string into = genericPathString(filePath(dir));
    std::printf("%d imported into %s, %d skipped, %d failed", done, into.c_str(), skipped, failed);
    if (done > 0) {
        std::printf("; see them as the show draws them with `show-assets sheet %s sheet.png`, "
                    "and what is still missing or bad with `show-assets check %s`",
                    shellWord(into).c_str(), shellWord(into).c_str());
    }
    std::printf("\n");
    return failed > 0 ? 1 : 0;
}
