#include "frontend/game_setup_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/ai_lords.h"
#include "engine/core/random_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/game_start.h"
#include "frontend/hall_of_fame_view.h"
#include "frontend/map_lists.h"
#include "frontend/map_preview.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_chat_box.h"
#include "frontend/setup_panels.h"
#include "frontend/setup_rules.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/leaving.h"
#include "net/map_transfer.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/announcement_queue.h"
#include "ui/controls.h"
#include "ui/load_list.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kIdleEditField = 9;  // the field that takes keys when none is being edited
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kGreyColour = 0x7F7F7F;
constexpr int32_t kNoticeColour = 0xFFD0A0;  // why a map cannot be played
constexpr int32_t kDimmedColour = 0x7CAAAF;
constexpr int32_t kDarkNumberColour = 0x181410;
constexpr int32_t kFullShade = 32;
constexpr int32_t kPreviewX = 578, kPreviewY = 13;
constexpr int32_t kDimmedButtonShade = 16;

// Text groups and rows of the captions.
constexpr int32_t kSetupGroup = 79, kMenuGroup = 250, kSkirmishGroup = 242, kLevelGroup = 241;
constexpr int32_t kHeadingPositions = 61, kHeadingName = 62, kHeadingMark = 410;
constexpr int32_t kTitlePlayer = 28, kTitleSetup = 93, kTitleResources = 100;
constexpr int32_t kCaptionStart = 87, kCaptionLords = 103, kCaptionHillPoints = 88;
constexpr int32_t kMenuGroupInGame = 74, kCaptionGameOptions = 25;
constexpr int32_t kCaptionTeams = 29, kCaptionBack = 8, kCaptionHallOfFame = 413;
// The random-opponents button bears the title of the box it opens.
constexpr int32_t kRandomGroup = 230, kCaptionRandom = 1;
constexpr int32_t kThirdTrail = 2;  // trails are numbered 0..2
constexpr int32_t kMenuTitle = 26;
constexpr int32_t kTitleHeight = 24;  // the large font's line
// The back button's own argument where the network set-up moves it.
constexpr int32_t kNetworkBack = 1002;

constexpr int32_t kHandicapSounds[] = {256, 255, 254, 255, 256};
constexpr int32_t kOptionsSound = 252;
constexpr int32_t kKickSound = 96, kKickSoundVariant = 2;
constexpr int32_t kSendMapCaption = 105;
// The load button bears the menus' load caption.
constexpr int32_t kLoadSaved = 1, kLoadCaption = 2, kLoadListKind = 9;
constexpr int32_t kIconFileFaces = 46;
constexpr int32_t kMapMarkFile = 156, kMapMarkFrame = 210;
constexpr int32_t kHandicapBarFrame = 674;
constexpr int32_t kFirstSlotFaceTile = 19;  // + slot
// The ready column outside a skirmish: a human's mark, or the side of a computer lord.
constexpr int32_t kReadyFrame = 206, kNotReadyFrame = 207;
constexpr int32_t kEuropeanLordFrame = 626, kArabianLordFrame = 627;

View skirmish_menu_view, setup_view;

// The selected map's description box: its scroll offset and the height of its text as last
// drawn (the arrows need it to know where the text ends).
constexpr int32_t kDescriptionX = 391, kDescriptionY = 225, kDescriptionWidth = 345;
constexpr int32_t kDescriptionBoxHeight = 120, kDescriptionFirstRow = 245;
int32_t description_scroll = kDescriptionTop;
int32_t description_height;
int32_t skirmish_hovered;  // 0 none, 1..4

// ---- Drawing helpers ---------------------------------------------------------------------

int32_t layout_x(int32_t x) {
    return display.origin_x + x;
}
int32_t layout_y(int32_t y) {
    return display.origin_y + y;
}

void shade_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level, bool outline) {
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(layout_x(x1), layout_y(y1), layout_x(x2), layout_y(y2), level);
    if (outline)
        draw2d.draw_rect(layout_x(x1), layout_y(y1), layout_x(x2), layout_y(y2), colour_black);
}

// A framed text button at the current button; a greyed one cannot look pressed or act.
void draw_text_button(int32_t group, int32_t index, bool enabled, bool selected = false) {
    CurrentButton& b = current_button;
    if (setup_covered_by_popup()) return;  // a popup over the view hides its buttons
    if (!enabled) b.lit = 0;
    const int32_t level = !enabled ? kDimmedButtonShade : b.lit || selected ? 8 : 20;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, level);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    const int32_t colour = !enabled ? kGreyColour : b.lit || selected ? kLitColour : kCaptionColour;
    const int32_t font = b.height >= 36 && b.width >= 120 ? FONT_MEDIUM : FONT_SMALL;
    text_resources.draw_text_id(group, index, b.x, b.y + (b.height - 16) / 2, b.width, colour, font,
                                0);
    b.disabled = enabled ? 0 : 1;
}

// A small arrow button (the description's scroll arrows).
void draw_arrow_button(bool up) {
    CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    text_resources.draw_string(up ? "^" : "v", b.x, b.y + 3, b.width,
                               b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
}

constexpr Control button(const LayoutRect& r, ControlAction action, int32_t argument,
                         ControlDraw draw, int32_t dx = 0, int32_t dy = 0) {
    return control_record(CONTROL_BUTTON, r.x + dx, r.y + dy, r.width, r.height, action, argument,
                          draw, 0, DRAW_KIND_PLAIN);
}

// ---- Skirmish menu ------------------------------------------------------------------------

void enter_skirmish_menu_view() {
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_combat3.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    skirmish_hovered = 0;
}

void redraw_skirmish_menu_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
    skirmish_hovered = 0;
}

void run_skirmish_menu_view() {
    draw_centred_picture(0);
    shade_box(88, 100, 88 + 624, 100 + 400, 20, true);
    text_resources.draw_text_id(kMenuGroup, kMenuTitle, layout_x(88), layout_y(122), 624,
                                kCaptionColour, FONT_LARGE, 0);
    // The hovered choice's description, its text below its title; empty until one is hovered.
    const SkirmishChoiceTexts* texts = skirmish_menu_description();
    if (!texts) return;
    text_resources.draw_text_id(texts->title.group, texts->title.index, layout_x(140),
                                layout_y(300), 520, kCaptionColour, FONT_MEDIUM, 0);
    text_resources.draw_text_block(text_resources.get_text(texts->text.group, texts->text.index),
                                   layout_x(140), layout_y(330), 520, kCaptionColour, FONT_SMALL,
                                   0);
}

