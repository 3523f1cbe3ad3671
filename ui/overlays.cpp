/*
 * Keeps the overlays as records in one linked list, built from a table of 800x600 layout
 * positions, and draws the shown ones over the map. Other code switches a record by its id, and
 * the number stored there both marks it as shown and reaches the draw routine as its argument.
 * Registration has to run first, since until then a lookup finds nothing and a switch does
 * nothing.
 */
#include "ui/overlays.h"

#include <algorithm>
#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "rules/game_session.h"
#include "ui/chat_drawing.h"
#include "ui/interface_services.h"
#include "ui/overlay_contents.h"
#include "ui/screen_manager.h"

Overlay* overlay_list;
int32_t overlay_drawing;
int32_t warning_speech_latch;

namespace {

constexpr int32_t kWarningOverlay = 20;
constexpr int32_t kChatOverlay = 3;
constexpr int32_t kLayoutWidth = 800, kLayoutHeight = 600;

struct OverlayRow {
    int32_t id, x, y, anchor, shown;
};

// The overlays by id: position in the 800x600 layout, anchor flags, shown from the start.
// clang-format off
constexpr std::array<OverlayRow, 26> kOverlayRows = {{
    {0, 4, 408, ANCHOR_BOTTOM | ANCHOR_LEFT, 1},
    {1, 4, 424, ANCHOR_BOTTOM | ANCHOR_LEFT, 0},
    {2, 630, 9, ANCHOR_TOP | ANCHOR_RIGHT, 0},
    {3, 4, 367, ANCHOR_BOTTOM | ANCHOR_LEFT, 1},
    {4, 10, 403, ANCHOR_BOTTOM | ANCHOR_LEFT, 0},
    {5, 10, 367, ANCHOR_BOTTOM | ANCHOR_LEFT, 0},
    {6, 730, 9, ANCHOR_TOP | ANCHOR_RIGHT, 0},
    {7, 700, 9, ANCHOR_TOP | ANCHOR_RIGHT, 0},
    {9, 290, 225, 0, 0},
    {12, 4, 4, ANCHOR_TOP | ANCHOR_LEFT, 1},
    {14, 200, 34, ANCHOR_TOP, 0},
    {16, 400, 240, 0, 0},
    {17, 400, 30, ANCHOR_TOP, 0},
    {18, 200, 4, ANCHOR_TOP | ANCHOR_LEFT, 1},
    {19, 400, 10, ANCHOR_TOP, 0},
    {20, 725, 447, ANCHOR_BOTTOM, 0},
    {21, 400, 430, ANCHOR_BOTTOM, 0},
    {22, 660, 40, ANCHOR_RIGHT, 0},
    {23, 400, 230, 0, 0},
    {24, 770, 9, 0, 0},
    {25, 100, 10, ANCHOR_TOP, 0},
    {26, 0, 8, ANCHOR_TOP, 0},
    {27, 0, 8, ANCHOR_TOP, 0},
    {28, 400, 10, ANCHOR_TOP, 0},
    {29, 400, 10, ANCHOR_TOP, 0},
    {30, 0, 8, ANCHOR_TOP, 0},
}};
// clang-format on

std::array<Overlay, kOverlayRows.size()> overlays;

constexpr int32_t kWarningTextGroup = 10, kWarningTextBase = 9, kWarningWidth = 580;
constexpr int32_t kLitColour = 0xCCFAFF, kShadowColour = 0;

// What the player lacks before he may go on (no keep, no granary): the text ends at the anchor,
// and its line is spoken once each time the sign goes up.
void draw_warning_overlay(int32_t x, int32_t y, int32_t value) {
    const ScreenManager& sm = screen_manager;
    // Taking the sign down through set_overlay_visible also releases the calendar, which clearing
    // the shown value alone would not do.
    if (!sm.is_map_view() || game_session.game_mode == GAME_MODE_TUTORIAL) {
        set_overlay_visible(kWarningOverlay, 0);
        return;
    }
    const int32_t index = value + kWarningTextBase;
    // The height must be measured at the capped width. With x at 725 a text 300 wide starts at
    // 425, and one of 700 is held to 580 and starts at 145.
    const int32_t width = std::min(
        kWarningWidth, text_resources.text_id_width(kWarningTextGroup, index, FONT_MEDIUM));
    const int32_t height =
        text_resources.text_id_block_height(kWarningTextGroup, index, width, FONT_MEDIUM);
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 1;
    draw2d.to_map_buffer = 1;
    text_resources.draw_text_id_block_shadowed(kWarningTextGroup, index, x - width, y - height,
                                               width, kLitColour, kShadowColour, FONT_MEDIUM, 0);
    draw2d.to_map_buffer = 0;
    text_resources.draw_target = saved;
    // The routine runs on each frame the sign is up, so without the latch the line would start
    // over and over. Values other than 1 and 2 set it but speak nothing.
    if (warning_speech_latch) return;
    warning_speech_latch = 1;
    if (value == 1) fx_manager.play_speech_file("other_warning1.wav");
    if (value == 2) fx_manager.play_speech_file("other_warning2.wav");
}

// The warning that a keep or granary is missing holds the calendar while it is shown.
void note_shown(const Overlay& o) {
    if (o.id == kWarningOverlay) game_session.calendar_word = o.shown != 0 ? 1 : 0;
}

}  // namespace

