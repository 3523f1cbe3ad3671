/*
 * Defines the global video_player object and holds no other code.
 */
#include "engine/video_player.h"

VideoPlayer video_player;