void draw_skirmish_menu_button(int32_t argument) {
    const int32_t index = argument == 2 ? 6 : argument == 4 ? 5 : kCaptionBack;
    draw_text_button(kMenuGroup, index, true);
    if (current_button.lit && argument > 0)
        skirmish_hovered = argument;
    else if (skirmish_hovered == argument)
        skirmish_hovered = 0;
}

// The plain skirmish: a fresh set-up on this machine alone, the local player in slot 1.
void begin_plain_skirmish() {
    NetSession& n = net_session;
    front_end_state.trail_game = 0;
    screen_manager.switch_screen(VIEW_GAME_SETUP, 0);
    n.reset_session_state();
    n.is_host = 1;
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
    reset_game_setup();
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    for (auto& name : n.slot_names)
        name.fill(0);
    std::snprintf(n.slot_names[1].data(), n.slot_names[1].size(), "%s", edit_boxes.field_text(0));
    claim_local_slot();
    n.slot_ready.fill(1);
}

void on_skirmish_menu_button(int32_t argument) {
    if (argument == -1) screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    if (argument == 2) begin_plain_skirmish();
    // Choices 1, 3 and 4 are the three trails; the menu offers the third.
    if (argument == 1 || argument == 3 || argument == 4) {
        game_session.trail_selected = argument == 1 ? 0 : argument == 3 ? 1 : 2;
        game_session.campaign_continues = 0;
        screen_manager.switch_screen(VIEW_TRAIL_MAP, 0);
    }
}

// ---- Quick skirmish and the skirmish restart ------------------------------------------------

View quick_skirmish_view, skirmish_restart_view;
constexpr int32_t kQuickGroup = 230;
constexpr int32_t kMostOpponents = 7;

void run_quick_skirmish_view() {
    draw_centred_picture(0);
    shade_box(100, 100, 700, 500, 20, true);
    text_resources.draw_text_id(kQuickGroup, 1, layout_x(100), layout_y(200) - 12, 600, kLitColour,
                                FONT_LARGE, 0);
    text_resources.draw_text_id_block(kQuickGroup, 2, layout_x(200), layout_y(400), 400,
                                      kCaptionColour, FONT_NORMAL, 0);
}

// A plain skirmish with n computer lords already in slots 2 .. n + 1, drawn at random.
void on_quick_skirmish_button(int32_t n) {
    if (n < 1 || n > kMostOpponents) return;
    begin_plain_skirmish();
    NetSession& s = net_session;
    const SelectableLords& offered = ai_castle_builder.selectable_lords;
    const uint32_t lords = uint32_t(std::clamp(offered.count, 0, kLordCount));
    for (int32_t slot = 2; slot <= n + 1 && lords > 0; ++slot) {
        s.computer_slots[size_t(slot)] = offered.lords[random_table.primary_value % lords];
        random_table.next_primary();
        choose_lord_name_variant(slot);
        s.slot_ready[size_t(slot)] = 1;
    }
    setup_options.changed = 1;
}

void draw_quick_skirmish_button(int32_t n) {
    CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    char text[12];
    std::snprintf(text, sizeof text, "%d", int(n));
    text_resources.draw_string(text, b.x, b.y + 14, b.width, b.lit ? kLitColour : kCaptionColour,
                               FONT_MEDIUM, 0);
}

