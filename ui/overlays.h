#pragma once
// Overlays: small read-outs drawn over the map views after the map (the date, chat lines, hints,
// the pause sign, network and debug read-outs). Each is a registered record with a position,
// anchor flags, a draw callback and a shown value; code anywhere switches them by id, optionally
// for a limited time. Their contents are drawn by the parts that own them.
#include <cstdint>

using OverlayDraw = void (*)(int32_t x, int32_t y, int32_t value);

enum : int32_t {
    ANCHOR_TOP = 1,
    ANCHOR_BOTTOM = 2,
    ANCHOR_LEFT = 4,
    ANCHOR_RIGHT = 8,
};

struct Overlay {
    int32_t x, y;
    int32_t id;
    int32_t shown;  // 0 hidden; any other value is handed to the draw callback
    uint32_t start_time;
    int32_t time_out;  // ms, -1 none
    OverlayDraw draw;
    int32_t anchor;
    Overlay* next;

    static void register_overlay(Overlay& overlay, int32_t id, int32_t x, int32_t y, int32_t shown,
                                 OverlayDraw draw, int32_t anchor);
};
extern Overlay* overlay_list;
// Registers the 26 overlays with the callbacks their owners have given so far.
void register_overlays();

Overlay* find_overlay(int32_t id);
void set_overlay_visible(int32_t id, int32_t value);
void show_overlay_for(int32_t id, int32_t value, int32_t ms);
void toggle_overlay(int32_t id, int32_t value);
bool is_overlay_visible(int32_t id);
// The screen position of an overlay for the current view and screen size.
void overlay_position(const Overlay& overlay, int32_t& x, int32_t& y);
void draw_visible_overlays();
// Set while an overlay draws (its text goes over the map view).
extern int32_t overlay_drawing;
// The warning sign's spoken line plays once per showing.
extern int32_t warning_speech_latch;
