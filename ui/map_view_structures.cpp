// The moving parts drawn over a structure's footprint: its animation layer, the workers and
// machinery of its animation slots, the small flags of workshops, the cracks of battered gates
// and towers, its health bar while its panel is open, and its one-shot marks. The footprint's
// tiles themselves are the renderer's; everything here is drawn from one anchor tile.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/game_view_input.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kGm1Floats = 16;
constexpr int32_t kGm1Castle = 54;
constexpr int32_t kGm1Fire = 118;
constexpr int32_t kGm1PopCircle = 85;
constexpr int32_t kGm1Cracks = 136;
constexpr int32_t kGm1EventIcons = 172;
constexpr int32_t kGm1SmallFlag = 189;
constexpr int32_t kSmallFlagSlot = 15;
constexpr int32_t kHealthFrame = 17;

// Animation slot n (1..16) of a row: four layer frames, then (past the five layer counters) the
// nine extra frames, the flag step, the flag frame and the top frame.
int32_t anim_slot(const Structure& s, int32_t n) {
    if (n >= 1 && n <= 4) return s.layer_frame[size_t(n - 1)];
    if (n >= 5 && n <= 13) return s.extra_frame[size_t(n - 5)];
    if (n == 14) return s.flag_step;
    if (n == 15) return s.flag_frame;
    if (n == 16) return s.top_frame;
    return 0;
}

// How a worker slot is drawn.
enum SlotLook : int8_t {
    SLOT_PLAIN,       // in the structure's colour
    SLOT_DAMAGED,     // darkened by the damage stage
    SLOT_UNCOLOURED,  // without a player colour
    SLOT_SMOKE,       // half faded
    SLOT_SHADED,      // darkened by the structure's shade word
};

struct WorkerSlot {
    int16_t type;
    int8_t slot;
    int8_t look;
    int16_t gm1;
    int16_t dx, dy;
};

