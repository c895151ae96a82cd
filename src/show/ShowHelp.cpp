/*
 * Answers --help and --version for the show. The help's file lists are gathered from the
 * manifest's ShowFiles by role, with each cue labelled by its scene's start time, then wrapped to
 * 80 columns.
 */
#include "show/ShowHelp.h"

#include "ShowVersion.h"
#include "manifest/Manifest.h"

#include <cstring>
#include <string>

namespace {

// `items` under `heading`, indented by four, two spaces apart, as many to a line as fit in 80
// columns.
void printWrapped(std::FILE* out, const char* heading, const std::string* items, int count) {
    std::fprintf(out, "  %s\n", heading);
    const std::string indent = "    ";
    std::string line = indent;
    for (int i = 0; i < count; ++i) {
        // The first item of a line is always added, even past 80 columns, so no line is printed
        // holding only the indent.
        if (line != indent && line.size() + 2 + items[i].size() > 80) {
            std::fprintf(out, "%s\n", line.c_str());
            line = indent;
        }
        // The two-space separator goes only between items, never after the indent.
        line += (line == indent ? "" : "  ") + items[i];
    }
    // With no items this still prints the bare indent as a line.
    std::fprintf(out, "%s\n", line.c_str());
}

std::string seconds(uint32_t ms) {
    char text[32];
    // Milliseconds are zero-padded to three digits: 35000 gives "35.000 s", 1234 gives "1.234 s".
    std::snprintf(text, sizeof text, "%u.%03u s", ms / 1000, ms % 1000);
    return text;
}

} // namespace

void printShowHelp(std::FILE* out) {
    // The length is cut to whole seconds first: 125400 ms prints as 2 min 5 s.
    std::fprintf(out,
                 "usage: show [--help | --version]\n"
                 "Plays the show full-screen: %d scenes set to music, %u min %u s, then it ends\n"
                 "by itself. It reads its pictures and sounds from the data folder in the current\n"
                 "directory; show-assets makes and checks such a folder. Any other argument is\n"
                 "ignored.\n"
                 "\n"
                 "Keys:\n"
                 "  Esc    end the show (so does closing its window)\n"
                 "  Enter  skip to the next scene\n"
                 "  Space  print the show clock (milliseconds) on standard output\n"
                 "\n"
                 "Files it reads, from the current directory; a missing or bad one stops it:\n",
                 SceneCount, (ShowEndMs / 1000) / 60, (ShowEndMs / 1000) % 60);
    std::string music[1], pictures[ShowFileCount], cues[CueCount];
    int pictureCount = 0, cueCount = 0;
    for (const ShowFile& f : ShowFiles) {
        if (f.role == FileRole::Music) {
            // A later Music entry would replace an earlier one; files of any other role are left
            // out of the help.
            music[0] = f.path;
        } else if (f.role == FileRole::CataloguePicture || f.role == FileRole::CompositePicture) {
            pictures[pictureCount++] = f.path;
        } else if (f.role == FileRole::Cue) {
            // A cue is listed with the start time of the scene that plays it.
            cues[cueCount++] =
                std::string(f.path) + " (" + seconds(sceneStartMs(sceneOfCue(f.index))) + ")";
        }
    }
    printWrapped(out, "the music (MP3), from the start:", music, 1);
    printWrapped(out, "the pictures (TGA), all read at the start:", pictures, pictureCount);
    printWrapped(out, "the cues (WAV), each when its scene starts:", cues, cueCount);
}

bool answerShowCommandLine(int argc, const char* const* argv, std::FILE* out) {
    // Arguments are checked in order, so the first of --help, -h or --version wins and later ones
    // are not looked at.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printShowHelp(out);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "show %s\n", SHOW_VERSION);
            return true;
        }
    }
    return false;
}
