#pragma once
// Which files each scene shows and plays, named as the manifest names them: the overlay lists
// them so that whoever makes the pictures knows which file is on screen.
#include <string>
#include <vector>

// The picture files scene 0 to 19 draws, in drawing order (none for the white flash of scene 12).
std::vector<std::string> scenePictureFiles(int scene);
// The cue the scene starts on its first frame; empty when it starts none.
std::string sceneCueFile(int scene);
