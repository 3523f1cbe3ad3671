// The modifier keys and the key scroller: the arrow keys and the screen edges give an eight-way
// direction, and the speed grows with the time the direction has been held, up to a cap set by
// the map view's geometry and the player's speed setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/math_helper.h"
#include "engine/input/input.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kStartBaseSpeed = 1;
constexpr int32_t kStartStepMs = 20;
constexpr int32_t kStartMaxSpeed = 40;

int32_t held(int vk) {
    return platform::key_is_down(vk) ? 1 : 0;
}

// Left wins over right, up over down.
int32_t direction_of(const std::array<int32_t, 4>& r) {
    const bool left = r[SCROLL_LEFT], right = r[SCROLL_RIGHT];
    if (r[SCROLL_UP]) return left ? DIR_NW : right ? DIR_NE : DIR_N;
    if (r[SCROLL_DOWN]) return left ? DIR_SW : right ? DIR_SE : DIR_S;
    if (left) return DIR_W;
    if (right) return DIR_E;
    return DIR_NONE;
}

struct SpeedRule {
    int32_t step_ms, cap;
};

SpeedRule speed_rule(const KeyScroller& k) {
    const int32_t cap = k.max_speed * 2 / 3;
    switch (k.speed_mode) {
        case SCROLL_SPEED_FAST:
            return {k.step_ms - k.step_ms / 3, cap * 133 / 100};
        case SCROLL_SPEED_SLOW:
            return {k.step_ms + k.step_ms / 2, cap / 2};
        default:
            return {k.step_ms, cap};
    }
}

// With OMBREVIA_TRACE_INPUT set, each frame whose input differs from the frame before prints one
// line on stderr, so the input a real window gets can be watched (the Xvfb check uses it).
void trace_input(const KeyScroller& k) {
    static const bool on = std::getenv("OMBREVIA_TRACE_INPUT") != nullptr;
    static char last[160];
    if (!on) return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "input: mouse %d,%d buttons %c%c%c wheel %d click %d | keys %s%s%s | scroll "
                  "direction %d speed %d",
                  mouse.x, mouse.y, mouse.left_down ? 'L' : '-', mouse.middle_down ? 'M' : '-',
                  mouse.right_down ? 'R' : '-', mouse.wheel,
                  mouse.left_click_state < 0 ? mouse.left_click_state : 0,
                  keyboard_state.control ? "ctrl " : "", keyboard_state.shift ? "shift " : "",
                  keyboard_state.alt ? "alt " : "", k.direction, k.speed);
    if (std::strcmp(line, last) == 0) return;
    std::memcpy(last, line, sizeof last);
    std::fprintf(stderr, "%s\n", line);
}

}  // namespace

void KeyboardState::update() {
    control = held(platform::VK_CONTROL);
    shift = held(platform::VK_SHIFT);
    alt = held(platform::VK_MENU);
    if (!held(platform::VK_DOWN)) flatten_by_down_key = 0;
    if (!held('V')) flatten_by_v_key = 0;
}

void KeyScroller::construct() {
    *this = {};
    direction = DIR_NONE;
    base_speed = kStartBaseSpeed;
    step_ms = kStartStepMs;
    max_speed = kStartMaxSpeed;
    speed = base_speed;
    hold_start_ms = platform::clock_ms();
}

void KeyScroller::update() {
    const uint32_t now = platform::clock_ms();
    const bool popup = input_hooks.popup_open && input_hooks.popup_open();
    if (!popup)
        for (size_t i = 0; i < keys.size(); ++i)
            requests[i] |= keys[i];
    direction = direction_of(requests);
    requests = {};
    if (direction == DIR_NONE) {
        active = 0;
        speed = base_speed;
        hold_start_ms = now;
        trace_input(*this);
        return;
    }
    active = 1;
    const SpeedRule rule = speed_rule(*this);
    // A step of 0 ms (a map view that set none) would divide by zero: the speed is the cap.
    const int64_t grown =
        rule.step_ms > 0 ? int64_t((now - hold_start_ms) / uint32_t(rule.step_ms)) : rule.cap;
    speed = grown < rule.cap ? int32_t(grown) : rule.cap;
    trace_input(*this);
}
