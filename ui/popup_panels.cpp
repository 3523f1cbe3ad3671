/*
 * Opens, places, drags, draws and closes popup panels, and keeps the chain of popups on the main
 * layer. Opening finds a descriptor by id and copies it into the layer, so that moving or rounding
 * a panel leaves the registered descriptor as it was. drag_panel then handles the mouse and leaves
 * the outcome in busy, while draw_open_panel paints the frame, the contents and the controls in
 * that order. PopupStack and panel_manager call each other: the stack opens its panels with
 * keep_history set, and without it the main layer first closes the whole stack.
 */
#include "ui/popup_panels.h"

#include <algorithm>
#include <cstdio>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "ui/announcement_queue.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

// Linked through the descriptors' own next fields, so a registered descriptor must stay alive and
// at its address.
PanelDescriptor* panel_descriptor_list;
PanelManager panel_manager;
PanelManager panel_manager_layer1;
PanelManager panel_manager_layer2;
PopupStack popup_stack;

namespace {

constexpr int32_t kTile = 24;
constexpr int32_t kTitleRows = 12;
constexpr int32_t kFullStep = 32;
constexpr int32_t kGrowMsPerStep = 75;
constexpr int32_t kRoundedRows = 22;
constexpr int32_t kOutlineInset = 3;
constexpr int32_t kIdleField = 9;
constexpr int32_t kFlashGapMs = 30;

// Rounds up to a multiple of 24: 24 stays 24, 25 becomes 48, and 0 gives one whole tile.
int32_t rounded_to_tiles(int32_t n) {
    return ((n - 1) / kTile + 1) * kTile;
}

// The nine outline colours a colour kind selects; other values are 16-bit colours.
uint16_t panel_colour(int32_t colour) {
    const std::array<uint16_t*, 9> kinds = {
        &colour_black, &colour_dark_grey,  &colour_grey,     &colour_parchment, &colour_cream,
        &colour_olive, &colour_grey_green, &colour_dark_red, &colour_sky_blue};
    // Kinds count from 1, so 3 picks kinds[2], colour_grey. The table holds pointers, so the
    // colour's present value is read at each call.
    if (colour >= 1 && colour <= 9) return *kinds[size_t(colour - 1)];
    return uint16_t(colour);
}

int32_t bottom_limit() {
    return screen_manager.is_map_view() ? display.height - kPanelRows : display.height;
}

uint32_t last_flash;

}  // namespace

// ---- Descriptors ------------------------------------------------------------------------

void PanelDescriptor::register_panel(PanelDescriptor& descriptor) {
    // The check compares addresses, not ids. Linking the same descriptor twice would overwrite its
    // next field and could make the list loop on itself.
    for (PanelDescriptor* d = panel_descriptor_list; d; d = d->next)
        if (d == &descriptor) return;
    descriptor.next = panel_descriptor_list;
    panel_descriptor_list = &descriptor;
}

PanelDescriptor* PanelDescriptor::find(int32_t id) {
    for (PanelDescriptor* d = panel_descriptor_list; d; d = d->next)
        if (d->id == id) return d;
    return nullptr;
}

// Changes the registered descriptor only; a panel already open works from its copy and gets the
// new contents when it is next opened.
void PanelDescriptor::attach(int32_t id, PanelDraw draw, ControlList& list) {
    PanelDescriptor* d = find(id);
    if (!d) return;
    d->draw = draw;
    d->list = &list;
}

void apply_panel_list_layouts() {
    for (PanelDescriptor* d = panel_descriptor_list; d; d = d->next)
        if (d->list) d->list->apply_layout(0);
}

// ---- One layer --------------------------------------------------------------------------

void PanelManager::init(int32_t layer_kind) {
    *this = {};
    kind = layer_kind;
    open_id = -1;
}

