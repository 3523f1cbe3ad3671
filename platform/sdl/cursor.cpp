// Cursors as SDL colour cursors. An animated cursor is a list of SDL cursors, one per frame, that
// the event pump switches between by the steps' durations, since SDL has no animated cursors of
// its own. Each SDL cursor is made the first time its frame shows: start-up sets up every cursor
// of both sets, some hundred frames that the window server would otherwise take in (and the
// loading picture's first present wait for) though most never show. Without a window (the null
// backend, or no video) the cursors are kept as book-keeping only, so their steps still advance
// with the clock.
#include <SDL.h>

#include <vector>

#include "platform/clock.h"
#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

namespace platform {
namespace {

struct Cursor {
    std::vector<CursorFrame> pictures;  // each frame's, until its SDL cursor is made; none for
                                        // the system's busy cursor
    std::vector<SDL_Cursor*> frames;    // null until made, and without a window
    std::vector<CursorStep> steps;
};

std::vector<Cursor> cursors;  // CursorId n is cursors[n - 1]
CursorId shown = 0;
size_t shown_step = 0;
uint32_t step_start_ms = 0;

bool have_video() {
    return window_backend() == WindowBackend::sdl && sdl_window() != nullptr;
}

Cursor* find(CursorId id) {
    if (id <= 0 || size_t(id) > cursors.size()) return nullptr;
    return &cursors[size_t(id) - 1];
}

SDL_Cursor* make_sdl_cursor(const CursorFrame& f) {
    // SDL reads the pixels while it makes the cursor and keeps its own copy.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f.pixels.data()), f.width,
                                           f.height, 32, f.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, f.hot_x, f.hot_y);
    SDL_FreeSurface(surface);
    return cursor;
}

void set_sdl_cursor(Cursor& c, size_t step) {
    if (c.steps.empty() || !have_video()) return;
    const size_t frame = size_t(c.steps[step].frame);
    SDL_Cursor*& sdl = c.frames[frame];
    if (!sdl && frame < c.pictures.size()) {
        sdl = make_sdl_cursor(c.pictures[frame]);
        if (sdl) c.pictures[frame] = {};
    }
    if (sdl) SDL_SetCursor(sdl);
}

}  // namespace

CursorId create_cursor(std::span<const CursorFrame> frames, std::span<const CursorStep> steps) {
    if (frames.empty() || steps.empty()) return 0;
    for (const CursorFrame& f : frames)
        if (f.width <= 0 || f.height <= 0 || f.pixels.size() != size_t(f.width) * size_t(f.height))
            return 0;
    for (const CursorStep& s : steps)
        if (s.frame < 0 || size_t(s.frame) >= frames.size()) return 0;
    Cursor c;
    c.pictures.assign(frames.begin(), frames.end());
    c.frames.assign(frames.size(), nullptr);
    c.steps.assign(steps.begin(), steps.end());
    cursors.push_back(std::move(c));
    return CursorId(cursors.size());
}

CursorId system_wait_cursor() {
    // Made at once: the window system's library opens its cursor library for the first system
    // cursor, which waits while another library opens (the video libraries, beside the logos).
    Cursor c;
    c.frames.push_back(have_video() ? SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT) : nullptr);
    c.steps.push_back({0, 0});
    cursors.push_back(std::move(c));
    return CursorId(cursors.size());
}

void show_cursor(CursorId id) {
    if (id == shown) return;
    Cursor* c = find(id);
    if (!c) return;
    shown = id;
    shown_step = 0;
    step_start_ms = clock_ms();
    set_sdl_cursor(*c, 0);
}

void animate_cursor() {
    Cursor* c = find(shown);
    if (!c || c->steps.size() < 2) return;
    const uint32_t now = clock_ms();
    uint32_t round = 0;
    for (const CursorStep& s : c->steps)
        round += s.duration_ms;
    size_t step = shown_step;
    if (round == 0) {
        step = (step + 1) % c->steps.size();
        step_start_ms = now;
    } else {
        // A long stall (a load, the window in the background) lands where the animation would
        // be by now, without replaying every step it missed.
        uint32_t elapsed = (now - step_start_ms) % round;
        while (elapsed >= c->steps[step].duration_ms) {
            elapsed -= c->steps[step].duration_ms;
            step = (step + 1) % c->steps.size();
        }
        step_start_ms = now - elapsed;
    }
    if (step != shown_step) {
        shown_step = step;
        set_sdl_cursor(*c, step);
    }
}

void destroy_cursors() {
    if (have_video()) SDL_SetCursor(SDL_GetDefaultCursor());
    for (Cursor& c : cursors)
        for (SDL_Cursor* sdl : c.frames)
            if (sdl) SDL_FreeCursor(sdl);
    cursors.clear();
    shown = 0;
    shown_step = 0;
}

CursorId shown_cursor() {
    return shown;
}

int32_t shown_cursor_frame() {
    const Cursor* c = find(shown);
    return c ? c->steps[shown_step].frame : -1;
}

}  // namespace platform
