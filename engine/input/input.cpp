#include "engine/input/input.h"

#include "platform/window.h"

Mouse mouse;
KeyboardState keyboard_state;
KeyScroller key_scroller;

void Mouse::update() { platform::mouse_position(x, y); }
