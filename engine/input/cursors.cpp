// The two cursor sets: animated cursors read from the data folder, and the program's own plain
// cursors with the system's busy cursor. An animated cursor file that is missing or damaged
// leaves its shape with the plain cursor of that shape, so the pointer never vanishes.
#include <array>
#include <cstdio>

#include "engine/gfx/display.h"
#include "engine/input/ani_file.h"
#include "engine/input/cursor_pictures.h"
#include "engine/input/input.h"

namespace {

// The shapes that the six loaded cursors of each set stand for; shape 1 is resource c in both.
constexpr std::array<int32_t, kLoadedCursors> kLoadedShapes = {0, 2, 3, 4, 5, 6};
constexpr std::array<const char*, kLoadedCursors> kAnimatedFiles = {
    "sword.ani", "delete.ani", "jester.ani", "hand.ani", "delete_not.ani", "scimitar.ani",
};
constexpr int32_t kOrderShape = 1;
constexpr int32_t kFallbackShape = 2;
constexpr int32_t kWaitCursor = -1;  // the system's busy cursor in place of a resource

platform::CursorId resource_cursor(int32_t id) {
    if (id == kWaitCursor) return platform::system_wait_cursor();
    const platform::CursorFrame frame = cursor_resource(id);
    if (frame.width == 0) return 0;
    const platform::CursorStep step{0, 0};
    return platform::create_cursor({&frame, 1}, {&step, 1});
}

platform::CursorId animated_cursor(const char* name) {
    AniCursor ani;
    const AniError e = read_ani_file(name, ani);
    if (e != AniError::none) {
        std::fprintf(stderr, "%s: %s; the plain cursor takes its place\n", name, ani_error_text(e));
        return 0;
    }
    return platform::create_cursor(ani.frames, ani.steps);
}

}  // namespace

void Mouse::load_cursors(int32_t a, int32_t b, int32_t c) {
    const std::array<int32_t, kLoadedCursors> plain_resources = {a, b, kWaitCursor, a, c, a};
    for (size_t i = 0; i < kLoadedCursors; ++i) {
        plain_cursors[i] = resource_cursor(plain_resources[i]);
        animated_cursors[i] = animated_cursor(kAnimatedFiles[i]);
    }
    resource_c_cursor = c ? resource_cursor(c) : 0;
    if (cursor_set == CURSOR_SET_UNCHOSEN)
        cursor_set = display.static_cursors ? CURSOR_SET_PLAIN : CURSOR_SET_ANIMATED;
    apply_cursor_set();
}

void Mouse::apply_cursor_set() {
    for (size_t i = 0; i < kLoadedCursors; ++i) {
        const platform::CursorId animated = animated_cursors[i];
        const bool use_animated = cursor_set == CURSOR_SET_ANIMATED && animated != 0;
        cursor_shapes[size_t(kLoadedShapes[i])] = use_animated ? animated : plain_cursors[i];
    }
    cursor_shapes[kOrderShape] = resource_c_cursor;
    // The shape on show takes the new set at once.
    if (shown_shape >= 0) {
        const int32_t shape = shown_shape;
        shown_shape = -1;
        set_cursor_shape(shape);
    }
}

void Mouse::set_cursor_shape(int32_t shape) {
    if (shape < 0 || shape >= kCursorShapes) shape = kFallbackShape;
    shown_shape = shape;
    platform::show_cursor(cursor_shapes[size_t(shape)]);
}
