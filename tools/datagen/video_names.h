#pragma once
// Names of the videos the game plays from "binks/", with the size each is shown at.
#include <string>
#include <vector>

namespace datagen {

enum class VideoShape {
    full,      // 640 x 480: the intro and the outcome of a game
    menu,      // 256 x 192: the main menu's corner
    portrait,  // 120 x 120: lords, events, structures and people
};

struct VideoName {
    std::string name;  // e.g. "KVRZ_Intro3.bik"
    VideoShape shape;
};

// Every video, each name once.
const std::vector<VideoName>& video_names();

}  // namespace datagen
