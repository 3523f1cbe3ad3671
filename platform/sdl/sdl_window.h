#pragma once
// Shared between the SDL backends of the platform layer only; the game never includes it.
struct SDL_Window;

namespace platform {
SDL_Window* sdl_window();
bool sdl_video_start();
// Moves the shown animated cursor on to the step that is due; called whenever events are read.
void animate_cursor();
// Whether the D-Bus library, asked for the session bus, could only try and fail to start one: no
// bus address is set, the runtime folder holds no bus socket, and dbus-launch is neither the
// installed one nor in any folder of the search path (an empty entry is the current folder).
bool session_bus_launch_futile(const char* address, const char* runtime_folder,
                               const char* search_path, const char* installed_launcher);
// The session bus address set when starting a bus is futile: a path that no socket can have.
inline constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";
}  // namespace platform
