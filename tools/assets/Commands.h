#pragma once
// The subcommands of show-assets. Each takes the arguments after its own name and returns the
// process's exit status.
//
// To add a subcommand: write `int runName(const std::vector<std::string>& args)` in a file of its
// own (Name.cpp, added to CMakeLists.txt), declare it here, and add one line to the table in
// main.cpp.
#include <string>
#include <vector>

int runGenerate(const std::vector<std::string>& args); // Generate.cpp
int runCheck(const std::vector<std::string>& args);    // Check.cpp
int runSheet(const std::vector<std::string>& args);    // Sheet.cpp
int runInspect(const std::vector<std::string>& args);  // OnePicture.cpp
int runIcon(const std::vector<std::string>& args);     // Icon.cpp
int runSlots(const std::vector<std::string>& args);    // Slots.cpp
int runImport(const std::vector<std::string>& args);   // Import.cpp

// import's other forms, which runImport hands on: a sound as the show's music or a cue, and a
// folder of pictures and sounds named by the show's files.
bool importsSound(const std::vector<std::string>& args);   // ImportSound.cpp
int runSoundImport(const std::vector<std::string>& args);  // ImportSound.cpp
bool importsFolder(const std::vector<std::string>& args);  // ImportFolder.cpp
int runFolderImport(const std::vector<std::string>& args); // ImportFolder.cpp
// import's words that are not options or their values: what tells the three forms apart.
std::vector<std::string> importWords(const std::vector<std::string>& args); // ImportSound.cpp
