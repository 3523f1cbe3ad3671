/*
 * Shows help for the control under the mouse, either as a text line at the current button, often
 * with icons and prices, or as a small box near a resting mouse. ControlList::update looks up the
 * control's row in the help table and either hands it to HelpTip::set or runs the tooltip's wait.
 * The text line lives in the one shared help_tip, where priorities settle which caller's line
 * stays. Tick ages that line and draw paints it by kind, so a hovered line lasts only while update
 * keeps setting it again.
 */
#include "ui/help_tip.h"

#include <algorithm>
#include <cstdio>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/build_menu.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

HelpTip help_tip;

namespace {

// HelpTip::set turns down only a lower priority than that of the line on show, so a hovered
// control replaces lines of up to 50 and leaves higher ones standing.
constexpr int32_t kHoverPriority = 50;
// Colours keep red in the lowest byte, which is why 0x5050FF below comes out red.
constexpr int32_t kLineColour = 0xC2F0EB;
constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kWarningGroup = 77;
constexpr int32_t kWarningWrap = 480;

// Lines of these kinds appear even when the player has switched help tips off.
bool kind_ignores_help_switch(int32_t kind) {
    return kind == 6 || kind == 7 || kind == 12;
}

// Only these bottom panels of the object panel view show help.
bool panel_gives_help(int32_t kind) {
    for (int32_t k : {1, 23, 24, 36, 44, 46, 96})
        if (kind == k) return true;
    return false;
}

void draw_tooltip(const ControlList& list) {
    const char* text = text_resources.get_text(list.tip_group, list.tip_index);
    if (!text) return;
    const int32_t w = text_resources.text_width(text, FONT_NORMAL);
    const bool below =
        screen_manager.current_view == VIEW_VICTORY || screen_manager.current_view == VIEW_DEFEAT;
    // The text width goes in unpadded; tooltip_box allows for the 18 pixels of padding and the
    // frame added below.
    const TooltipBox box = tooltip_box(mouse.x, mouse.y, w, display.width, display.height, below);
    draw2d.to_map_buffer = 0;
    draw2d.darken_rect(box.x, box.y, box.x + w + 18, box.y + 26);
    draw2d.draw_rect(box.x - 1, box.y - 1, box.x + w + 19, box.y + 27, colour_cream);
    text_resources.draw_string(text, box.x + 11, box.y + 3, 0, kLineColour, FONT_NORMAL, 0);
}

// The tooltip's wait, show and hide for the control under the mouse.
void hover_tooltip(ControlList& list, const HelpTipRow& row) {
    // Any held mouse button, or help switched off, drops the tip and makes the wait start over.
    if (mouse.left_down || mouse.right_down || mouse.middle_down || !screen_manager.help_tips) {
        list.hover_phase = 0;
        return;
    }
    const bool moved = mouse.x != list.hover_x || mouse.y != list.hover_y;
    // Phase 0 notes the time and mouse position, phase 1 waits for the mouse to rest there, phase
    // 2 shows the tip. Movement in either later phase leads back to 0, so a moved mouse has to
    // rest for the full time again.
    switch (list.hover_phase) {
        case 0:
            list.hover_start = interface_now();
            list.hover_x = mouse.x;
            list.hover_y = mouse.y;
            list.hover_phase = 1;
            break;
        case 1:
            if (moved) {
                list.hover_phase = 0;
            } else if (interface_now() - list.hover_start > uint32_t(kTooltipRestMs)) {
                list.hover_phase = 2;
                // The text is fixed at the moment the tip appears; phase 2 redraws it from these
                // fields and does not read the row again.
                list.tip_group = row.group;
                list.tip_index = row.index;
                // This one row has a different text while the campaign continues.
                if (row.group == 8 && row.index == 302 && game_session.campaign_continues)
                    list.tip_group = 74, list.tip_index = 10;
                list.tip_control = list.help_control;
                draw_tooltip(list);
            }
            break;
        default:
            if (list.tip_control != list.help_control || moved)
                list.hover_phase = 0;
            else
                draw_tooltip(list);
            break;
    }
}

constexpr int32_t kIconFile = 46;
constexpr int32_t kStoneIcon = 123, kGoldIcon = 124, kIronIcon = 125, kPeopleIcon = 126;
constexpr int32_t kPitchIcon = 155, kWoodIcon = 122;
constexpr int32_t kIconWidth = 22, kFigureGap = 8;
constexpr int32_t kShortColour = 0x5050FF;  // a stock short of the cost

// The slot is clamped so that a value outside the table still reads a valid record.
const PlayerRecord& local_record() {
    return players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)];
}
int32_t local_goods(int32_t kind) {
    return local_record().goods[size_t(kind)];
}