// Returns true only when a panel was taken and still needs placing. Closing with -1 also returns
// false, after open_id has been set. An unknown id returns before any change, so the panel already
// open stays.
bool PanelManager::take_descriptor(int32_t id, bool keep_history) {
    const PanelDescriptor* d = id >= 0 ? PanelDescriptor::find(id) : nullptr;
    if (id >= 0 && !d) {
        // Callers pass registered ids; an unknown one is a caller's mistake, shown in the test
        // build, and opens nothing.
#ifndef NDEBUG
        std::fprintf(stderr, "popup panel %d has no descriptor\n", id);
#endif
        return false;
    }
    // close_all comes back into this layer with id -1 and keep_history true, so this branch is not
    // entered a second time.
    if (kind == PANEL_LAYER_MAIN && !keep_history && popup_stack.current != 0)
        popup_stack.close_all();
    if (open_id == PANEL_ANNOUNCEMENT && id != PANEL_ANNOUNCEMENT) {
        // The announcement ends with its panel, or the queue would wait on it for ever; a
        // waiting one then takes the layer back and nothing else opens.
        open_id = -1;
        if (announcement_queue.next(interface_now())) return false;
    }
    open_id = id;
    if (d) panel = *d;
    dragging = 0;
    // Framed dialogs round up to whole frame tiles; help pages keep their own size, which their
    // page layout is made for.
    if (id >= 0 && (panel.flags & PANEL_FLAG_FRAMED)) {
        // A width of 100 becomes 120. This happens before the caller places the panel, so centring
        // and clamping use the rounded size.
        panel.width = rounded_to_tiles(panel.width);
        panel.height = rounded_to_tiles(panel.height);
    }
    return id >= 0;
}

void PanelManager::start_open() {
    // A growing panel starts at step 0 and draw_open_panel advances it; others start at the full
    // step and are drawn without extra shade.
    open_step = panel.flags & PANEL_FLAG_GROWS ? 0 : kFullStep;
    closing = 0;
    open_time = interface_now();
    if (ControlList* list = panel.list) {
        list->walk(WALK_RESET);
        list->hover_phase = 0;
        list->hold_time = 0;
        list->refresh = 1;
    }
}

void PanelManager::open_panel(int32_t id, bool keep_history) {
    if (!take_descriptor(id, keep_history)) return;
    const int32_t w = display.width, h = display.height;
    // Layout positions are shifted by half the difference from 800x600: on a 1024x768 display x
    // 100 becomes 212 and y 50 becomes 134. Centring over a map view leaves out the bottom
    // kPanelRows rows.
    panel.x = panel.x == kPanelCentred ? w / 2 - panel.width / 2 : panel.x + (w - 800) / 2;
    if (panel.y == kPanelCentred)
        panel.y = (screen_manager.is_map_view() ? (h - kPanelRows) / 2 : h / 2) - panel.height / 2;
    else
        panel.y += (h - 600) / 2;
    start_open();
}

void PanelManager::open_panel_at(int32_t id, int32_t x, int32_t y) {
    if (!take_descriptor(id, false)) return;
    // The outer max wins, so a panel larger than the display starts at 0 and runs over the far
    // edge.
    panel.x = std::max(0, std::min(x, display.width - panel.width));
    panel.y = std::max(0, std::min(y, display.height - panel.height));
    start_open();
}

// Opens, draws and closes a panel within one call, for showing it without waiting for the usual
// drawing pass. The drawing is done each time, but the screen is updated only if more than 30 ms
// have passed since the last such update.
void PanelManager::show_panel_now(int32_t id) {
    open_panel(id, false);
    if (open_id < 1) return;
    draw_open_panel();
    if (interface_now() - last_flash > uint32_t(kFlashGapMs)) {
        last_flash = interface_now();
        int32_t x = 0, y = 0, w = 0, h = 0;
        open_panel_rect(x, y, w, h);
        display.present_rect(x, y, x + w, y + h);
    }
    open_id = -1;
}

// Gives the panel without its title strip: with a title, y 50 and height 200 become 62 and 188.
// When nothing is open the outputs are left untouched.
bool PanelManager::open_panel_rect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    if (open_id < 1) return false;
    const int32_t title = panel.flags & PANEL_FLAG_TITLE ? kTitleRows : 0;
    x = panel.x;
    y = panel.y + title;
    width = panel.width;
    height = panel.height - title;
    return true;
}