// The worker slots of each structure type, at their offsets from the anchor tile. Rows of one
// type are drawn in order; a slot holding frame 0 draws nothing. A gate's leaves (slots 5 and 6,
// one for each way it faces on screen) hang in its gateway while it shuts or stands shut.
// clang-format off
constexpr WorkerSlot kWorkerSlots[] = {
    {3, 1, SLOT_UNCOLOURED, 67, -44, -78},
    {3, 2, SLOT_UNCOLOURED, 67, -20, -66},
    {3, 15, SLOT_PLAIN, 189, -30, -96},
    {5, 1, SLOT_PLAIN, 47, -60, -88},
    {5, 2, SLOT_PLAIN, 47, -36, -100},
    {5, 3, SLOT_PLAIN, 47, -12, -88},
    {5, 4, SLOT_PLAIN, 47, -36, -76},
    {5, 5, SLOT_PLAIN, 47, -36, -112},
    {5, 15, SLOT_PLAIN, 189, -52, -120},
    {6, 15, SLOT_PLAIN, 189, -34, -104},
    {7, 1, SLOT_PLAIN, 90, -40, -70},
    {7, 15, SLOT_PLAIN, 189, -30, -96},
    {8, 15, SLOT_PLAIN, 189, -34, -100},
    {9, 15, SLOT_PLAIN, 189, -40, -120},
    {12, 15, SLOT_PLAIN, 189, -36, -104},
    {13, 1, SLOT_PLAIN, 58, -52, -86},
    {13, 2, SLOT_SMOKE, 23, -30, -140},
    {13, 15, SLOT_PLAIN, 189, -36, -110},
    {14, 15, SLOT_PLAIN, 189, -36, -104},
    {15, 15, SLOT_PLAIN, 189, -36, -104},
    {16, 15, SLOT_PLAIN, 189, -36, -104},
    {17, 1, SLOT_PLAIN, 66, -52, -84},
    {17, 2, SLOT_SMOKE, 23, -26, -138},
    {17, 15, SLOT_PLAIN, 189, -36, -108},
    {18, 1, SLOT_PLAIN, 51, -52, -84},
    {18, 2, SLOT_SMOKE, 23, -24, -136},
    {18, 15, SLOT_PLAIN, 189, -36, -108},
    {20, 1, SLOT_PLAIN, 25, -70, -96},
    {20, 15, SLOT_PLAIN, 189, -44, -128},
    {22, 1, SLOT_PLAIN, 171, -56, -90},
    {22, 15, SLOT_PLAIN, 189, -40, -118},
    {23, 15, SLOT_PLAIN, 189, -40, -110},
    {24, 15, SLOT_PLAIN, 189, -40, -110},
    {25, 15, SLOT_PLAIN, 189, -40, -110},
    {26, 15, SLOT_PLAIN, 189, -40, -110},
    {28, 1, SLOT_PLAIN, 113, -56, -96},
    {28, 15, SLOT_PLAIN, 189, -40, -120},
    {30, 15, SLOT_PLAIN, 189, -30, -80},
    {31, 15, SLOT_PLAIN, 189, -30, -80},
    {32, 15, SLOT_PLAIN, 189, -30, -80},
    {33, 1, SLOT_SHADED, 88, -60, -70},
    {33, 15, SLOT_PLAIN, 189, -30, -84},
    {34, 15, SLOT_PLAIN, 189, -38, -114},
    {34, 1, SLOT_UNCOLOURED, 26, -78, -259},
    {34, 2, SLOT_DAMAGED, 26, -78, -259},
    {34, 3, SLOT_UNCOLOURED, 26, -78, -208},
    {34, 4, SLOT_UNCOLOURED, 26, -89, -292},
    {35, 1, SLOT_PLAIN, 98, -70, -80},
    {35, 2, SLOT_PLAIN, 98, -40, -70},
    {35, 15, SLOT_PLAIN, 189, -44, -120},
    {36, 15, SLOT_PLAIN, 189, -44, -140},
    {37, 15, SLOT_PLAIN, 189, -44, -150},
    {38, 15, SLOT_PLAIN, 189, -44, -150},
    {41, 1, SLOT_DAMAGED, 54, -60, -150},
    {41, 2, SLOT_DAMAGED, 54, -20, -150},
    {42, 1, SLOT_DAMAGED, 54, -70, -170},
    {42, 2, SLOT_DAMAGED, 54, -20, -170},
    {45, 1, SLOT_DAMAGED, 54, -40, -120},
    {45, 2, SLOT_PLAIN, 137, -40, -80},
    {45, 5, SLOT_PLAIN, 137, -40, -56},
    {45, 6, SLOT_PLAIN, 137, -40, -56},
    {46, 1, SLOT_DAMAGED, 54, -40, -130},
    {46, 2, SLOT_PLAIN, 137, -40, -84},
    {46, 5, SLOT_PLAIN, 137, -40, -60},
    {46, 6, SLOT_PLAIN, 137, -40, -60},
    {47, 1, SLOT_DAMAGED, 54, -30, -90},
    {47, 2, SLOT_PLAIN, 137, -30, -60},
    {47, 5, SLOT_PLAIN, 137, -30, -40},
    {47, 6, SLOT_PLAIN, 137, -30, -40},
    {49, 1, SLOT_PLAIN, 54, -30, -40},
    {74, 1, SLOT_DAMAGED, 54, -20, -200},
    {75, 1, SLOT_DAMAGED, 54, -40, -150},
    {76, 1, SLOT_DAMAGED, 54, -44, -160},
    {77, 1, SLOT_DAMAGED, 54, -50, -180},
    {78, 1, SLOT_DAMAGED, 54, -56, -200},
    {97, 1, SLOT_PLAIN, 181, -30, -50},
};
// clang-format on

// Types whose slots give way to their special look.
bool skips_slots_for_special(int32_t type) {
    return (type >= 40 && type <= 44) || type == 45 || type == 46 || type == 47 ||
           (type >= 74 && type <= 78);
}

// Height of the marks over a structure, by type (0 for types drawn by their footprint side).
int32_t mark_height(int32_t type) {
    switch (type) {
        case 1:
        case 2:
            return 55;
        case 3:
        case 7:
        case 8:
        case 28:
        case 30:
        case 31:
        case 32:
        case 33:
        case 107:
            return 40;
        case 9:
        case 106:
            return 84;
        case 11:
            return 85;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 34:
            return 75;
        case 19:
        case 23:
            return 80;
        case 22:
            return 95;
        case 24:
        case 25:
        case 26:
        case 35:
            return 70;
        case 36:
            return 90;
        case 37:
        case 38:
            return 100;
        case 69:
            return 200;
        case 70:
            return 65;
        default:
            return 0;
    }
}

