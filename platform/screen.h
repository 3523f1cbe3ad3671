#pragma once
// The screen: the display sizes on offer, the 16-bit pixel format of the shown picture, and the
// present. The engine keeps its own surfaces in plain memory; a present copies rectangles of
// them into the frame being composed and then shows that frame, waiting for the display's
// refresh so that an unpaced frame loop does not spin the processor.
//
// The backend follows the window backend: with the null window there is no screen, frames are
// composed in memory and every copy is recorded, so that tests can see what a present did.
#include <cstdint>
#include <vector>

namespace platform {

struct ScreenSize {
    int32_t width;
    int32_t height;
};

constexpr int32_t kPixelFormat555 = 0x555;
constexpr int32_t kPixelFormat565 = 0x565;

// The sizes the display offers. Under SDL's dummy driver every size is offered.
bool screen_size_offered(int32_t width, int32_t height);
// The desktop size.
ScreenSize desktop_size();

// Opens (or reopens) the screen at a size. The pixel format is 565 unless the environment
// variable OMBREVIA_PIXEL_FORMAT is "555". False when no screen can be had.
bool screen_open(int32_t width, int32_t height);
void screen_close();
bool screen_is_open();
// 0x555 or 0x565: the format of the shown picture.
int32_t screen_pixel_format();
// False while the window is hidden or minimised: nothing should be presented then.
bool screen_is_foreground();

// Copies a w x h rectangle at (sx, sy) of a 16-bit source into the composed frame at (dx, dy).
// The part outside the frame is left out.
void screen_copy(const uint16_t* source, int32_t source_pitch_bytes, int32_t sx, int32_t sy,
                 int32_t w, int32_t h, int32_t dx, int32_t dy);
// Shows the composed frame and waits for the display's next refresh. A frame that did not change
// since it was last shown is shown again only every half second (OMBREVIA_SHOW_EVERY_FRAME=1
// shows every one, to measure what a still screen saves).
void screen_flip();
// Shows the composed frame at once, without waiting for a refresh: for progress drawn between
// long steps (a loading bar), where waiting would only slow the work it reports on.
void screen_flip_now();
// Milliseconds that flips have waited for the display's refresh since the program started.
uint32_t screen_refresh_waits_ms();

// The null backend's record of what was presented (tests).
struct ScreenCopy {
    const uint16_t* source;
    int32_t sx, sy, w, h, dx, dy;
};
// Sets the sizes the null backend offers (empty: every size) and its pixel format.
void null_screen_offer(const std::vector<ScreenSize>& sizes);
void null_screen_set_format(int32_t pixel_format);
const std::vector<ScreenCopy>& null_screen_copies();
void null_screen_clear_record();
int32_t null_screen_flips();
// The composed frame (width x height pixels, rows back to back).
const std::vector<uint16_t>& screen_frame();
// The rectangles of the composed frame that changed since it was last shown: what the next show
// sends to a window whose pixels are its own (blocks of the frame, merged).
struct ScreenChange {
    int32_t x, y, w, h;
};
std::vector<ScreenChange> screen_changes();

}  // namespace platform
