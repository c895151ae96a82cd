#pragma once
// Which files each scene shows and plays, named as the manifest names them: the overlay lists
// them so that whoever makes the pictures knows which file is on screen.
#include <string>
#include <vector>

// The picture files a scene draws, in drawing order (none for the white flash).
std::vector<std::string> scenePictureFiles(int scene);
// The cue the scene starts on its first frame; empty when it starts none.
std::string sceneCueFile(int scene);
