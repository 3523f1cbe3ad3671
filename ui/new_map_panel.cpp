/*
 * Draws and answers the buttons of the panel that starts a map in the editor. One number ties a
 * button together: new_map_button stores it in the record, draw_new_map_button turns it into a
 * caption and a colour, and on_new_map_button turns it into an action. The current choice is not
 * kept here but read back from the editor and the world at each drawing. The two player buttons
 * only change a setting, while a size button replaces the world.
 */
#include "ui/new_map_panel.h"

#include <array>
#include <string>

#include "chimps/sector_map.h"
#include "engine/gfx/display.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/editor_menus.h"
#include "rules/game_tick.h"
#include "structures/structure_table.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Size buttons count up from kFirstSize by their place in kSizes, so 22 means kSizes[2], which is
// 300.
constexpr int32_t kSingle = 10, kMulti = 11, kFirstSize = 20;
constexpr std::array<int32_t, 4> kSizes = {160, 200, 300, 400};
constexpr int32_t kSelected = 0xCCFAFF, kNormal = 0xC2F0EB;

bool chosen(int32_t argument) {
    if (argument == kSingle || argument == kMulti)
        return editor_map_is_multiplayer() == (argument == kMulti ? 1 : 0);
    // A stored size of 0 counts as 400, so button 23 is highlighted for both values.
    const int32_t size = world_map.map_size == 0 ? 400 : world_map.map_size;
    return argument >= kFirstSize && argument < kFirstSize + 4 &&
           kSizes[size_t(argument - kFirstSize)] == size;
}

void draw_new_map_button(int32_t argument) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    std::string label = argument == kSingle ? "Single" : argument == kMulti ? "Multi" : "";
    if (argument >= kFirstSize && argument < kFirstSize + 4) {
        const int32_t n = kSizes[size_t(argument - kFirstSize)];
        label = std::to_string(n) + "x" + std::to_string(n);
    }
    text_resources.draw_text(label.c_str(), b.x + c.dx, b.y + c.dy + 6, b.width,
                             chosen(argument) ? kSelected : kNormal, FONT_NORMAL, 0, 0);
}

constexpr Control new_map_button(int32_t x, int32_t y, int32_t w, int32_t argument) {
    return control_record(CONTROL_BUTTON, x, y, w, 27, on_new_map_button, argument,
                          draw_new_map_button, 0, DRAW_KIND_PLAIN);
}

// The closing control_end record counts towards the array's length: six buttons and the end make
// 7.
std::array<Control, 7> new_map_records = {
    new_map_button(25, 20, 150, kSingle),
    new_map_button(225, 20, 150, kMulti),
    new_map_button(100, 90, 200, kFirstSize),
    new_map_button(100, 130, 200, kFirstSize + 1),
    new_map_button(100, 170, 200, kFirstSize + 2),
    new_map_button(100, 210, 200, kFirstSize + 3),
    control_end(),
};
ControlList new_map_list;

}  // namespace

void build_empty_world_of_size(int32_t size) {
    WorldMap& w = world_map;
    // This clearing still runs under the old map_size, the one below under the new. The refreshes
    // work from the new size, so they have to follow both.
    w.clear_off_map_tiles();
    w.map_size = size;
    w.set_map_size(size);
    w.clear_off_map_tiles();
    map_search.passability_dirty = 1;
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.refresh_all_structure_tiles();
    w.terrain_blend_request = 1;
    w.terrain_blend_delay = 200;
    w.request_world_refresh();
    run_game_tick();
    sector_map.refresh_all();
    minimap_draw_terrain_rows(0, 100);
    minimap_draw_overlay_rows(0, 100);
    map_view.clamp_scroll();
}

void on_new_map_button(int32_t argument) {
    if (argument == kSingle || argument == kMulti) {
        return set_editor_map_multiplayer(argument == kMulti ? 1 : 0);
    }
    if (argument >= kFirstSize && argument < kFirstSize + 4)
        build_empty_world_of_size(kSizes[size_t(argument - kFirstSize)]);
}

void toggle_new_map_panel() {
    if (screen_manager.current_view != VIEW_EDITOR_MENU) return;
    if (panel_manager.open_id == PANEL_NEW_MAP) return panel_manager.open_panel(-1, true);
    // An open_id of -1 means no popup is open; another popup is left alone.
    if (panel_manager.open_id == -1) panel_manager.open_panel(PANEL_NEW_MAP, true);
}

void register_new_map_panel() {
    new_map_list.init(new_map_records);
    PanelDescriptor::attach(PANEL_NEW_MAP, nullptr, new_map_list);
}
