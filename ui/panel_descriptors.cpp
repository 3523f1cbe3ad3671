// The popup panel descriptors: id, x, y (-1 centred), width, height, flags, colour; one row per
// line in id order. Their draw callbacks and control lists belong to the panels' contents; the
// nine debug pages share one list whose only record scrolls the map under them.
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "engine/input/input.h"
#include "net/net_session.h"
#include "rules/statistics_page.h"
#include "ui/ai_overlay.h"
#include "ui/dropdown_slider.h"
#include "ui/game_view_input.h"
#include "ui/popup_panels.h"

namespace {

struct DescriptorRow {
    int32_t id, x, y, width, height, flags, colour;
    bool debug_list;
};

// clang-format off
constexpr std::array<DescriptorRow, 75> kDescriptorRows = {{
    {1, 267, 3, 400, 242, 0xE, 0, true},  // PANEL_DEBUG_TOTALS
    {2, 267, 3, 400, 142, 0xE, 0, true},  // PANEL_DEBUG_CHIMP
    {3, 267, 3, 400, 200, 0xE, 0, true},  // PANEL_DEBUG_ZONES
    {4, 167, 3, 500, 200, 0xE, 0, true},  // PANEL_DEBUG_NETWORK
    {5, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_GAME_MENU
    {6, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_VIDEO_OPTIONS
    {7, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_SOUND_OPTIONS
    {8, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_MORE_OPTIONS
    {9, -1, -1, 700, 397, 0x200, 0, false},  // PANEL_LOAD_LIST
    {10, -1, -1, 700, 397, 0x200, 0, false},  // PANEL_SAVE_LIST
    {11, -1, -1, 450, 150, 0x200, 0, false},  // PANEL_CONFIRM
    {12, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_OPTIONS_MENU
    {13, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_GAME_OPTIONS
    {14, -1, 50, 400, 100, 0x200, 0, false},  // PANEL_LOAD_SAVE_PROGRESS
    {15, -1, -1, 704, 336, 0x20, 0, false},  // PANEL_HELP_PAGE
    {17, 150, 80, 500, 408, 0x200, 0, false},  // PANEL_NETWORK_CONNECT
    {18, -1, -1, 500, 360, 0x200, 0, false},  // PANEL_NETWORK_SESSIONS
    {19, 0, 0, 0, 0, 0x40, 0, false},  // PANEL_ANNOUNCEMENT
    {21, -1, -1, 500, 100, 0x200, 0, false},  // PANEL_NETWORK_WAIT
    {22, -1, -1, 500, 150, 0x10, 0, false},  // PANEL_PLAYER_WELCOME
    {23, 0, 0, 204, 17, 0x0, 0, false},  // PANEL_DROPDOWN
    {24, 0, 0, 240, 0, 0x0, 0, false},  // PANEL_CHOICE_LIST
    {25, -1, -1, 400, 230, 0x20, 0, false},  // PANEL_HELP_TEXT_EDIT
    {26, -1, 30, 696, 408, 0x1200, 0, false},  // PANEL_HELP_BRIEFING
    {27, 16, 16, 768, 224, 0x200, 0, false},  // PANEL_CHAT
    {28, -1, -1, 768, 432, 0x20, 0, false},  // PANEL_HELP_LARGE
    {29, -1, -1, 500, 150, 0x200, 0, false},  // PANEL_CONFIRM_WIDE
    {30, 400, 0, 400, 600, 0x40, 0, false},  // PANEL_HELP_SIDE
    {31, -1, -1, 400, 300, 0x200, 0, false},  // PANEL_NEW_MAP
    {32, -1, -1, 408, 200, 0x200, 0, false},  // (editor box)
    {33, -1, -1, 400, 235, 0x200, 0, false},  // PANEL_NETWORK_MENU
    {34, -1, 10, 400, 200, 0x200, 0, false},  // PANEL_END_VOTE
    {35, -1, -1, 500, 400, 0x200, 0, false},  // PANEL_PLAYER_NAME_CHANGE
    {36, -1, 100, 500, 200, 0x200, 0, false},  // PANEL_PLAYER_NAME_ENTRY
    {37, -1, -1, 408, 370, 0x200, 0, false},  // (editor box)
    {38, -1, -1, 700, 440, 0x200, 6, false},  // (scenario page)
    {39, -1, -1, 408, 442, 0x200, 6, false},  // (scenario page)
    {40, -1, -1, 408, 144, 0x200, 6, false},  // (scenario troop event page)
    {41, -1, -1, 408, 168, 0x200, 6, false},  // (scenario page)
    {42, -1, 50, 504, 348, 0x200, 6, false},  // PANEL_SEND_MAP
    {43, -1, -1, 408, 200, 0x200, 6, false},  // (send-map progress)
    {44, -1, -1, 500, 357, 0x200, 0, false},  // PANEL_FRONT_END_OPTIONS_MENU
    {45, -1, -1, 500, 400, 0x200, 0, false},  // PANEL_HELP_FILE_CHOOSER
    {100, -1, -1, 663, 440, 0x200, 6, false},  // PANEL_SCENARIO_EDITOR
    {101, -1, -1, 600, 390, 0x200, 6, false},  // (scenario pages)
    {102, -1, -1, 600, 390, 0x200, 6, false},  // (scenario pages)
    {103, -1, -1, 700, 440, 0x200, 6, false},  // (scenario page)
    {104, -1, -1, 700, 510, 0x200, 6, false},  // (scenario page)
    {105, -1, -1, 600, 470, 0x200, 6, false},  // (scenario page)
    {108, -1, -1, 700, 540, 0x200, 6, false},  // (scenario pages)
    {112, -1, -1, 700, 540, 0x200, 6, false},  // (scenario pages)
    {109, -1, -1, 760, 540, 0x200, 6, false},  // (scenario page)
    {110, -1, -1, 700, 460, 0x200, 6, false},  // (scenario page)
    {111, -1, -1, 600, 440, 0x200, 6, false},  // (scenario page)
    {113, -1, 20, 600, 150, 0x840, 6, false},  // PANEL_TUTORIAL_HINT and its variant
    {114, -1, 20, 600, 150, 0x840, 6, false},  // PANEL_TUTORIAL_HINT and its variant
    {115, -1, -1, 400, 240, 0x200, 6, false},  // (scenario pages)
    {116, -1, -1, 400, 240, 0x200, 6, false},  // (scenario pages)
    {117, -1, -1, 400, 240, 0x200, 6, false},  // (scenario pages)
    {118, 200, 200, 648, 288, 0x1040, 0, false},  // PANEL_ADD_COMPUTER_PLAYER
    {119, 200, 200, 648, 364, 0x1040, 0, false},  // (its larger variant)
    {120, 4, 4, 792, 432, 0x1200, 0, false},  // PANEL_TEAMS
    {121, -1, -1, 696, 384, 0x200, 0, false},  // PANEL_ALLIANCES
    {122, -1, -1, 768, 240, 0x200, 0, false},  // (diplomacy page)
    {123, -1, -1, 600, 408, 0x200, 0, false},  // (diplomacy pages)
    {124, -1, -1, 600, 408, 0x200, 0, false},  // (diplomacy pages)
    {125, -1, -1, 600, 408, 0x200, 0, false},  // (diplomacy pages)
    {126, -1, -1, 600, 400, 0x200, 0, false},  // (diplomacy page)
    {128, 267, 3, 400, 242, 0xE, 0, true},  // PANEL_VILLAGE_PLACEMENT
    {129, -1, -1, 500, 150, 0x200, 0, false},  // PANEL_HALL_OF_FAME_DELETE
    {130, 745, 50, 55, 320, 0x1000, 0, false},  // PANEL_POWERS
    {200, 267, 3, 500, 302, 0xE, 0, true},  // PANEL_DEBUG_SPLINTER
    {201, 4, 4, 600, 414, 0xE, 0, true},  // PANEL_DEBUG_SECTORS
    {202, 267, 3, 400, 142, 0xE, 0, true},  // PANEL_DEBUG_MOUSE
    {203, 10, 3, 780, 240, 0xE, 0, true},  // PANEL_DEBUG_AI
}};
// clang-format on

// The map goes on scrolling under a debug page: while the page has the mouse the view's own list
// takes no input, and the page's list scrolls the map in its place.
void scroll_under_debug_page(int32_t) {
    const PanelManager& p = panel_manager;
    if (p.dragging || mouse.is_inside(p.panel.x, p.panel.y, p.panel.width, p.panel.height))
        scroll_map_view();
}

std::array<Control, 2> debug_list_records = {control_routine(scroll_under_debug_page),
                                             control_end()};
ControlList debug_list;
std::array<PanelDescriptor, kDescriptorRows.size()> descriptors;

// The network's two read-outs draw at the panel's corner, below its title strip.
constexpr int32_t kDebugPageTop = 20;
template <void (NetSession::*Draw)(int32_t, int32_t)>
void draw_network_read_out(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    (net_session.*Draw)(x + c.dx, y + c.dy + kDebugPageTop);
}

// The statistics page's fifteen rows fill the panel's height: they start just below its strip.
constexpr int32_t kStatisticsPageTop = 4;
void draw_statistics_read_out(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    show_statistics_debug_page(x + c.dx, y + c.dy + kStatisticsPageTop);
}

void draw_chimp_page(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    chimp_table.chimp_debug_page(x + c.dx, y + c.dy + kDebugPageTop);
}

void draw_sector_page(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    sector_map.draw_sector_debug_view(x + c.dx, y + c.dy + kDebugPageTop);
}

void draw_siege_page(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    siege_ai.draw_debug_page(x + c.dx, y + c.dy + kDebugPageTop);
}

// The lords' rows begin a row below the corner, under the panel's strip.
void draw_lords_page(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    draw_ai_overlay(x + c.dx, y + c.dy);
}

PanelDraw descriptor_draw(int32_t id) {
    if (id == PANEL_DEBUG_TOTALS) return draw_statistics_read_out;
    if (id == PANEL_DEBUG_NETWORK) return draw_network_read_out<&NetSession::draw_debug_page>;
    if (id == PANEL_DEBUG_SPLINTER) return draw_network_read_out<&NetSession::draw_splinter_box>;
    if (id == PANEL_DEBUG_CHIMP) return draw_chimp_page;
    if (id == PANEL_DEBUG_SECTORS) return draw_sector_page;
    if (id == PANEL_DEBUG_ZONES) return draw_siege_page;
    if (id == PANEL_DEBUG_AI) return draw_lords_page;
    return nullptr;
}

}  // namespace

void register_panel_descriptors() {
    debug_list_records[0].kind_word = CONTROL_SCROLL_ROUTINE;
    debug_list.init(debug_list_records);
    for (size_t i = 0; i < kDescriptorRows.size(); ++i) {
        const DescriptorRow& r = kDescriptorRows[i];
        // A second registration refills the rows in place: each keeps its link so the list
        // is not cut short behind it.
        PanelDescriptor* const next = descriptors[i].next;
        descriptors[i] = {r.id,
                          r.x,
                          r.y,
                          r.width,
                          r.height,
                          r.flags,
                          r.colour,
                          descriptor_draw(r.id),
                          r.debug_list ? &debug_list : nullptr,
                          next};
        PanelDescriptor::register_panel(descriptors[i]);
    }
    register_dropdown_slider();
}