void PanelManager::drag_panel() {
    busy = 0;
    mouse_over = 0;
    if (open_id < 1) return;
    const int32_t flags = panel.flags;
    if ((flags & PANEL_FLAG_TITLE) && (flags & PANEL_FLAG_DRAGGABLE)) {
        // Only a press on the title strip starts a drag, but it then lasts until the button is
        // released, wherever the pointer goes. The grab offset keeps the panel from jumping to the
        // pointer.
        if (mouse.left_pressed && mouse.is_inside(panel.x, panel.y, panel.width, kTitleRows)) {
            dragging = 1;
            grab_x = mouse.x - panel.x;
            grab_y = mouse.y - panel.y;
        }
        if (dragging && mouse.left_down) {
            // The inner max keeps the upper bound from falling below 0, which std::clamp requires,
            // when the panel is larger than the room it has.
            panel.x = std::clamp(mouse.x - grab_x, 0, std::max(0, display.width - panel.width));
            panel.y = std::clamp(mouse.y - grab_y, 0, std::max(0, bottom_limit() - panel.height));
        } else {
            dragging = 0;
        }
    }
    if (ControlList* list = panel.list) {
        // The origin is set after the drag step, so the controls are tested at the panel's new
        // position.
        list->origin_x = panel.x;
        list->origin_y = panel.y;
        list->handle_input();
    }
    // An action that closed the layer gave it -1: the click stays taken for this frame, and
    // the next pass starts from 0.
    if (busy == -1) return;
    const int32_t view = screen_manager.current_view;
    // Outside map views, except in the briefing, an open panel takes the mouse everywhere, not
    // just over itself. The main layer does so too while a popup pauses the game.
    busy = mouse.is_inside(panel.x, panel.y, panel.width, panel.height) || dragging ||
           (!screen_manager.is_map_view() && view != VIEW_BRIEFING) ||
           (kind == PANEL_LAYER_MAIN && is_game_paused_by_popup());
    // Replaces the result above: such a panel takes the mouse only over a control.
    if (flags & PANEL_FLAG_CONTROLS_ONLY) busy = view_control_set.mouse_on_control;
    if (flags & PANEL_FLAG_PASS_THROUGH) {
        if (busy && open_id != PANEL_HELP_BRIEFING) mouse_over = 1;
        busy = 0;
    }
}

void PanelManager::draw_open_panel() {
    if (open_id == -1 || open_id == 0) return;
    const int32_t w = std::min(panel.width, display.width - panel.x);
    const int32_t flags = panel.flags;
    // The cap at 32 lets the shade passed to the tiled box, kFullStep - open_step, end at exactly
    // 0.
    if ((flags & PANEL_FLAG_GROWS) && open_step < kFullStep)
        open_step =
            std::min(kFullStep, open_step + int32_t(interface_now() - open_time) / kGrowMsPerStep);
    // The frame goes where the contents go: over a map view into the map buffer at the view's
    // offset, elsewhere onto the screen (its tiles too, whatever target the view left).
    {
        // The canvas lives only in this block, so the targets are put back before the draw
        // callback runs. The callback gets plain screen coordinates and needs its own canvas to
        // draw over a map.
        const PanelCanvas c;
        draw_panel_frame(panel.x + c.dx, panel.y + c.dy, w);
    }
    const int32_t title = flags & PANEL_FLAG_TITLE ? kTitleRows : 0;
    if (panel.draw) panel.draw(panel.x, panel.y + title, w, panel.height - title);
    if (ControlList* list = panel.list) {
        // The list's origin is the panel's top edge including the title, unlike the callback's y,
        // which starts below it.
        list->origin_x = panel.x;
        list->origin_y = panel.y;
        list->walk(WALK_DRAW);
        list->update();
    }
}

// The panel's decorations and frame, at (x, y) of the current target.
void PanelManager::draw_panel_frame(int32_t x, int32_t y, int32_t w) const {
    int32_t h = panel.height;
    const int32_t flags = panel.flags;
    const uint16_t colour = panel_colour(panel.colour);
    if (flags & PANEL_FLAG_TITLE) {
        draw2d.fill_rect(x, y, x + w - 1, y + kTitleRows - 1, colour_olive);
        y += kTitleRows;
        h -= kTitleRows;
    }
    if (flags & PANEL_FLAG_FILL) draw2d.fill_rect(x, y, x + w - 1, y + h - 1, colour);
    if (flags & PANEL_FLAG_DARKEN) draw2d.darken_rect(x, y, x + w - 1, y + h - 1);
    if (flags & PANEL_FLAG_ROUNDED_DARKEN)
        draw2d.darken_rounded_rect(x, y, x + w - 1, y + h - 1, kRoundedRows);
    // A help page's panel gives the help viewer its page rectangle as it draws the page.
    if (flags & PANEL_FLAG_ROUNDED_FILL)
        draw2d.fill_rounded_rect(x, y, x + w - 1, y + h - 1, colour, kRoundedRows);
    if (flags & PANEL_FLAG_ROUNDED_OUTLINE) {
        // The grey shape is painted first and the panel colour over it, inset by 3 pixels, which
        // leaves a 3-pixel border.
        draw2d.fill_rounded_rect(x, y, x + w - 1, y + h - 1, colour_dark_grey, kRoundedRows);
        draw2d.fill_rounded_rect(x + kOutlineInset, y + kOutlineInset, x + w - 1 - kOutlineInset,
                                 y + h - 1 - kOutlineInset, colour, kRoundedRows);
    }
    if (flags & (PANEL_FLAG_FRAMED | PANEL_FLAG_HELP_PAGE))
        draw2d.draw_tiled_box_shaded(x, y, w, h, kFullStep - open_step);
}

