// show-assets: makes the default asset pack, lists the files the show reads, imports a picture
// into one of them, checks a data folder, draws a contact sheet, draws the program icon.
#include "Commands.h"
#include "DataFolder.h"

#include "CommandLine.h"
#include "manifest/Manifest.h"

#include "platform/FilePath.h"
#include "platform/ReportBox.h"
#ifdef _WIN32
#include "platform/WindowsFiles.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace {

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>&);
};

// One line per subcommand (see Commands.h).
const Subcommand subcommands[] = {
    {"generate",
     "generate DIR        make the default pack: DIR/data/... and the fish pictures in DIR",
     runGenerate},
    {"slots", "slots [DIR]         every file the show reads: scenes, size, row order", runSlots},
    {"import",
     "import PICTURE FILE [DIR] [--crop|--pad|--stretch] [--size WxH|--fit] [--flip|--no-flip]\n"
     "                      a picture to the TGA the show's FILE must be, at the shape it is "
     "drawn\n"
     "  show-assets import SOUND FILE [DIR] [--loop|--fit]\n"
     "                      WAV, FLAC, Ogg, MP3 or M4A to the show's music (MP3) or a cue (WAV)\n"
     "  show-assets import FOLDER [DIR] [options]\n"
     "                      every picture and sound in FOLDER named as one of the show's files",
     runImport},
    {"check",
     "check DIR [--first pictures|sounds]\n"
     "                      check every picture and sound the show loads from DIR; --first: only\n"
     "                      the picture (or sound) the show stops at, the first bad one it reads",
     runCheck},
    {"sheet", "sheet DIR OUT.png   draw every picture of DIR on one contact sheet", runSheet},
    {"inspect", "inspect FILE [--decoder|--reader] [--raw OUT]  one TGA's header and decoding",
     runInspect},
    {"icon", "icon OUT.ico|.png   the show's program icon: a Windows icon file, or a 256-pixel PNG",
     runIcon},
};

int usage(std::FILE* out) {
    std::fprintf(out, "usage: show-assets COMMAND ARGS\n");
    for (const Subcommand& s : subcommands) {
        std::fprintf(out, "  show-assets %s\n", s.usage);
    }
    std::fprintf(out, "  show-assets --help | --version\n");
    return out == stdout ? 0 : 2;
}

// show-assets COMMAND ARGS, as on the command line.
int run(int argc, char** argv) {
    if (answerVersion("show-assets", argc, argv)) {
        return 0;
    }
    if (argc < 2) {
        return usage(stderr);
    }
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        return usage(stdout);
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Subcommand& s : subcommands) {
        if (std::strcmp(argv[1], s.name) == 0) {
            try {
                return s.run(args);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "show-assets %s: %s\n", s.name, e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "show-assets: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}

#ifdef _WIN32
bool isCommand(const char* word) {
    for (const Subcommand& s : subcommands) {
        if (std::strcmp(word, s.name) == 0) {
            return true;
        }
    }
    return std::strcmp(word, "help") == 0;
}

// Double-clicked, with nothing to do yet: what the program is and how to use it, in lines that
// a console of 80 columns holds, and few enough for its window.
int introduce(bool doubleClicked) {
    // A picture of the show's for the example, in Windows' spelling.
    std::string picture = ShowFiles[1].path;
    std::replace(picture.begin(), picture.end(), '/', '\\');
    std::printf("show-assets checks, imports and makes the pictures and sounds that the show\n"
                "plays: the files in the data folder of a pack. show.exe plays the pack that it\n"
                "is in.\n"
                "\n"
                "To check a pack, drop its folder (the one that holds data) on show-assets.exe:\n"
                "each bad file is named, with what to do about it.\n"
                "\n"
                "The rest is typed in Command Prompt. Open it in a folder (type cmd in the\n"
                "address bar of the folder's window and press Enter), then type, for example:\n"
                "\n"
                "  show-assets check \"C:\\Users\\you\\My show\"\n"
                "  show-assets import photo.jpg %s \"C:\\Users\\you\\My show\"\n"
                "  show-assets slots      every file the show reads, and how it shows it\n"
                "  show-assets help       every command\n",
                picture.c_str());
    return doubleClicked ? 0 : 2;
}

// A folder dropped on the program: checked, as `check` does.
int checkDropped(const std::string& dropped) {
    const std::string dir = folderHoldingData(dropped);
    std::printf("show-assets check %s\n", dir.c_str());
    std::fflush(stdout);
    return runCheck({dir});
}

// Windows starts a double-clicked console program, or one that a folder is dropped on, in a
// console of its own that closes when it ends: there the lines are held until a key.
int windowsMain(int argc, char** argv) {
    showConsoleTextInProgramCodePage();
    const bool ownConsole = linesVanishWithProgram(stdout);
    int status = 0;
    std::error_code ec;
    if (argc == 1) {
        status = introduce(ownConsole);
    } else if (argc == 2 && !isCommand(argv[1]) &&
               std::filesystem::is_directory(filePath(argv[1]), ec)) {
        status = checkDropped(argv[1]);
    } else if (argc == 2 && !isCommand(argv[1]) && std::filesystem::exists(filePath(argv[1]), ec)) {
        std::fprintf(stderr,
                     "show-assets: %s is a file. Drop the folder that holds data\\ on "
                     "show-assets.exe to check it; to import a picture, type in Command Prompt\n"
                     "  show-assets import PICTURE FILE DIR\n",
                     argv[1]);
        status = 2;
    } else {
        status = run(argc, argv);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    holdConsoleUntilKey();
    return status;
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    return windowsMain(argc, argv);
#else
    return run(argc, argv);
#endif
}
