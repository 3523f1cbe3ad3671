/*
 * Runs one slider whose whole state lives in the top panel layer: setup stores the range, position
 * and target there, opening shows the panel, and the scroll callback writes each new value
 * straight to the target. Because that state is shared, setup must come before opening, and a
 * second setup replaces the first owner's. Positions and values are separate units once the range
 * exceeds 200, so code that touches the position goes through the two mapping functions.
 */
#include "ui/dropdown_slider.h"

#include <algorithm>
#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"

namespace {

constexpr int32_t kFineRange = 200;  // up to this range a slider step is one unit
constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kBackShade = 12;
constexpr int32_t kIconFile = 46, kSliderBackFrame = 270;

PanelManager& slider_layer() {
    return panel_manager_layer1;
}

// The sprite bank's draw target is shared state, so it is set to 0 for this one image and then put
// back.
void draw_slider_panel(int32_t x, int32_t y, int32_t, int32_t) {
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(kIconFile, kSliderBackFrame, x, y);
    sprite_bank.draw_target = kept;
}

std::array<Control, 3> slider_records = {
    control_routine(close_top_on_outside_click),
    control_scroll_bar(CONTROL_HSCROLL, 2, 2, 200, 15, value_slider, 0, draw_value_slider, 4),
    control_end(),
};
ControlList slider_list;

}  // namespace

// A stretched slider is 8/5 of the range long: 250 values give 250 + 150 = 400 positions. A range
// of 200 or less keeps its own length.
int32_t slider_extent(int32_t min, int32_t max) {
    const int32_t range = max - min;
    return range <= kFineRange ? range : range + range * 3 / 5;
}

// For 0..250, value 50 lies in the first fifth and maps to 4 * 50 = 200, the middle; value 51 maps
// to 51 + 150 = 201. An unstretched range returns the value itself, with min still included and no
// clamping.
int32_t slider_position_of_value(int32_t min, int32_t max, int32_t value) {
    const int32_t range = max - min;
    if (range <= kFineRange) return value;
    const int32_t a = std::clamp(value, min, max) - min;
    if (a == range) return slider_extent(min, max);
    return a <= range / 5 ? 4 * a : a + range * 3 / 5;
}

// For 0..250, position 200 gives 200 / 4 = 50 and position 201 gives 201 - 150 = 51. In the fine
// half the division rounds down, so positions 196 to 199 all give 49.
int32_t slider_value_of_position(int32_t min, int32_t max, int32_t position) {
    const int32_t range = max - min;
    if (range <= kFineRange) return position;
    const int32_t p = std::clamp(position, 0, slider_extent(min, max));
    return p <= slider_extent(min, max) / 2 ? min + p / 4 : min + p - range * 3 / 5;
}

void setup_dropdown_slider(int32_t min, int32_t max, int32_t value, int32_t* variable,
                           void (*callback)(int32_t)) {
    PanelManager& p = slider_layer();
    p.range_min = min;
    p.range_max = max;
    p.position = slider_position_of_value(min, max, value);
    p.target32 = variable;
    p.target16 = nullptr;
    p.callback = callback;
    // Negative label numbers mean no caption. An owner that wants one must set them after this
    // call, which clears them.
    p.label_group = p.label_index = -1;
    slider_list.refresh = 1;
}

void setup_dropdown_slider16(int32_t min, int32_t max, int16_t* variable,
                             void (*callback)(int32_t)) {
    // The shared setup clears the 16-bit target, so it is assigned only afterwards. The null
    // 32-bit target matters too, since the scroll callback tries that one first.
    setup_dropdown_slider(min, max, *variable, nullptr, callback);
    PanelManager& p = slider_layer();
    p.target16 = variable;
}

void open_dropdown_slider_at(int32_t x, int32_t y) {
    slider_layer().open_panel_at(PANEL_DROPDOWN, x, y);
    slider_list.refresh = 1;
}

void value_slider(int32_t, int32_t code, int32_t* min_out, int32_t* max_out, int32_t* position) {
    PanelManager& p = slider_layer();
    const int32_t range = p.range_max - p.range_min;
    switch (code) {
        // An unstretched slider runs from min to max, a stretched one from 0 to its extent. These
        // are the same units in which the position is kept.
        case SCROLL_FILL_RANGE:
            *min_out = range <= kFineRange ? p.range_min : 0;
            *max_out = range <= kFineRange ? p.range_max : slider_extent(p.range_min, p.range_max);
            *position = p.position;
            return;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED: {
            p.position = *position;
            const int32_t value = slider_value_of_position(p.range_min, p.range_max, p.position);
            if (p.target32)
                *p.target32 = value;
            else if (p.target16)
                *p.target16 = int16_t(value);
            return;
        }
        // Four positions make one unit of value in the fine half, so a smaller step there could
        // leave the value unchanged.
        case SCROLL_STEP_SIZE: {
            // Quarter steps in the fine half of a stretched slider, whole ones elsewhere.
            const bool fine_half =
                range > kFineRange && p.position <= slider_extent(p.range_min, p.range_max) / 2;
            *position = fine_half ? 4 : 1;
            return;
        }
        default:
            return;
    }
}

void draw_value_slider(int32_t, int32_t thumb_offset, int32_t, int32_t thumb_length,
                       int32_t pressed) {
    const PanelManager& p = slider_layer();
    const CurrentButton& b = current_button;
    const int32_t x2 = b.x + b.width - 1, y2 = b.y + b.height - 1;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, x2, y2, kBackShade);
    auto label = [&](int32_t colour) {
        if (p.label_group < 0) return;
        text_resources.draw_text_id(p.label_group, p.label_index, b.x, b.y + 4, b.width, colour,
                                    FONT_TINY, 0);
    };
    // The caption goes under the bar, which is painted over it; a bar that fills the whole width
    // therefore needs the caption drawn again, in the lit colour.
    label(kCaptionColour);
    const int32_t fill = std::min(thumb_offset + thumb_length, b.width);
    if (fill > 0)
        draw2d.fill_rect(b.x, b.y, b.x + fill - 1, y2,
                         pressed ? make_pixel(200, 170, 90) : make_pixel(150, 120, 60));
    if (fill >= b.width) label(kLitColour);
    draw2d.draw_rect(b.x, b.y, x2, y2, colour_black);
}

void register_dropdown_slider() {
    slider_list.init(slider_records);
    if (PanelDescriptor* d = PanelDescriptor::find(PANEL_DROPDOWN)) {
        d->draw = draw_slider_panel;
        d->list = &slider_list;
    }
}