constexpr Control quick_skirmish_button(int32_t n) {
    return control_record(CONTROL_BUTTON, kQuickSkirmishX + kQuickSkirmishStep * (n - 1),
                          kQuickSkirmishY, 50, 50, on_quick_skirmish_button, n,
                          draw_quick_skirmish_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 8> quick_skirmish_records = {
    quick_skirmish_button(1), quick_skirmish_button(2),
    quick_skirmish_button(3), quick_skirmish_button(4),
    quick_skirmish_button(5), quick_skirmish_button(6),
    quick_skirmish_button(7), control_end(),
};
ControlList quick_skirmish_list;

// Back from a skirmish game: the set-up opens again with the last game's map, lords, teams and
// slots, as its snapshot kept them.
void enter_skirmish_restart_view() {
    enter_skirmish_menu_view();
    redraw_skirmish_menu_view();
    draw_centred_picture(0);
    begin_plain_skirmish();
    game_setup_snapshot.restore();
    // The list is built again: its map is found by name, not by a place in an older list.
    game_setup.map_index = -1;
    setup_options.changed = 1;
}

void run_background_view() {
    draw_centred_picture(0);
}

std::array<Control, 4> skirmish_menu_records = {
    button(kSkirmishBackButton, on_skirmish_menu_button, -1, draw_skirmish_menu_button),
    button(kSkirmishTrailButton, on_skirmish_menu_button, 4, draw_skirmish_menu_button),
    button(kSkirmishPlainButton, on_skirmish_menu_button, 2, draw_skirmish_menu_button),
    control_end(),
};
ControlList skirmish_menu_list;

// ---- Set-up view: the map ----------------------------------------------------------------

bool setup_is_fading() {
    return front_end_state.fade_direction != 0;
}

// The positions of the selected map: those whose keep its preview marks; a map whose header
// marks none (written before maps carried their marks) has every position up to its count.
std::array<int32_t, 8> start_marks_x(int32_t entry) {
    std::array<int32_t, 8> marks;
    marks.fill(-1);
    if (entry < 0) return marks;
    const PreviewMarks header = previewed_start_marks();
    bool any = false;
    for (size_t p = 0; p < marks.size(); ++p)
        if (header[p].x >= 0) marks[p] = header[p].x, any = true;
    if (any) return marks;
    const int32_t count = map_list.start_counts[size_t(entry)];
    for (int32_t p = 0; p < std::min(count, 8); ++p)
        marks[size_t(p)] = 0;
    return marks;
}

// The set-up map is the selected row: its name, its header for the description, and start
// positions for every occupied slot when the map changed.
void select_setup_map(bool force_reassign) {
    const int32_t entry = map_list.selected_entry();
    if (entry < 0) return;
    // In a network game the chosen map comes back by name from its chore, and is no change.
    const bool same_name = std::strcmp(map_list.entry_name(entry), game_setup.map_name.data()) == 0;
    const bool changed = force_reassign || (entry != game_setup.map_index &&
                                            !(net_session.in_network_game() && same_name));
    accept_setup_map_name(map_list.entry_name(entry));
    game_setup.map_index = entry;
    description_scroll = kDescriptionTop;
    const std::string file = std::string(game_setup.map_name.data()) + ".map";
    if (file_manager.set_path(FILE_TYPE_MAPS, file.c_str())) section_file.read_header(1);
    setup_options.king_of_the_hill = map_header.preview_king_of_the_hill != 0 ? 1 : 0;
    // The start positions are the host's to give; a joiner takes them from the host's chores.
    if (!changed || !net_session.is_host) return;
    net_session.position_owner.fill(kFreePosition);
    const std::array<int32_t, 8> marks = start_marks_x(entry);
    for (int32_t s = 1; s <= kSetupSlots; ++s)
        if (slot_is_occupied(s)) assign_setup_slot(s, marks);
    send_setup_slot_state();
}

// After a change: rebuild the list, keep the selection when it has room for every player, else
// move to the first map after it (then from the top) that has.
void rebuild_setup_list() {
    const int32_t occupied = count_occupied_slots();
    rebuild_setup_map_list(occupied);
    MapList& m = map_list;
    if (m.count == 0) return;
    // Sorted first, so that the choice below holds in the order shown: a sort moves the rows
    // under a selection kept by its row.
    resort_map_list();
    // The chosen map keeps its selection; a map chosen by name (the last game's, or the host's
    // on another machine) is looked up in this list.
    int32_t chosen = game_setup.map_index;
    if (chosen < 0 && game_setup.map_name[0]) chosen = find_listed_map(game_setup.map_name.data());
    // A joiner without the host's map keeps its name, selecting none of his own, until the map
    // arrives and the name finds it: choosing a local map would show another game than the host's.
    if (chosen < 0 && game_setup.map_name[0] && net_session.in_network_game() &&
        !net_session.is_host) {
        m.selected = -1;
        return;
    }
    if (chosen >= 0) select_map_entry(chosen, kSetupMapRows);
    if (m.selected < 0) m.selected = 0, m.first_row = 0;
    const int32_t at = m.first_row + m.selected;
    if (net_session.map_ready[size_t(m.sorted[size_t(at)])] < 0) {
        for (int32_t k = 1; k < m.count; ++k) {
            const int32_t entry = m.sorted[size_t((at + k) % m.count)];
            if (net_session.map_ready[size_t(entry)] > 0) {
                select_map_entry(entry, kSetupMapRows);
                break;
            }
        }
    }
    select_setup_map(false);
}

// ---- Set-up view: callbacks ----------------------------------------------------------------

void enter_game_setup_view() {
    panel_manager_layer2.open_panel(-1, false);
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    front_end_state.trail_game = 0;
    // The view's pictures in their fixed slots: the panels draw theirs by slot number.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_combat3.tgx");
    sprite_bank.load_tgx("tesmora-small.tgx");
    sprite_bank.load_tgx("table.tgx");
    char name[32];
    for (const char* suffix : {"", "b"}) {
        for (int32_t k = 1; k <= 8; ++k) {
            std::snprintf(name, sizeof name, "tslice%d%s.tgx", int(k), suffix);
            sprite_bank.load_tgx(name);
        }
    }
    sprite_bank.load_tgx("pick_opponent_normal.tgx");
    sprite_bank.load_tgx("pick_opponent_large.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    set_front_layout_origin();
    begin_setup_chat();
}

void redraw_setup_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

}  // namespace

// A network player who leaves the set-up is gone from the session, so that the others free his
// slot and their start never draws him into their game.
void leave_game_setup() {
    edit_boxes.begin_edit(kIdleEditField);
    if (setup_side_panel_open()) panel_manager.open_panel(-1, true);
    if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP)
        return screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    leave_network_game();
    net_session.normalize_teams();
}

const SkirmishChoiceTexts* skirmish_menu_description() {
    const int32_t choice = skirmish_hovered;
    constexpr int32_t kChoices = 242, kMenu = 250;
    static constexpr std::array<SkirmishChoiceTexts, 4> kTexts = {{
        {{kChoices, 1}, {kChoices, 2}},
        {{kChoices, 3}, {kMenu, 25}},
        {{kMenu, 21}, {kMenu, 22}},
        {{kMenu, 23}, {kMenu, 24}},
    }};
    return choice >= 1 && choice <= 4 ? &kTexts[size_t(choice - 1)] : nullptr;
}

SetupTitlePlace setup_title_place() {
    const bool network = net_session.net_mode != NET_MODE_SKIRMISH_SETUP;
    const LayoutRect& band = network ? kSetupNetworkTitleBand : kSetupTitleBand;
    int32_t font = FONT_LARGE;
    int32_t width = text_resources.text_id_width(kSetupGroup, kTitleSetup, font);
    if (width > band.width) {
        font = FONT_MEDIUM;
        width = text_resources.text_id_width(kSetupGroup, kTitleSetup, font);
    }
    return {band, {band.x + (band.width - width) / 2, band.y, width, kTitleHeight}, font};
}

namespace {

void draw_setup_areas() {
    const FrontEndState& f = front_end_state;
    const int32_t shade = 16 + f.fade_level / 2;
    const bool settled = !setup_is_fading();
    shade_box(10, 5, 552, 221, shade, settled);
    shade_box(10, 227, 370, 403, shade, settled);
    shade_box(564, 351, 764, 532, shade, settled);
    shade_box(570, 5, 786, 221, shade, settled);
    shade_box(383, 227, 786, 345, shade, settled);
    const SetupTitlePlace title = setup_title_place();
    text_resources.draw_text_id(kSetupGroup, kTitleSetup, layout_x(title.text.x),
                                layout_y(title.text.y), title.text.width, kCaptionColour,
                                title.font, 0);
    // The map list's sort headings: start positions, mark, name.
    for (const auto [x, width, index] : {std::array<int32_t, 3>{564, 20, kHeadingPositions},
                                         std::array<int32_t, 3>{584, 20, kHeadingMark},
                                         std::array<int32_t, 3>{604, 160, kHeadingName}})
        text_resources.draw_text_id(kSetupGroup, index, layout_x(x), layout_y(353), width,
                                    kCaptionColour, FONT_SMALL, 0);
    text_resources.draw_text_id(kSetupGroup, kTitleResources, layout_x(20), layout_y(322), 330,
                                kCaptionColour, FONT_SMALL, 0);
    // What the chosen resources and handicap give in gold: the players, then the lords.
    int32_t human = setup_start_gold(net_session.start_resources, game_setup.handicap, true);
    int32_t lord = setup_start_gold(net_session.start_resources, game_setup.handicap, false);
    if (front_end_state.trail_game && game_session.trail_selected == kThirdTrail)
        human *= 3, lord *= 3;
    const char* players_word = text_resources.get_text(kSetupGroup, kTitlePlayer);
    const char* lords_word = text_resources.get_text(kSetupGroup, kCaptionLords);
    const std::string gold = std::string(players_word ? players_word : "") + " " +
                             std::to_string(human) + "     " +
                             std::string(lords_word ? lords_word : "") + " " + std::to_string(lord);
    text_resources.draw_string(gold.c_str(), layout_x(20), layout_y(342), 330, kLitColour,
                               FONT_SMALL, 0);
}

// The minimap's dot colours by player colour index (555), for the start marks.
constexpr std::array<uint16_t, 9> kMarkColours = {0x7356, 0x7D08, 0x01FF, 0x7F08, 0x7FE0,
                                                  0x741D, 0x0000, 0x03FF, 0x03E0};

uint16_t display_colour(uint16_t c555) {
    return make_pixel((c555 >> 10 & 31) << 3, (c555 >> 5 & 31) << 3, (c555 & 31) << 3);
}

bool preview_is_empty() {
    for (const uint16_t pixel : minimap_thumbnail.picture)
        if (pixel != 0) return false;
    return true;
}

// A start mark: a small shield in the colour of the slot that starts there, numbered by the
// slot; a free position is a grey shield with the position's number.
void draw_start_mark(int32_t position, const PreviewMark& at) {
    const int32_t owner = net_session.position_owner[size_t(position - 1)];
    const int32_t slot = owner >= 0 ? owner + 1 : 0;
    const int32_t colour_index =
        slot > 0 ? std::clamp(front_end_state.player_colour_table[size_t(slot)], 0, 8) : 0;
    const int32_t x = layout_x(kPreviewX + at.x), y = layout_y(kPreviewY + at.y);
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(x - 7, y - 7, x + 7, y + 7, colour_black);
    draw2d.fill_rect(x - 6, y - 6, x + 6, y + 6,
                     slot > 0 ? display_colour(kMarkColours[size_t(colour_index)]) : colour_grey);
    char number[12];
    std::snprintf(number, sizeof number, "%d", slot > 0 ? slot : position);
    // Light marks (orange, yellow, light blue, green) carry a dark number.
    const bool light_mark = colour_index == 3 || colour_index == 4 || colour_index >= 7;
    const int32_t number_colour = slot == 0    ? kDimmedColour
                                  : light_mark ? kDarkNumberColour
                                               : kLitColour;
    text_resources.draw_string(number, x - 7, y - 6, 15, number_colour, FONT_SMALL, 0);
}

// The view's pictures go straight to the screen, as the panels' portraits do.
void draw_interface_picture(int32_t file, int32_t frame, int32_t x, int32_t y) {
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(file, frame, x, y);
    sprite_bank.draw_target = kept;
}

void draw_face(int32_t frame, int32_t x, int32_t y) {
    draw_interface_picture(kIconFileFaces, frame, x, y);
}

// A human's own face, as his rows arrived, at half size within his square.
void draw_player_face(int32_t slot, int32_t x, int32_t y) {
    const int32_t tile = kFirstSlotFaceTile + slot;
    if (!slot_is_human(slot) || sprite_bank.face_tile_bytes[size_t(tile)] == 0) return;
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    sprite_bank.blit_face_tile_half(tile, x + 2, y + 1);
    sprite_bank.draw_target = kept;
}

bool mouse_over_players_box() {
    const int32_t x = mouse.x - display.origin_x, y = mouse.y - display.origin_y;
    return !setup_is_fading() && x >= 383 && x <= 548 && y >= 350 && y <= 425;
}

// While the mouse is over the players box, each player's face stands on his start mark, so
// the host sees who starts where.
void draw_faces_on_preview(const PreviewMarks& marks) {
    std::array<PlayersBoxFace, kSetupSlots> faces;
    const int32_t count = players_box_faces(faces);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = start_position_of_slot(faces[size_t(i)].slot);
        if (p < 1 || marks[size_t(p - 1)].x < 0) continue;
        const int32_t x = layout_x(kPreviewX + marks[size_t(p - 1)].x) - 18;
        const int32_t y = layout_y(kPreviewY + marks[size_t(p - 1)].y) - 18;
        draw_face(faces[size_t(i)].back_frame, x, y);
        if (faces[size_t(i)].face_frame > 0) draw_face(faces[size_t(i)].face_frame, x, y);
        draw2d.draw_rect(x, y, x + 35, y + 35, colour_black);
    }
}

// A map that cannot be played: its name in the preview's frame and, where the description
// would be, why.
void draw_refused_map(int32_t entry, int32_t x, int32_t y) {
    text_resources.draw_string(map_list.entry_name(entry), x + 8, y + 80, 184, kGreyColour,
                               FONT_MEDIUM, 0);
    const std::string why = std::string(map_list.entry_name(entry)) +
                            " cannot be played: " + map_list.refusal(entry) + ".";
    text_resources.draw_text_block(why.c_str(), layout_x(kDescriptionX),
                                   layout_y(kDescriptionFirstRow), kDescriptionWidth, kNoticeColour,
                                   FONT_SMALL, 0);
}

// The chosen map: its preview with the start marks in the frame, its name and number of
// positions under it, and its description beside.
void draw_setup_map_panel() {
    const int32_t entry = map_list.selected_entry();
    if (entry < 0) return;
    const int32_t x = layout_x(kPreviewX), y = layout_y(kPreviewY);
    draw2d.draw_rect(x - 1, y - 1, x + kPreviewSide, y + kPreviewSide, colour_black);
    if (map_list.refused(entry)) return draw_refused_map(entry, x, y);
    if (preview_is_empty()) {
        text_resources.draw_string(game_setup.map_name.data(), x + 8, y + 80, 184, kLitColour,
                                   FONT_MEDIUM, 0);
    } else {
        draw_map_preview(x, y);
        const PreviewMarks marks = previewed_start_marks();
        for (int32_t p = 1; p <= kPreviewMarks; ++p)
            if (marks[size_t(p - 1)].x >= 0) draw_start_mark(p, marks[size_t(p - 1)]);
        if (mouse_over_players_box()) draw_faces_on_preview(marks);
    }
    const std::string line = std::string(game_setup.map_name.data()) + "  (" +
                             std::to_string(map_list.start_counts[size_t(entry)]) + ")";
    text_resources.draw_string(line.c_str(), layout_x(391), layout_y(231), 0, kLitColour,
                               FONT_NORMAL, 0);
    // The description scrolls under the name line, cut at the foot of the box.
    sprite_bank.set_screen_clip_rows(layout_y(kDescriptionFirstRow),
                                     layout_y(kDescriptionY + kDescriptionBoxHeight - 2));
    text_resources.draw_text_block(map_header.preview_description.data(), layout_x(kDescriptionX),
                                   layout_y(kDescriptionY - description_scroll), kDescriptionWidth,
                                   kCaptionColour, FONT_SMALL, 0);
    description_height = text_resources.block_height;
    sprite_bank.reset_screen_clip_rows();
}

// The players box: the occupied slots' faces once the fade is over.
void draw_players_box() {
    const bool settled = !setup_is_fading();
    shade_box(383, 350, 548, 425, 16 + front_end_state.fade_level / 2, settled);
    if (!settled) return;
    std::array<PlayersBoxFace, kSetupSlots> faces;
    const int32_t count = players_box_faces(faces);
    for (int32_t i = 0; i < count; ++i) {
        const PlayersBoxFace& f = faces[size_t(i)];
        const int32_t x = layout_x(f.x), y = layout_y(f.y);
        draw_face(f.back_frame, x, y);
        if (f.face_frame > 0) draw_face(f.face_frame, x, y);
        draw_player_face(f.slot, x, y);
        draw2d.draw_rect(x, y, x + 35, y + 35, colour_black);
    }
}

void run_game_setup_view() {
    draw_centred_picture(0);
    SetupOptions& o = setup_options;
    NetSession& n = net_session;
    if (take_arrived_setup()) o.changed = 1;
    n.setup_network_tick(interface_now());
    if (!o.changed) step_front_fade(interface_now());
    send_map_blocks();  // a running map transfer sends each receiver his next block
    if (o.changed) {
        o.changed = 0;
        if (check_setup_values() > 0)
            std::fprintf(stderr, "ombrevia: set-up values out of range were reset\n");
        rebuild_setup_list();
        fit_lord_panel_to_offer();
        front_end_state.fade_start = interface_now();
    }
    if (setup_covered_by_popup()) return;
    draw_setup_areas();
    draw_setup_map_panel();
    draw_players_box();
    if (!front_end_notice.empty()) draw_front_end_notice();
}

// A network game's host loads a saved game from the set-up; in a skirmish the player is his own
// host.
bool host_may_load() {
    const NetSession& n = net_session;
    return n.net_mode == NET_MODE_SKIRMISH_SETUP || (n.is_host && n.in_network_game());
}

// The host's chosen map is missing or different on another machine.
bool some_machine_lacks_the_map() {
    const int32_t entry = map_list.selected_entry();
    return net_session.is_host && net_session.in_network_game() && entry >= 0 &&
           entry < kListSize && net_session.map_ready[size_t(entry)] == 0 &&
           net_session.transfer_state == 0;
}

void on_setup_button(int32_t argument) {
    if (setup_is_fading() || popup_stack.current != 0) return;
    switch (argument) {
        case 2:
        case kNetworkBack:
            return leave_game_setup();
        case 3:
        case -20:
            toggle_own_ready();
            return;
        case 4:
            start_setup_game();
            return;
        case kCaptionHallOfFame:
            if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP) open_hall_of_fame(VIEW_GAME_SETUP);
            return;
        case -10:
        case -11:
            scroll_map_list(argument == -10 ? -1 : 1, kSetupMapRows);
            send_setup_map();
            return;
        case kSendMapCaption:
            if (some_machine_lacks_the_map())
                issue_chore_with_args(CHORE_CHECK_MAP, map_list.selected_entry());
            return;
        case kLoadSaved:
            if (host_may_load() && setup_can_load()) {
                list_saved_games(kLoadListKind);
                setup_options.changed = 1;
            }
            return;
        case -100:
        case -101:
            description_scroll =
                scroll_map_description(description_scroll, argument == -100 ? -1 : 1,
                                       description_height, kDescriptionBoxHeight);
            return;
        case 103:
            if (net_session.is_host) open_options_panel();
            return;
        default:
            return;
    }
}

