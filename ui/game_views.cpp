#include "ui/game_views.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/build_menu_kinds.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/briefing_button.h"
#include "ui/build_menu.h"
#include "ui/chimp_selection.h"
#include "ui/controls.h"
#include "ui/diplomacy_panels.h"
#include "ui/game_view_input.h"
#include "ui/gathering_markers.h"
#include "ui/help_tip.h"
#include "ui/interface_services.h"
#include "ui/map_editor_view.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/minimap.h"
#include "ui/minimap_input.h"
#include "ui/object_clicks.h"
#include "ui/object_panels.h"
#include "ui/overlays.h"
#include "ui/placement_input.h"
#include "ui/power_panel.h"
#include "ui/report_pages.h"
#include "ui/scenario_interface.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"
#include "ui/town_panels.h"
#include "ui/tribe_order_markers.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/wall_lines.h"

PopularityFace popularity_face;

namespace {

constexpr int32_t kFaceGm1 = 142, kFaceX = 704, kFaceY = 399, kFaceFrames = 44;

bool editor_mode() {
    return game_session.game_mode == GAME_MODE_MAP_EDITOR;
}
constexpr int32_t kReactionSteps = 21;
constexpr uint32_t kReactionStepMs = 60;

constexpr int32_t kCaptionColour = 0xC2F0EB, kLitColour = 0xCCFAFF, kLineColour = 0xFFFFFF,
                  kGreyedColour = 0x7F7F7F;
constexpr int32_t kPanelTop = 472;  // of the 800 x 600 layout
constexpr int32_t kLineX = 20, kLineY = 424, kLineWidth = 400;
constexpr int32_t kHoverPriority = 50;
// The date overlay's own left edge, and the room the panel line leaves after it.
constexpr int32_t kDateOverlay = 1, kDateX = 4, kAfterDateGap = 12;
constexpr int32_t kButtonWidth = 92, kButtonHeight = 34;
constexpr int32_t kPageButtonY = 562, kPageButtonHeight = 28;

// Build menu pages and their kinds; a negative entry opens the page of that number (the
// sub-pages and their way back).
constexpr int32_t kPagePlaces = 18;
struct BuildPage {
    int32_t page;
    std::array<int32_t, kPagePlaces + 1> kinds;
};
// The castle page's keeps come last: its first ten buttons fill the two rows, and the eleventh
// stands beside them, over the weapons page button. Pages of more than eleven buttons (the
// decorations and the map editor's troops and ruins) take three closer rows.
constexpr int32_t kCastlePage = 10, kKeepsPage = 13, kTownPage = 30, kPunishmentsPage = 33;
constexpr std::array<BuildPage, 18> kPages = {{
    {kCastlePage, {25, 26, 27, 46, 81, 87, 86, -11, -12, -14, -kKeepsPage, 0}},
    {kKeepsPage, {60, 61, 62, 179, 178, -kCastlePage, 0}},
    {11, {110, 111, 112, 113, 114, -10, 0}},
    {12, {-18, -19, 106, 107, 105, 148, 98, 99, 312, -10, 0}},
    {18, {144, 145, -12, 0}},
    {19, {146, 147, -12, 0}},
    {14, {65, 88, 89, 180, 210, 211, -10, 0}},
    {20, {77, 51, 52, 56, 55, 90, 91, 0}},
    {40, {78, 70, 72, 71, 73, 0}},
    {kTownPage, {54, 93, 95, 96, 97, 330, 342, -kPunishmentsPage, -15, 0}},
    {kPunishmentsPage, {177, 176, 301, 305, 306, 307, 308, 310, 311, 129, -kTownPage, 0}},
    {15, {120, 122, 123, 121, 175, 160, 166, 169, 313, 318, 324, -kTownPage, 0}},
    {25, {80, 74, 75, 76, 92, 0}},
    {28, {83, 84, 85, 50, 82, 0}},
    {26, {270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 0}},
    {27, {248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 0}},
    {29, {350, 351, 352, 353, 354, 355, 356, 357, 0}},
    {49, {80, 0}},
}};
// The last three, the map editor's troops and ruins, are shown in the two editor modes alone,
// where the eight share the row.
constexpr std::array<int32_t, 8> kPageOrder = {10, 20, 40, 30, 25, 26, 27, 29};
constexpr int32_t kGamePages = 5, kEditorPageWidth = 57;
// The weapons page's button stands apart, beside the delete tool: the five page buttons fill
// their row.
constexpr int32_t kWeaponsPage = 28;

const char* caption_of(int32_t kind);

// The room a caption leaves at each side of its button.
constexpr int32_t kCaptionMargin = 1;

}  // namespace

void draw_caption_button(const char* text, bool lit, bool chosen, bool greyed) {
    const CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                     chosen ? colour_dark_green : colour_dark_grey);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                     lit ? colour_gold : colour_grey);
    const int32_t colour = greyed ? kGreyedColour : lit ? kLitColour : kCaptionColour;
    // The line's place in the button: centred on its capitals, raised in a low button so that
    // the tails of g, p and y stay above its bottom edge (they reach a third of the ascent below
    // the baseline).
    const auto line_y = [&](int32_t font, int32_t cap_height) {
        const int32_t ascent = text_resources.font(font).ascent;
        return std::min(b.y + (b.height - cap_height) / 2, b.y + b.height - ascent - ascent / 3);
    };
    // A caption too wide for its button takes the smaller letters, cut to the button when even
    // they are too wide, so that it never runs over its neighbours.
    const int32_t room = b.width - 2 * kCaptionMargin;
    if (text_resources.text_width(text, FONT_SMALL) <= room) {
        text_resources.draw_string(text, b.x, line_y(FONT_SMALL, 12), b.width, colour, FONT_SMALL,
                                   0);
        return;
    }
    const int32_t y = line_y(FONT_TINY, 10);
    if (text_resources.text_width(text, FONT_TINY) <= room)
        text_resources.draw_string(text, b.x, y, b.width, colour, FONT_TINY, 0);
    else
        text_resources.draw_string_clipped(text, b.x + kCaptionMargin, y, room, colour, FONT_TINY);
}

const char* build_kind_caption(int32_t kind) {
    return caption_of(kind);
}

