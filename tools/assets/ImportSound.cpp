// show-assets import SOUND FILE [DIR] [--loop | --fit]: writes SOUND (WAV, FLAC, Ogg, MP3, M4A ...)
// as the show's music (MP3 that covers the show) or as one of its cues (16-bit PCM WAV).
#include "Commands.h"
#include "PictureImport.h"
#include "SlotMap.h"
#include "SoundImport.h"
#include "platform/FilePath.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace art;

constexpr const char* Usage =
    "usage: show-assets import SOUND FILE [DIR] [--loop | --fit]\n"
    "  SOUND  a WAV, FLAC, Ogg, MP3 or M4A sound (M4A and what else the show's decoder does not\n"
    "         read goes through ffmpeg)\n"
    "  FILE   the show's music or one of its cues, with or without data/ (show-assets slots\n"
    "         lists them)\n"
    "  DIR    the folder that holds data/ (the working directory when not given)\n"
    "  --loop  the music: play a song shorter than the show again and again, not silence after it\n"
    "  --fit   a cue: cut it to the length of the scene that starts it\n";

// The show's sound that a word names: its own path or bare name, or a path in a pack that ends
// in it (`tail` then says where the pack is).
const ShowFile* soundNamed(const std::string& word, std::string* pack = nullptr) {
    // An exact path or bare name is settled here: if it names a picture, the result is nullptr at
    // once, with no search of pack paths.
    if (const ShowFile* file = findShowFile(word)) {
        return isPicture(file->role) ? nullptr : file;
    }
    const std::string path = genericPathString(filePath(word));
    for (const ShowFile& f : ShowFiles) {
        // The leading slash makes the match fall on a path boundary, and the size test demands a
        // prefix before it: for a word of "packs/a/" followed by a sound's path, pack becomes
        // "packs/a", while that path alone was already found above.
        const std::string tail = std::string("/") + f.path;
        if (!isPicture(f.role) && path.size() > tail.size() &&
            path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
            if (pack) {
                *pack = path.substr(0, path.size() - tail.size());
            }
            return &f;
        }
    }
    return nullptr;
}

} // namespace

// Collects the positional words, skipping whatever parseImportOption accepts and any other word of
// two or more characters starting with '-', so importsSound and importsFolder classify by the same
// positions.
std::vector<std::string> importWords(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    ImportOptions ignored;
    for (size_t i = 0; i < args.size(); ++i) {
        try {
            if (parseImportOption(args, i, ignored)) {
                continue;
            }
        } catch (const ImportError&) {
            // A picture option's bad value, for its own import to name.
            continue;
        }
        // A lone "-" or an empty word counts as a positional word.
        if (args[i].size() < 2 || args[i][0] != '-') {
            words.push_back(args[i]);
        }
    }
    return words;
}

bool importsSound(const std::vector<std::string>& args) {
    const std::vector<std::string> words = importWords(args);
    // True when the second word (FILE) names a sound, directly or as a path inside a pack.
    return words.size() >= 2 && soundNamed(words[1]) != nullptr;
}

// Exit status: 0 when the sound was written, 1 when the import failed or FILE was given as a pack
// path, 2 for a usage error.
int runSoundImport(const std::vector<std::string>& args) {
    SoundImportOptions options;
    std::vector<std::string> words;
    // Only --loop and --fit are accepted here; a picture option such as --crop is rejected as
    // unknown.
    for (const std::string& a : args) {
        if (a == "--loop") {
            options.loop = true;
        } else if (a == "--fit") {
            options.fit = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "show-assets import: no option %s for a sound\n", a.c_str());
            std::fputs(Usage, stderr);
            return 2;
        } else {
            words.push_back(a);
        }
    }
    // Two or three words: SOUND, FILE, then DIR.
    if (words.size() < 2 || words.size() > 3) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string dir = words.size() == 3 ? words[2] : ".";
    std::string pack;
    const ShowFile* file = soundNamed(words[1], &pack);
    if (!file) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // A non-empty pack means FILE was written as a path under some folder; rather than importing,
    // the command suggests the equivalent command and stops with 1.
    if (!pack.empty()) {
        std::fprintf(stderr,
                     "show-assets import: FILE is the show's name for it, DIR the folder that "
                     "holds it: %s\n",
                     importCommand(words[0], file->path, pack).c_str());
        return 1;
    }
    const bool music = file->role == FileRole::Music;
    if (options.loop && !music) {
        std::fprintf(stderr, "show-assets import: --loop is for the music (%s), not a cue\n",
                     MusicFile);
        return 2;
    }
    if (options.fit && music) {
        std::fprintf(stderr, "show-assets import: --fit is for a cue; the music is always made "
                             "to cover the show\n");
        return 2;
    }
    try {
        // The report's lines go to stdout first, then its notes with a "note: " prefix; any
        // exception from importSound becomes one stderr line and exit 1.
        const SoundImportReport report = importSound(words[0], *file, dir, options);
        for (const std::string& line : report.lines) {
            std::printf("%s\n", line.c_str());
        }
        for (const std::string& note : report.notes) {
            std::printf("note: %s\n", note.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "show-assets import: %s\n", e.what());
        return 1;
    }
    return 0;
}
