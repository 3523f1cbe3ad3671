/*
 * Runs the map editor's screen: the bottom panel of tools and the strokes those tools make on the
 * map. Button presses settle in placement_mode and editor_tools. Each frame
 * handle_editor_map_tools reads both, previews the tool while the left button is up and, while it
 * is held, sends chores for newly entered tiles through fill_editor_tool_chore and issue_chore.
 * The control records draw the buttons and route their presses. draw_panel keeps a snapshot of
 * what it showed, and draw_map_editor_marks compares against it to ask for a repaint.
 * register_map_editor_view has to run before open_map_editor_view switches to the view.
 */
#include "ui/map_editor_view.h"

#include <algorithm>
#include <cstdio>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/scenario.h"
#include "ui/build_menu.h"
#include "ui/controls.h"
#include "ui/game_view_input.h"
#include "ui/game_views.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/minimap.h"
#include "ui/overlays.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/world_map.h"

// Starts with the largest brush, size 7 and so radius 3, a free line and no last tile. reset()
// repeats the same values, so a change to one belongs in both.
EditorTools editor_tools = {7, 3, 0, 0, 0, 0, -1, 0};

void EditorTools::reset() {
    *this = {7, 3, 0, 0, 0, 0, -1, 0};
}

namespace {

constexpr int32_t kMaxBrush = 7;
// A rock's look and size are packed into one item number, look + 4 * brush radius. With look 3 and
// brush 5 (radius 2) that gives 3 + 8 = 11.
constexpr int32_t kFirstRock = 205, kLastRock = 209, kRockLooks = 4;
constexpr int32_t kSignpost = 59, kPond = 325, kLargePond = 327;
constexpr int32_t kRaiseTool = 2, kLowerTool = 3, kEraseTool = 39;
constexpr int32_t kMapItemObject = 20;
constexpr int32_t kCrowdedChimps = 9800, kCrowdedOverlay = 29, kEditorOverlay = 21;
constexpr int32_t kPlacingPlayer = 1;
// The brush marks are land feature tiles; the preview's frames 56.. land on them.
constexpr int32_t kBrushMarkFile = 12, kBrushMarkFirstOffset = 150, kFirstPreviewFrame = 56;

bool is_rock_tool(int32_t mode) {
    return mode >= kFirstRock && mode <= kLastRock;
}

// A tool's caption on its button and on the panel line.
struct ToolName {
    int32_t mode;
    const char* name;
};
// Signpost and Erase are missing here because tool_name answers for them before it searches. Any
// other mode without a row gets an empty caption.
constexpr std::array<ToolName, 46> kToolNames = {{
    {2, "Raise"},
    {3, "Lower"},
    {21, "Minimum"},
    {16, "Maximum"},
    {23, "Smooth"},
    {36, "Mountain"},
    {37, "Hill"},
    {47, "Mid plain"},
    {48, "High plain"},
    {18, "Pebbles"},
    {340, "Stones"},
    {10, "Rocks"},
    {12, "Boulders"},
    {5, "Dirt"},
    {7, "Grass"},
    {19, "Land"},
    {341, "Iron"},
    {40, "Chestnut"},
    {41, "Oak"},
    {42, "Pine"},
    {43, "Birch"},
    {130, "Shrub 1"},
    {153, "Shrub 2"},
    {154, "Shrub 3"},
    {155, "Shrub 4"},
    {156, "Shrub 5"},
    {135, "Bush"},
    {220, "Deer"},
    {221, "Wolves"},
    {222, "Rabbits"},
    {223, "Bears"},
    {225, "Seagulls"},
    {224, "Crows"},
    {4, "Sea"},
    {8, "Beach"},
    {17, "Marsh"},
    {49, "Oil"},
    {14, "River"},
    {15, "Ford"},
    {kPond, "Pond"},
    {kLargePond, "Large pond"},
    {205, "Rock 1"},
    {206, "Rock 2"},
    {207, "Rock 3"},
    {208, "Rock 4"},
    {209, "Rock 5"},
}};

const char* tool_name(int32_t mode) {
    if (mode == kSignpost) return "Signpost";
    if (mode == kEraseTool) return "Erase";
    for (const ToolName& t : kToolNames)
        if (t.mode == mode) return t.name;
    return "";
}

// The tool list ends at its first 0. tool_at and the callers of editor_panel_tools rely on that,
// so at most eleven of the twelve places can hold tools.
struct EditorPanel {
    int32_t kind;
    const char* name;
    std::array<int32_t, 12> tools;
};
// The two Features panels differ only in the signpost, which the multiplayer one leaves out. Each
// kind in kSelectorKinds needs a row here, since draw_selector uses the result of panel_of without
// a null test.
constexpr std::array<EditorPanel, 7> kPanels = {{
    {EDITOR_PANEL_HEIGHT, "Height", {2, 3, 21, 16, 23, 36, 37, 47, 48, 0}},
    {EDITOR_PANEL_LAND, "Land", {18, 340, 10, 12, 5, 7, 19, 341, 0}},
    {EDITOR_PANEL_OBJECTS, "Objects", {40, 41, 42, 43, 130, 153, 154, 155, 156, 135, 0}},
    {EDITOR_PANEL_ANIMALS, "Animals", {220, 221, 222, 223, 225, 224, 0}},
    {EDITOR_PANEL_WATER, "Water", {4, 8, 17, 49, 14, 15, kPond, kLargePond, 0}},
    {EDITOR_PANEL_FEATURES, "Features", {205, 206, 207, 208, 209, kSignpost, 0}},
    {EDITOR_PANEL_FEATURES_MULTIPLAYER, "Features", {205, 206, 207, 208, 209, 0}},
}};

const EditorPanel* panel_of(int32_t kind) {
    for (const EditorPanel& p : kPanels)
        if (p.kind == kind) return &p;
    return nullptr;
}

// A chore's argument words after x and y, with how many the chore carries.
void set_words(int32_t chore_x, int32_t chore_y, std::initializer_list<int32_t> words) {
    auto& a = net_session.chore_args;
    // Clearing all six words first keeps arguments of an earlier chore from going out with this
    // one. Words {7, -1} for tile (10, 20) become {10, 20, 7, -1, 0, 0}, and words beyond the
    // sixth place are dropped.
    a = {chore_x, chore_y, 0, 0, 0, 0};
    size_t i = 2;
    for (int32_t w : words)
        if (i < a.size()) a[i++] = w;
}

// ---- The panel ---------------------------------------------------------------------------

constexpr int32_t kPanelTop = 472;
constexpr int32_t kButtonWidth = 80, kButtonHeight = 24, kGap = 4;
constexpr int32_t kSelectorY = kPanelTop + 6;
constexpr int32_t kToolY = kSelectorY + kButtonHeight + 8;
// Six columns of 84 pixels starting at 20 end at 524, and 8 more put the side buttons at 532. They
// end at 632, so the row still fits a screen 640 wide.
constexpr int32_t kSideX = 20 + 6 * (kButtonWidth + kGap) + 8, kSideWidth = 100;
constexpr int32_t kLineX = 20, kLineY = 424, kLineWidth = 400;

int32_t origin_x() {
    // Centres an interface 800 wide: a 1024 display gives 112. In 640x480 the same sum would be
    // -80 and push the left buttons off the screen, so 0 is used.
    return display.screen_mode == SCREEN_MODE_640X480 ? 0 : (display.width - 800) / 2;
}
int32_t origin_y() {
    // Measured from the bottom, so the panel keeps its 128 pixels at any height: 768 gives 168 and
    // a panel top of 640. At 480 the origin is -120 and the panel top 352.
    return display.height - 600;
}

bool panel_hidden() {
    const int32_t kind = screen_manager.current_kind;
    return kind == GAME_PANEL_HIDDEN || kind == GAME_PANEL_TROOPS_HIDDEN;
}

constexpr std::array<int32_t, 6> kSelectorKinds = {EDITOR_PANEL_HEIGHT,  EDITOR_PANEL_LAND,
                                                   EDITOR_PANEL_OBJECTS, EDITOR_PANEL_ANIMALS,
                                                   EDITOR_PANEL_WATER,   EDITOR_PANEL_FEATURES};

void draw_selector(int32_t kind) {
    // The disabled flag is written on every draw, in both directions, so a button hidden with the
    // panel comes back to life when the panel does.
    current_button.disabled = panel_hidden();
    if (current_button.disabled) return;
    const int32_t shown = screen_manager.current_kind;
    // On a multiplayer map the panel shown carries the other Features kind, which would never
    // equal this button's own. Without the second test the button would stay unmarked.
    const bool chosen = shown == kind || (kind == EDITOR_PANEL_FEATURES &&
                                          shown == EDITOR_PANEL_FEATURES_MULTIPLAYER);
    draw_caption_button(panel_of(kind)->name, current_button.lit != 0, chosen, false);
}

// A tool button's argument is its place on the panel shown.
int32_t tool_at(int32_t place) {
    const EditorPanel* p = panel_of(screen_manager.current_kind);
    if (p == nullptr) return 0;
    // Walks from the start instead of reading the place directly, so a place behind the
    // terminating 0 also yields 0. Place 9 on the Water panel stops at index 8. The caller must
    // keep place below 12; the records use 0 to 10.
    for (int32_t i = 0; i <= place; ++i)
        if (p->tools[size_t(i)] == 0) return 0;
    return p->tools[size_t(place)];
}

void draw_tool_button(int32_t place) {
    // Mode 0 stands both for a hidden panel and for a place the shown panel does not fill. In
    // either case the button is disabled and nothing is drawn.
    const int32_t mode = panel_hidden() ? 0 : tool_at(place);
    current_button.disabled = mode == 0;
    if (mode == 0) return;
    draw_caption_button(tool_name(mode), current_button.lit != 0, placement_mode == mode, false);
}

void on_tool_button(int32_t place) {
    if (const int32_t mode = tool_at(place)) press_editor_tool_button(mode);
}

constexpr int32_t kToTheBuildings = -101, kTerrainMark = -100;

void draw_buildings_button(int32_t) {
    current_button.disabled = panel_hidden();
    if (current_button.disabled) return;
    draw_caption_button("Buildings", current_button.lit != 0, false, false);
}

// Beside it, the mark of the tools the editor shows; it does nothing.
void draw_terrain_mark(int32_t) {
    current_button.disabled = panel_hidden();
    if (current_button.disabled) return;
    draw_caption_button("Terrain", false, true, false);
}

void draw_side_button(int32_t argument) {
    current_button.disabled = panel_hidden();
    if (current_button.disabled) return;
    char caption[32];
    bool chosen = false;
    switch (argument) {
        // Both brush records carry this argument, the right-click one included, so they draw the
        // same caption.
        case EDITOR_BUTTON_BRUSH_UP:
            std::snprintf(caption, sizeof caption, "Brush %d", editor_tools.brush_size);
            break;
        case EDITOR_BUTTON_LINE_LOCK:
            std::snprintf(caption, sizeof caption, "%s",
                          editor_tools.line_lock == 0   ? "Line: free"
                          : editor_tools.line_lock == 1 ? "Line: row"
                                                        : "Line: column");
            chosen = editor_tools.line_lock != 0;
            break;
        case kEraseTool:
            std::snprintf(caption, sizeof caption, "Erase");
            chosen = placement_mode == kEraseTool;
            break;
        default:
            std::snprintf(caption, sizeof caption, "Menu");
            break;
    }
    draw_caption_button(caption, current_button.lit != 0, chosen, false);
}

void on_brush_right(int32_t) {
    // The record's own argument is ignored: it is EDITOR_BUTTON_BRUSH_UP for the sake of
    // draw_side_button, and the right click has to step the brush the other way.
    press_editor_tool_button(EDITOR_BUTTON_BRUSH_DOWN);
}

void draw_panel_line() {
    char line[96];
    if (placement_mode != 0)
        std::snprintf(line, sizeof line, "Tool: %s  (brush %d)", tool_name(placement_mode),
                      editor_tools.brush_size);
    else
        std::snprintf(line, sizeof line, "Map editor: choose a tool");
    // The text goes into the map buffer, so both drawing targets are switched for this one call
    // and put back afterwards. Left switched, later interface drawing would land in the map buffer
    // too.
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 1;
    draw2d.to_map_buffer = 1;
    // Inside the map buffer the visible part starts at the view offset, so the offset is added to
    // keep the line at a fixed place on the screen.
    text_resources.draw_string(line, origin_x() + kLineX + map_view.view_offset_x,
                               origin_y() + kLineY + map_view.view_offset_y, kLineWidth, 0xFFFFFF,
                               FONT_SMALL, 0);
    draw2d.to_map_buffer = 0;
    text_resources.draw_target = saved;
}

// What the panel shows that can change while the mouse rests on the map, where the interface is
// drawn only when asked: a frame that finds it changed since the panel was drawn asks for a full
// pass.
struct PanelShown {
    // The default kind of -1 matches no panel, so before the first draw the snapshot differs from
    // any panel state and a full pass is requested.
    int32_t kind = -1, placement = 0, brush = 0, line_lock = 0;
    // Bit n: control record n of the view's list is under the mouse or held down.
    uint64_t lit = 0;
    // The defaulted comparison covers every field, so a new field takes part at once, provided
    // panel_now fills it.
    bool operator==(const PanelShown&) const = default;
};
PanelShown panel_drawn;

// Declared ahead because draw_panel needs it, while its body reads editor_records, which in turn
// name the draw routines above them.
PanelShown panel_now();

void draw_panel() {
    if (panel_hidden()) return;
    const int32_t x = origin_x(), y = origin_y();
    // Taken at the moment of drawing, so that draw_map_editor_marks compares against what is
    // really on the screen. A hidden panel returns earlier and leaves the old snapshot.
    panel_drawn = panel_now();
    draw2d.to_map_buffer = 0;
    if (display.width > 800) draw_edge_pictures(false, false);
    // The panel's 800 pixels are clipped to the display: at 1024 wide the box runs from 112 to
    // 911, at 640 from 0 to 639.
    draw2d.fill_rect(std::max(0, x), y + kPanelTop, std::min(display.width, x + 800) - 1,
                     display.height - 1, colour_black);
    draw2d.draw_rect(std::max(0, x), y + kPanelTop, std::min(display.width, x + 800) - 1,
                     display.height - 1, colour_olive);
    // The fill above covered the minimap's square: it is put back every frame, not only when
    // the view moves.
    minimap.redraw = 1;
    minimap_update_panel();
}

// ---- Routines of the view's list ---------------------------------------------------------

void routine_gesture(int32_t) {
    track_right_gesture();
}
void routine_tools(int32_t) {
    handle_editor_map_tools();
}
void routine_wall(int32_t) {
    drag_wall_line();
}
void routine_placement(int32_t) {
    handle_map_placement();
}
void routine_scroll(int32_t) {
    scroll_map_view();
}

constexpr Control selector(int32_t i) {
    return control_record(CONTROL_BUTTON, 20 + i * (kButtonWidth + kGap), kSelectorY, kButtonWidth,
                          kButtonHeight, switch_editor_panel, kSelectorKinds[size_t(i)],
                          draw_selector, 0, DRAW_KIND_PLAIN, -1, -1);
}
constexpr Control tool_button(int32_t place) {
    // Six tools to a row: place 10 falls in column 4 of the second row, at x = 20 + 4 * 84 = 356
    // and y = 510 + 28 = 538. The third row, at 566, belongs to the Terrain and Buildings buttons.
    return control_record(CONTROL_BUTTON, 20 + (place % 6) * (kButtonWidth + kGap),
                          kToolY + (place / 6) * (kButtonHeight + kGap), kButtonWidth,
                          kButtonHeight, on_tool_button, place, draw_tool_button, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}
constexpr Control side_button(int32_t row, int32_t kind, ControlAction action, int32_t argument) {
    return control_record(kind, kSideX, kSelectorY + row * (kButtonHeight + kGap), kSideWidth,
                          kButtonHeight, action, argument, draw_side_button, 0, DRAW_KIND_PLAIN, -1,
                          -1);
}
constexpr Control minimap_button() {
    const ScreenRect& r = layout::kEditorMinimap;
    return control_record(CONTROL_REPEAT_BUTTON, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1,
                          click_minimap_button, 12345, nullptr, 0, DRAW_KIND_NONE, -1, -1);
}

// Eleven tool buttons are enough for the longest panel, Objects with ten tools. A panel with more
// than eleven needs further tool_button records, and the array size counts the closing control_end
// too.
std::array<Control, 31> editor_records = {
    control_record(CONTROL_SCROLL_ROUTINE, 0, 0, 0, 0, routine_scroll, 0, nullptr, 0,
                   DRAW_KIND_NONE),
    control_routine(routine_gesture),
    control_routine(routine_tools),
    control_routine(routine_wall),
    control_routine(routine_placement),
    selector(0),
    selector(1),
    selector(2),
    selector(3),
    selector(4),
    selector(5),
    tool_button(0),
    tool_button(1),
    tool_button(2),
    tool_button(3),
    tool_button(4),
    tool_button(5),
    tool_button(6),
    tool_button(7),
    tool_button(8),
    tool_button(9),
    tool_button(10),
    // The brush button: a left click makes the brush bigger, a right click smaller.
    side_button(0, CONTROL_BUTTON, press_editor_tool_button, EDITOR_BUTTON_BRUSH_UP),
    side_button(0, CONTROL_RIGHT_BUTTON, on_brush_right, EDITOR_BUTTON_BRUSH_UP),
    side_button(1, CONTROL_BUTTON, press_editor_tool_button, EDITOR_BUTTON_LINE_LOCK),
    side_button(2, CONTROL_BUTTON, press_editor_tool_button, kEraseTool),
    side_button(3, CONTROL_BUTTON, press_editor_tool_button, EDITOR_BUTTON_MENU),
    // Under the tools: the way to the build menu's pages, where the map's buildings and troops
    // are placed.
    control_record(CONTROL_BUTTON, 20 + 5 * (kButtonWidth + kGap),
                   kToolY + 2 * (kButtonHeight + kGap), kButtonWidth, kButtonHeight,
                   press_menu_bar_button, kToTheBuildings, draw_buildings_button, 0,
                   DRAW_KIND_PLAIN, -1, -1),
    control_record(CONTROL_BUTTON, 20 + 4 * (kButtonWidth + kGap),
                   kToolY + 2 * (kButtonHeight + kGap), kButtonWidth, kButtonHeight,
                   press_menu_bar_button, kTerrainMark, draw_terrain_mark, 0, DRAW_KIND_PLAIN, -1,
                   -1),
    minimap_button(),
    control_end(),
};
ControlList editor_list;
View editor_view;

void enter_map_editor_view() {
    // The kept panel comes back; a tool survives only a hidden panel.
    EditorTools& t = editor_tools;
    t.brush_radius = t.brush_size / 2;
    t.last_tile = -1;
    // A tool chosen on one panel would otherwise stay active under a panel that does not show it.
    // With the panel hidden there is no button to choose it again, so there it is kept.
    if (screen_manager.current_kind != GAME_PANEL_HIDDEN) placement_mode = 0;
    // Hidden only until the next run of handle_editor_map_tools, which sets this overlay afresh
    // from the number of live chimps.
    set_overlay_visible(kCrowdedOverlay, 0);
    set_overlay_visible(kEditorOverlay, 1);
    view_redraw_request = 1;
}

void frame_map_editor_view() {
    // The interface origin is the panel's too: the frames that leave this pass out update the
    // minimap's square from it and present it from there.
    view_control_set.origin_x = editor_list.origin_x = origin_x();
    view_control_set.origin_y = editor_list.origin_y = origin_y();
    draw_panel();
}

PanelShown panel_now() {
    // Each record takes one bit of the 64-bit lit word. A longer list would shift past its end,
    // which is undefined, so the build stops here instead.
    static_assert(std::tuple_size_v<decltype(editor_records)> <= 64);
    PanelShown s;
    s.kind = screen_manager.current_kind;
    s.placement = placement_mode;
    s.brush = editor_tools.brush_size;
    s.line_lock = editor_tools.line_lock;
    for (size_t i = 0; i < editor_records.size(); ++i)
        if (editor_records[i].hovered || editor_records[i].pressed) s.lit |= uint64_t(1) << i;
    return s;
}

}  // namespace

void draw_map_editor_marks() {
    if (panel_hidden()) {
        // Without a panel the fast pass would still put the minimap over the full-height map.
        if (screen_manager.current_kind == GAME_PANEL_TROOPS_HIDDEN)
            screen_manager.redraw_counter = 1;
        return;
    }
    draw_panel_line();
    // A control the mouse is on is drawn lit, and its tip shown, as it changes.
    if (view_control_set.mouse_on_control || !(panel_now() == panel_drawn))
        screen_manager.redraw_counter = 1;
}

const std::array<int32_t, 12>& editor_panel_tools(int32_t kind) {
    static constexpr std::array<int32_t, 12> kNone = {};
    const EditorPanel* p = panel_of(kind);
    // kNone is static so that the returned reference stays valid after the call. An unknown kind
    // therefore reads as a panel whose list ends at once.
    return p ? p->tools : kNone;
}

// Works from the current brush and rock state without changing either. The chore arguments are
// overwritten only when a chore type is returned; on -1 they keep their previous contents.
int32_t fill_editor_tool_chore(int32_t mode, int32_t x, int32_t y) {
    const int32_t size = editor_tools.brush_size;
    // The terrain painter: a logic flag and a ground kind.
    const auto paint = [&](int32_t flag, int32_t kind) {
        // Each caller gives either a flag or a kind and leaves the other 0: Sea sends flag 1 with
        // kind 0, Grass flag 0 with kind 1.
        set_words(x, y, {size, flag, kind});
        return int32_t(CHORE_EDITOR_PAINT_TERRAIN);
    };
    switch (mode) {
        case 2:
        case 3:
            set_words(x, y, {size, mode == kRaiseTool ? 1 : -1});
            return CHORE_EDITOR_RAISE_LOWER;
        case 4:
            return paint(1, 0);
        case 5:
            set_words(x, y, {size});
            return CHORE_EDITOR_CLEAR_TERRAIN;
        case 7:
            return paint(0, 1);
        case 8:
            return paint(0, 32);
        case 10:
            return paint(0x80, 0);
        case 12:
            return paint(0x20000, 0);
        case 14:
            return paint(0x100000, 0);
        case 15:
            return paint(0x200000, 0);
        case 16:
            return paint(0x80000, 0);
        case 17:
            return paint(0x20000000, 0);
        case 18:
            return paint(0, 2);
        case 19:
            return paint(0, 16);
        case 49:
            // This flag is the top bit, so it travels as a negative int32_t. The cast keeps the
            // bit pattern, and a receiver has to treat the word as bits and not as a quantity.
            return paint(int32_t(0x80000000u), 0);
        case 340:
            return paint(0, 64);
        case 341:
            // The iron kind goes out as its unsigned byte.
            return paint(0, 128);
        case 21:
            set_words(x, y, {size, 0});
            return CHORE_EDITOR_SET_HEIGHT;
        case 23:
            set_words(x, y, {size, 1});
            return CHORE_EDITOR_SMOOTH;
        case 36:
        case 37:
            // The word after the tile is a fixed 5 or 3 depending on the tool, not the brush size,
            // so the brush setting has no effect on these two.
            set_words(x, y, {mode == 36 ? 5 : 3});
            return CHORE_EDITOR_FLOOD;
        case kEraseTool:
            set_words(x, y, {size});
            return CHORE_EDITOR_ERASE;
        case 47:
        case 48:
            set_words(x, y, {size, mode == 47 ? 4 : 8});
            return CHORE_EDITOR_SET_PLATEAU;
        default:
            break;
    }
    const bool planted =
        (mode >= 40 && mode <= 43) || mode == 130 || mode == 135 || (mode >= 153 && mode <= 156);
    if (planted) {
        // The tool mode itself is sent as the object to place, and the brush size is not part of
        // the order.
        set_words(x, y, {mode, 0});
        return CHORE_EDITOR_PLACE_OBJECT;
    }
    if (is_rock_tool(mode)) {
        // Uses the same sum as the preview in handle_editor_map_tools, so the rock placed is the
        // one the cursor showed. Both have to change together.
        set_words(
            x, y,
            {kMapItemObject, editor_tools.rock_counter + kRockLooks * editor_tools.brush_radius});
        return CHORE_EDITOR_PLACE_OBJECT;
    }
    if (mode >= 220 && mode <= 225) {
        set_words(x, y, {mode});
        return CHORE_SPAWN_ANIMALS;
    }
    return -1;
}

void switch_editor_panel(int32_t kind) {
    ScreenManager& sm = screen_manager;
    // Kind -1 is a request for the game menu and not a panel. While a popup is already open it
    // does nothing.
    if (kind == -1) {
        if (popup_stack.current == 0) panel_manager.open_panel(PANEL_GAME_MENU, false);
        return;
    }
    // Swapped before the comparison below, so pressing Features again on a multiplayer map is
    // recognised as the panel already shown.
    if (kind == EDITOR_PANEL_FEATURES && scenario.editor_multiplayer_map)
        kind = EDITOR_PANEL_FEATURES_MULTIPLAYER;
    // Pressing the button of the panel already shown leaves here, before the tool is cleared, so
    // the chosen tool survives.
    if (sm.current_view == VIEW_MAP_EDITOR && sm.current_kind == kind) return;
    // switch_screen is given only the view, so the wanted panel has to be stored before the call.
    sm.editor_view_kind = kind;
    sm.switch_screen(VIEW_MAP_EDITOR, 0);
    placement_mode = 0;
    view_redraw_request = 1;
    sm.redraw_counter = 1;
}

void press_editor_tool_button(int32_t argument) {
    EditorTools& t = editor_tools;
    ScreenManager& sm = screen_manager;
    // Judged by the tool in hand, since the brush buttons must keep a rock tool on an odd size.
    const bool rock = is_rock_tool(placement_mode);
    switch (argument) {
        case EDITOR_BUTTON_BRUSH_UP:
            // Wraps from 7 to 1. With a rock tool an even result moves on once more, so 3 goes to
            // 4 and then 5; the largest even size, 6, becomes 7 and never passes the limit.
            t.brush_size = t.brush_size >= kMaxBrush ? 1 : t.brush_size + 1;
            // The rocks come in the odd sizes only.
            if (rock && t.brush_size % 2 == 0) ++t.brush_size;
            break;
        case EDITOR_BUTTON_BRUSH_DOWN:
            // The reverse of the case above: 1 wraps to 7, and with a rock tool 5 goes to 4 and
            // then 3. The smallest even size, 2, becomes 1, so the brush never reaches 0.
            t.brush_size = t.brush_size <= 1 ? kMaxBrush : t.brush_size - 1;
            if (rock && t.brush_size % 2 == 0) --t.brush_size;
            break;
        case EDITOR_BUTTON_LINE_LOCK:
            t.line_lock = (t.line_lock + 1) % 3;
            return;
        case EDITOR_BUTTON_MENU:
            sm.switch_screen(VIEW_EDITOR_MENU, 0);
            return;
        case EDITOR_BUTTON_TEST_PLAY:
            sm.game_view_kind = GAME_PAGE_FIRST;
            sm.switch_screen(VIEW_GAME, 0);
            return;
        // Whatever is not a button argument becomes the placement mode. Both share one range of
        // numbers, so a new tool mode must not reuse 1, 32, 152, 204 or 331.
        default:
            if (is_rock_tool(argument)) {
                placement_mode = argument;
                // Rounds an even brush up for the rocks: 4 becomes 5 and 6 becomes 7. The size
                // stays changed when another tool is chosen later.
                if (t.brush_size % 2 == 0) ++t.brush_size;
            } else {
                if (argument != 21) net_session.editor_player = kPlacingPlayer;
                placement_mode = argument;
            }
            t.brush_radius = t.brush_size / 2;
            return;
    }
    // Only the two brush cases arrive here. The radius must follow each change of size, because
    // the rock item number is built from it.
    t.brush_radius = t.brush_size / 2;
}

void handle_editor_map_tools() {
    EditorTools& t = editor_tools;
    GameViewInput& g = game_view_input;
    // The right-button gestures turn, zoom and flatten the map as in the game view; one that
    // acted keeps the tool through the release that ends it.
    g.gesture_used = 0;
    apply_right_gesture();
    // gesture_used is cleared every frame, while the release may come many frames after the
    // gesture acted. The mark carries the fact over to that release.
    if (g.gesture_used) t.gesture_mark = 1;
    set_overlay_visible(kCrowdedOverlay, chimp_table.live_count >= kCrowdedChimps ? 1 : 0);
    WorldMap& w = world_map;
    w.editor_brush_size = t.brush_size;
    // The subtraction lets the preview add its own frame number: frame 56 lands on the bank's
    // first image + 150, frame 60 on + 154.
    w.editor_preview_base =
        sprite_bank.first_image[kBrushMarkFile] + kBrushMarkFirstOffset - kFirstPreviewFrame;
    int32_t x = 0, y = 0;
    if (!map_view.mouse_over_map || !map_cursor_tile(x, y) ||
        !map_rows.is_tile_in_play_area(x, y)) {
        // Forgetting the tile makes a stroke that leaves the map and comes back with the button
        // still held act again, even on the tile it left.
        t.last_tile = -1;
        return;
    }
    // A release that ends a gesture only uses up the mark and keeps the tool; a plain right click
    // drops the tool.
    if (mouse.right_released) {
        if (t.gesture_mark)
            t.gesture_mark = 0;
        else
            placement_mode = 0;
        return;
    }
    const int32_t mode = placement_mode;
    // Signpost and the two ponds have no chore in fill_editor_tool_chore, so neither a preview nor
    // a stroke is started for them here.
    if (mode == 0 || mode == kSignpost || mode == kPond || mode == kLargePond) return;
    if (!mouse.left_down) {
        // The cursor preview: drawn into this frame's preview layer only.
        if (is_rock_tool(mode))
            w.preview_map_item(x, y, t.rock_counter + kRockLooks * t.brush_radius);
        else
            w.tool_preview_colour(x, y, mode);
        return;
    }
    const int32_t tile = map_rows.tile_index(x, y);
    // Holding the button still sends one chore and not one per frame, which matters for Raise and
    // Lower. A fresh press acts again on the same tile.
    if (!mouse.left_pressed && tile == t.last_tile) return;
    // Stored before the line lock below reads it, so the press tile itself is never shifted.
    if (mouse.left_pressed) t.press_x = x, t.press_y = y;
    t.last_tile = tile;
    // A locked line keeps the press tile's row or column as the view shows them.
    const int32_t rotation = w.view_rotation;
    const bool turned = rotation == 2 || rotation == 6;
    // Yields 1 to hold y, 2 to hold x and 0 for neither. In rotations 2 and 6 the map axes swap on
    // the screen, so the choice swaps too: lock 1 holds y at rotation 0 but x at rotation 2.
    const int32_t keeps = t.line_lock == 0 ? 0 : (t.line_lock == 1) != turned ? 1 : 2;
    if (keeps == 1) y = t.press_y;
    if (keeps == 2) x = t.press_x;
    const int32_t chore = fill_editor_tool_chore(mode, x, y);
    // Placement modes that are not editor tools end here without an order.
    if (chore < 0) return;
    net_session.issue_chore(chore);
    // Advanced only after the chore is filled, which reads the counter, so the next preview
    // already shows the following look. After 3 it returns to 0.
    if (is_rock_tool(mode)) t.rock_counter = (t.rock_counter + 1) % kRockLooks;
}

void open_map_editor_view() {
    ScreenManager& sm = screen_manager;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    editor_tools.last_tile = -1;
    reset_game_interface();
    // The panel used last is kept if it exists; a hidden panel or an unknown kind falls back to
    // Height, so the editor opens with its tools in sight.
    if (sm.editor_view_kind == GAME_PANEL_HIDDEN || panel_of(sm.editor_view_kind) == nullptr)
        sm.editor_view_kind = EDITOR_PANEL_HEIGHT;
    sm.switch_screen(VIEW_MAP_EDITOR, 0);
}

void register_map_editor_view() {
    View::register_view(editor_view, VIEW_MAP_EDITOR, enter_map_editor_view, nullptr,
                        frame_map_editor_view);
    editor_list.init(editor_records);
    set_view_list(VIEW_MAP_EDITOR, editor_list);
}