// After the text: an icon, the figure and, when given (0 or more), the stock in parentheses,
// red where the stock falls short of the figure. Continues the line the text began.
void draw_stock(int32_t icon, int32_t figure, int32_t stock) {
    // running_x is the width drawn so far on this line, shared with the text drawing. The caller
    // must set line_x and line_y and draw the line's opening text first, or the icon lands in the
    // wrong place.
    TextResources& t = text_resources;
    t.running_x += kFigureGap;
    sprite_bank.draw_image(kIconFile, icon, help_tip.line_x + t.running_x, help_tip.line_y - 4);
    t.running_x += kIconWidth;
    t.draw_number(figure, help_tip.line_x, help_tip.line_y, 0, kLineColour, FONT_SMALL, 1, 0);
    // A negative stock means the figure stands alone. Otherwise a cost of 20 with 15 in stock
    // reads "20 (15)" with the stock in red; a stock equal to the cost keeps the normal colour.
    if (stock >= 0) {
        char text[24];
        std::snprintf(text, sizeof text, " (%d)", stock);
        t.draw_text(text, help_tip.line_x, help_tip.line_y, 0,
                    stock < figure ? kShortColour : kLineColour, FONT_SMALL, 1, 0);
    }
}

// A build item's name, then what it costs of each goods with the player's stock of it. The map
// editor charges nothing; its test play takes the stone and gold of the upkeep rule.
void draw_cost_line(int32_t x, int32_t y, int32_t item) {
    HelpTip& h = help_tip;
    h.line_x = x, h.line_y = y;
    const char* text = h.group > 0 ? text_resources.get_text(h.group, h.index) : "";
    // Without a help text of its own, the item goes by the caption on its build button.
    if (!text || !text[0]) text = build_kind_caption(item);
    text_resources.draw_text(text, x, y, 0, kLineColour, FONT_SMALL, 0, 0);
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR) return;
    const int32_t type = build_kind_to_structure_type(item);
    CostRow cost{};
    // Items with no structure type keep a row of zeros, so only the stone and gold filled in below
    // can show for them.
    if (type > 0 && type < kStructureTypeCount)
        cost = structure_table.structure_cost_table[size_t(type)];
    int32_t stone = 0, gold = 0;
    structure_table.get_build_kind_costs(item, stone, gold);
    // An ordinary structure keeps the stone of the cost table, while gold comes from
    // get_build_kind_costs in every case.
    if (mode == GAME_MODE_EDITOR_PLAY || type <= 0) cost[COST_STONE] = stone;
    cost[COST_GOLD] = gold;
    const int32_t slot = std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
    // A hut the player gets free shows no wood price.
    if (cost[COST_WOOD] > 0 && !structure_table.is_free_woodcutters_hut(slot, type))
        draw_stock(kWoodIcon, cost[COST_WOOD], local_goods(GOODS_WOOD));
    if (cost[COST_STONE] > 0) draw_stock(kStoneIcon, cost[COST_STONE], local_goods(GOODS_STONE));
    if (cost[COST_IRON] > 0) draw_stock(kIronIcon, cost[COST_IRON], local_goods(GOODS_IRON));
    if (cost[COST_PITCH] > 0) draw_stock(kPitchIcon, cost[COST_PITCH], local_goods(GOODS_PITCH));
    if (cost[COST_GOLD] > 0) draw_stock(kGoldIcon, cost[COST_GOLD], local_goods(GOODS_GOLD));
}

