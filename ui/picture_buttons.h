#pragma once
// Picture buttons: a control names its picture by a row of the button picture table; the draw
// callbacks here draw that picture from current_button in the right variant (normal, pressed,
// disabled, shaded while the bottom panel slides) and leave the frame they drew as the hit datum.
// A control with the pixel-test flag takes a click only where that frame shows a pixel.
#include <array>
#include <cstdint>

struct ButtonPicture {
    int32_t file;            // gm1 sprite file, 0 none
    int32_t frame;           // the normal picture
    int32_t pressed_offset;  // the pressed picture is frame + offset
    int32_t mask_file;       // set: drawn shaded at the tint; the pixel test of a negative datum
    int32_t mask_frame;
    int32_t unused;
    int32_t animation_start;  // ms; written at run time
};

constexpr int32_t kButtonPictureRows = 650;
extern std::array<ButtonPicture, kButtonPictureRows> button_picture_table;

// The row of a control's picture word, 0 (the empty row) for a word outside the table.
int32_t button_picture_row(int32_t picture_word);
// Word 1, plus word 2 when pressed.
int32_t button_frame_index(int32_t row, int32_t pressed);
// The size of a picture's normal frame; the sizes stay as they are when it has none.
void picture_button_size(int32_t picture_word, int32_t& width, int32_t& height);
// Sizes the scratch buffer for the largest button picture (once, at start-up).
void size_button_scratch();
// The pixel test of current_button at the mouse (its picture row and hit datum set).
bool picture_button_hit_test();

// Draw callbacks of controls (the argument is the control's).
void draw_current_button(int32_t);
void draw_current_button_alt(int32_t);
void draw_current_button_disabled(int32_t);
void draw_current_button_frame(int32_t level);
// Plays the kind's click variant once per new kind pressed, then draws without tint.
void draw_current_button_with_sound(int32_t kind);
// The pressed variant through the clipping picture decoder.
void draw_current_button_tgx(int32_t);
void draw_plain_button(int32_t);
// The background of a text button at current_button (index -1: the stretchable kind).
void draw_button_background(int32_t index, int32_t target);
