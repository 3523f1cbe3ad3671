#pragma once
// The program's own plain cursors (resources 104, 105 and 114), drawn here since the program
// carries no resource section.
#include <cstdint>

#include "platform/window.h"

enum : int32_t {
    CURSOR_RESOURCE_POINTER = 104,
    CURSOR_RESOURCE_DELETE = 105,
    CURSOR_RESOURCE_ORDER = 114,
};

// The picture of a cursor resource; an empty frame (width 0) for an id the program lacks.
platform::CursorFrame cursor_resource(int32_t id);
