// The right-drag gestures of the map views: drag down (an amount up to a full stroke), up
// (rotates the view, again every stage while held), right and left (one-shot until the map view
// has acted). Each stroke locks the others so that a diagonal drag means one thing only.
#include <array>

#include "engine/core/math_helper.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kDownStart = 12;
constexpr int32_t kDownFull = 28;
constexpr int32_t kDownFullAmount = 40;
constexpr int32_t kUpDistance = 22;
constexpr int32_t kSideDistance = 55;
constexpr uint32_t kUpStageMs = 1500;
constexpr uint32_t kSideStageMs = 2000;
constexpr int32_t kRotationCount = 8;
// Six of eight steps forward equals two back: 0, 6, 4, 2, 0.
constexpr int32_t kUpRotationStep = 6;
constexpr int32_t kFiredActedOn = 2;

constexpr int32_t kIconFile = 16;
constexpr int32_t kUpIconDistance = 50;
constexpr int32_t kSideIconDistance = 80;
constexpr int32_t kUpIconFrame = 38;
constexpr int32_t kDownIconFrame = 36;
constexpr int32_t kRightIconFrame = 46;
constexpr int32_t kLeftIconFrame = 125;
// The up icon's frame offset by view rotation 0, 2, 4, 6.
constexpr std::array<int32_t, 4> kUpIconByRotation = {0, 3, 2, 1};

int32_t current_rotation() {
    return input_hooks.view_rotation ? input_hooks.view_rotation() : 0;
}

bool hook(bool (*f)()) {
    return f && f();
}

// Only adds locks. A stroke names the others and not itself, so it goes on being tracked while
// held; init_state takes the locks off.
void lock(Mouse& m, std::initializer_list<int32_t> which) {
    for (int32_t w : which)
        m.gesture_locks[size_t(w)] = 1;
}

int32_t distance(const Mouse& m, int32_t dir) {
    return MathHelper::distance_along_axis(m.gesture_anchor_x, m.gesture_anchor_y, m.x, m.y, dir);
}

// Below 12 the amount is 0, from 12 to 27 it is half the distance (20 gives 10), and from 28 on it
// is a flat 40. Only the full stroke locks the other directions, so a short pull can still turn
// into another gesture.
void track_down(Mouse& m) {
    const int32_t d = distance(m, DIR_S);
    if (d < kDownStart || m.gesture_locks[LOCK_DOWN]) {
        m.gesture_amount = 0;
        return;
    }
    if (d < kDownFull) {
        m.gesture_amount = d / 2;
        m.gesture_result = GESTURE_DOWN_GOING;
        return;
    }
    m.gesture_amount = kDownFullAmount;
    m.gesture_result = GESTURE_DOWN_DONE;
    m.last_gesture_kind = GESTURE_KIND_DOWN;
    lock(m, {LOCK_UP, LOCK_LEFT, LOCK_RIGHT});
}

void track_up(Mouse& m, uint32_t now) {
    const int32_t d = distance(m, DIR_N);
    if (d >= kUpDistance && !m.gesture_locks[LOCK_UP]) {
        lock(m, {LOCK_DOWN, LOCK_LEFT, LOCK_RIGHT});
        m.last_gesture_kind = GESTURE_KIND_UP;
        m.stage_timeout_ms = kUpStageMs;
        if (!m.up_gesture_fired) {
            m.up_gesture_fired = 1;
            m.gesture_rotation = (m.gesture_rotation + kUpRotationStep) % kRotationCount;
        }
        return;
    }
    m.up_gesture_fired = 0;
    // The stage start follows the clock while the stroke is short, then stands still. If the last
    // short frame was at 1000 ms, the next frame over the mark rotates at once and the first frame
    // past 2500 ms rotates again.
    if (d < kUpDistance) m.stage_start_ms = now;
}

// The right and left strokes differ only in their direction, lock, kind, result and flag.
void track_side(Mouse& m, int32_t dir, int32_t own_lock, int32_t other_lock, int32_t kind,
                int32_t result, int32_t& fired) {
    if (distance(m, dir) < kSideDistance || m.gesture_locks[size_t(own_lock)]) return;
    lock(m, {LOCK_DOWN, other_lock, LOCK_UP});
    m.stage_timeout_ms = kSideStageMs;
    m.last_gesture_kind = kind;
    // The result is reported every frame until the flag holds 2. Writing 1 over that 2 would make
    // the same stroke report again.
    if (fired != kFiredActedOn) {
        m.gesture_result = result;
        fired = 1;
    }
}

}  // namespace