// A unit's line: its text 260 pixels right (kind 12 also 152 down), then its price in gold.
void draw_unit_price(int32_t x, int32_t y, int32_t kind, int32_t value) {
    HelpTip& h = help_tip;
    // Values from 10 up have no entry in the unit table, so they get plain text at the unshifted
    // position.
    if (value >= 10) {
        text_resources.draw_text_id(h.group, h.index, x, y, 0, kLineColour, FONT_SMALL, 0);
        return;
    }
    h.line_x = x + 260, h.line_y = kind == 12 ? y + 152 : y;
    text_resources.draw_text_id(h.group, h.index, h.line_x, h.line_y, 0, kLineColour, FONT_SMALL,
                                0);
    text_resources.draw_text_id(22, 2, h.line_x, h.line_y, 0, kLineColour, FONT_SMALL, 1);
    // The barracks' units in their slot order.
    static constexpr int32_t kUnitTypes[9] = {22, 24, 26, 23, 25, 27, 28, 30, 29};
    int32_t gold = 0;
    // The value is a slot, not a unit type: slot 3 gives type 23, and slots 7 and 8 give 30 and
    // 29. The clamp keeps a negative value inside the table.
    get_recruit_gold_cost(kUnitTypes[std::clamp(value, 0, 8)], gold);
    // In a network game kind 6 stops before the price, while kind 12 still shows it.
    if (kind == 6 && net_session.in_network_game()) return;
    draw_stock(kGoldIcon, gold, local_goods(GOODS_GOLD));
}

}  // namespace

// Row kinds 2 to 5 become line kinds 1 to 4, and 6 to 13 stay as they are. Zero tells update that
// the row is not a line but a tooltip.
int32_t help_line_kind_of_row(int32_t row_kind) {
    if (row_kind >= 2 && row_kind <= 5) return row_kind - 1;
    if (row_kind >= 6 && row_kind <= 13) return row_kind;
    return 0;
}

// Centres the box near the mouse, then pushes it back on screen. On a screen 800 wide, a mouse at
// x 780 with text 100 wide gives 738, which would overrun, so x becomes 680. The left edge is
// checked last and wins when the text is wider than the screen.
TooltipBox tooltip_box(int32_t mouse_x, int32_t mouse_y, int32_t w, int32_t screen_width,
                       int32_t screen_height, bool below_mouse) {
    TooltipBox b{mouse_x - w / 2 + 8, below_mouse ? mouse_y + 16 : mouse_y - 68};
    if (b.y + 23 > screen_height) b.y = mouse_y - 23;
    if (b.x + w + 20 > screen_width) b.x = screen_width - w - 20;
    b.x = std::max(b.x, 0);
    return b;
}

// Kind 0 clears the line whatever its priority. Otherwise the call is ignored if a line of higher
// priority is showing; an equal one is replaced, and the priority of an ended line no longer
// counts.
void HelpTip::set(int32_t new_kind, int32_t new_group, int32_t new_index, int32_t new_value,
                  int32_t new_priority, int32_t new_time_out) {
    if (new_kind == 0) {
        kind = 0;
        return;
    }
    if (kind != 0 && new_priority < priority) return;
    int32_t g = new_group, i = new_index;
    // Group -1 asks for the text to be found by value in the help table. If no row matches, the
    // previous group and index stay.
    if (g == -1) {
        const int32_t wanted = new_kind == 2 ? HELP_ROW_COST : HELP_ROW_NONE;
        g = group, i = index;
        for (const HelpTipRow& row : help_tip_table)
            if (row.kind == wanted && row.value == new_value) {
                g = row.group, i = row.index;
                break;
            }
    }
    // The ticker restarts only for a new text or value, so setting the same line every frame does
    // not disturb it.
    if (kind == 0 || g != group || i != index || new_value != value) ticker_offset = 0;
    kind = new_kind;
    group = g;
    index = i;
    if (new_kind == 1 && g == kWarningGroup && i == 1)
        fx_manager.play_speech_file("placement_warning1.wav");
    value = new_value;
    priority = new_priority;
    // A time-out of -1 is stored as 0, marking a line that must be set again each frame. A
    // positive one runs from this call.
    time_out = new_time_out == -1 ? 0 : new_time_out;
    if (new_time_out != -1) start_time = interface_now();
}

void HelpTip::tick() {
    const uint32_t now = interface_now();
    if (kind != 0) {
        // A stored 0 survives this tick as -1 and ends at the next, unless set has put it back to
        // 0 in between. So a line that is no longer set disappears on the second tick.
        if (time_out == 0) {
            time_out = -1;
        } else if (time_out == -1 || (time_out > 0 && now - start_time > uint32_t(time_out))) {
            kind = 0;
            // Stays at 1 until the following tick, which gives other code one tick to notice the
            // end.
            just_ended = 1;
        }
    } else if (just_ended > 0) {
        --just_ended;
    }
    ticker_offset -= int32_t(now - last_tick);
    last_tick = now;
}

