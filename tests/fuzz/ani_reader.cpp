// Fuzz target: the animated cursor reader over arbitrary bytes. Whatever the file holds, the
// reader must not crash or read past it, and what it accepts must be a cursor the platform can
// make: frames of their stated size, hot spots inside them, steps naming existing frames.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/input/ani_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AniCursor ani;
    const AniError e = read_ani(std::span(data, size), ani);
    if (e != AniError::none) {
        if (!ani.frames.empty() || !ani.steps.empty()) std::abort();
        return 0;
    }
    if (ani.frames.empty() || ani.steps.empty()) std::abort();
    for (const platform::CursorFrame& f : ani.frames) {
        if (f.width <= 0 || f.width > kAniMaxSide || f.height <= 0 || f.height > kAniMaxSide)
            std::abort();
        if (f.pixels.size() != size_t(f.width) * size_t(f.height)) std::abort();
        if (f.hot_x < 0 || f.hot_x >= f.width || f.hot_y < 0 || f.hot_y >= f.height) std::abort();
    }
    for (const platform::CursorStep& s : ani.steps)
        if (s.frame < 0 || size_t(s.frame) >= ani.frames.size() || s.duration_ms == 0) std::abort();
    platform::CursorFrame frame;
    read_cursor_image(std::span(data, size), frame);
    return 0;
}
