#pragma once
// Shared between the SDL backends of the platform layer only; the game never includes it.
struct SDL_Window;

namespace platform {
SDL_Window* sdl_window();
bool sdl_video_start();
// Moves the shown animated cursor on to the step that is due; called whenever events are read.
void animate_cursor();
}  // namespace platform