void draw_setup_button(int32_t argument) {
    switch (argument) {
        case 2:
        case kNetworkBack:
            // The network set-up's chat box takes the corner where a skirmish has its back
            // button: there it sits below the box.
            if ((argument == kNetworkBack) != setup_chat_shown()) {
                current_button.disabled = 1;
                return;
            }
            return draw_text_button(kMenuGroup, kCaptionBack, true);
        case 4:
            return draw_text_button(kSetupGroup, kCaptionStart, setup_can_start());
        case kSendMapCaption:
            if (!some_machine_lacks_the_map()) {
                current_button.disabled = 1;
                return;
            }
            return draw_text_button(kSetupGroup, kSendMapCaption, true);
        case kLoadSaved:
            if (!host_may_load()) {
                current_button.disabled = 1;
                return;
            }
            return draw_text_button(kMenuGroupInGame, kLoadCaption, setup_can_load());
        case kCaptionHallOfFame:  // a network set-up has none
            if (net_session.net_mode != NET_MODE_SKIRMISH_SETUP) {
                current_button.disabled = 1;
                return;
            }
            return draw_text_button(kSetupGroup, kCaptionHallOfFame, true);
        case -100:
        case -101:
            if (setup_covered_by_popup() || map_list.selected_entry() < 0) return;
            return draw_arrow_button(argument == -100);
        case 103:
            return draw_text_button(kMenuGroupInGame, kCaptionGameOptions,
                                    net_session.is_host != 0);
        default:
            return;
    }
}

