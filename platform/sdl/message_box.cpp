#include <SDL.h>

#include <cstdio>

#include "platform/os.h"

namespace platform {

void message_box(const std::string& text, const std::string& caption) {
    // Always on stderr too: a terminal or log keeps the reason when no box can be seen.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // Works without an initialised video subsystem; fails quietly when no display exists.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) != 0)
        std::fprintf(stderr, "(no message box: %s)\n", SDL_GetError());
}

}  // namespace platform