namespace {

// The map editor's troop pages: European troops from 270, Arab troops from 350.
constexpr std::array<const char*, 17> kEditorTroops = {
    "Archers",   "Spearmen",  "Pikemen",     "Macemen",     "Crossbows", "Swordsmen",
    "Knights",   "Laddermen", "Engineers",   "Pots of oil", "Monks",     "Catapult",
    "Trebuchet", "Ram",       "Siege tower", "Mantlet",     "Tunnellers"};
constexpr std::array<const char*, 8> kEditorArabs = {
    "Arab bows",     "Slaves",      "Slingers",      "Assassins",
    "Horse archers", "Arab swords", "Fire throwers", "Fire ballista"};

// Button captions until the button pictures of the build menu are drawn.
const char* caption_of(int32_t kind) {
    if (kind >= 270 && kind <= 286) return kEditorTroops[size_t(kind - 270)];
    if (kind >= 350 && kind <= 357) return kEditorArabs[size_t(kind - 350)];
    switch (kind) {
        case 10:
            return "Castle";
        case 20:
            return "Industry";
        case 40:
            return "Farms";
        case 30:
            return "Town";
        case 25:
            return "Food";
        case kWeaponsPage:
            return "Weapons";
        case 26:
            return "Crenel wall";
        case 27:
            return "Stairs";
        case 46:
            return "Wooden wall";
        case 81:
            return "Armoury";
        case 87:
            return "Barracks";
        case 86:
            return "Mercenaries";
        case 77:
            return "Market";
        case 51:
            return "Woodcutter";
        case 52:
            return "Stockpile";
        case 56:
            return "Quarry";
        case 55:
            return "Ox tether";
        case 90:
            return "Iron mine";
        case 91:
            return "Pitch rig";
        case 78:
            return "Hunter";
        case 70:
            return "Wheat farm";
        case 72:
            return "Apple farm";
        case 71:
            return "Hops farm";
        case 73:
            return "Dairy farm";
        case 54:
            return "Hovel";
        case 93:
            return "Healer";
        case 95:
            return "Chapel";
        case 96:
            return "Church";
        case 97:
            return "Cathedral";
        case 330:
            return "Well";
        case 342:
            return "Water pot";
        case 80:
            return "Granary";
        case 74:
            return "Mill";
        case 75:
            return "Bakery";
        case 76:
            return "Brewery";
        case 92:
            return "Inn";
        case 83:
            return "Blacksmith";
        case 84:
            return "Armourer";
        case 85:
            return "Tanner";
        case 50:
            return "Fletcher";
        case 82:
            return "Poleturner";
        case 39:
            return "Demolish";
        case -10:
        case -30:
            return "Back";
        case -12:
            // The gate facings lead back to the gatehouses.
            return screen_manager.current_kind == kCastlePage ? "Gatehouses" : "Back";
        case -kKeepsPage:
            return "Keeps";
        case 60:
            return "Small keep";
        case 61:
            return "Keep";
        case 62:
            return "Great keep";
        case 178:
            return "Outpost";
        case 179:
            return "Arab outpost";
        case -11:
            return "Towers";
        case -14:
            return "Military";
        case -15:
            return "Decorations";
        case -18:
            return "Small gate";
        case -19:
            return "Large gate";
        case 110:
            return "Lookout";
        case 111:
            return "Perimeter";
        case 112:
            return "Turret";
        case 113:
            return "Square tower";
        case 114:
            return "Round tower";
        case 106:
        case 45:
            return "Dig moat";
        case 107:
        case 44:
            return "Fill moat";
        case 105:
            return "Drawbridge";
        case 148:
            return "Brazier";
        case 98:
            return "Killing pit";
        case 99:
            return "Pitch ditch";
        case 312:
            return "Dog cage";
        case 144:
        case 146:
            return "Facing one way";
        case 145:
        case 147:
            return "Facing across";
        case 65:
            return "Stables";
        case 88:
            return "Engineers";
        case 89:
            return "Tunnellers";
        case 180:
            return "Oil smelter";
        case 210:
            return "Mangonel";
        case 211:
            return "Ballista";
        case 120:
        case 122:
        case 123:
            return "Flag";
        case 121:
            return "Banner";
        case 175:
            return "Maypole";
        case 160:
        case 166:
        case 169:
            return "Garden";
        case 313:
            return "Statue";
        case 318:
            return "Shrine";
        case 324:
            return "Dancing bear";
        case -kPunishmentsPage:
            return "Punishments";
        case 177:
            return "Stocks";
        case 176:
            return "Gallows";
        case 301:
            return "Cess pit";
        case 305:
            return "Stake";
        case 306:
            return "Gibbet";
        case 307:
            return "Dungeon";
        case 308:
            return "Rack";
        case 310:
            return "Block";
        case 311:
            return "Dunk stool";
        case 129:
            return "Spiked heads";
        case 248:
        case 249:
        case 250:
        case 251:
        case 252:
        case 253:
        case 254:
        case 255:
        case 256:
        case 257:
        case 258:
        case 259:
        case 260:
            return "Ruins";
        default:
            return "";
    }
}

// The pictures beside the panel on screens wider than 800: by screen mode, the pictures' width W
// in their names and the right picture's x (and the x the editor modes give it beside a barracks
// panel).
struct EdgeLayout {
    int32_t mode, width, right_x, editor_barracks_right_x;
};
constexpr std::array<EdgeLayout, 14> kEdgeLayouts = {{
    {SCREEN_MODE_1024X768, 1024, 912, 896},
    {SCREEN_MODE_1024X600, 1024, 912, 896},
    {SCREEN_MODE_1280X720, 1280, 1040, 1024},
    {SCREEN_MODE_1280X1024, 1280, 1040, 1024},
    {SCREEN_MODE_1366X768, 1366, 1082, 1066},
    {SCREEN_MODE_1360X768, 1360, 1080, 1064},
    {SCREEN_MODE_1440X900, 1440, 1120, 1104},
    {SCREEN_MODE_1600X900, 1600, 1200, 1184},
    {SCREEN_MODE_1600X1200, 1600, 1200, 1184},
    {SCREEN_MODE_1680X1050, 1680, 1240, 1224},
    {SCREEN_MODE_1920X1080, 1920, 1360, 1344},
    {SCREEN_MODE_1920X1200, 1920, 1360, 1344},
    {SCREEN_MODE_2560X1440, 2560, 1680, 1664},
    {SCREEN_MODE_2560X1600, 2560, 1680, 1664},
}};

const EdgeLayout* edge_layout(int32_t mode) {
    for (const EdgeLayout& e : kEdgeLayouts)
        if (e.mode == mode) return &e;
    return nullptr;
}

// The loaded edge pictures, plain and military, each loaded once for the screen's width: the
// panel switches between them whenever troops are selected. A slot let go (the object panels
// release theirs) may hold another picture since, so a kept slot must still show the size loaded.
struct EdgePictures {
    int32_t width = 0;  // the width they were loaded for; 0 none
    int32_t left = -1, right = -1;
    int32_t left_height = 0, right_height = 0;
};
std::array<EdgePictures, 2> edge_pictures;

bool edge_slot_holds(int32_t slot, int32_t width, int32_t height) {
    return sprite_bank.tgx_slot_loaded(slot) && sprite_bank.tgx_width(slot) == (width - 800) / 2 &&
           sprite_bank.tgx_height(slot) == height;
}

const EdgePictures& loaded_edge_pictures(int32_t width, bool military) {
    EdgePictures& e = edge_pictures[military ? 1 : 0];
    // Loaded for this width, or tried and missing: nothing to load again.
    const bool kept = e.width == width &&
                      (e.left < 0 || edge_slot_holds(e.left, width, e.left_height)) &&
                      (e.right < 0 || edge_slot_holds(e.right, width, e.right_height));
    if (kept) return e;
    const char* kind = military ? "edge_military_" : "edge";
    char name[48];
    e.width = width;
    std::snprintf(name, sizeof name, "%s%dl.tgx", kind, width);
    e.left = sprite_bank.load_tgx(name);
    std::snprintf(name, sizeof name, "%s%dr.tgx", kind, width);
    e.right = sprite_bank.load_tgx(name);
    e.left_height = e.left >= 0 ? sprite_bank.tgx_height(e.left) : 0;
    e.right_height = e.right >= 0 ? sprite_bank.tgx_height(e.right) : 0;
    return e;
}

void draw_edges(bool military, bool editor_barracks) {
    const EdgeLayout* layout = edge_layout(display.screen_mode);
    if (!layout) return;
    const EdgePictures& e = loaded_edge_pictures(layout->width, military);
    // The editor modes show the left picture on both sides.
    const int32_t mode = game_session.game_mode;
    const bool mirrored = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
    const int32_t right = mirrored ? e.left : e.right;
    const int32_t right_x = editor_barracks ? layout->editor_barracks_right_x : layout->right_x;
    const int32_t saved = sprite_bank.tgx_target;
    sprite_bank.tgx_target = 0;
    if (e.left >= 0)
        sprite_bank.draw_tgx(e.left, 0, display.height - sprite_bank.tgx_height(e.left));
    if (right >= 0)
        sprite_bank.draw_tgx(right, right_x, display.height - sprite_bank.tgx_height(right));
    sprite_bank.tgx_target = saved;
}

// A number in the panel's big digits; `align` -1 ends it at x, 0 centres it, 1 starts it there.
void draw_big_number(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t style,
                     int32_t align, bool continued = false) {
    const int32_t width = text_resources.big_number_width(value, style);
    const int32_t left = align < 0 ? x - width : align == 0 ? x - width / 2 : x;
    for (int32_t position = 5; position >= 0; --position)
        text_resources.draw_big_digit(value, left, y, position, colour, style,
                                      continued || position < 5 ? 1 : 0);
}

constexpr int32_t kNumberColour = 32062, kWarningColour = 255;  // green and red (0xBBGGRR)

int32_t origin_x() {
    return (display.width - 800) / 2;
}
int32_t origin_y() {
    return display.height - 600;
}

void draw_text_button(const char* text, bool lit, bool chosen) {
    draw_caption_button(text, lit, chosen, false);
}

// A build button's argument is its place on the page; the kind comes from the page shown.
int32_t kind_at(int32_t place) {
    const int32_t* kinds = build_page_kinds(screen_manager.current_kind);
    if (!kinds) return 0;
    for (int32_t i = 0; i <= place; ++i)
        if (kinds[i] == 0) return 0;
    return kinds[place];
}

// A building the player's menu does not hold here (a keep in a network game, the editor's own
// items in a game) is shown greyed and places nothing: its chore would be refused on every
// machine.
bool withheld(int32_t kind) {
    return kind > 0 && build_kind_to_structure_type(kind) != STRUCT_NONE &&
           !build_menu_offers(net_session.local_slot, kind);
}

bool editor_modes() {
    const int32_t mode = game_session.game_mode;
    return mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
}

// The way between the castle page and its keeps is the map editor's: there a keep or a raider
// camp is set down for any of the map's players. A game's player keeps the keep he starts with.
bool keeps_way_closed(int32_t kind) {
    const int32_t page = screen_manager.current_kind;
    const bool keeps_way = (page == kCastlePage && kind == -kKeepsPage) ||
                           (page == kKeepsPage && kind == -kCastlePage);
    return keeps_way && !editor_modes();
}

void draw_build_button(int32_t place) {
    const int32_t kind = kind_at(place);
    current_button.disabled = kind == 0 || withheld(kind) || keeps_way_closed(kind);
    if (kind == 0 || keeps_way_closed(kind)) return;
    const char* text = kind == 25 ? "Wall" : caption_of(kind);
    draw_caption_button(text, current_button.lit != 0, placement_mode == kind, withheld(kind));
    // Over a building's button the help line shows what it costs beside the stocks.
    if (current_button.lit && kind > 0) help_tip.set(2, -1, -1, kind, kHoverPriority, -1);
}

void on_build_button(int32_t place) {
    const int32_t kind = kind_at(place);
    if (keeps_way_closed(kind)) return;
    if (kind < 0)
        press_menu_bar_button(-kind);
    else if (kind > 0 && !withheld(kind))
        press_build_menu_button(kind);
}

// A sub-page's way back: its entry naming a page that leads to it (the menu bar's own pages
// have none). The place on the page, -1 for none.
int32_t back_place(int32_t page) {
    if (std::find(kPageOrder.begin(), kPageOrder.end(), page) != kPageOrder.end()) return -1;
    const int32_t* kinds = build_page_kinds(page);
    for (int32_t place = 0; kinds && kinds[place] != 0; ++place) {
        const int32_t* parent = kinds[place] < 0 ? build_page_kinds(-kinds[place]) : nullptr;
        for (int32_t i = 0; parent && parent[i] != 0; ++i)
            if (parent[i] == -page) return place;
    }
    return -1;
}

// A right click anywhere on a sub-page's buttons goes back as its back button does.
void on_panel_right_click(int32_t) {
    if (screen_manager.current_view != VIEW_GAME) return;
    const int32_t place = back_place(screen_manager.current_kind);
    if (place >= 0) on_build_button(place);
}

// The troop panel's commands, shown while troops are selected: the orders page and the
// engineers' build page, two rows of five each.
struct TroopCommand {
    int32_t code;
    const char* caption;
};
constexpr int32_t kTroopSlots = 10;
constexpr std::array<std::array<TroopCommand, kTroopSlots>, 2> kTroopPages = {{
    {{{31, "Stop"},
      {4, "Attack"},
      {5, "Attack here"},
      {34, "Patrol"},
      {30, "Disband"},
      {291, "Build"},
      {287, "Stand"},
      {288, "Defend"},
      {289, "Aggressive"},
      {22, "Launch cow"}}},
    {{{190, "Catapult"},
      {191, "Trebuchet"},
      {192, "Siege tower"},
      {193, "Ram"},
      {194, "Shield"},
      {358, "Ballista"},
      {292, "Back"},
      {0, ""},
      {0, ""},
      {0, ""}}},
}};

const TroopCommand& troop_command(int32_t i) {
    return kTroopPages[chimp_selection.troop_panel_page == 1 ? 1 : 0][size_t(i)];
}

// The area button's caption follows the selection, as its picture would.
void area_button_caption(char* text, size_t size, int32_t picture, int32_t stones) {
    switch (picture) {
        case AREA_PICTURE_POUR:
            std::snprintf(text, size, "Pour here");
            return;
        case AREA_PICTURE_DIG:
            std::snprintf(text, size, "Dig tunnel");
            return;
        case AREA_PICTURE_THROW_STONES:
            std::snprintf(text, size, "Throw (%d)", stones);
            return;
        case AREA_PICTURE_THROW:
            std::snprintf(text, size, "Shoot here");
            return;
        default:
            std::snprintf(text, size, "Attack here");
            return;
    }
}

void draw_troop_button(int32_t i) {
    current_button.disabled = screen_manager.current_kind != 61;
    if (current_button.disabled) return;
    const TroopCommand& t = troop_command(i);
    // Commands the selection cannot take are not offered.
    if (t.code == 0 || !troop_button_usable(t.code)) {
        current_button.disabled = 1;
        return;
    }
    const bool chosen = troop_button_pressed(t.code);
    char caption[32];
    if (t.code == 5) {
        int32_t stones = 0;
        area_button_caption(caption, sizeof caption, area_button_picture(&stones), stones);
    } else if (t.code == 291) {
        std::snprintf(caption, sizeof caption, "%s", selected_engineer() ? "Build" : "Resupply");
    } else if (t.code == 22) {
        const int32_t slot = std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
        std::snprintf(caption, sizeof caption, "Cow (%d)", players[slot].cow_shots);
    } else {
        std::snprintf(caption, sizeof caption, "%s", t.caption);
    }
    draw_text_button(caption, current_button.lit != 0, chosen);
}

void on_troop_button(int32_t i) {
    const int32_t code = troop_command(i).code;
    if (code == 0 || !troop_button_usable(code)) return;
    // The build codes go through the build menu; the orders are the troop commands.
    if (code == 34 || code >= 190)
        press_build_menu_button(code);
    else
        press_troop_command_button(code);
}

// The troop panel's row of the selection's types: a left click keeps only that type, a right
// click drops it. Short names by selection type slot.
constexpr std::array<const char*, kSelectionTypeSlots> kTypeSlotCaptions = {
    "Archer", "Spear",  "Mace",   "Xbow",    "Pike",   "Sword",   "Knight", "Enginr", "Ladder",
    "Tunnel", "Monk",   "Catplt", "Trebu",   "Ram",    "Tower",   "Shield", "Mangnl", "Ballst",
    "",       "Bowman", "Slave",  "Slinger", "Assass", "HorseBw", "Scimtr", "Grenad", "FireBl",
};
int32_t type_slot_of_button(int32_t i) {
    const ChimpSelection& c = chimp_selection;
    if (screen_manager.current_kind != 61 || !c.type_counts_valid) return -1;
    const int32_t slot = c.selected_type_list[size_t(i)];
    return slot >= 0 && slot < kSelectionTypeSlots ? slot : -1;
}

void draw_type_button(int32_t i) {
    const int32_t slot = type_slot_of_button(i);
    current_button.disabled = slot < 0;
    if (slot < 0) return;
    char caption[24];
    std::snprintf(caption, sizeof caption, "%s %d", kTypeSlotCaptions[size_t(slot)],
                  chimp_selection.selected_type_counts[size_t(slot)]);
    draw_text_button(caption, current_button.lit != 0, false);
}

void on_type_button(int32_t code) {
    if (type_slot_of_button(code % 20) >= 0) press_type_button(code);
}

bool is_editor_page(int32_t page) {
    return page == 26 || page == 27 || page == 29;
}

const char* page_caption(int32_t page) {
    switch (page) {
        case 26:
            return "Troops";
        case 27:
            return "Ruins";
        case 29:
            return "Arabs";
        default:
            return caption_of(page);
    }
}

void draw_page_button(int32_t page) {
    const int32_t shown = screen_manager.current_kind;
    current_button.disabled =
        shown == 60 || shown == 62 || shown == 61 || (is_editor_page(page) && !editor_modes());
    if (current_button.disabled) return;
    draw_text_button(page_caption(page), current_button.lit != 0,
                     screen_manager.current_kind == page);
}

// The menu bar's delete tool, hidden on the troop panel; shown chosen while it is in hand.
void draw_delete_button(int32_t) {
    const int32_t kind = screen_manager.current_kind;
    current_button.disabled = kind == 61 || kind == 60 || kind == 62;
    if (current_button.disabled) return;
    draw_text_button("Delete", current_button.lit != 0, placement_mode == 39);
}

// The menu bar's undo: hidden on the troop panel, greyed while there is nothing to take back.
void draw_undo_button(int32_t) {
    const CurrentButton& b = current_button;
    current_button.disabled = screen_manager.current_kind == 61 ||
                              screen_manager.current_kind == 60 ||
                              screen_manager.current_kind == 62;
    if (current_button.disabled) return;
    const bool empty = placement_undo.countdown == 0;
    if (empty) current_button.disabled = 1, current_button.lit = 0;
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_dark_grey);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                     b.lit ? colour_gold : colour_grey);
    text_resources.draw_string("Undo", b.x, b.y + (b.height - 12) / 2, b.width,
                               empty   ? kGreyedColour
                               : b.lit ? kLitColour
                                       : kCaptionColour,
                               FONT_SMALL, 0);
}