void on_setup_slot_button(int32_t argument) {
    if (setup_is_fading() || teams_panel_open()) return;
    NetSession& n = net_session;
    // A ready mark: only on the player's own row.
    if (argument <= -1 && argument >= -9) {
        if (n.team_order[size_t(std::min(-argument, kSetupSlots))] == n.local_slot)
            toggle_own_ready();
        return;
    }
    if (!n.is_host) return;
    const std::array<int32_t, 8> marks = start_marks_x(map_list.selected_entry());
    if (const char* line = setup_button_speech(argument, screen_manager.speech_flag))
        fx_manager.play_speech_file(line);
    switch (argument) {
        case -101:
            open_lord_panel(marks);
            return;
        case -102:
            open_teams_panel();
            return;
        case -103:
            if (n.net_mode != NET_MODE_SKIRMISH_SETUP || panel_manager.open_id > 0) return;
            fx_manager.play_fx(kOptionsSound);
            open_random_opponents_panel(marks);
            return;
        default:
            break;
    }
    if (argument <= -201 && argument >= -208) {
        const int32_t slot = n.team_order[size_t(-200 - argument)];
        if (slot == n.local_slot || !slot_is_occupied(slot)) return;
        if (slot_is_human(slot)) {
            // A human is kicked once; his slot is freed when the session reports him gone.
            if (n.kick_sent[size_t(slot)]) return;
            kick_player(slot);
            fx_manager.play_fx_variant(kKickSound, kKickSoundVariant);
            return;
        }
        play_lord_speech(n.computer_slots[size_t(slot)], kLordMessageRemoved);
        remove_computer_lord(slot);
    }
}