void Mouse::init_state() {
    gesture_anchor_x = x;
    gesture_anchor_y = y;
    // Both get the same value so that the first tracked frame does not report a rotation.
    gesture_rotation = gesture_rotation_seen = current_rotation();
    right_gesture_fired = left_gesture_fired = 0;
    up_gesture_fired = 0;
    last_gesture_kind = 0;
    gesture_locks = {};
    stage_start_ms = platform::clock_ms();
}

// Rebuilds the result from nothing each frame. The order matters: a later stroke overwrites an
// earlier result, and a lock set by one stroke already holds for those tracked after it in the
// same frame.
void Mouse::track_gesture() {
    const uint32_t now = platform::clock_ms();
    gesture_result = GESTURE_NONE;
    gesture_amount = 0;
    last_gesture_kind = 0;
    // Comes before track_up, so a held up stroke can rotate again in the same frame. The unsigned
    // difference stays right when the clock wraps round.
    if (now - stage_start_ms > stage_timeout_ms) {
        stage_start_ms = now;
        up_gesture_fired = right_gesture_fired = left_gesture_fired = 0;
    }
    track_down(*this);
    track_up(*this, now);
    if (gesture_rotation != gesture_rotation_seen) {
        gesture_rotation_seen = gesture_rotation;
        gesture_result = GESTURE_ROTATED;
    }
    track_side(*this, DIR_E, LOCK_RIGHT, LOCK_LEFT, GESTURE_KIND_RIGHT, GESTURE_RIGHT,
               right_gesture_fired);
    track_side(*this, DIR_W, LOCK_LEFT, LOCK_RIGHT, GESTURE_KIND_LEFT, GESTURE_LEFT,
               left_gesture_fired);
}

namespace {

// Centres the frame on cx, cy by its own size; image number 0 draws nothing.
void draw_icon(int32_t frame, int32_t cx, int32_t cy) {
    const int32_t image = sprite_bank.image_number(kIconFile, frame);
    if (image == 0) return;
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(image)];
    sprite_bank.draw_image(kIconFile, frame, cx - h.width / 2, cy - h.height / 2);
}

}  // namespace

void Mouse::draw_overlay_icons() {
    if (!gesture_armed || !right_down || !hook(input_hooks.mouse_over_map_view) ||
        !hook(input_hooks.gesture_view))
        return;
    int32_t sx = 0, sy = 0;
    if (input_hooks.map_scroll_origin) input_hooks.map_scroll_origin(sx, sy);
    const int32_t ax = gesture_anchor_x + sx, ay = gesture_anchor_y + sy;
    // The icons stand on the map beside the anchor, so they go into the map buffer.
    const int32_t old_target = sprite_bank.draw_target;
    // Set only after the early return above and put back at the end, so that other drawing keeps
    // its target.
    sprite_bank.draw_target = 1;
    if (!gesture_locks[LOCK_UP]) {
        // Rotation 6 gives index 3 and offset 1, so frame 39; the mask keeps the index inside the
        // four entries.
        const int32_t r = kUpIconByRotation[size_t((current_rotation() / 2) & 3)];
        draw_icon(kUpIconFrame + r, ax, ay - kUpIconDistance);
    }
    if (!gesture_locks[LOCK_DOWN])
        draw_icon(kDownIconFrame + (gesture_result == GESTURE_DOWN_DONE ? 1 : 0), ax,
                  ay + kUpIconDistance);
    if (!gesture_locks[LOCK_RIGHT]) {
        // Frames 46 to 49: the zoom picks one of a pair, and a right stroke past its distance
        // moves on to the second pair.
        const int32_t frame = kRightIconFrame + (hook(input_hooks.map_zoomed_out) ? 0 : 1) +
                              (last_gesture_kind == GESTURE_KIND_RIGHT ? 2 : 0);
        draw_icon(frame, ax + kSideIconDistance, ay);
    }
    if (!gesture_locks[LOCK_LEFT]) {
        const int32_t frame = kLeftIconFrame + (hook(input_hooks.full_height_lock) ? 1 : 0) +
                              (last_gesture_kind == GESTURE_KIND_LEFT ? 2 : 0);
        draw_icon(frame, ax - kSideIconDistance, ay);
    }
    sprite_bank.draw_target = old_target;
}
