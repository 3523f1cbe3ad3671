#include "engine/video/video_player.h"

VideoPlayer video_player;