void draw_slot_button(int32_t argument) {
    switch (argument) {
        case -101:
            return draw_text_button(kSetupGroup, kCaptionLords, count_occupied_slots() < 8);
        case -102:
            return draw_text_button(kSetupGroup, kCaptionTeams, count_occupied_slots() > 2);
        case -103:
            return draw_text_button(kRandomGroup, kCaptionRandom, true);
        default:
            break;
    }
    if (setup_covered_by_popup()) return;
    // A remove button: on the host, not on its own row, and for a human only until he is kicked.
    const NetSession& n = net_session;
    const int32_t slot = n.team_order[size_t(std::clamp(-200 - argument, 0, 8))];
    CurrentButton& b = current_button;
    b.disabled = 1;
    if (slot < 1 || slot >= kSlotCount || !n.is_host || slot == n.local_slot ||
        !slot_is_occupied(slot) || (slot_is_human(slot) && n.kick_sent[size_t(slot)]))
        return;
    b.disabled = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    text_resources.draw_string("X", b.x, b.y + 2, b.width, b.lit ? kLitColour : kCaptionColour,
                               FONT_SMALL, 0);
}

bool network_setup_shown() {
    return net_session.in_network_game();
}

// The ready column: a human's mark, a computer lord's side; nothing in a skirmish, where every
// slot is ready.
void draw_ready_mark(int32_t argument) {
    CurrentButton& b = current_button;
    b.disabled = 1;
    if (setup_covered_by_popup() || !network_setup_shown()) return;
    const NetSession& n = net_session;
    const int32_t slot = n.team_order[size_t(std::clamp(-argument, 0, kSetupSlots))];
    if (!slot_is_occupied(slot)) return;
    b.disabled = slot == n.local_slot ? 0 : 1;
    if (slot_is_human(slot))
        return draw_face(n.slot_ready[size_t(slot)] ? kReadyFrame : kNotReadyFrame, b.x, b.y);
    draw_face(n.side_of_slot(slot) == 0 ? kEuropeanLordFrame : kArabianLordFrame, b.x, b.y);
}

// The player's own ready button, under the slot box.
void draw_ready_button(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = 1;
    if (setup_covered_by_popup() || !network_setup_shown()) return;
    const NetSession& n = net_session;
    const bool ready =
        n.local_slot >= 1 && n.local_slot <= kSetupSlots && n.slot_ready[size_t(n.local_slot)] != 0;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit || ready ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    draw_face(ready ? kReadyFrame : kNotReadyFrame, b.x + (b.width - 18) / 2,
              b.y + (b.height - 18) / 2);
    b.disabled = 0;
}

// The slot rows' two columns: the colour column (team badge) and the name column (the slot's
// shield, then the player's name).
constexpr int32_t kColourColumnX = 50, kColourColumnWidth = 70;
constexpr int32_t kShieldWidth = 20;
// Where the row under the mouse says who plays it: the slot box's help line.
constexpr int32_t kRowHelpX = 135, kRowHelpY = 192, kRowHelpWidth = 300;

bool mouse_over_slot_row(int32_t row) {
    const int32_t x = mouse.x - display.origin_x, y = mouse.y - display.origin_y;
    const int32_t top = kSetupSlotRow.y + 20 * (row - 1);
    return x >= kColourColumnX && x < kSetupSlotRow.x + kSetupSlotRow.width && y >= top &&
           y < top + kSetupSlotRow.height;
}

void draw_slot_row_help(const SlotRowLook& look) {
    const char* who = text_resources.get_text(kSetupGroup, look.who_text);
    std::string line = who ? who : "";
    if (look.team_text > 0) {
        const char* team = text_resources.get_text(kSetupGroup, look.team_text);
        line += std::string("  -  ") + (team ? team : "");
    }
    text_resources.draw_string(line.c_str(), layout_x(kRowHelpX), layout_y(kRowHelpY) + 8,
                               kRowHelpWidth, kLitColour, FONT_SMALL, 0);
}

// A slot row: the team badge in the colour column, the slot's shield and the player's name in
// the name column; pointing at the row names who plays it and his team.
void draw_slot_row(int32_t row) {
    if (setup_covered_by_popup()) return;
    const SlotRowLook look = slot_row_look(row);
    if (look.slot == 0) return;
    const NetSession& n = net_session;
    const CurrentButton& b = current_button;
    const int32_t colour_x = b.x - (kSetupSlotRow.x - kColourColumnX);
    if (look.badge_frame > 0) draw_face(look.badge_frame, colour_x + 2, b.y + 1);
    draw_face(look.shield_frame, b.x, b.y);
    if (!setup_is_fading() && mouse_over_slot_row(row)) draw_slot_row_help(look);
    const int32_t colour = look.own ? kLitColour : kCaptionColour;
    const int32_t name_x = b.x + kShieldWidth + 4, name_width = b.width - kShieldWidth - 4;
    if (look.lord_name > 0) {
        text_resources.draw_text_id(kSetupGroup, look.lord_name, name_x, b.y + 2, name_width,
                                    colour, FONT_SMALL, 0);
        return;
    }
    const char* name = n.slot_names[size_t(look.slot)].data();
    // A name from another machine may be wider than its column: it is cut at the column's end
    // rather than centred out over the shield.
    if (name[0] && text_resources.text_width(name, FONT_SMALL) > name_width)
        text_resources.draw_string_clipped(name, name_x, b.y + 2, name_width, colour, FONT_SMALL);
    else if (name[0])
        text_resources.draw_string(name, name_x, b.y + 2, name_width, colour, FONT_SMALL, 0);
    else  // a player who has not given a name
        text_resources.draw_text_id(kSetupGroup, kTitlePlayer, name_x, b.y + 2, name_width, colour,
                                    FONT_SMALL, 0);
}

