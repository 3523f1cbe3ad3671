// The tutorial's blinking arrow: ten frames of a gold arrow pointing down, each a little
// brighter or dimmer, and ten of a glint that runs down its shaft over them. The tip stands at
// (36, 101) of the picture, where the hint box's drawing expects it.
#include "tools/datagen/art.h"

namespace {

constexpr int kWidth = 72, kHeight = 104, kTipX = 36, kTipY = 101;
constexpr int kShaftHalf = 9, kShaftTop = 4, kHeadTop = 58, kHeadHalf = 30;

void arrow_shape(Canvas16& c, int inset, uint16_t colour) {
    c.fill_rect(kTipX - kShaftHalf + inset, kShaftTop + inset, 2 * (kShaftHalf - inset),
                kHeadTop - kShaftTop, colour);
    const int xs[] = {kTipX - kHeadHalf + 2 * inset, kTipX + kHeadHalf - 2 * inset, kTipX};
    const int ys[] = {kHeadTop, kHeadTop, kTipY - 2 * inset};
    c.fill_polygon(xs, ys, 3, colour);
}

}  // namespace

bool is_tutorial_arrow_frame(int file_number, int frame) {
    return file_number == 172 && frame >= 261 && frame <= 280;
}

Canvas16 draw_tutorial_arrow_frame(int frame) {
    Canvas16 c(kWidth, kHeight, CANVAS_KEY);
    const int phase = (frame - 261) % 10;
    if (frame <= 270) {
        // Brightest in the middle of the blink.
        const int glow = 5 - (phase > 5 ? phase - 5 : 5 - phase);
        arrow_shape(c, 0, rgb555(60, 40, 10));
        arrow_shape(c, 3, rgb555(200 + 10 * glow, 150 + 15 * glow, 30 + 10 * glow));
        return c;
    }
    const int y = kShaftTop + 4 + phase * (kTipY - kShaftTop - 16) / 10;
    c.fill_rect(kTipX - 3, y, 6, 6, rgb555(255, 250, 220));
    return c;
}