void Overlay::register_overlay(Overlay& o, int32_t id, int32_t x, int32_t y, int32_t shown,
                               OverlayDraw draw, int32_t anchor) {
    o.id = id, o.x = x, o.y = y, o.shown = shown, o.draw = draw, o.anchor = anchor;
    o.time_out = -1;
    o.start_time = 0;
    // A record already linked is only refilled. Putting it in front again could make the chain
    // loop, and a walk over it would not end.
    for (Overlay* v = overlay_list; v; v = v->next)
        if (v == &o) return;
    // New records go in front, so drawing runs from the last registered to the first, and where
    // two overlap the earlier one ends on top.
    o.next = overlay_list;
    overlay_list = &o;
}

void register_overlays() {
    for (size_t i = 0; i < kOverlayRows.size(); ++i) {
        const OverlayRow& r = kOverlayRows[i];
        const OverlayDraw draw = r.id == kWarningOverlay ? draw_warning_overlay
                                 : r.id == kChatOverlay  ? draw_chat_overlay_cb
                                                         : overlay_contents(r.id);
        Overlay::register_overlay(overlays[i], r.id, r.x, r.y, r.shown, draw, r.anchor);
    }
}

Overlay* find_overlay(int32_t id) {
    for (Overlay* o = overlay_list; o; o = o->next)
        if (o->id == id) return o;
    return nullptr;
}

void set_overlay_visible(int32_t id, int32_t value) {
    Overlay* o = find_overlay(id);
    if (!o) return;
    // Setting the value it already has leaves the latch alone, so a caller may repeat itself
    // without a second speech. Going from 1 to 2 clears it.
    if (o->shown != value && id == kWarningOverlay) warning_speech_latch = 0;
    o->shown = value;
    o->time_out = -1;
    note_shown(*o);
}

void show_overlay_for(int32_t id, int32_t value, int32_t ms) {
    Overlay* o = find_overlay(id);
    if (!o) return;
    o->shown = value;
    o->time_out = ms;
    // A repeated call starts the time afresh. A negative ms sets no limit, and with 0 the overlay
    // is still drawn once, as the limit is tested after drawing.
    o->start_time = interface_now();
    note_shown(*o);
}

void toggle_overlay(int32_t id, int32_t value) {
    Overlay* o = find_overlay(id);
    if (!o) return;
    o->shown = o->shown ? 0 : value;
    o->time_out = -1;
    note_shown(*o);
}

bool is_overlay_visible(int32_t id) {
    const Overlay* o = find_overlay(id);
    return o && o->shown != 0;
}

void overlay_position(const Overlay& o, int32_t& x, int32_t& y) {
    const ScreenManager& sm = screen_manager;
    // On a 1024x768 screen the margins are 112 and 84, so an unanchored overlay at 290, 225 lands
    // at 402, 309 before the view offset is added.
    const int32_t layout_left = (display.width - kLayoutWidth) / 2;
    const int32_t layout_top = (display.height - kLayoutHeight) / 2;
    switch (o.anchor & 3) {
        case ANCHOR_TOP:
            y = o.y;
            break;
        case ANCHOR_BOTTOM: {
            y = o.y + display.height - kLayoutHeight;
            const bool panel_hidden =
                sm.current_kind == GAME_PANEL_HIDDEN || sm.current_kind == GAME_PANEL_TROOPS_HIDDEN;
            if (sm.current_view == VIEW_MAP_EDITOR ||
                (sm.current_view == VIEW_GAME && panel_hidden))
                y += kPanelRows;
            if (sm.current_view == VIEW_GAME_OBJECT_PANEL) y -= 20;
            break;
        }
        default:
            y = o.y + layout_top;
            break;
    }
    switch (o.anchor & 12) {
        case ANCHOR_LEFT:
            x = o.x;
            break;
        case ANCHOR_RIGHT:
            x = o.x + display.width - kLayoutWidth;
            break;
        default:
            x = o.x + layout_left;
            break;
    }
    // Drawing goes to the map buffer, which the window shows from this offset, so the result is a
    // place in that buffer.
    x += map_view.view_offset_x;
    y += map_view.view_offset_y;
}

void draw_visible_overlays() {
    for (Overlay* o = overlay_list; o; o = o->next) {
        if (o->shown == 0) continue;
        int32_t x, y;
        overlay_position(*o, x, y);
        overlay_drawing = 1;
        if (o->draw) draw_overlay_on_map(o->draw, x, y, o->shown);
        overlay_drawing = 0;
        // The sign is tested before the cast, which would turn -1 into a huge limit. A limit of
        // 3000 begun at 10000 holds through 13000, and the first frame after that draws the
        // overlay once more, then hides it.
        if (o->time_out >= 0 && interface_now() - o->start_time > uint32_t(o->time_out)) {
            o->shown = 0;
            note_shown(*o);
        }
    }
}
