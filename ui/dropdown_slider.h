#pragma once
// The drop-down slider: a small panel of the top layer holding one horizontal slider that edits
// an owner's value in place (the set-up's game speed and King of the Hill points). The owner
// prepares it with its range, value and variable, then opens it at the pressed button; closing it
// with a click elsewhere calls the owner's callback.
//
// A range wider than 200 is stretched: the left half of the slider covers the first fifth of the
// range in quarter steps, the right half the rest one to one, so that small values can be set
// finely and large ones still reached.
#include <cstdint>

// Prepares the slider for a 32-bit variable (the top layer's slider state); the callback is the
// owner's, called when the slider closes.
void setup_dropdown_slider(int32_t min, int32_t max, int32_t value, int32_t* variable,
                           void (*callback)(int32_t));
// The same for a 16-bit variable (the words of stored records).
void setup_dropdown_slider16(int32_t min, int32_t max, int16_t* variable,
                             void (*callback)(int32_t));
// Opens the slider's panel with its corner at the screen point.
void open_dropdown_slider_at(int32_t x, int32_t y);
// Gives the slider's panel its drawing and control list (at start-up, after the descriptors).
void register_dropdown_slider();

// The mapping between a value and the slider's position, and the slider's extent.
int32_t slider_position_of_value(int32_t min, int32_t max, int32_t value);
int32_t slider_value_of_position(int32_t min, int32_t max, int32_t position);
int32_t slider_extent(int32_t min, int32_t max);

// The slider's scroll callback and drawing (the drop-down panel's control uses them).
void value_slider(int32_t argument, int32_t code, int32_t* min_out, int32_t* max_out,
                  int32_t* position);
void draw_value_slider(int32_t argument, int32_t thumb_offset, int32_t position,
                       int32_t thumb_length, int32_t pressed);