// The host drags a start mark onto another to swap the two positions' players.
int32_t dragged_position;  // 0 none

void drag_start_marks(int32_t) {
    const bool can = net_session.is_host && !setup_is_fading() && panel_manager.open_id <= 0;
    if (!can || map_list.selected_entry() < 0) {
        dragged_position = 0;
        return;
    }
    const PreviewMarks marks = previewed_start_marks();
    const int32_t x = mouse.x - display.origin_x, y = mouse.y - display.origin_y;
    if (mouse.left_pressed) dragged_position = start_mark_under(marks, x, y);
    if (dragged_position == 0 || !mouse.left_released) return;
    const int32_t dropped = start_mark_under(marks, x, y);
    if (dropped != 0 && dropped != dragged_position) {
        swap_start_positions(dragged_position, dropped);
        send_setup_slot_state();
        fx_manager.play_fx(kOptionsSound);
    }
    dragged_position = 0;
}

void on_resource_button(int32_t argument) {
    if (setup_is_fading() || !net_session.is_host) return;
    if (argument >= 1 && argument <= 3) {
        if (set_start_resources(argument)) send_setup_settings();
    } else if (argument >= 10 && argument <= 14 && set_handicap(argument - 9)) {
        fx_manager.play_fx(kHandicapSounds[argument - 10]);
        send_setup_settings();
    }
}

void draw_resource_button(int32_t argument) {
    if (setup_covered_by_popup()) return;
    if (argument <= 3) {
        const bool chosen = net_session.start_resources == argument;
        return draw_text_button(kLevelGroup, argument - 1, true, chosen);
    }
    // The handicap: its bar under the five steps, the marker over the chosen one; the step
    // under the mouse lightens.
    const int32_t handicap = std::clamp(game_setup.handicap, 1, 5);
    if (argument == 10) {
        draw_face(kHandicapBarFrame, layout_x(kSetupHandicapButton.x),
                  layout_y(kSetupHandicapButton.y));
        draw_face(kHandicapBarFrame + handicap, layout_x(70 * handicap - 50),
                  layout_y(kSetupHandicapButton.y));
    }
    const CurrentButton& b = current_button;
    if (b.lit && argument - 9 != handicap)
        draw2d.shade_rect(b.x + 3, b.y + 3, b.x + b.width - 4, b.y + b.height - 4, 28);
}

// The King of the Hill points, on maps that have a hill: the host sets them on a slider.
void on_hill_points_button(int32_t) {
    if (setup_is_fading() || popup_stack.current != 0 || !net_session.is_host) return;
    if (!setup_options.king_of_the_hill) return;
    open_setup_slider(SETUP_SLIDER_HILL_POINTS, layout_x(kSetupHillPointsButton.x),
                      layout_y(kSetupHillPointsButton.y));
    fx_manager.play_fx(kOptionsSound);
}

void draw_hill_points_button(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = 1;
    if (setup_covered_by_popup() || !setup_options.king_of_the_hill) return;
    b.disabled = 0;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    const char* label = text_resources.get_text(kSetupGroup, kCaptionHillPoints);
    const std::string line =
        std::string(label ? label : "") + " : " + std::to_string(setup_options.hill_points);
    text_resources.draw_string(line.c_str(), b.x, b.y + 1, b.width,
                               b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
}

void on_map_row(int32_t row) {
    if (setup_is_fading() || !net_session.is_host) return;
    // The lord and teams panels leave the list visible but place players on the chosen map's
    // positions: the map may not change under them.
    if (setup_side_panel_open()) return;
    if (map_list.first_row + row >= map_list.count) return;
    map_list.selected = row;
    // A refused start's notice was about the map left behind; the list keeps its reason.
    front_end_notice.clear();
    select_setup_map(false);
    send_setup_map();
}

void draw_map_row(int32_t row) {
    if (setup_covered_by_popup()) return;
    const MapList& m = map_list;
    const int32_t entry = m.entry_of_row(row);
    if (entry < 0) return;
    const CurrentButton& b = current_button;
    const bool selected = row == m.selected;
    if (selected) draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, 4);
    const int32_t colour = net_session.map_ready[size_t(entry)] < 0 ? kGreyColour
                           : selected || b.lit                      ? kLitColour
                                                                    : kCaptionColour;
    char count[8];
    // A map that cannot be played has no count to trust.
    if (m.refused(entry))
        std::snprintf(count, sizeof count, "-");
    else
        std::snprintf(count, sizeof count, "%d", int32_t(m.start_counts[size_t(entry)]));
    text_resources.draw_string(count, b.x + 8, b.y + 3, 20, colour, FONT_SMALL, 0);
    // A map whose settings carry the mark shows its picture before the name.
    const bool marked = m.option_marks[size_t(entry)] != 0;
    if (marked) draw_interface_picture(kMapMarkFile, kMapMarkFrame, b.x + 30, b.y);
    const int32_t name_x = marked ? b.x + 50 : b.x + 30;
    text_resources.draw_string(m.entry_name(entry), name_x, b.y + 3, marked ? 150 : 170, colour,
                               FONT_SMALL, 0);
}

// The set-up list's sort headings: column 1 (start positions), 2 (mark), 0 (name).
void on_map_heading(int32_t column) {
    if (setup_is_fading() || !net_session.is_host) return;
    sort_map_list(column);
    select_setup_map(true);
    send_setup_map();
}

constexpr Control slot_row(int32_t r) {
    return button(kSetupSlotRow, nullptr, r, draw_slot_row, 0, 20 * (r - 1));
}
constexpr Control remove_button(int32_t r) {
    return button(kSetupRemoveButton, on_setup_slot_button, -200 - r, draw_slot_button, 0,
                  20 * (r - 1));
}
constexpr Control ready_mark(int32_t r) {
    return button(kSetupReadyMark, on_setup_slot_button, -r, draw_ready_mark, 0, 20 * (r - 1));
}
constexpr Control map_row(int32_t k) {
    return button(kSetupMapRow, on_map_row, k, draw_map_row, 0, 20 * k);
}
constexpr Control resource_button(int32_t level) {
    return button(kSetupResourceButton, on_resource_button, level, draw_resource_button,
                  kResourceSpacing * (level - 1));
}
constexpr Control handicap_button(int32_t k) {
    return button(kSetupHandicapButton, on_resource_button, 10 + k, draw_resource_button,
                  kHandicapSpacing * k);
}