struct Crack {
    int16_t dx, dy;
};
// Crack places of battered gates and towers, for slots 9, 10, ... in order.
// clang-format off
constexpr std::array<std::array<Crack, 8>, 7> kCracks = {{
    {{{-79, -76}, {-36, -102}, {-43, -41}, {-64, -118}, {36, -102}, {53, -59}, {72, -87}, {79, -115}}},
    {{{-20, -88}, {-47, -84}, {-17, -32}, {23, -103}, {15, -39}, {56, -45}, {25, -76}, {-58, -124}}},
    {{{-15, -66}, {13, -178}, {-9, -252}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {{{-9, -59}, {49, -45}, {-43, -36}, {25, -69}, {-38, -85}, {22, -36}, {-16, -22}, {50, -94}}},
    {{{57, -96}, {-19, -22}, {-35, -131}, {25, -129}, {49, -47}, {-46, -96}, {-16, -106}, {32, -91}}},
    {{{-65, -159}, {37, -97}, {75, -65}, {-65, -69}, {-38, -115}, {-19, -59}, {54, -139}, {66, -110}}},
    {{{51, -127}, {4, -91}, {-41, -122}, {-33, -69}, {40, -89}, {22, -55}, {-22, -132}, {58, -66}}},
}};
// clang-format on

// Index into kCracks, or -1 for a type without cracks.
int32_t crack_row(int32_t type) {
    switch (type) {
        case 45:
            return 0;
        case 46:
            return 1;
        case 74:
            return 2;
        case 75:
            return 3;
        case 76:
            return 4;
        case 77:
            return 5;
        case 78:
            return 6;
        default:
            return -1;
    }
}

int32_t damage_level(const Structure& s) {
    return s.damage_stage >= 1 && s.damage_stage <= 4 ? 32 - s.damage_stage * 32 / 5 : 0;
}

// The icon animation counter the marks step through.
int32_t icon_step() {
    return 1 + anim_16();
}

bool panel_shows(int32_t row) {
    return screen_manager.current_view == VIEW_GAME_OBJECT_PANEL &&
           structure_table.panel_structure == row;
}

void draw_health_bar(const Structure& s, int32_t x, int32_t y) {
    if (s.max_hit_points <= 0) return;
    const int32_t percent = std::clamp(s.hit_points * 100 / s.max_hit_points, 0, 100);
    sprite_bank.draw_image(kGm1Floats, kHealthFrame + percent / 10, x, y);
}

// The highlight mark over a structure, or else its special mark. A single map played as a
// plain scenario shows neither.
void draw_marks(int32_t row, const Structure& s, int32_t x, int32_t y) {
    const bool ordered = order_mark_read(map_view.order_structure_marks[size_t(row)]);
    const bool highlighted = s.highlighted != 0 || ordered;
    if (game_session.game_mode == GAME_MODE_MAP_PLAY && scenario_saved_state.scenario_type == 0)
        return;
    const int32_t a = icon_step();
    if (highlighted) {
        sprite_bank.draw_image_highlighted(kGm1PopCircle, (a - 1) % 8 + 203, x - 35, y - 42,
                                           kGm1PopCircle, (a - 1) % 8 + 211, 8);
    } else if (s.special_mark && map_view.special_marks_shown) {
        sprite_bank.draw_image_highlighted(kGm1EventIcons, a + 280, x - 35, y - 42, kGm1EventIcons,
                                           a + 296, 8);
    }
}

// A one-shot icon is shown on the frame its word turns up; the stored word is the structure
// code's, so the view remembers what it has shown rather than clearing it.
void draw_event_icon(int32_t row, const Structure& s, int32_t x, int32_t y) {
    int16_t& seen = drawn_word(map_view.structure_icons_seen, row);
    const bool fresh = s.event_icon != seen;
    seen = s.event_icon;
    // A structure the selected engineers may work shows the second icon while the cursor is on
    // it, on every frame the map input asks for it.
    const MapHoverMark& h = map_view.hover_mark;
    const int32_t icon = row > 0 && h.structure == row && h.mark == 2 ? 2
                         : fresh                                      ? s.event_icon
                                                                      : 0;
    const int32_t a = icon_step();
    if (icon == 1) {
        sprite_bank.draw_image_highlighted(kGm1EventIcons, a, x - 35, y - 42, kGm1EventIcons,
                                           a + 16, 8);
    } else if (icon == 2) {
        sprite_bank.draw_image_highlighted(kGm1EventIcons, a + 116, x - 35, y - 42, kGm1EventIcons,
                                           a + 132, 8);
    }
}

void set_palette(int32_t gm1, int32_t player) {
    sprite_bank.palette_file = gm1;
    sprite_bank.palette_colour = player;
}

void draw_slot(const Structure& s, const WorkerSlot& w, int32_t frame, int32_t x, int32_t y) {
    SpriteBank& sb = sprite_bank;
    // The iron mine's machinery stands where its variant words put it.
    if (s.type == STRUCT_IRON_MINE && w.slot <= 5) x += s.variant_dx, y += s.variant_dy;
    set_palette(w.gm1, w.look == SLOT_UNCOLOURED ? 0 : s.flag_player);
    switch (w.look) {
        case SLOT_DAMAGED:
            sb.draw_image_shaded(w.gm1, frame, x + w.dx, y + w.dy, damage_level(s));
            break;
        case SLOT_SMOKE:
            sb.draw_image_shaded(w.gm1, frame, x + w.dx, y + w.dy, 16);
            break;
        case SLOT_SHADED:
            sb.draw_image_shaded(w.gm1, frame, x + w.dx, y + w.dy,
                                 std::clamp<int32_t>(s.shade, 0, 32));
            break;
        default:
            sb.draw_image(w.gm1, frame, x + w.dx, y + w.dy);
            break;
    }
}

// The sprite file of the animation layer, by type. The row keeps no file word of its own: each
// trade draws its layer from the file its worker slots use, the campground its fire from the
// fire file, and the castle's structures (keeps, gates, bridge, towers) from the castle pieces.
int32_t structure_overlay_gm1(int32_t type) {
    switch (type) {
        case STRUCT_WOODCUTTERS_HUT:
            return 67;
        case STRUCT_IRON_MINE:
            return 47;
        case STRUCT_PITCH_DIGGER:
            return 65;
        case STRUCT_HUNTERS_HUT:
            return 90;
        case STRUCT_FLETCHERS_WORKSHOP:
            return 27;
        case STRUCT_BLACKSMITHS_WORKSHOP:
            return 58;
        case STRUCT_POLETURNERS_WORKSHOP:
            return 64;
        case STRUCT_ARMOURERS_WORKSHOP:
            return 103;
        case STRUCT_TANNERS_WORKSHOP:
            return 69;
        case STRUCT_BAKERS_WORKSHOP:
            return 66;
        case STRUCT_BREWERS_WORKSHOP:
            return 51;
        case STRUCT_QUARRY:
            return 25;
        case STRUCT_INN:
            return 171;
        case STRUCT_HEALER:
            return 162;
        case STRUCT_TRADEPOST:
            return 155;
        case STRUCT_OIL_SMELTER:
            return 113;
        case STRUCT_CATTLEFARM:
            return 88;
        case STRUCT_MILL:
            return 26;
        case STRUCT_STABLES:
            return 98;
        case STRUCT_CAMPGROUND:
            return kGm1Fire;
        case STRUCT_GALLOWS:
            return 114;
        case STRUCT_STOCKS:
            return 163;
        case STRUCT_MAYPOLE:
            return 115;
        case STRUCT_KILLING_PIT:
            return 176;
        case STRUCT_TUNNEL_ENTRANCE:
            return 130;
        case STRUCT_BURNING_STAKE:
            return 175;
        case STRUCT_GIBBET:
            return 161;
        case STRUCT_DUNGEON:
            return 160;
        case STRUCT_RACK_STRETCHING:
        case STRUCT_RACK_FLOGGING:
            return 178;
        case STRUCT_CHOPPING_BLOCK:
            return 181;
        case STRUCT_DUNKING_STOOL:
            return 159;
        case STRUCT_DOG_CAGE:
            return 179;
        case STRUCT_DANCING_BEAR:
            return 180;
        default:
            return kGm1Castle;
    }
}

// The store's cell a footprint tile is, counted in the work-tile list (-1 when it is none).
int32_t work_tile_position(const Structure& s, int32_t tile) {
    for (int32_t i = 0; i < int32_t(s.work_tiles.size()); ++i)
        if (s.work_tiles[size_t(i)] == tile) return i;
    return -1;
}

// A granary or armoury keeps one goods slot per footprint cell of its 4 by 4 square; the slots
// are numbered in screen order, so with the view turned cell i shows another slot. The cell in
// front (screen position 15) carries the store's bar and marks.
constexpr int32_t kStoreSide = 4;

bool is_store(int32_t type) {
    return type == STRUCT_GRANARY || type == STRUCT_ARMOURY;
}

// The goods picture of the store's cell: the granary draws food from gm1 28; the armoury draws
// its low frames (weapons) from gm1 104 and the frames above 31 from gm1 28.
void draw_store_slot(const Structure& s, int32_t screen_position, int32_t x, int32_t y) {
    const int32_t f = anim_slot(s, screen_position + 1);
    if (f <= 0) return;
    const int32_t gm1 = s.type == STRUCT_ARMOURY && f <= 31 ? 104 : 28;
    const int32_t g = sprite_bank.image_number(gm1, f);
    if (!g) return;
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
    set_palette(gm1, 0);
    sprite_bank.draw_image(gm1, f, x + 16 - h.width / 2, y + 12 - h.height);
}

bool live(int32_t row) {
    return row > 0 && row < kStructureRows && row < structure_table.row_limit &&
           structure_table[row].state != STRUCT_STATE_FREE;
}

}  // namespace

int32_t store_screen_position(int32_t cell, int32_t rotation) {
    const int32_t n = kStoreSide, cx = cell % n, cy = cell / n;
    switch (rotation) {
        case 2:
            return (n - 1 - cx) * n + cy;
        case 4:
            return (n - 1 - cy) * n + (n - 1 - cx);
        case 6:
            return cx * n + (n - 1 - cy);
        default:
            return cell;
    }
}

int32_t MapView::structure_tile_image(int32_t row, int32_t image) {
    if (!live(row) || panel_display_timer(row) <= 0) return image;
    const Structure& s = structure_table[row];
    // Only the stores open their door for the panel; the other footprints keep their look, and
    // a store already showing its open door needs nothing.
    if (!is_store(s.type) || s.worker_inside || s.variant == 15 || s.alt_graphic == 0) return image;
    return image + s.alt_graphic - s.graphic;
}

void MapView::draw_structure_overlay(int32_t row, int32_t x, int32_t y, int32_t, bool clip) {
    if (!live(row)) return;
    const Structure& s = structure_table[row];
    if (!s.overlay_shown || s.anim_frame <= 0 || s.hidden) return;
    SpriteBank& sb = sprite_bank;
    if (clip) {
        sb.save_map_clip_rows();
        sb.set_map_clip_rows(std::max(0, y - 39), 2076);
    }
    const int32_t gm1 = structure_overlay_gm1(s.type);
    set_palette(gm1, s.flag_player);
    // The fire file's frames stand on their anchor, as fires on the ground do.
    if (gm1 == kGm1Fire) {
        x -= sb.gm1_headers[size_t(gm1)].anchor_x - 16;
        y -= sb.gm1_headers[size_t(gm1)].anchor_y;
    }
    if (s.shade > 0) {
        sb.draw_image_shaded(gm1, s.anim_frame, x + s.anim_offset_x, y + s.anim_offset_y,
                             std::min<int32_t>(s.shade, 32));
    } else {
        sb.draw_image(gm1, s.anim_frame, x + s.anim_offset_x, y + s.anim_offset_y);
    }
    if (clip) sb.restore_map_clip_rows();
}

void MapView::draw_structure_effects(int32_t row, int32_t x, int32_t y, int32_t tile) {
    if (!live(row)) return;
    const Structure& s = structure_table[row];
    const int32_t m = mark_height(s.type);
    if (s.size <= 2) {
        const int32_t lift = s.type == 62 || s.type == 93 ? 80 : s.type == 74 ? 30 : 0;
        if (panel_shows(row)) draw_health_bar(s, x + 4, y - m - lift - 12);
        const int32_t t = m == 0 ? s.size * 32 : 0;
        draw_marks(row, s, x, y - m - t);
        draw_event_icon(row, s, x, y - m - t);
    }
    const int32_t cracks = crack_row(s.type);
    if (cracks >= 0 && s.special_slot_value() == 0 && s.max_hit_points > 0 &&
        s.hit_points * 5 / s.max_hit_points != 5) {
        const int32_t last = s.type == 74 ? 11 : 16;
        for (int32_t n = 9; n <= last; ++n) {
            const int32_t f = anim_slot(s, n);
            if (f == 0) continue;
            const Crack& c = kCracks[size_t(cracks)][size_t(n - 9)];
            sprite_bank.draw_image(kGm1Cracks, f, x + c.dx, y + c.dy);
        }
    }
    if (s.type == STRUCT_OXEN_BASE && s.layers_on && s.flag_frame) {
        set_palette(kGm1SmallFlag, s.flag_player);
        sprite_bank.draw_image(kGm1SmallFlag, s.flag_frame, x - 30, y - 67);
    }
    if (!s.overlay_shown || s.anim_frame <= 0) return;
    if (s.type == STRUCT_KILLING_PIT && s.owner != net_session.local_slot && s.reveal_counter <= 0)
        return;
    if (s.type >= 75 && s.type <= 78) {
        if (s.special_slot_value() != 0) return;
        set_palette(kGm1Castle, s.flag_player);
        sprite_bank.draw_image(kGm1Castle, anim_slot(s, 5), x - 40, y - 190);
        sprite_bank.draw_image(kGm1Castle, anim_slot(s, 6), x + 8, y - 190);
        return;
    }
    draw_structure_overlay(row, x, y, tile, s.type == STRUCT_DRAWBRIDGE);
}

void MapView::draw_structure_workers(int32_t row, int32_t x, int32_t y, int32_t tile) {
    if (!live(row)) return;
    const Structure& s = structure_table[row];
    if (s.hidden) return;
    const int32_t rotation = world_map.view_rotation;
    const int32_t cell = is_store(s.type) ? work_tile_position(s, tile) : -1;
    if (is_store(s.type)) {
        if (cell < 0 || cell >= kStoreSide * kStoreSide) return;
        const int32_t screen_position = store_screen_position(cell, rotation);
        draw_store_slot(s, screen_position, x, y);
        // The bar and the marks stand over the front cell only.
        if (screen_position != kStoreSide * kStoreSide - 1) return;
    } else if (s.layers_on) {
        if (s.type == STRUCT_CAMPGROUND) {
            const int32_t f = anim_slot(s, 1);
            if (f && s.owner == net_session.local_slot) {
                const int32_t ax = sprite_bank.gm1_headers[kGm1PopCircle].anchor_x;
                const int32_t ay = sprite_bank.gm1_headers[kGm1PopCircle].anchor_y;
                sprite_bank.draw_image_highlighted(kGm1PopCircle, f, x - ax - 5, y - ay - 89,
                                                   kGm1PopCircle, f + 101, 8);
            }
        } else if (!(skips_slots_for_special(s.type) && s.special_slot_value() != 0)) {
            for (const WorkerSlot& w : kWorkerSlots) {
                if (w.type != s.type) continue;
                const int32_t f = anim_slot(s, w.slot);
                if (f > 0) draw_slot(s, w, f, x, y);
            }
        }
    }
    const int32_t m = mark_height(s.type);
    int32_t u = m == 0 ? s.size * 16 : 0;
    switch (s.type) {
        case 45:
            u += 20;
            break;
        case 46:
            u += 30;
            break;
        case 69:
            u -= 30;
            break;
        case 75:
            u += 80;
            break;
        case 76:
        case 77:
            u += 90;
            break;
        case 78:
            u += 100;
            break;
        default:
            break;
    }
    const bool keep_or_camp = (s.type >= 40 && s.type <= 44) || s.type == STRUCT_CAMPGROUND;
    if (!keep_or_camp && panel_shows(row)) draw_health_bar(s, x + 4, y - m - u - 12);
    draw_marks(row, s, x, y - m - u);
    draw_event_icon(row, s, x, y - m - (m == 0 ? s.size * 32 : 0));
}
