/*
 * Draws buttons from sprite bank pictures and tests the mouse against their pixels. The picture
 * callbacks read current_button, look up its row in button_picture_table, draw a frame and leave
 * in current_button.hit the frame to test. The hit test reads that field, so it relies on a value
 * stored beforehand.
 */
#include "ui/picture_buttons.h"

#include <algorithm>

#include "engine/gfx/button_scratch.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "ui/controls.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kAnimationFrames = 16;
constexpr int32_t kAnimationCycle = 64;
constexpr int32_t kAnimationStepMs = 100;
constexpr int32_t kHiddenTint = 32;
constexpr int32_t kClickEffect = 121;
int32_t last_kind_heard = -1;  // the click variant last played by a pressed button

// A row outside the table falls back to row 0, so the lookup stays within bounds.
const ButtonPicture& row_of(int32_t row) {
    return button_picture_table[size_t(row >= 0 && row < kButtonPictureRows ? row : 0)];
}

// A picture with an animation clock shows its first sixteen frames in turn, then rests.
int32_t animated_frame(const ButtonPicture& p, int32_t frame) {
    if (p.animation_start == 0) return frame;
    // A cycle is 64 steps of 100 ms: frames advance for 1.6 seconds, then the base frame rests for
    // 4.8. At 1250 ms the step is 12 and frame + 12 shows; at 6400 ms it begins again.
    const uint32_t step = (interface_now() - uint32_t(p.animation_start)) / kAnimationStepMs;
    const int32_t phase = int32_t(step % kAnimationCycle);
    return phase < kAnimationFrames ? frame + phase : frame;
}

// Draws the frame of a row, through the shading blitter at the tint when the row has a mask.
void draw_row_frame(const ButtonPicture& p, int32_t frame, bool with_tint) {
    const CurrentButton& b = current_button;
    if (p.mask_file != 0 && with_tint) {
        // A tint of 32 or more draws nothing, and the return keeps the plain drawing below from
        // showing the button after all.
        if (b.tint < kHiddenTint) sprite_bank.draw_image_shaded(p.file, frame, b.x, b.y, b.tint);
        return;
    }
    sprite_bank.draw_image(p.file, frame, b.x, b.y);
}

// Draw callbacks draw on the screen surface and give the bank its usual target back.
struct ScreenTarget {
    // The member is initialised before the constructor's body runs, so it holds the old target and
    // not the 0 set there.
    int32_t kept = sprite_bank.draw_target;
    ScreenTarget() { sprite_bank.draw_target = 0; }
    ~ScreenTarget() { sprite_bank.draw_target = kept; }
};

void draw_pressed_variant(bool with_tint) {
    const int32_t row = current_button.picture;
    const ButtonPicture& p = row_of(row);
    const int32_t frame = animated_frame(p, button_frame_index(row, current_button.lit));
    draw_row_frame(p, frame, with_tint);
    // The base frame is stored, not the one drawn, so the clickable shape stays the same while the
    // button is lit or animated.
    current_button.hit = p.frame;
}

}  // namespace

int32_t button_picture_row(int32_t picture_word) {
    // The pixel test flag shares the word with the row number and must be masked off before the
    // range check.
    const int32_t row = picture_word & ~PICTURE_PIXEL_TEST;
    return row >= 0 && row < kButtonPictureRows ? row : 0;
}

int32_t button_frame_index(int32_t row, int32_t pressed) {
    const ButtonPicture& p = row_of(row);
    return p.frame + (pressed ? p.pressed_offset : 0);
}

void picture_button_size(int32_t picture_word, int32_t& width, int32_t& height) {
    const ButtonPicture& p = row_of(button_picture_row(picture_word));
    const int32_t g = sprite_bank.image_number(p.file, p.frame);
    // Without an image the caller's width and height stay as they were, so they need values
    // beforehand.
    if (!g) return;
    width = sprite_bank.image_headers[size_t(g)].width;
    height = sprite_bank.image_headers[size_t(g)].height;
}

void size_button_scratch() {
    int32_t w = 0, h = 0;
    for (const ButtonPicture& p : button_picture_table) {
        if (p.pressed_offset < 0 || p.file == 0 || p.frame == 0) continue;
        // Both ends count: frame 10 with an offset of 2 measures 10, 11 and 12. The largest width
        // and height may come from different pictures.
        for (int32_t f = p.frame; f <= p.frame + p.pressed_offset; ++f) {
            const int32_t g = sprite_bank.image_number(p.file, f);
            if (!g) continue;
            w = std::max<int32_t>(w, sprite_bank.image_headers[size_t(g)].width);
            h = std::max<int32_t>(h, sprite_bank.image_headers[size_t(g)].height);
        }
    }
    button_scratch.size(w, h);
}

bool picture_button_hit_test() {
    CurrentButton& b = current_button;
    const ButtonPicture& p = row_of(b.picture);
    int32_t file = p.file, frame = b.hit;
    // A negative hit value selects the mask file: -37 tests frame 37 there, and b.hit is left at
    // 37.
    const bool mask = frame < 0;
    if (mask) {
        file = p.mask_file;
        frame = -frame;
        b.hit = frame;
    }
    return button_scratch.hit_test(file, frame, mouse.x - b.x, mouse.y - b.y, mask);
}

void draw_current_button(int32_t) {
    ScreenTarget screen;
    draw_pressed_variant(true);
}

// Draws to whatever target the bank has at the time, where the other callbacks switch to the
// screen.
void draw_current_button_alt(int32_t) {
    draw_pressed_variant(true);
}

void draw_current_button_disabled(int32_t) {
    ScreenTarget screen;
    const ButtonPicture& p = row_of(current_button.picture);
    // Expects four frames in a row: normal, pressed, disabled, disabled and pressed. From base 50
    // the last draws 53, while the hit frame is 52, as pressing does not change the shape.
    const int32_t disabled = current_button.disabled ? 2 : 0;
    const int32_t frame = p.frame + (current_button.pressed ? 1 : 0) + disabled;
    draw_row_frame(p, frame, true);
    current_button.hit = p.frame + disabled;
}

void draw_current_button_frame(int32_t level) {
    ScreenTarget screen;
    const int32_t row = current_button.picture;
    const ButtonPicture& p = row_of(row);
    sprite_bank.draw_image_shaded(p.file, button_frame_index(row, current_button.lit),
                                  current_button.x, current_button.y, level);
    current_button.hit = p.frame;
}

void draw_current_button_with_sound(int32_t kind) {
    // A held button is redrawn many times, so the click sounds only when the kind differs from the
    // last one played.
    if (current_button.pressed && kind != last_kind_heard) {
        fx_manager.play_fx_variant(kClickEffect, kind);
        last_kind_heard = kind;
    }
    ScreenTarget screen;
    draw_pressed_variant(false);
}

void draw_current_button_tgx(int32_t) {
    ScreenTarget screen;
    const int32_t row = current_button.picture;
    const ButtonPicture& p = row_of(row);
    sprite_bank.draw_image_tgx_coded(p.file, button_frame_index(row, current_button.lit),
                                     current_button.x, current_button.y);
    current_button.hit = p.frame;
}

void draw_plain_button(int32_t) {
    ScreenTarget screen;
    draw_pressed_variant(false);
}

void draw_button_background(int32_t index, int32_t target) {
    const CurrentButton& b = current_button;
    // The initialiser follows the order of FrameButton's fields, with lit between width and
    // height.
    const FrameButton frame{b.x, b.y, b.width, b.lit, b.height};
    draw2d.draw_button_background(frame, index, target, screen_manager.is_map_view());
}