void HelpTip::draw(int32_t force) {
    if (kind == 0) return;
    const ScreenManager& sm = screen_manager;
    // On these two panels the line appears only when the caller passes a non-zero force.
    if (!force && sm.current_view == VIEW_GAME_OBJECT_PANEL &&
        (sm.current_kind == 1 || sm.current_kind == 44))
        return;
    int32_t x = current_button.x, y = current_button.y;
    if (sm.current_view == VIEW_GAME && sm.current_kind == GAME_PANEL_TROOPS) x += 130, y -= 2;
    switch (kind) {
        case 2:
            draw_cost_line(x, y, value);
            break;
        case 4:
            text_resources.draw_text_id(group, index, x, y, 0, kLineColour, FONT_SMALL, 0);
            // Here the figure is the stock itself, so there is nothing to compare and -1 leaves
            // out the parentheses.
            draw_stock(kStoneIcon, local_goods(GOODS_STONE), -1);
            break;
        case 6:
        case 12:
            draw_unit_price(x, y, kind, value);
            break;
        case 8: {
            text_resources.draw_text_id(group, index, x, y, 0, kLineColour, FONT_SMALL, 0);
            int32_t stone = 0, gold = 0;
            structure_table.get_build_kind_costs(value, stone, gold);
            // Unlike the cost line, both amounts are drawn even when they are zero.
            draw_stock(kGoldIcon, gold, local_goods(GOODS_GOLD));
            draw_stock(kStoneIcon, stone, local_goods(GOODS_STONE));
            break;
        }
        case 9:
            text_resources.draw_text_id(group, index, x, y, 0, kLineColour, FONT_SMALL, 0);
            draw_stock(kPeopleIcon, local_record().pop, -1);
            break;
        case 11:
            text_resources.draw_text_id(group, index, x, y, 0, kLineColour, FONT_SMALL, 0);
            draw_stock(kGoldIcon, value == 1 ? 4 : value == 3 ? 10 : 30, local_goods(GOODS_GOLD));
            break;
        case 7:
            // This line gives way while a popup panel is open.
            if (panel_manager.open_id <= 0)
                text_resources.draw_text_id(group, index, x, y, 0, kLitColour, FONT_SMALL, 0);
            break;
        case 13:
            text_resources.draw_text_id_block(group, index, x, y, current_button.width, kLineColour,
                                              FONT_SMALL, 0);
            break;
        case 1:
            if (group == kWarningGroup) {
                const int32_t h =
                    text_resources.text_id_block_height(group, index, kWarningWrap, FONT_SMALL);
                // The block grows upwards from a fixed bottom at y + 24: a text 48 high starts at
                // y - 24.
                text_resources.draw_text_id_block(group, index, x, y + 24 - h, kWarningWrap,
                                                  kLineColour, FONT_SMALL, 0);
                break;
            }
            [[fallthrough]];
        default:
            text_resources.draw_text_id(group, index, x, y, 0, kLineColour, FONT_SMALL, 0);
            break;
    }
}

void ControlList::update() {
    const Control* c = help_control;
    // Help id 0 means no help. Clearing the phase makes the next control start its own wait.
    if (!c || c->help_id <= 0 || c->help_id >= kHelpTipRows) {
        hover_phase = 0;
        return;
    }
    if (screen_manager.current_view == VIEW_GAME_OBJECT_PANEL &&
        !panel_gives_help(screen_manager.current_kind)) {
        hover_phase = 0;
        return;
    }
    const HelpTipRow& row = help_tip_table[size_t(c->help_id)];
    if (row.kind == HELP_ROW_NONE) return;
    if (const int32_t line = help_line_kind_of_row(row.kind); line != 0) {
        // The -1 time-out ties the line to the hover: it fades out by itself once the mouse leaves
        // and this call stops.
        if (screen_manager.help_tips || kind_ignores_help_switch(line))
            help_tip.set(line, row.group, row.index, row.value, kHoverPriority, -1);
        hover_phase = 0;
        return;
    }
    hover_tooltip(*this, row);
}

void tick_help_tip_control(int32_t) {
    help_tip.tick();
}
// Passes no force, so the panels that draw holds back stay without a line from this control.
void draw_help_tip_control(int32_t) {
    help_tip.draw(0);
}