// The menu bar's allies and standings buttons, shown only with other players in the game.
void draw_diplomacy_button(int32_t code) {
    current_button.disabled = !menu_bar_diplomacy_shown(code);
    if (current_button.disabled) return;
    draw_text_button(code == MENU_BAR_ALLIES ? "Allies" : "Standings", current_button.lit != 0,
                     false);
}

// The panel line: the refusal or notice on the help line, else what the player is doing.
void draw_panel_line_at(int32_t x, int32_t y) {
    if (help_tip.kind == 1) {
        text_resources.draw_text_id_block(help_tip.group, help_tip.index, x, y, kLineWidth,
                                          kLineColour, FONT_SMALL, 0);
        return;
    }
    // A cost or other help line takes the strip.
    if (help_tip.kind != 0) {
        current_button.x = x, current_button.y = y;
        help_tip.draw(1);
        return;
    }
    char line[96];
    if (placement_mode != 0) {
        const bool refused = placement_input.place_refused != 0;
        std::snprintf(line, sizeof line, "Placing: %s%s",
                      placement_mode == 25 ? "Wall" : caption_of(placement_mode),
                      refused ? " (refused here)" : "");
    } else if (chimp_selection.selection_count > 0) {
        std::snprintf(line, sizeof line, "Troops selected: %d", chimp_selection.selection_count);
    } else {
        std::snprintf(line, sizeof line, "Gold %d  Wood %d  Stone %d",
                      players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)].goods[15],
                      players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)].goods[2],
                      players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)].goods[4]);
    }
    text_resources.draw_string(line, x, y, 0, kLineColour, FONT_SMALL, 0);
}