// ---- Panel list routines ----------------------------------------------------------------

namespace {
void close_on_outside_click(PanelManager& layer) {
    int32_t x, y, w, h;
    if (!layer.open_panel_rect(x, y, w, h)) return;
    // A right press closes the panel wherever it lands; a left press does so only outside the
    // rectangle.
    if (!mouse.right_pressed && !(mouse.left_pressed && !mouse.is_inside(x, y, w, h))) return;
    layer.open_panel(-1, true);
    if (layer.callback) layer.callback(0);
    // Set after the callback and read by drag_panel once handle_input returns, so that it does not
    // work out busy again for a closed panel.
    layer.busy = -1;
}
}  // namespace

void close_top_on_outside_click(int32_t) {
    close_on_outside_click(panel_manager_layer1);
}
void close_main_on_outside_click(int32_t) {
    close_on_outside_click(panel_manager);
}

void pick_choice(int32_t entry) {
    PanelManager& p = panel_manager;
    // Rows past the end of the list are ignored and leave the panel open.
    if (entry >= p.entry_count) return;
    if (p.target32) *p.target32 = entry;
    p.position = entry;
    // Closing comes before the callback, so a panel that the callback opens on this layer is not
    // closed again.
    p.open_panel(-1, true);
    if (p.callback) p.callback(entry);
}

void spend_panel_click() {
    panel_manager.busy = -1;
    mouse.clear_clicks();
}

// ---- The popup stack --------------------------------------------------------------------

void PopupStack::init() {
    *this = {};
}

void PopupStack::open_popup(int32_t id) {
    // Checked before the stack changes, or current would name a popup that never opened.
    if (!PanelDescriptor::find(id)) {
#ifndef NDEBUG
        std::fprintf(stderr, "popup %d has no descriptor\n", id);
#endif
        return;
    }
    if (current == 0) {
        // Only the first popup saves the active edit field; going on from popup to popup keeps the
        // one the view had.
        saved_field = edit_boxes.active;
        if (saved_field != 0) edit_boxes.clear_text();
        edit_boxes.editing = 0;
    }
    if (id == current) return;
    // Drops the oldest entry. With current 9 and history 7, 0, 0, 0, 0, opening 11 gives 9, 7, 0,
    // 0, 0. The first popup pushes 0, which go_back takes as the end.
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = current;
    current = id;
    panel_manager.open_panel(id, true);
}

// Gives editing back to the saved field before closing; close_current alone does not.
void PopupStack::close_all() {
    edit_boxes.begin_edit(saved_field);
    if (saved_field != 0 && saved_field != kIdleField) edit_boxes.clear_text();
    close_current();
}

void PopupStack::close_current() {
    current = 0;
    panel_manager.open_panel(-1, true);
    clear_history();
    // A one-time request: it is cleared here, so the next popup has to set it again.
    if (redraw_on_close) {
        view_redraw_request = 1;
        redraw_on_close = 0;
    }
}

void PopupStack::go_back() {
    const int32_t previous = history[0];
    std::copy(history.begin() + 1, history.end(), history.begin());
    history.back() = 0;
    if (previous == 0) return close_all();
    // Set directly, not through open_popup, which would push the popup being left back onto the
    // history.
    current = previous;
    panel_manager.open_panel(previous, true);
}

PanelCanvas::PanelCanvas()
    : kept_text_(text_resources.draw_target),
      kept_buffer_(draw2d.to_map_buffer),
      kept_sprites_(sprite_bank.draw_target) {
    const bool over_map = screen_manager.is_map_view();
    draw2d.to_map_buffer = over_map ? 1 : 0;
    text_resources.draw_target = over_map ? 1 : 0;
    sprite_bank.draw_target = over_map ? 1 : 0;
    dx = over_map ? map_view.view_offset_x : 0;
    dy = over_map ? map_view.view_offset_y : 0;
}

PanelCanvas::~PanelCanvas() {
    text_resources.draw_target = kept_text_;
    draw2d.to_map_buffer = kept_buffer_;
    sprite_bank.draw_target = kept_sprites_;
}