std::array<Control, 65> setup_records = {
    control_routine(drag_start_marks),
    ready_mark(1),
    ready_mark(2),
    ready_mark(3),
    ready_mark(4),
    ready_mark(5),
    ready_mark(6),
    ready_mark(7),
    ready_mark(8),
    button(kSetupReadyButton, on_setup_button, -20, draw_ready_button),
    slot_row(1),
    slot_row(2),
    slot_row(3),
    slot_row(4),
    slot_row(5),
    slot_row(6),
    slot_row(7),
    slot_row(8),
    remove_button(1),
    remove_button(2),
    remove_button(3),
    remove_button(4),
    remove_button(5),
    remove_button(6),
    remove_button(7),
    remove_button(8),
    button(kSetupAddLordButton, on_setup_slot_button, -101, draw_slot_button),
    button(kSetupOptionsButton, on_setup_slot_button, -103, draw_slot_button),
    button(kSetupTeamsButton, on_setup_slot_button, -102, draw_slot_button),
    map_row(0),
    map_row(1),
    map_row(2),
    map_row(3),
    map_row(4),
    map_row(5),
    map_row(6),
    map_row(7),
    control_record(CONTROL_BUTTON, 564, 351, 20, 20, on_map_heading, 1, nullptr, 0, DRAW_KIND_NONE),
    control_record(CONTROL_BUTTON, 584, 351, 20, 20, on_map_heading, 2, nullptr, 0, DRAW_KIND_NONE),
    control_record(CONTROL_BUTTON, 604, 351, 160, 20, on_map_heading, 0, nullptr, 0,
                   DRAW_KIND_NONE),
    control_record(CONTROL_BUTTON, 765, 351, 20, 20, on_setup_button, -10, nullptr, 0,
                   DRAW_KIND_NONE),
    control_record(CONTROL_BUTTON, 765, 512, 20, 20, on_setup_button, -11, nullptr, 0,
                   DRAW_KIND_NONE),
    control_record(CONTROL_BUTTON, 765, 228, 20, 20, on_setup_button, -100, draw_setup_button, 0,
                   DRAW_KIND_PLAIN),
    control_record(CONTROL_BUTTON, 765, 322, 20, 20, on_setup_button, -101, draw_setup_button, 0,
                   DRAW_KIND_PLAIN),
    resource_button(1),
    resource_button(2),
    resource_button(3),
    handicap_button(0),
    handicap_button(1),
    handicap_button(2),
    handicap_button(3),
    handicap_button(4),
    button(kSetupBackButton, on_setup_button, 2, draw_setup_button),
    button(kSetupNetworkBackButton, on_setup_button, kNetworkBack, draw_setup_button),
    button(kSetupChatHistory, nullptr, -3, draw_setup_chat_history),
    button(kSetupChatUpArrow, on_setup_chat_arrow, -1, draw_setup_chat_arrow),
    button(kSetupChatDownArrow, on_setup_chat_arrow, -2, draw_setup_chat_arrow),
    button(kSetupChatEntry, on_setup_chat_entry, -2, draw_setup_chat_entry),
    button(kSetupStartButton, on_setup_button, 4, draw_setup_button),
    button(kSetupHallButton, on_setup_button, 413, draw_setup_button),
    button(kSetupRulesButton, on_setup_button, 103, draw_setup_button),
    button(kSetupHillPointsButton, on_hill_points_button, -1, draw_hill_points_button),
    button(kSetupSendMapButton, on_setup_button, kSendMapCaption, draw_setup_button),
    button(kSetupLoadButton, on_setup_button, kLoadSaved, draw_setup_button),
    control_end(),
};
ControlList setup_list;

}  // namespace

void assign_slot_on_chosen_map(int32_t slot) {
    if (!net_session.is_host) return;
    assign_setup_slot(slot, start_marks_x(map_list.selected_entry()));
}

bool begin_network_setup() {
    NetSession& n = net_session;
    n.net_mode = NET_MODE_NETWORK;
    screen_manager.switch_screen(VIEW_GAME_SETUP, 0);
    reset_game_setup();
    for (auto& name : n.slot_names)
        name.fill(0);
    // The host names itself; a joiner's name comes with its player information.
    if (n.is_host)
        std::snprintf(n.slot_names[1].data(), n.slot_names[1].size(), "%s",
                      edit_boxes.field_text(0));
    if (!n.join_host()) return false;
    n.issue_chore(CHORE_JOIN_SESSION);
    return true;
}

void return_to_connection_panel() {
    // The entry view opens the connection panel itself.
    net_session.entry_panel = NET_ENTRY_CONNECT;
    screen_manager.switch_screen(VIEW_NETWORK_ENTRY, 0);
}

void return_to_network_setup() {
    panel_manager.open_panel(-1, true);
    panel_manager_layer2.open_panel(-1, false);
    sound_system.stop_all_sounds();
    front_end_state.player_colour_table = front_end_state.saved_player_colours;
    reset_game_setup();
    screen_manager.switch_screen(VIEW_GAME_SETUP, 0);
}

void register_game_setup_views() {
    View::register_view(skirmish_menu_view, VIEW_SKIRMISH_MENU, enter_skirmish_menu_view,
                        redraw_skirmish_menu_view, run_skirmish_menu_view);
    View::register_view(setup_view, VIEW_GAME_SETUP, enter_game_setup_view, redraw_setup_view,
                        run_game_setup_view);
    View::register_view(quick_skirmish_view, VIEW_QUICK_SKIRMISH, enter_skirmish_menu_view,
                        redraw_skirmish_menu_view, run_quick_skirmish_view);
    View::register_view(skirmish_restart_view, VIEW_SKIRMISH_RESTART, enter_skirmish_restart_view,
                        redraw_skirmish_menu_view, run_background_view);
    skirmish_menu_list.init(skirmish_menu_records);
    quick_skirmish_list.init(quick_skirmish_records);
    setup_list.init(setup_records);
    register_setup_panels();
    set_view_list(VIEW_SKIRMISH_MENU, skirmish_menu_list);
    set_view_list(VIEW_QUICK_SKIRMISH, quick_skirmish_list);
    set_view_list(VIEW_GAME_SETUP, setup_list);
    register_game_start_view();
}