// It stands on the strip above the panel band, over the map, so it is written into the map
// buffer at the view's offset, as the other writing over the map is.
void draw_panel_line() {
    const int32_t x = panel_line_x() + map_view.view_offset_x;
    const int32_t y = origin_y() + kLineY + map_view.view_offset_y;
    const int32_t saved = text_resources.draw_target, sprites = sprite_bank.draw_target;
    text_resources.draw_target = 1;
    sprite_bank.draw_target = 1;
    draw2d.to_map_buffer = 1;
    draw_panel_line_at(x, y);
    draw2d.to_map_buffer = 0;
    sprite_bank.draw_target = sprites;
    text_resources.draw_target = saved;
}

// The menu bar's undo of the last placement, beside the page buttons.
constexpr int32_t kUndoX = 513, kUndoY = 568, kUndoWidth = 54, kUndoHeight = 22;
constexpr int32_t kDeleteY = 542, kWeaponsY = 516;
constexpr int32_t kRowPlaces = 10;  // two rows of five
constexpr int32_t kDenseColumns = 6, kDenseWidth = 78, kDenseHeight = 26, kDenseStep = 30;
constexpr Control build_button(int32_t place) {
    if (place > kRowPlaces)
        return control_record(CONTROL_BUTTON, 20 + (place % kDenseColumns) * (kDenseWidth + 4),
                              kPanelTop + 6 + (place / kDenseColumns) * kDenseStep, kDenseWidth,
                              kDenseHeight, on_build_button, place, draw_build_button, 0,
                              DRAW_KIND_PLAIN, -1, -1);
    if (place >= kRowPlaces)
        return control_record(CONTROL_BUTTON, kUndoX, kPanelTop + 8, kUndoWidth, kButtonHeight,
                              on_build_button, place, draw_build_button, 0, DRAW_KIND_PLAIN, -1,
                              -1);
    return control_record(CONTROL_BUTTON, 20 + (place % 5) * (kButtonWidth + 6),
                          kPanelTop + 8 + (place / 5) * (kButtonHeight + 6), kButtonWidth,
                          kButtonHeight, on_build_button, place, draw_build_button, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}
constexpr Control troop_button(int32_t i) {
    return control_record(CONTROL_BUTTON, 20 + (i % 5) * (kButtonWidth + 6),
                          kPanelTop + 8 + (i / 5) * (kButtonHeight + 6), kButtonWidth,
                          kButtonHeight, on_troop_button, i, draw_troop_button, 0, DRAW_KIND_PLAIN,
                          -1, -1);
}
// Under the commands, where the other pages have their page buttons.
constexpr int32_t kTypeButtonWidth = 62, kTypeButtonGap = 2;
constexpr Control type_button(int32_t i, bool right) {
    return control_record(
        right ? CONTROL_RIGHT_BUTTON : CONTROL_BUTTON, 20 + i * (kTypeButtonWidth + kTypeButtonGap),
        kPageButtonY, kTypeButtonWidth, kPageButtonHeight, on_type_button, right ? 20 + i : i,
        right ? nullptr : draw_type_button, 0, right ? DRAW_KIND_NONE : DRAW_KIND_PLAIN, -1, -1);
}
constexpr Control delete_button() {
    return control_record(CONTROL_BUTTON, kUndoX, kDeleteY, kUndoWidth, kUndoHeight,
                          press_menu_bar_button, -3, draw_delete_button, 0, DRAW_KIND_PLAIN, -1,
                          -1);
}
constexpr Control undo_button() {
    return control_record(CONTROL_BUTTON, kUndoX, kUndoY, kUndoWidth, kUndoHeight,
                          press_menu_bar_button, -2, draw_undo_button, 0, DRAW_KIND_PLAIN, -1, -1);
}
constexpr Control weapons_page_button() {
    return control_record(CONTROL_BUTTON, kUndoX, kWeaponsY, kUndoWidth, kUndoHeight,
                          press_menu_bar_button, kWeaponsPage, draw_page_button, 0, DRAW_KIND_PLAIN,
                          -1, -1);
}
// Right of the minimap, above the popularity: the panel's other figures sit below.
constexpr int32_t kDiplomacyX = 702, kDiplomacyY = 474, kDiplomacyWidth = 92, kDiplomacyHeight = 18;
constexpr Control diplomacy_button(int32_t row, int32_t code) {
    return control_record(CONTROL_BUTTON, kDiplomacyX, kDiplomacyY + row * (kDiplomacyHeight + 2),
                          kDiplomacyWidth, kDiplomacyHeight, press_menu_bar_button, code,
                          draw_diplomacy_button, 0, DRAW_KIND_PLAIN, -1, -1);
}
// Its place in the row of five wide buttons, or in the editor modes' row of eight.
constexpr int32_t page_button_x(int32_t i, bool editor) {
    return 20 + i * (editor ? kEditorPageWidth + 4 : kButtonWidth + 6);
}
constexpr Control page_button(int32_t i) {
    const bool editor = i >= kGamePages;
    return control_record(CONTROL_BUTTON, page_button_x(i, editor), kPageButtonY,
                          editor ? kEditorPageWidth : kButtonWidth, kPageButtonHeight,
                          press_menu_bar_button, kPageOrder[size_t(i)], draw_page_button, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}

// Beside the minimap's top corner: a button that goes to the oldest alert ping while pings wait,
// and a mark while the castle is sealed from every enemy.
constexpr int32_t kPingButtonX = 561, kSealedX = 581, kCornerButtonsY = 455, kCornerButton = 18;
constexpr int16_t kSealedHelp = 394;

void on_ping_button(int32_t) {
    goto_oldest_ping();
}

void draw_ping_button(int32_t) {
    // The announcement's portrait plays where the minimap is: the button waits meanwhile.
    current_button.disabled = minimap.ping_count == 0 || video_player.slot_open(1);
    if (current_button.disabled) return;
    draw_text_button("!", current_button.lit != 0, false);
}

int32_t last_sealed = -1;

void draw_sealed_castle_button(int32_t) {
    const int32_t sealed = players.is_sealed_from_enemies(net_session.local_slot) ? 1 : 0;
    if (sealed != last_sealed) screen_manager.redraw_counter = 2;
    last_sealed = sealed;
    current_button.disabled = !sealed;
    if (!sealed) return;
    const CurrentButton& b = current_button;
    draw2d.fill_rect(b.x + 3, b.y + 3, b.x + kCornerButton - 4, b.y + kCornerButton - 4,
                     colour_gold);
    draw2d.draw_rect(b.x + 2, b.y + 2, b.x + kCornerButton - 3, b.y + kCornerButton - 3,
                     colour_black);
}

constexpr Control ping_button() {
    return control_record(CONTROL_BUTTON, kPingButtonX, kCornerButtonsY, kCornerButton,
                          kCornerButton, on_ping_button, 0, draw_ping_button, 0, DRAW_KIND_PLAIN,
                          -1, -1);
}
constexpr Control sealed_castle_mark() {
    return control_record(CONTROL_BUTTON, kSealedX, kCornerButtonsY, kCornerButton, kCornerButton,
                          nullptr, 0, draw_sealed_castle_button, 0, DRAW_KIND_PLAIN, kSealedHelp,
                          -1);
}

// In the map editor the reports' place holds the way back to the terrain tools.
void draw_terrain_button(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = game_session.game_mode != GAME_MODE_MAP_EDITOR;
    if (b.disabled) return;
    draw_caption_button("Terrain", b.lit != 0, false, false);
}
constexpr int32_t kBackToTerrain = -102;
constexpr Control terrain_button() {
    return control_record(CONTROL_BUTTON, 704, 574, 86, 22, press_menu_bar_button, kBackToTerrain,
                          draw_terrain_button, 0, DRAW_KIND_PLAIN, -1, -1);
}

// The map editor's side of the menu bar, right of the minimap: a mark of the build pages the
// editor shows (it does nothing), the players it may place for, two to a row, and the way back
// to the terrain tools under them. The gold and population figures have no place there.
constexpr int32_t kEditorMark = -100, kPlayAsX = 704, kPlayAsY = 495, kPlayAsWidth = 42,
                  kPlayAsHeight = 17, kPlayAsStep = 19;

void draw_editor_mark(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = !editor_mode();
    if (b.disabled) return;
    draw_caption_button("Buildings", false, true, false);
}
constexpr Control editor_mark() {
    return control_record(CONTROL_BUTTON, kDiplomacyX, kDiplomacyY, kDiplomacyWidth,
                          kDiplomacyHeight, press_menu_bar_button, kEditorMark, draw_editor_mark, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}

void draw_play_as_button(int32_t code) {
    CurrentButton& b = current_button;
    const int32_t player = -9 - code;
    b.disabled = !editor_player_offered(player);
    if (b.disabled) return;
    char caption[12];
    std::snprintf(caption, sizeof caption, "%d", player);
    draw_caption_button(caption, b.lit != 0, net_session.local_slot == player, false);
}
constexpr Control play_as_button(int32_t player) {
    return control_record(CONTROL_BUTTON, kPlayAsX + ((player - 1) % 2) * (kPlayAsWidth + 2),
                          kPlayAsY + ((player - 1) / 2) * kPlayAsStep, kPlayAsWidth, kPlayAsHeight,
                          press_menu_bar_button, -9 - player, draw_play_as_button, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}

// Briefing's place holds the editor's mark.
void draw_bar_briefing(int32_t code) {
    if (editor_mode()) {
        current_button.disabled = 1;
        return;
    }
    draw_briefing_menu_button(code);
}

// The menu bar's way to the lord's reports, under the gold and population figures.
constexpr Control reports_button() {
    return control_record(CONTROL_BUTTON, 704, 574, 86, 22, press_menu_bar_button, 71,
                          draw_reports_button, 0, DRAW_KIND_PLAIN, -1, -1);
}

// The object panels show their object as it is now, and the troop panel its men's orders and
// counts: their views draw the whole interface every frame.
void routine_panel_redraw(int32_t) {
    view_redraw_request = 1;
}
void routine_troop_panel_redraw(int32_t) {
    if (screen_manager.current_kind == GAME_PANEL_TROOPS) view_redraw_request = 1;
}
void routine_orders(int32_t) {
    handle_map_selection_and_orders();
}
void routine_clicks(int32_t) {
    handle_map_clicks();
}
void routine_wall(int32_t) {
    drag_wall_line();
}
void routine_placement(int32_t) {
    handle_map_placement();
    handle_demolish_tool();
    // The last of the map routines: the icon they asked for is drawn with this frame's map.
    const MapInput& m = map_input;
    map_view.cursor_icon = {m.map_cursor_kind,
                            m.order_icon_gm1,
                            m.order_icon_frame,
                            m.order_icon_step,
                            m.order_icon_counter,
                            m.order_icon_cycle,
                            placement_input.pending_wall_cost,
                            wall_goods_kind(placement_mode)};
}
void routine_cursor(int32_t) {
    publish_map_cursor();
}
void routine_face(int32_t) {
    tick_popularity_face();
}
void routine_gesture(int32_t) {
    track_right_gesture();
}
void routine_minimap_flag(int32_t) {
    update_minimap_order_flag();
}
void routine_wheel(int32_t) {
    jump_by_wheel();
}
void routine_scroll(int32_t) {
    scroll_map_view();
}
void routine_frame_rate(int32_t) {
    measure_frame_rate();
}
void routine_leave_panel(int32_t) {
    leave_object_panel_on_click();
}
void on_minimap_right(int32_t) {
    click_minimap_button(screen_manager.current_kind == 61 ? 1 : 2);
}

// The panel minimap: a left press (and its repeats while held) and a right press.
constexpr Control minimap_button(int32_t kind, ControlAction action, int32_t code) {
    const ScreenRect& r = layout::kPanelMinimap;
    return control_record(kind, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, action, code, nullptr, 0,
                          DRAW_KIND_NONE, -1, -1);
}

// The arrow keys and the screen edges scroll the map while the scroller reports them.
constexpr Control scroll_routine() {
    return control_record(CONTROL_SCROLL_ROUTINE, 0, 0, 0, 0, routine_scroll, 0, nullptr, 0,
                          DRAW_KIND_NONE);
}

constexpr size_t kGameRecords = 88;
extern std::array<Control, kGameRecords> game_records;

// A page of more than eleven buttons lays all of them out in three closer rows; the others keep
// their two rows of five and the eleventh beside them.
void routine_build_layout(int32_t) {
    const int32_t* kinds = build_page_kinds(screen_manager.current_kind);
    int32_t count = 0;
    while (kinds && count < kPagePlaces && kinds[count] != 0)
        ++count;
    const bool dense = count > kRowPlaces + 1;
    const bool editor = editor_modes();
    for (Control& c : game_records) {
        if (c.action == press_menu_bar_button && c.draw == draw_page_button &&
            c.argument != kWeaponsPage) {
            const auto at = std::find(kPageOrder.begin(), kPageOrder.end(), c.argument);
            const int32_t i = int32_t(at - kPageOrder.begin());
            c.x = page_button_x(i, editor);
            c.width = editor ? kEditorPageWidth : kButtonWidth;
            continue;
        }
        if (c.action != on_build_button) continue;
        if (dense) {
            c.x = 20 + (c.argument % kDenseColumns) * (kDenseWidth + 4);
            c.y = kPanelTop + 6 + (c.argument / kDenseColumns) * kDenseStep;
            c.width = kDenseWidth, c.height = kDenseHeight;
        } else {
            const Control shape = build_button(c.argument);
            c.x = shape.x, c.y = shape.y, c.width = shape.width, c.height = shape.height;
        }
    }
}

std::array<Control, kGameRecords> game_records = {
    control_routine(routine_troop_panel_redraw),
    control_routine(routine_frame_rate),
    scroll_routine(),
    control_routine(routine_gesture),
    control_routine(routine_minimap_flag),
    control_routine(routine_clicks),
    control_routine(routine_orders),
    control_routine(routine_wall),
    control_routine(routine_placement),
    control_routine(routine_cursor),
    control_routine(routine_face),
    control_routine(routine_wheel),
    control_routine(routine_build_layout),
    // Over the build buttons' rows, down to the page buttons' row (the troop panel's type row).
    control_record(CONTROL_RIGHT_BUTTON, 17, kPanelTop + 3, 500, kPageButtonY - kPanelTop - 3,
                   on_panel_right_click, 0, nullptr, 0, DRAW_KIND_NONE, -1, -1),
    build_button(0),
    build_button(1),
    build_button(2),
    build_button(3),
    build_button(4),
    build_button(5),
    build_button(6),
    build_button(7),
    build_button(8),
    build_button(9),
    build_button(10),
    build_button(11),
    build_button(12),
    build_button(13),
    build_button(14),
    build_button(15),
    build_button(16),
    build_button(17),
    page_button(0),
    page_button(1),
    page_button(2),
    page_button(3),
    page_button(4),
    page_button(5),
    page_button(6),
    page_button(7),
    weapons_page_button(),
    troop_button(0),
    troop_button(1),
    troop_button(2),
    troop_button(3),
    troop_button(4),
    troop_button(5),
    troop_button(6),
    troop_button(7),
    troop_button(8),
    troop_button(9),
    type_button(0, false),
    type_button(0, true),
    type_button(1, false),
    type_button(1, true),
    type_button(2, false),
    type_button(2, true),
    type_button(3, false),
    type_button(3, true),
    type_button(4, false),
    type_button(4, true),
    type_button(5, false),
    type_button(5, true),
    type_button(6, false),
    type_button(6, true),
    type_button(7, false),
    type_button(7, true),
    delete_button(),
    undo_button(),
    diplomacy_button(0, MENU_BAR_ALLIES),
    diplomacy_button(1, MENU_BAR_STANDINGS),
    // Where Allies stands in games with other players: a campaign has none.
    control_record(CONTROL_BUTTON, kDiplomacyX, kDiplomacyY, kDiplomacyWidth, kDiplomacyHeight,
                   press_menu_bar_button, MENU_BAR_BRIEFING, draw_bar_briefing, 0, DRAW_KIND_PLAIN,
                   -1, -1),
    reports_button(),
    terrain_button(),
    editor_mark(),
    play_as_button(1),
    play_as_button(2),
    play_as_button(3),
    play_as_button(4),
    play_as_button(5),
    play_as_button(6),
    play_as_button(7),
    play_as_button(8),
    ping_button(),
    sealed_castle_mark(),
    minimap_button(CONTROL_REPEAT_BUTTON, click_minimap_button, 12345),
    minimap_button(CONTROL_RIGHT_BUTTON, on_minimap_right, 2),
    control_end(),
};
ControlList game_list;

void on_recruit_button(int32_t type) {
    recruit_european(type);
}

// The barracks: the seven soldiers in a row, the weapons and horses they take below, both left
// of the minimap.
constexpr int32_t kRecruitY = kPanelTop + 26, kRecruitWidth = 74, kRecruitHeight = 30;
constexpr int32_t kGoodsY = kPanelTop + 62, kGoodsWidth = 56, kGoodsHeight = 26;
constexpr Control recruit_button(int32_t i) {
    return control_record(CONTROL_BUTTON, 20 + i * (kRecruitWidth + 4), kRecruitY, kRecruitWidth,
                          kRecruitHeight, on_recruit_button, CHIMP_ARCHER + i, draw_recruit_button,
                          0, DRAW_KIND_PLAIN, -1, -1);
}
constexpr std::array<int32_t, 9> kBarracksGoods = {
    GOODS_BOWS,           GOODS_SPEARS,       GOODS_MACES,
    GOODS_CROSSBOWS,      GOODS_PIKES,        GOODS_SWORDS,
    GOODS_LEATHER_ARMOUR, GOODS_METAL_ARMOUR, -1};
constexpr Control barracks_goods(int32_t i) {
    return control_record(CONTROL_BUTTON, 20 + i * (kGoodsWidth + 4), kGoodsY, kGoodsWidth,
                          kGoodsHeight, nullptr, kBarracksGoods[size_t(i)], draw_barracks_goods, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}
constexpr Control panel_text(int32_t x, int32_t y, ControlDraw draw, int32_t argument = 0) {
    return control_record(CONTROL_BUTTON, x, y, 200, 14, nullptr, argument, draw, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}
// The other buildings' buttons, each drawn only in the kinds that carry it: the switch of a
// workplace's type, a workshop's two products, the mercenary post's seven units in the recruit
// row's places and the guilds' units.
constexpr Control panel_button(int32_t x, int32_t y, int32_t width, int32_t height,
                               ControlAction action, int32_t argument, ControlDraw draw) {
    return control_record(CONTROL_BUTTON, x, y, width, height, action, argument, draw, 0,
                          DRAW_KIND_PLAIN, -1, -1);
}
constexpr int32_t kSwitchX = 440, kSwitchWidth = 110, kWideButton = 100, kWideHeight = 26;
// Right of the workshop's lines, under its type switch.
constexpr Control product_button(int32_t i) {
    return panel_button(kSwitchX + kSwitchWidth - kWideButton - (1 - i) * (kWideButton + 10),
                        kPanelTop + 30, kWideButton, kWideHeight, choose_product, i,
                        draw_product_button);
}
constexpr Control mercenary_button(int32_t i) {
    return panel_button(20 + i * (kRecruitWidth + 4), kRecruitY, kRecruitWidth, kRecruitHeight,
                        recruit_mercenary, CHIMP_ARAB_ARCHER + i, draw_mercenary_button);
}
constexpr Control guild_button(int32_t i, int32_t type) {
    return panel_button(180 + i * (kWideButton + 10), kPanelTop + 30, kWideButton, kWideHeight,
                        recruit_at_guild, type, draw_guild_button);
}

// The keep's tax slider and arrows, the granary's five rations round their picture, the
// trading post's pages and the market's buttons, the reports' page buttons and food switches.
// The map editor's raider camp: two columns of wave buttons right of the strength and delay.
constexpr Control camp_wave_button(int32_t bit) {
    return panel_button(280 + (bit / 4) * 130, kPanelTop + 6 + (bit % 4) * 30, 120, 26,
                        toggle_camp_wave, bit, draw_camp_wave);
}
constexpr Control camp_slider_bar(int32_t which) {
    return control_scroll_bar(CONTROL_HSCROLL, kCampSliderX, kCampSliderTop[size_t(which)],
                              kCampSliderWidth, kCampSliderHeight, camp_slider, which,
                              draw_camp_slider, 13);
}
constexpr Control tax_slider_bar() {
    return control_scroll_bar(CONTROL_HSCROLL, 280, 520, 156, 26, tax_slider, 0, draw_tax_slider,
                              13);
}
constexpr Control tax_arrow_button(int32_t x, int32_t step) {
    return panel_button(x, 520, 24, 26, tax_arrow, step, draw_tax_arrow);
}
constexpr std::array<std::array<int32_t, 2>, 5> kRationPlaces = {
    {{312, 564}, {280, 513}, {340, 482}, {400, 511}, {375, 560}}};
constexpr Control ration_button(int32_t level) {
    return panel_button(kRationPlaces[size_t(level)][0] - 12, kRationPlaces[size_t(level)][1] - 6,
                        56, 22, choose_rations, level, draw_ration_button);
}
constexpr Control market_page_button(int32_t x, int32_t y, int32_t kind) {
    return panel_button(x, y, 84, 24, select_game_panel, kind, draw_market_page_button);
}
// The goods buttons stand centred over their stocks: the food and weapons pages eight 52 apart,
// the materials page four 104 apart.
constexpr Control market_goods(int32_t centre, int32_t kind) {
    return panel_button(centre - 24, 500, 48, 48, market_goods_button, kind,
                        draw_market_goods_button);
}
constexpr Control trade_button(int32_t x, int32_t y, int32_t width, int32_t mode) {
    return panel_button(x, y, width, mode < 2 ? 36 : 30, market_trade_button, mode,
                        draw_market_trade_button);
}
constexpr Control report_page_button(int32_t kind) {
    const int32_t i = kind - 72;
    return panel_button(280 + (i % 4) * 72, 480 + (i / 4) * 44, 70, 36, select_report_page, kind,
                        draw_report_page_button);
}
constexpr Control food_switch(int32_t x, int32_t food) {
    return panel_button(x, 480, 48, 56, toggle_food_switch, food, draw_food_switch);
}

// The object panel view: the map input as in the game view, after the click that leaves it.
std::array<Control, 129> object_panel_records = {
    control_routine(routine_panel_redraw),
    control_routine(routine_frame_rate),
    scroll_routine(),
    control_routine(routine_leave_panel),
    control_routine(routine_minimap_flag),
    control_routine(routine_orders),
    control_routine(routine_gesture),
    control_routine(routine_clicks),
    // The panel's own placements: the gathering flags its digits take.
    control_routine(routine_placement),
    control_routine(routine_cursor),
    control_routine(routine_face),
    control_routine(routine_wheel),
    panel_text(25, kPanelTop + 6, draw_object_panel_title),
    // The free peasants: beside the barracks' and the mercenary post's title, and a row lower
    // in the guilds and the cathedral, under the cathedral's type switch.
    panel_text(540, kPanelTop + 6, draw_peasant_count, 0),
    panel_text(540, kPanelTop + 32, draw_peasant_count, 1),
    panel_button(512, 563, 56, 22, open_panel_help, 0, draw_panel_help_button),
    panel_button(0, 0, 1, 1, nullptr, 0, draw_structure_panel),
    panel_button(kSwitchX, kPanelTop + 4, kSwitchWidth, 22, toggle_type_switch, 0,
                 draw_type_switch),
    product_button(0),
    product_button(1),
    mercenary_button(0),
    mercenary_button(1),
    mercenary_button(2),
    mercenary_button(3),
    mercenary_button(4),
    mercenary_button(5),
    mercenary_button(6),
    guild_button(0, CHIMP_ENGINEER),
    guild_button(1, CHIMP_LADDERMAN),
    guild_button(0, CHIMP_TUNNELER),
    guild_button(0, CHIMP_MONK),
    panel_button(180, kPanelTop + 30, kWideButton, kWideHeight, choose_gate_state, 10,
                 draw_gate_button),
    panel_button(290, kPanelTop + 30, kWideButton, kWideHeight, choose_gate_state, 11,
                 draw_gate_button),
    panel_button(400, kPanelTop + 30, kWideButton, kWideHeight, repair_button, 0,
                 draw_repair_button),
    recruit_button(0),
    recruit_button(1),
    recruit_button(2),
    recruit_button(3),
    recruit_button(4),
    recruit_button(5),
    recruit_button(6),
    barracks_goods(0),
    barracks_goods(1),
    barracks_goods(2),
    barracks_goods(3),
    barracks_goods(4),
    barracks_goods(5),
    barracks_goods(6),
    barracks_goods(7),
    barracks_goods(8),
    // The keep, the granary, the market and the reports.
    panel_button(0, 0, 1, 1, nullptr, 0, draw_town_panel),
    panel_button(0, 0, 1, 1, nullptr, 0, draw_report_page),
    tax_slider_bar(),
    panel_text(kCampLabelsX, kCampLabelsY, draw_camp_labels),
    camp_wave_button(0),
    camp_wave_button(1),
    camp_wave_button(2),
    camp_wave_button(3),
    camp_wave_button(4),
    camp_wave_button(5),
    camp_wave_button(6),
    camp_wave_button(7),
    camp_slider_bar(0),
    camp_slider_bar(1),
    tax_arrow_button(254, -1),
    tax_arrow_button(436, 1),
    ration_button(0),
    ration_button(1),
    ration_button(2),
    ration_button(3),
    ration_button(4),
    // Left of the panel's help button.
    panel_button(426, 560, 80, 22, select_report_page, REPORT_FOOD, draw_granary_report_button),
    market_page_button(180, 500, PANEL_KIND_MARKET_FOOD),
    market_page_button(270, 500, PANEL_KIND_MARKET_MATERIALS),
    market_page_button(360, 500, PANEL_KIND_MARKET_WEAPONS),
    market_page_button(450, 500, PANEL_KIND_MARKET),
    panel_button(10, 574, 50, 20, select_game_panel, PANEL_KIND_TRADING_POST,
                 draw_market_page_button),
    market_goods(120, GOODS_MEAT),
    market_goods(172, GOODS_CHEESE),
    market_goods(224, GOODS_APPLES),
    market_goods(276, GOODS_HOPS),
    market_goods(328, GOODS_ALE),
    market_goods(380, GOODS_WHEAT),
    market_goods(432, GOODS_FLOUR),
    market_goods(484, GOODS_BREAD),
    market_goods(151, GOODS_WOOD),
    market_goods(255, GOODS_STONE),
    market_goods(359, GOODS_IRON),
    market_goods(463, GOODS_PITCH),
    market_goods(120, GOODS_SPEARS),
    market_goods(172, GOODS_BOWS),
    market_goods(224, GOODS_MACES),
    market_goods(276, GOODS_LEATHER_ARMOUR),
    market_goods(328, GOODS_PIKES),
    market_goods(380, GOODS_CROSSBOWS),
    market_goods(432, GOODS_SWORDS),
    market_goods(484, GOODS_METAL_ARMOUR),
    trade_button(205, 480, 200, 0),
    trade_button(205, 530, 200, 1),
    trade_button(60, 477, 36, 2),
    trade_button(102, 477, 36, 3),
    report_page_button(72),
    report_page_button(73),
    report_page_button(74),
    report_page_button(75),
    report_page_button(76),
    report_page_button(77),
    report_page_button(78),
    report_page_button(79),
    panel_button(505, 566, 60, 22, select_report_page, REPORT_OVERVIEW, draw_report_page_button),
    panel_button(505, 468, 60, 22, flip_report_page, 0, draw_report_flip_button),
    food_switch(180, 2),
    food_switch(258, 1),
    food_switch(334, 0),
    food_switch(414, 3),
    reports_button(),
    terrain_button(),
    editor_mark(),
    play_as_button(1),
    play_as_button(2),
    play_as_button(3),
    play_as_button(4),
    play_as_button(5),
    play_as_button(6),
    play_as_button(7),
    play_as_button(8),
    minimap_button(CONTROL_REPEAT_BUTTON, click_minimap_button, 12345),
    minimap_button(CONTROL_RIGHT_BUTTON, on_minimap_right, 2),
    control_end(),
};
ControlList object_panel_list;

View game_view;
View object_panel_view;

namespace {
constexpr int32_t kWarningOverlay = 20, kOwnerOverlay = 21, kHillOverlay = 25;
constexpr int32_t kDeadlineOverlay = 27, kPeaceOverlay = 30;
constexpr int32_t kChatField = 4;

bool scenario_has_deadline() {
    for (int32_t i = 0; i < scenario.event_count; ++i) {
        const ScenarioEvent& e = scenario.events[size_t(i)];
        if (e.record_type == SCN_RECORD_EVENT && e.event.kind == SCN_EVENT_LOSE) return true;
    }
    return false;
}
}  // namespace

void enter_game_view() {
    ScreenManager& sm = screen_manager;
    // Over the map the only field typed into is the chat line.
    edit_boxes.begin_edit(kChatField);
    close_panel_help();
    close_panel_video();
    if (sm.current_kind != 61 && sm.current_kind != 62 && sm.requested_kind != 61 &&
        sm.requested_kind != 62) {
        map_input.state = MAP_INPUT_IDLE;
        drop_local_selection();
    }
    // The structures the object panel showed as busy are plain again.
    game_view_input.panel_display_timers.fill(0);
    set_overlay_visible(kWarningOverlay, 0);
    // The date stands over the panel's left end; it hides itself where it does not belong.
    set_overlay_visible(kDateOverlay, 1);
    // The notices a game keeps up while it runs: its deadline, and in a network game the owner
    // under the mouse, the hill's scores and the peace time.
    if (scenario_has_deadline()) set_overlay_visible(kDeadlineOverlay, 1);
    const NetSession& n = net_session;
    if (n.in_network_game()) {
        set_overlay_visible(kOwnerOverlay, 1);
        if (map_header.king_of_the_hill) set_overlay_visible(kHillOverlay, 1);
        if (players.game_state.peace_countdown > 0) set_overlay_visible(kPeaceOverlay, 1);
    }
    place_power_panel();
    view_redraw_request = 1;
}

// The parts of the panel that reach up over the map (the face, the minimap's top, the edge
// pictures' tops) are copied onto the map each frame through the panel's area set. Those areas
// start out see-through, so only what the panel draws there covers the map.
void use_panel_areas(int32_t n) {
    sprite_bank.set_panel_area_set(n);
    const int32_t x = origin_x(), y = origin_y();
    // The areas are placed from the interface origin: the panel's, at the bottom centre.
    view_control_set.origin_x = x;
    view_control_set.origin_y = y;
    const int32_t set = sprite_bank.panel_area_set;
    if (set < 1 || set > int32_t(panel_area_sets.size())) return;
    draw2d.to_map_buffer = 0;
    for (const PanelArea& a : panel_area_sets[size_t(set - 1)]) {
        if (a.x == -1) break;
        if (a.x == -2) {
            if (display.screen_mode == SCREEN_MODE_800X600) break;
            continue;
        }
        draw2d.fill_rect(x + a.x, y + a.y, x + a.x + a.width - 1, y + a.y + a.height - 1,
                         colour_magenta);
    }
}

// What the build pages' panel shows that can change while the mouse rests on the map, where the
// interface is drawn only when asked: a frame that finds it changed since the panel was drawn asks
// for a full pass. (The troop panel is drawn every frame; the face asks for itself.)
struct PanelShown {
    int32_t kind = -1, mode = 0, slot = 0, placement = 0, face = 0;
    int32_t gold = 0, capacity = 0, pop = 0, popularity = 0;
    bool gold_short = false, crowded = false, undo_empty = false, sealed = false;
    bool pings_waiting = false, announcement = false, sliding = false;
    // Bit n: the build button at place n is greyed; then the menu bar's allies, standings and
    // briefing buttons are shown; then the editor's players offered.
    uint32_t withheld = 0, bar = 0, players_offered = 0;
    // Bit n: control record n of the view's list is under the mouse or held down.
    std::array<uint64_t, 2> lit{};
    static_assert(kGameRecords <= 128);
    bool operator==(const PanelShown&) const = default;
};
PanelShown panel_drawn;

PanelShown panel_now() {
    const ScreenManager& sm = screen_manager;
    PanelShown s;
    s.kind = sm.current_kind;
    s.mode = game_session.game_mode;
    s.slot = net_session.local_slot;
    s.placement = placement_mode;
    s.face = popularity_face.frame;
    const PlayerRecord& p = players[std::clamp(s.slot, 0, kPlayerRows - 1)];
    s.gold = std::clamp(p.goods[GOODS_GOLD], 0, 999999);
    s.gold_short = p.goods[GOODS_GOLD] <= 0;
    s.capacity = std::max(0, p.capacity);
    s.pop = s.capacity > 0 ? std::max(0, p.pop) : 0;
    s.crowded = p.crowding > 100;
    s.popularity = std::clamp(p.popular / 100, 0, 100);
    s.undo_empty = placement_undo.countdown == 0;
    s.sealed = players.is_sealed_from_enemies(s.slot);
    s.pings_waiting = minimap.ping_count != 0;
    s.announcement = video_player.slot_open(1);
    s.sliding = view_control_set.slide.active != 0;
    for (int32_t place = 0; place < 18; ++place)
        if (withheld(kind_at(place))) s.withheld |= 1u << place;
    s.bar = (menu_bar_diplomacy_shown(MENU_BAR_ALLIES) ? 1u : 0u) |
            (menu_bar_diplomacy_shown(MENU_BAR_STANDINGS) ? 2u : 0u) |
            (briefing_button_greyed() ? 4u : 0u);
    for (int32_t player = 1; player <= 8; ++player)
        if (editor_player_offered(player)) s.players_offered |= 1u << player;
    for (size_t i = 0; i < game_records.size(); ++i)
        if (game_records[i].hovered || game_records[i].pressed) s.lit[i / 64] |= 1ull << (i % 64);
    return s;
}

void draw_panel() {
    const int32_t kind = screen_manager.current_kind;
    if (kind == 60 || kind == 62) return;
    const int32_t x = origin_x(), y = origin_y();
    if (kind == 61)
        use_panel_areas(editor_mode() ? 8 : 4);
    else
        use_panel_areas(editor_mode()                                     ? 5
                        : game_session.game_mode == GAME_MODE_EDITOR_PLAY ? 9
                                                                          : 0);
    draw2d.to_map_buffer = 0;
    if (display.width > 800) draw_edges(kind == 61, false);
    draw2d.fill_rect(std::max(0, x), y + kPanelTop, std::min(display.width, x + 800) - 1,
                     display.height - 1, colour_black);
    draw2d.draw_rect(std::max(0, x), y + kPanelTop, std::min(display.width, x + 800) - 1,
                     display.height - 1, colour_olive);
    panel_drawn = panel_now();
    const int32_t saved = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(kFaceGm1, std::clamp(popularity_face.frame, 1, kFaceFrames), x + kFaceX,
                           y + kFaceY);
    sprite_bank.draw_target = saved;
    popularity_face.drawn = popularity_face.frame;
    draw_panel_numbers();
    draw_gathering_point_markers();
    minimap.redraw = 1;  // the panel under it was drawn afresh
    minimap_update_panel();
}

void frame_game_view() {
    game_list.origin_x = origin_x();
    game_list.origin_y = origin_y();
    draw_panel();
}

// The object panels' frame: the barracks and the mercenary post stand taller than the others,
// and the small screen has one frame of its own.
constexpr int32_t kPanelFrames = 50;
void draw_object_panel_frame(int32_t kind, int32_t x, int32_t y) {
    const int32_t saved = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    if (display.screen_mode == SCREEN_MODE_640X480)
        sprite_bank.draw_image(kPanelFrames, 3, 0, y + kPanelTop);
    else if (kind == 1 || kind == 44)
        sprite_bank.draw_image(kPanelFrames, kind == 1 ? 4 : 6, x, y + 405);
    else
        sprite_bank.draw_image(kPanelFrames, 2, x, y + 441);
    sprite_bank.draw_target = saved;
}

void frame_object_panel_view() {
    help_tip.tick();
    object_panel_list.origin_x = origin_x();
    object_panel_list.origin_y = origin_y();
    const int32_t kind = screen_manager.current_kind;
    const bool barracks = kind == 1 || kind == 44;
    const int32_t mode = game_session.game_mode;
    const bool editor = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
    const int32_t x = origin_x(), y = origin_y();
    use_panel_areas(barracks ? (editor_mode() ? 7 : 3) : (editor_mode() ? 6 : 1));
    draw2d.to_map_buffer = 0;
    if (display.width > 800) draw_edges(barracks, barracks && editor);
    // Under the frame, so that a frame shorter than the panel leaves nothing of the last one.
    draw2d.fill_rect(std::max(0, x), y + kPanelTop, std::min(display.width, x + 800) - 1,
                     display.height - 1, colour_black);
    draw_object_panel_frame(kind, x, y);
    draw_panel_sketch();
    draw_panel_numbers();
    // The barracks, the mercenary post and the guilds show where their men gather.
    draw_gathering_point_markers();
    // The minimap gives way to an announcement's video and to the object's help page, and the
    // small screen has no room for it.
    if (announcement_video_playing() || object_panel_state.help_open ||
        display.screen_mode == SCREEN_MODE_640X480)
        return;
    minimap.redraw = 1;
    minimap_update_panel();
}

}  // namespace

void draw_map_view_marks() {
    const ScreenManager& sm = screen_manager;
    if (sm.current_view == VIEW_GAME_OBJECT_PANEL) draw_local_tribe_order_markers();
    if (sm.current_view == VIEW_MAP_EDITOR) draw_map_editor_marks();
    if (sm.current_view != VIEW_GAME) return;
    help_tip.tick();
    check_granary_page();
    draw_local_tribe_order_markers();
    if (sm.current_kind == 60 || sm.current_kind == 62) return;
    draw_panel_line();
    // A control the mouse is on may lie over the map (the corner buttons): it is drawn, and its
    // tip shown, as on the panel.
    if (view_control_set.mouse_on_control || !(panel_now() == panel_drawn))
        screen_manager.redraw_counter = 1;
}

int32_t panel_line_x() {
    const int32_t x = origin_x() + kLineX;
    if (!is_overlay_visible(kDateOverlay)) return x;
    // The date stands at the screen's left on the same line: the line starts clear of it in its
    // widest month, so that it keeps its place as the months go by.
    TextResources& t = text_resources;
    int32_t month = 0;
    for (int32_t m = 0; m < 12; ++m)
        month = std::max(month, t.text_id_width(1, m, FONT_NORMAL));
    const int32_t date = month + t.text_width(" ", FONT_NORMAL) +
                         t.number_width(players.game_state.game_year, FONT_NORMAL);
    return std::max(x, kDateX + date + kAfterDateGap);
}

int32_t popularity_reaction_frame(int32_t kind, int32_t step) {
    const int32_t b = 12 + 11 * (kind - 1);
    if (step <= 10) return b + step;
    if (step <= 18) return b + 10;
    return b + 10 - 3 * (step - 18);
}

void tick_popularity_face() {
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY) return;
    PlacementInput& p = placement_input;
    const int32_t slot = std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
    int32_t frame = (100 - players[slot].popular / 100) / 10 + 1;
    if (p.reaction_kind != 0) {
        frame = popularity_face.frame;
        const uint32_t now = platform::clock_ms();
        if (now - p.reaction_time >= kReactionStepMs) {
            p.reaction_time = now;
            if (++p.reaction_step > kReactionSteps) {
                p.reaction_kind = p.reaction_step = 0;
            } else {
                frame = popularity_reaction_frame(p.reaction_kind, p.reaction_step);
            }
        }
    }
    popularity_face.frame = frame;
    if (frame != popularity_face.drawn) screen_manager.redraw_counter = 1;
}

void draw_panel_numbers() {
    // The map editor's players stand in their place.
    if (editor_mode()) return;
    const PlayerRecord& p = players[std::clamp(net_session.local_slot, 0, kPlayerRows - 1)];
    const int32_t x = origin_x(), y = origin_y();
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 0;
    const int32_t gold = std::clamp(p.goods[GOODS_GOLD], 0, 999999);
    draw_big_number(gold, x + 743, y + 537,
                    p.goods[GOODS_GOLD] > 0 ? kNumberColour : kWarningColour, gold >= 1000 ? 3 : 1,
                    -1);
    // Without housing both read 0.
    const int32_t capacity = std::max(0, p.capacity), pop = capacity > 0 ? std::max(0, p.pop) : 0;
    const int32_t crowd_colour = p.crowding <= 100 ? kNumberColour : kWarningColour;
    // The digits run on from one origin: the capacity ends at the slash, the population follows.
    const int32_t left = x + 729 - text_resources.big_number_width(capacity, 1);
    draw_big_number(capacity, left, y + 552, crowd_colour, 1, 1);
    text_resources.draw_big_digit(0, left, y + 552, -1, crowd_colour, 1, 1);
    draw_big_number(pop, left, y + 552, crowd_colour, 1, 1, true);
    const int32_t popularity = std::clamp(p.popular / 100, 0, 100);
    draw_big_number(popularity, x + 747, y + 515, popularity < 50 ? kWarningColour : kNumberColour,
                    1, 0);
    text_resources.draw_target = saved;
}

void draw_edge_pictures(bool military, bool editor_barracks) {
    draw_edges(military, editor_barracks);
}

int32_t edge_picture_right_x(int32_t screen_mode, bool editor_barracks) {
    const EdgeLayout* e = edge_layout(screen_mode);
    if (!e) return -1;
    return editor_barracks ? e->editor_barracks_right_x : e->right_x;
}

const int32_t* build_page_kinds(int32_t page) {
    for (const BuildPage& p : kPages)
        if (p.page == page) return p.kinds.data();
    return nullptr;
}

void reset_game_interface() {
    // The notices of the game that ended (results, the keep and granary hints, the king of the
    // hill, the deadlines, the editor's notices) go with it.
    for (const int32_t id : {16, 17, 19, 20, 21, 25, 26, 27, 28, 29})
        set_overlay_visible(id, 0);
    placement_mode = 0;
    game_view_input.reset();
    map_input.reset();
    chimp_selection.reset();
    placement_input.reset();
    screen_manager.paused = 0;
    screen_manager.return_tiles.fill(-1);
    screen_manager.dungeon_trigger = 0;
    mouse.clear_drag_boxes();
    clear_minimap_pings();
    forget_panel_pictures();
    ObjectPanelState& o = object_panel_state;
    o.help_open = o.examined_serial = 0;
    o.help_file = {};
}

void register_game_views() {
    View::register_view(game_view, VIEW_GAME, enter_game_view, nullptr, frame_game_view);
    game_list.init(game_records);
    set_view_list(VIEW_GAME, game_list);
    View::register_view(object_panel_view, VIEW_GAME_OBJECT_PANEL, enter_object_panel_view, nullptr,
                        frame_object_panel_view);
    object_panel_list.init(object_panel_records);
    set_view_list(VIEW_GAME_OBJECT_PANEL, object_panel_list);
}
