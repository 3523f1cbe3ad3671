#pragma once
// Stand-in videos: for every video the game plays, a short clip under the same name over a
// steady tone: a title card with the name and a bar that fills as it plays, except in the menus'
// video box, which shows a plain view with a cloud drifting across. Written with FFmpeg's
// own encoders and bit-exact settings, so the bytes are the same on every run.
#include <string>

#include "platform/video.h"
#include "tools/datagen/video_names.h"

namespace datagen {

platform::VideoClip stand_in_clip(const VideoName& video);
// Writes every video into "binks/" of a data folder. False when one cannot be written.
bool write_videos(const std::string& folder);

}  // namespace datagen
