#include "ui/placement_input.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/placement_preview.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/chimp_selection.h"
#include "ui/help_tip.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/order_speech.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/wall_lines.h"
#include "world/world_map.h"

PlacementInput placement_input;

void PlacementInput::reset() {
    *this = {};
    gate_orientation = 80;
    interface_seed = 0x2545F491u;
}

namespace {

constexpr int32_t kRefusalOwnText = 1000;
constexpr int32_t kNoRowsGroup = 8, kNoRowsIndex = 333;
constexpr int32_t kMessageMs = 6000;
// The engine tent's arrow: drawn plainly, or where the site is refused blended half over the
// ground, a tint that shows on any terrain.
constexpr int32_t kPreviewPlain = 13, kPreviewRefused = 0x10001D;
// The wall-line marks are the first pictures of the land-feature tiles.
constexpr int32_t kGm1WallMarks = 12;
// The pitch ditch is laid tile by tile while the button is held.
constexpr int32_t kPitchDitchKind = 99, kFreeDitchRecordsNeeded = 15;
constexpr uint32_t kDitchStepMs = 201;
// The demolish tool: half the cost comes back; a moat site's digging is called off with the
// refund word -1; tile objects within four steps are found first.
constexpr int32_t kDemolishTool = 39, kDemolishRefund = 50, kMoatDigMark = -1;
constexpr int32_t kDrawbridgeKind = 105;
constexpr int32_t kMangonelKind = 210, kBallistaKind = 211;
constexpr int32_t kFreeMoatSitesNeeded = 15, kSignpostNearText = 21, kMoatBrushSize = 2;
constexpr int32_t kEnemyBuildingSteps = 7;
constexpr int32_t kMarkerFrame = 97;

PlacementInput& pi() {
    return placement_input;
}
int32_t local_slot() {
    return net_session.local_slot;
}

// The tile the placement works on: the tile under the cursor's surface, or the flat tile while
// the heights are locked flat.
bool cursor_tile(int32_t& x, int32_t& y) {
    const int32_t tile = world_map.full_height_lock ? map_view.mouse_tile : map_view.atom_tile_raw;
    if (tile <= 0) return false;
    if (world_map.full_height_lock)
        map_view.mouse_tile_xy();
    else
        map_view.atom_tile_xy();
    x = map_view.tile_x, y = map_view.tile_y;
    return true;
}

void show_refusal(bool ditch_drag = false) {
    PlacementInput& p = pi();
    if (p.place_warning == kRefusalOwnText) {
        help_tip.set(1, 257, 2, 0, 100, kMessageMs);
    } else if (p.place_warning != 0) {
        help_tip.set(1, 77, p.place_warning, 0, 100, kMessageMs);
        speak_placement_warning(p.place_warning);
    } else if (p.place_warning2 != 0) {
        speak_placement_warning(-1 - p.place_warning2);
    } else if (!ditch_drag) {
        speak_placement_warning(-1);
    }
}

// The moat brush's cells for this frame, each marked as a refused site's cell would be: as one
// the brush may work or not.
void preview_brush(int32_t x0, int32_t y0, int32_t side, bool refused) {
    const int32_t mark = sprite_bank.first_image[kPreviewMarkFile] - 1 +
                         (refused ? kPreviewMarkMayNot : kPreviewMarkMayUse);
    for (int32_t dy = 0; dy < side; ++dy)
        for (int32_t dx = 0; dx < side; ++dx) {
            if (!map_rows.is_tile_in_play_area(x0 + dx, y0 + dy)) continue;
            world_map.preview_layer[size_t(map_rows.tile_index(x0 + dx, y0 + dy))] = uint16_t(mark);
        }
}

bool faces_a_wall(int32_t kind) {
    return kind == 50 || kind == 75 || kind == 76 || (kind >= 82 && kind <= 85);
}

// The facing an item's ghost is drawn with: the wall or gate it turns to, found by the site
// check; none for any other item.
int32_t preview_facing(int32_t kind) {
    if (!faces_a_wall(kind) && kind != kDrawbridgeKind) return kPreviewNoFacing;
    const int32_t side = world_map.placement_side;
    return side >= 0 && side < 8 ? side : kPreviewNoFacing;
}

// The placement preview at the footprint's anchor for this frame: the item's ghost, or on a
// refused site the marks of the cells that could and could not carry it.
void preview_site(int32_t kind, int32_t side) {
    const PlacementInput& p = pi();
    WorldMap& w = world_map;
    // Refused for want of free rows, the site shows its marks though its cells would pass.
    if (p.place_refused && w.site_refused == 0) w.site_refused = 1;
    w.update_placement_preview(p.place_x, p.place_y, kind, side, preview_facing(kind));
}

bool is_good_thing(int32_t kind) {
    return (kind >= 160 && kind <= 171) || kind == 175 || (kind >= 313 && kind <= 322) ||
           (kind >= 324 && kind <= 328) || kind == 330;
}
bool is_bad_thing(int32_t kind) {
    return kind == 176 || kind == 177 || (kind >= 301 && kind <= 308 && kind != 309) ||
           kind == 310 || kind == 311;
}

void send_place_structure(int32_t kind, int32_t side) {
    const PlacementInput& p = pi();
    net_session.chore_args = {p.place_x,
                              p.place_y,
                              kind,
                              side,
                              placement_variant_of(kind),
                              chimp_selection.current_tribe};
    net_session.issue_chore(CHORE_PLACE_STRUCTURE);
    // In network and skirmish games the placement stands only when its chore comes due: until
    // then a marker shows where it will.
    timed_markers.add_marker(p.place_x, p.place_y, kind, placement_variant_of(kind),
                             preview_facing(kind));
}

// One step of a pitch-ditch drag: each new tile under the held button lays a ditch. The first
// tile starts the line the undo takes back; in a network game a step sooner than 201 ms after
// the last is skipped, so a fast drag cannot flood the chores.
void lay_ditch_step(int32_t tile) {
    PlacementInput& p = pi();
    if (p.place_refused || tile == p.last_drag_tile) return;
    const uint32_t now = platform::clock_ms();
    if (net_session.in_network_game() && p.ditch_sent && now - p.last_ditch_ms < kDitchStepMs) {
        p.last_drag_tile = tile;
        return;
    }
    // Without pitch the tile is passed over, so the shortage is told once, not every frame.
    if (!players.can_afford(kPitchDitchKind, local_slot(), 1)) {
        p.last_drag_tile = tile;
        return;
    }
    if (!p.ditch_line_started) placement_undo.record_tile_change();
    p.ditch_line_started = 1;
    send_place_structure(kPitchDitchKind, p.place_size);
    p.last_drag_tile = tile;
    p.last_ditch_ms = now;
    p.ditch_sent = 1;
}

int32_t gm1_file(const char* name);

// An engine is built in a tent: its arrow stands on the tile diagonally in front of the cursor,
// toward the viewer whichever way the view is turned.
void preview_engine_tent(int32_t x, int32_t y, bool refused) {
    struct Offset {
        int32_t tx, ty, dx, dy;
    };
    constexpr std::array<Offset, 4> kByRotation = {
        {{1, 1, 13, 2}, {1, -1, 45, -14}, {-1, -1, 13, -30}, {-1, 1, -19, -12}}};
    const Offset& o = kByRotation[size_t((world_map.view_rotation / 2) & 3)];
    if (!map_rows.is_tile_in_play_area(x + o.tx, y + o.ty)) return;
    map_view.add_tile_overlay(gm1_file("body_tent"), 1, o.dx, o.dy,
                              map_rows.tile_index(x + o.tx, y + o.ty),
                              refused ? kPreviewRefused : kPreviewPlain);
}

void place_structure_at(int32_t x, int32_t y) {
    PlacementInput& p = pi();
    const int32_t kind = placement_mode;
    const int32_t side = p.place_size;
    p.place_x = footprint_origin(x, side);
    p.place_y = footprint_origin(y, side);
    world_map.site_refusal = 0;
    world_map.check_structure_site(local_slot(), p.place_x, p.place_y, kind, side);
    // A workshop turns to the wall it leans on, a drawbridge to its gate (refused without one);
    // the side found is the facing the chore carries. Every other kind carries the site check's
    // "no side": a facing left over from an earlier workshop or bridge would make a tower or a
    // farm draw another facing's block of pictures.
    if (faces_a_wall(kind))
        world_map.find_wall_side(p.place_x, p.place_y);
    else if (kind == kDrawbridgeKind)
        world_map.find_gate_facing(p.place_x, p.place_y);
    p.place_variant = world_map.placement_side;
    p.place_refused = world_map.site_refused != 0;
    p.place_warning = world_map.site_refusal;
    p.place_warning2 = 0;
    // Ditches have records of their own; the structure rows do not limit them.
    const bool rows_allow = kind == kPitchDitchKind
                                ? world_map.count_free_pitch_ditches() >= kFreeDitchRecordsNeeded
                                : structure_rows_allow(kind, structure_table.free_rows);
    if (!rows_allow) {
        p.place_refused = 1;
        help_tip.set(1, kNoRowsGroup, kNoRowsIndex, 0, 100, kMessageMs);
    }
    if (mouse.left_pressed) p.last_drag_tile = p.ditch_line_started = 0;
    if (kind == kPitchDitchKind) {
        const int32_t tile = map_rows.tile_index(x, y);
        if (mouse.left_down || (mouse.left_released && !p.place_refused)) lay_ditch_step(tile);
        if (!mouse.left_released) {
            preview_site(kind, side);
            return;
        }
        if (p.place_refused) show_refusal(p.last_drag_tile != 0);
        return;
    }
    if (!mouse.left_released) {
        if (is_engine_kind(kind))
            preview_engine_tent(x, y, p.place_refused != 0);
        else
            preview_site(kind, side);
        return;
    }
    if (p.place_refused) {
        show_refusal();
        return;
    }
    if (!players.can_afford(kind, local_slot(), 1)) return;
    send_place_structure(kind, side);
    if (is_good_thing(kind)) start_popularity_reaction(2);
    if (is_bad_thing(kind)) start_popularity_reaction(3);
    if (kind == 66) placement_mode = 0;
    if (is_engine_kind(kind)) {
        fx_manager.play_chimp_speech(21);
        placement_mode = 0;
    }
}

int32_t gm1_file(const char* name) {
    for (size_t i = 0; i < gm1_list.size(); ++i)
        if (std::strcmp(gm1_list[i], name) == 0) return int32_t(i) + 1;
    return 0;
}

int32_t next_spike_variant() {
    PlacementInput& p = pi();
    p.interface_seed = p.interface_seed * 1103515245u + 12345u;
    return int32_t((p.interface_seed >> 16) % 7);
}

// The small map objects: flags, the banner, heads on spikes and the brazier.
struct TileObject {
    int32_t kind;
    const char* gm1;
    int32_t frame, dx, dy;
    int32_t fly_type;
    int32_t sound;  // 0 none
};
constexpr std::array<TileObject, 6> kTileObjects = {{
    {120, "anim_flags", 9, 15, 7, 10, 203},
    {121, "anim_flags", 41, 15, -2, 11, 204},
    {122, "anim_flags", 73, 6, 6, 12, 203},
    {123, "anim_ombrevia_flag", 1, 6, 7, 13, 203},
    {129, "anim_heads", 1, 15, 7, 15, 0},
    {148, "body_brazier", 1, 15, 7, 14, 0},
}};
constexpr int32_t kBrazierKind = 148, kSpikesKind = 129;
constexpr uint16_t kTileBoundObject = 0x1000;

const TileObject* tile_object_of(int32_t kind) {
    for (const TileObject& o : kTileObjects)
        if (o.kind == kind) return &o;
    return nullptr;
}

bool brazier_affordable() {
    if (game_session.game_mode != GAME_MODE_EDITOR_PLAY) return true;
    const int32_t slot = std::clamp(local_slot(), 0, kPlayerRows - 1);
    return players[slot].pending_goods[GOODS_GOLD] >= structure_table.build_kind_gold(kBrazierKind);
}

void place_tile_object(const TileObject& o, int32_t x, int32_t y) {
    PlacementInput& p = pi();
    const WorldMap& w = world_map;
    const int32_t slot = local_slot();
    const int32_t tile = map_rows.tile_index(x, y);
    // The brazier stands on the player's own wall or keep, and in the editor's test play is paid
    // for from the gold at hand; the others stand on free ground.
    const bool usable = o.kind == kBrazierKind
                            ? w.wall_top_height_for_player(tile, slot) != 0 && brazier_affordable()
                            : w.tile_standing_height(tile, slot) >= 0 &&
                                  !(w.tile_flags16_layer[size_t(tile)] & kTileBoundObject);
    p.place_refused = usable ? 0 : 1;
    if (!mouse.left_released) {
        const int32_t frame = o.kind == kSpikesKind ? p.spike_variant + 1 : o.frame;
        map_view.add_tile_overlay(gm1_file(o.gm1), frame, o.dx, o.dy, tile,
                                  usable ? kPreviewPlain : kPreviewRefused);
        return;
    }
    if (!usable) return;
    int32_t px = x * 8, py = y * 8;
    int32_t height = w.tile_standing_height(tile, slot);
    if (o.kind == kBrazierKind) {
        // The brazier stands at the tile's corner nearest the viewer.
        const int32_t r = w.view_rotation;
        if (r == 2 || r == 4) px += 7;
        if (r == 4 || r == 6) py += 7;
        height = w.tile_top_height(tile);
    }
    if (o.sound) fx_manager.play_fx_at(o.sound, x, y);
    const int32_t extra = o.kind == kSpikesKind ? p.spike_variant : slot;
    net_session.chore_args = {slot, px, py, height, o.fly_type, extra};
    net_session.issue_chore(CHORE_PLACE_TILE_FLY);
    if (o.kind == kSpikesKind) p.spike_variant = next_spike_variant();
}

// A mangonel or ballista goes onto the player's own large tower, one engine to a tower.
void place_engine_on_tower(int32_t kind, int32_t x, int32_t y) {
    PlacementInput& p = pi();
    const int32_t slot = local_slot();
    const int32_t tile = map_rows.tile_index(x, y);
    const WorldMap& w = world_map;
    const int32_t s = w.structure_layer[size_t(tile)];
    const int32_t type = structure_table.is_live(s) ? structure_table.structure_type(s) : 0;
    const bool usable = (type == 77 || type == 78) && structure_table.owner(s) == slot &&
                        (w.logic_layer[size_t(tile)] & LOGIC_STRUCTURE) &&
                        w.chimp_head_layer[size_t(tile)] == 0 &&
                        structure_table.rows[size_t(s)].chimp_flag == 0;
    p.place_refused = usable ? 0 : 1;
    const bool mangonel = kind == kMangonelKind;
    if (!mouse.left_released) {
        map_view.add_tile_overlay(gm1_file(mangonel ? "body_mangonel" : "body_ballista"), 1, 0, 0,
                                  tile, usable ? kPreviewPlain : kPreviewRefused);
        return;
    }
    if (!usable || !players.can_afford(kind, slot, 1)) return;
    const int32_t tx = structure_table.tile_x(s), ty = structure_table.tile_y(s);
    p.place_x = tx + 2, p.place_y = ty + 2;
    const int32_t top = map_rows.tile_index(tx + 2, ty + 2);
    net_session.chore_args = {tx * 8 + 20,
                              (ty + 2) * 8 + 4,
                              w.height_layer[size_t(top)],
                              mangonel ? CHIMP_MANGONEL : CHIMP_BALLISTA,
                              0,
                              0};
    net_session.issue_chore(CHORE_PLACE_CHIMP);
}

// The gathering markers: where the men of a barracks, a guild or the home tile gather. The
// marker number and the key structure whose men go there, by kind.
bool marker_of(int32_t kind, int32_t& marker, int32_t& key_slot) {
    if (kind >= 332 && kind <= 338) return marker = kind - 332, key_slot = 5, true;
    if (kind >= 360 && kind <= 366) return marker = kind - 350, key_slot = 11, true;
    if (kind == 367 || kind == 368) return marker = kind - 347, key_slot = 9, true;
    if (kind == 369) return marker = 30, key_slot = 10, true;
    if (kind == 370) return marker = 40, key_slot = 8, true;
    return false;
}

void place_gathering_marker(int32_t kind, int32_t x, int32_t y) {
    PlacementInput& p = pi();
    int32_t marker = 0, key_slot = 0;
    marker_of(kind, marker, key_slot);
    const int32_t slot = local_slot();
    const int32_t tile = map_rows.tile_index(x, y);
    const WorldMap& w = world_map;
    const KeyStructureSlot& key =
        players[std::clamp(slot, 0, kPlayerRows - 1)].key_structures[size_t(key_slot)];
    const bool exists = key_slot == 8 ? key.tile > 0 : key.structure > 0;
    bool allowed = false;
    if (exists && key.tile > 0 && key.tile < kTileCount) {
        const int32_t from = w.region_layer[size_t(key.tile)], to = w.region_layer[size_t(tile)];
        allowed = from == to || map_search.next_region_on_route(slot, from, to, 0) != 0;
        // The home tile's men may be sent anywhere but into a church.
        if (!allowed && kind == 370) {
            const int32_t s = w.structure_layer[size_t(tile)];
            allowed = !(structure_table.is_live(s) && structure_table.structure_type(s) == 38);
        }
    }
    p.place_refused = allowed ? 0 : 1;
    if (!mouse.left_released) {
        map_view.add_tile_overlay(gm1_file("floats_new"), kMarkerFrame, 0, 0, tile,
                                  allowed ? kPreviewPlain : kPreviewRefused);
        return;
    }
    if (!allowed) return;
    net_session.chore_args = {marker, x, y, 0, 0, 0};
    net_session.issue_chore(CHORE_SET_PLAYER_MARKER);
    placement_mode = 0;
}

// The moat tools: dig (106) and fill (107) mark the 3 x 3 tiles under the brush for the
// diggers; in the editor (44, 45) they change the ground at once. Dragging works each new tile.
bool is_moat_tool(int32_t kind) {
    return kind == 44 || kind == 45 || kind == 106 || kind == 107;
}

int32_t moat_tool_code(int32_t kind) {
    switch (kind) {
        case 106:
            return 0;
        case 107:
            return 1;
        case 44:
            return 3;
        default:
            return 2;
    }
}

// A tile of the brush the diggers could work: open ground, no enemy near and, for digging, not
// yet marked; for filling, a marked site.
bool moat_brush_tile_ok(int32_t kind, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return false;
    const WorldMap& w = world_map;
    const size_t t = size_t(map_rows.tile_index(x, y));
    if (w.structure_layer[t] != 0 || w.veg_layer[t] != 0 ||
        (w.tile_flags16_layer[t] & kTileBoundObject))
        return false;
    const int32_t slot = local_slot();
    const int32_t mode = game_session.game_mode;
    const bool network = net_session.in_network_game();
    if (mode != GAME_MODE_MAP_EDITOR && mode != GAME_MODE_EDITOR_PLAY &&
        map_search.player_unit_near_tile(slot, x, y, network ? 15 : 30))
        return false;
    if (network && map_search.enemy_building_near_tile(slot, x, y, kEnemyBuildingSteps,
                                                       w.keep_distance_for_map_size() + 5))
        return false;
    const uint32_t logic = w.logic_layer[t];
    if (kind == 106) return !(logic & (LOGIC_MOAT | LOGIC_MOAT_SITE));
    return (logic & LOGIC_MOAT_SITE) != 0;
}

void use_moat_tool(int32_t kind, int32_t x, int32_t y) {
    PlacementInput& p = pi();
    map_view.show_moat_marks = 1;
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    bool refused = false;
    if ((kind == 106 || kind == 45) && world_map.count_free_moat_sites() < kFreeMoatSitesNeeded) {
        refused = true;
        help_tip.set(1, kNoRowsGroup, kNoRowsIndex, 0, 100, kMessageMs);
    }
    if (!refused &&
        map_search.signpost_near_tile(x, y, world_map.keep_distance_for_map_size() + 5)) {
        refused = true;
        help_tip.set(1, 77, kSignpostNearText, 0, 100, kMessageMs);
    }
    if (!refused && (kind == 106 || kind == 107)) {
        bool any = false;
        for (int32_t dy = -1; dy <= 1 && !any; ++dy)
            for (int32_t dx = -1; dx <= 1 && !any; ++dx)
                any = moat_brush_tile_ok(kind, x + dx, y + dy);
        refused = !any;
    }
    p.place_refused = refused ? 1 : 0;
    if (mouse.left_pressed) p.last_drag_tile = 0;
    if (!mouse.left_down && !mouse.left_pressed) {
        if (!mouse.left_released) preview_brush(x - 1, y - 1, 3, refused);
        return;
    }
    const int32_t tile = map_rows.tile_index(x, y);
    if (refused || tile == p.last_drag_tile) return;
    const uint32_t now = platform::clock_ms();
    if (net_session.in_network_game() && p.ditch_sent && now - p.last_ditch_ms < kDitchStepMs) {
        p.last_drag_tile = tile;
        return;
    }
    net_session.chore_args = {x, y, kMoatBrushSize, int32_t(LOGIC_MOAT), moat_tool_code(kind), 0};
    net_session.issue_chore(CHORE_EDITOR_PAINT_TERRAIN);
    p.last_drag_tile = tile;
    p.last_ditch_ms = now;
    p.ditch_sent = 1;
}

// What lies under the demolish tool: with the heights locked flat the cursor's own tile and
// its structure, else what the map view picked; a moat mark or pitch ditch on the tile.
DemolishPick demolish_pick(int32_t x, int32_t y) {
    const PlacementInput& p = pi();
    const WorldMap& w = world_map;
    const int32_t tile = map_rows.tile_index(x, y);
    const uint32_t logic = w.logic_layer[size_t(tile)];
    DemolishPick pick{};
    if (w.full_height_lock) {
        pick.structure = w.structure_layer[size_t(tile)];
        if ((logic & LOGIC_WALL) && (pick.structure == 0 || !(logic & LOGIC_WALL_PART)))
            pick.wall_tile = tile;
    } else {
        pick.structure = map_view.picked_structure;
        pick.wall_tile = map_view.picked_wall_tile;
    }
    if (logic & (LOGIC_MOAT | LOGIC_MOAT_SITE)) pick.moat_tile = tile;
    if (logic & LOGIC_PITCH) pick.pitch_ditch = w.find_pitch_ditch(tile);
    pick.wall_drag = p.demolish_wall_drag;
    pick.moat_drag = p.demolish_moat_drag;
    return pick;
}

void show_demolish_refusal(int32_t code) {
    if (code == 0 || code == kRefusalOwnText)
        help_tip.set(1, 257, 2, 0, 100, kMessageMs);
    else
        help_tip.set(1, 77, code, 0, 100, kMessageMs);
}

}  // namespace

bool map_cursor_tile(int32_t& x, int32_t& y) {
    return cursor_tile(x, y);
}

int32_t footprint_origin(int32_t cursor, int32_t side) {
    return side > 0 ? cursor - side / 2 : cursor;
}

bool structure_rows_allow(int32_t kind, int32_t free_rows) {
    if (free_rows < 3) return false;
    if (free_rows <= 10) return kind == 66;
    if (free_rows <= 19) return kind == 66 || is_engine_kind(kind);
    return true;
}

int32_t placement_variant_of(int32_t kind) {
    switch (kind) {
        case 101:
        case 102:
            return pi().gate_orientation;
        case 140:
        case 141:
        case 142:
        case 143:
            return (kind - 140) * 2;
        case 144:
        case 146:
            return 81;
        case 145:
        case 147:
            return 80;
        default:
            return pi().place_variant;
    }
}

bool is_wall_kind(int32_t kind) {
    return kind == 25 || kind == 26 || kind == 27 || kind == 46;
}

namespace {

// The map editor's troop and engine tools: the chimp type each places, the kind of the tribe
// its men form (0: an engine standing alone), and the figure shown under the cursor before the
// release, with a second sprite over it for the mounted men and the engines' upper parts.
struct EditorTroop {
    int32_t kind, type, tribe_kind;
    const char* body;
    int32_t frame;
    const char* extra = nullptr;
    int32_t extra_frame = 0, extra_raise = 0;
};
constexpr std::array<EditorTroop, 25> kEditorTroops = {{
    {270, CHIMP_ARCHER, 3, "body_archer", 1},
    {271, CHIMP_SPEARMAN, 5, "body_spearman", 1},
    {272, CHIMP_PIKEMAN, 6, "body_pikeman", 1},
    {273, CHIMP_MACEMAN, 9, "body_maceman", 1},
    {274, CHIMP_XBOWMAN, 7, "body_crossbowman", 1},
    {275, CHIMP_SWORDSMAN, 8, "body_swordsman", 1},
    {276, CHIMP_KNIGHT, 10, "body_knight", 1, "body_knight_top", 1},
    {277, CHIMP_LADDERMAN, 4, "body_ladder_bearer", 1},
    {278, CHIMP_ENGINEER, 11, "body_siege_engineer", 1},
    {279, CHIMP_ENGINEER, 11, "body_siege_engineer", 629},
    {280, CHIMP_MONK, 12, "body_fighting_monk", 1},
    {281, CHIMP_CATAPULT, 0, "body_catapult", 1, "body_catapult", 225},
    {282, CHIMP_TREBUCHET, 0, "body_trebutchet", 1, "body_trebutchet", 9},
    {283, CHIMP_BATTERING_RAM, 0, "body_battering_ram", 1, "body_battering_ram", 77},
    {284, CHIMP_SIEGE_TOWER, 0, "body_siege_tower", 1, "body_siege_tower", 9, 71},
    {285, CHIMP_PORTABLE_SHIELD, 0, "body_shield", 1},
    {286, CHIMP_TUNNELER, 2, "body_tunnelor", 1},
    {350, CHIMP_ARAB_ARCHER, 25, "body_arab_shortbow", 1},
    {351, CHIMP_SLAVE, 26, "body_arab_slave", 1},
    {352, CHIMP_SLINGER, 27, "body_arab_slinger", 1},
    {353, CHIMP_ASSASSIN, 28, "body_arab_assasin", 1},
    {354, CHIMP_HORSE_ARCHER, 29, "body_horse_archer", 1, "body_horse_archer_top", 1},
    {355, CHIMP_ARAB_SWORDSMAN, 30, "body_arab_swordsman", 1},
    {356, CHIMP_GRENADIER, 31, "body_arab_grenadier", 1},
    {357, CHIMP_ARAB_BALLISTA, 24, "body_arab_ballista", 1, "body_arab_ballista", 169},
}};
constexpr uint32_t kTroopBlocked = 0x40501481u, kLargeTroopBlocked = 0x50501581u;
constexpr int32_t kPottedEngineers = 279, kKnights = 276, kArabBallista = 357;

const EditorTroop* editor_troop(int32_t kind) {
    for (const EditorTroop& t : kEditorTroops)
        if (t.kind == kind) return &t;
    return nullptr;
}

// On the release the men stand on the tile at once: the editor's map is this machine's alone.
void place_editor_troops(const EditorTroop& t, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    const int32_t tile = map_rows.tile_index(x, y);
    const bool large = t.tribe_kind == 0 || t.kind == kKnights || t.kind == kArabBallista;
    const bool free =
        (world_map.logic_layer[size_t(tile)] & (large ? kLargeTroopBlocked : kTroopBlocked)) == 0;
    PlacementInput& p = pi();
    const int32_t slot = local_slot();
    // The editor's test play pays for its men from the gold it plays with.
    const bool test_play = game_session.game_mode == GAME_MODE_EDITOR_PLAY;
    int32_t stone = 0, gold = 0;
    structure_table.get_build_kind_costs(t.kind, stone, gold);
    const bool paid = !test_play || players[slot].pending_goods[GOODS_GOLD] >= gold;
    p.place_refused = free && paid ? 0 : 1;
    if (!mouse.left_released) {
        const int32_t flags = free && paid ? kPreviewPlain : kPreviewRefused;
        map_view.add_tile_overlay(gm1_file(t.body), t.frame, 0, 0, tile, flags);
        if (t.extra)
            map_view.add_tile_overlay(gm1_file(t.extra), t.extra_frame, 0, -t.extra_raise, tile,
                                      flags);
        return;
    }
    if (!free || !paid) return;
    if (test_play) structure_table.take_goods(slot, GOODS_GOLD, gold, 0);
    if (t.tribe_kind == 0) {
        chimp_table.create_chimp(slot, slot, x * 8, y * 8, world_map.height_layer[size_t(tile)],
                                 t.type);
        return;
    }
    const int32_t tribe = tribe_table.spawn_tribe(0, t.tribe_kind, x, y, slot, t.type, 0,
                                                  std::max(1, p.place_count), 0);
    if (tribe == 0 || t.kind != kPottedEngineers) return;
    for (Chimp& c : chimp_table.rows)
        if (c.tribe == tribe && c.type == CHIMP_ENGINEER) c.engineer_task = 1;
}

}  // namespace

void handle_map_placement() {
    PlacementInput& p = pi();
    if (net_session.splinter_state != 0 || net_session.save_freeze || screen_manager.paused) return;
    if (const EditorTroop* t = editor_troop(placement_mode)) {
        int32_t x = 0, y = 0;
        const int32_t mode = game_session.game_mode;
        const bool editor = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
        if (editor && map_view.mouse_over_map && cursor_tile(x, y)) place_editor_troops(*t, x, y);
        return;
    }
    const int32_t side = footprint_size_of_build_kind(placement_mode);
    if (placement_mode == 0 || side < 0 || is_wall_kind(placement_mode)) {
        // No footprint is judged: an earlier kind's refusal must not be shown for this one. A
        // wall's refusal is the line's, judged by the drag this frame.
        p.place_size = 0;
        if (!is_wall_kind(placement_mode)) p.place_refused = 0;
        return;
    }
    p.place_size = side;
    help_tip.set(2, -1, -1, placement_mode, 50, 0);
    if (!map_view.mouse_over_map) return;
    int32_t x = 0, y = 0;
    if (!cursor_tile(x, y)) return;
    p.place_warning = 0;
    // While the arrow keys move the view the cursor sweeps over tiles it was never aimed at.
    if (key_scroller.active && !mouse.left_pressed) return;
    if (is_moat_tool(placement_mode)) return use_moat_tool(placement_mode, x, y);
    int32_t marker = 0, key_slot = 0;
    if (marker_of(placement_mode, marker, key_slot))
        return place_gathering_marker(placement_mode, x, y);
    if (side > 0) return place_structure_at(x, y);
    if (const TileObject* o = tile_object_of(placement_mode)) return place_tile_object(*o, x, y);
    if (placement_mode == kMangonelKind || placement_mode == kBallistaKind)
        return place_engine_on_tower(placement_mode, x, y);
}

void drag_wall_line() {
    PlacementInput& p = pi();
    if (!is_wall_kind(placement_mode) || net_session.splinter_state != 0 || net_session.save_freeze)
        return;
    map_input.map_cursor_kind = 1000;
    if (!map_view.mouse_over_map) return;
    int32_t x = 0, y = 0;
    if (!cursor_tile(x, y)) return;
    if (mouse.left_pressed) {
        p.drag_start_x = x, p.drag_start_y = y;
        p.drag_active = 1;
    }
    if (p.drag_active && (mouse.left_down || mouse.left_released)) {
        p.drag_end_x = x, p.drag_end_y = y;
    } else if (!mouse.left_down) {
        p.drag_start_x = p.drag_end_x = x;
        p.drag_start_y = p.drag_end_y = y;
    }
    p.place_warning = 0;
    p.pending_wall_cost = 0;
    p.wall_piece_limit =
        players.wall_pieces_affordable(local_slot(), wall_goods_kind(placement_mode));
    // The same check the chore makes when it comes due, so that the line shows as it will be
    // judged.
    WorldMap& w = world_map;
    w.site_refusal = 0;
    w.check_wall_line(local_slot(), p.drag_start_x, p.drag_start_y, p.drag_end_x, p.drag_end_y,
                      placement_mode);
    p.place_refused = w.wall_line_blocked;
    p.place_warning = w.site_refusal;
    if (!mouse.left_released) {
        w.placement_cell_limit = p.wall_piece_limit;
        w.stairs_start_ok = w.wall_line_started;
        w.stairs_start_level = w.stair_top_height;
        w.wall_cell_refused = w.wall_line_blocked;
        w.preview_base = sprite_bank.first_image[kGm1WallMarks];
        last_wall_stone = 0;
        w.preview_wall_line(local_slot(), p.drag_start_x, p.drag_start_y, p.drag_end_x,
                            p.drag_end_y, placement_mode);
        p.pending_wall_cost = last_wall_stone;
        return;
    }
    p.drag_active = 0;
    if (p.place_refused) {
        if (p.place_warning != 0) help_tip.set(1, 77, p.place_warning, 0, 100, kMessageMs);
        return;
    }
    net_session.chore_args = {p.drag_start_x, p.drag_start_y, p.drag_end_x,
                              p.drag_end_y,   placement_mode, p.wall_piece_limit};
    net_session.issue_chore(CHORE_BUILD_WALL_LINE);
}

namespace {

constexpr int32_t kDungeonDeathEffect = 151, kPotFireStrength = 5;

bool put_to_death(int32_t row, int32_t slot) {
    if (!ChimpTable::valid_row(row)) return false;
    const Chimp& c = chimp_table[row];
    if (c.player != slot || c.type == CHIMP_LORD || c.dying || c.ai_status >= AI_STATUS_DEAD)
        return false;
    chimp_table.start_dying(row, AI_STATUS_KILLED);
    // An engineer dies with his pot of oil, which catches fire where he falls.
    if (c.type == CHIMP_ENGINEER && c.engineer_task != 0) {
        fly_table.start_fire(slot, c.pixel_x, c.pixel_y, c.z, kPotFireStrength);
        fly_table.spawn_fly(0, slot, 0, c.pixel_x, c.pixel_y, c.z, c.pixel_x, c.pixel_y, c.z,
                            FLY_SMOKE, 0);
    }
    fly_table.spawn_fly(0, slot, 0, c.pixel_x, c.pixel_y, c.z, c.pixel_x, c.pixel_y, c.z, FLY_DUST,
                        0);
    fx_manager.play_fx_at(kDungeonDeathEffect, c.tile_x, c.tile_y);
    return true;
}

}  // namespace

void handle_demolish_tool() {
    PlacementInput& p = pi();
    p.demolish_blocked = 0;
    if (placement_mode != kDemolishTool || net_session.splinter_state != 0 ||
        net_session.save_freeze || !map_view.mouse_over_map)
        return;
    int32_t x = 0, y = 0;
    if (!cursor_tile(x, y)) return;
    const int32_t slot = local_slot();
    const int32_t mode = game_session.game_mode;
    const bool editor = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
    const int32_t radius = net_session.in_network_game() ? 15 : 30;
    if (!editor && map_search.player_unit_near_tile(slot, x, y, radius)) p.demolish_blocked = 1;
    const bool dragging = p.demolish_wall_drag || p.demolish_moat_drag;
    if (!mouse.left_down && !mouse.left_pressed) {
        p.demolish_wall_drag = p.demolish_moat_drag = 0;
        p.demolish_sent_count = 0;
    }
    if (!mouse.left_pressed && !(mouse.left_down && dragging)) return;
    // A new press starts a new drag, which may take walls or moat marks, not both.
    if (mouse.left_pressed) {
        p.demolish_wall_drag = p.demolish_moat_drag = 0;
        p.demolish_sent_count = 0;
    }
    // The dungeon's key armed: the own man under the cursor is put to death where he stands.
    // This happens on this machine alone, so never in a network game.
    if (screen_manager.dungeon_trigger && !net_session.in_network_game() && mouse.left_pressed &&
        put_to_death(map_view.picked_chimp, slot))
        return;
    NetSession& ns = net_session;
    // A flag, banner or brazier of the player's close by goes first; the undo forgets it.
    if (world_map.tile_flies_near_mode0(slot, x, y)) {
        ns.chore_args = {x, y, 0, 0, 0, 0};
        ns.issue_chore(CHORE_REMOVE_TILE_FLY);
        placement_undo.countdown = 0;
        return;
    }
    WorldMap& w = world_map;
    w.site_refusal = 0;
    const DemolishTarget target = w.check_demolish_target(slot, x, y, demolish_pick(x, y));
    if (w.site_refused) {
        // A drag passes over much it leaves standing; only a click says why.
        if (mouse.left_pressed) show_demolish_refusal(w.site_refusal);
        return;
    }
    switch (target.kind) {
        case DemolishTarget::MOAT_TILE:
        case DemolishTarget::WALL_TILE: {
            const bool moat = target.kind == DemolishTarget::MOAT_TILE;
            // A drag sends each tile once; the list goes with the drag.
            const auto sent = p.demolish_sent.begin();
            if (std::find(sent, sent + p.demolish_sent_count, target.tile) !=
                sent + p.demolish_sent_count)
                break;
            if (p.demolish_sent_count < int32_t(p.demolish_sent.size()))
                p.demolish_sent[size_t(p.demolish_sent_count++)] = target.tile;
            (moat ? p.demolish_moat_drag : p.demolish_wall_drag) = 1;
            ns.chore_args = {target.tile, moat ? kMoatDigMark : kDemolishRefund, 0, 0, 0, 0};
            ns.issue_chore(CHORE_DEMOLISH_TILE);
            break;
        }
        case DemolishTarget::PITCH_DITCH: {
            const int32_t ditch = -w.found_structure;
            ns.chore_args = {-ditch, kDemolishRefund, w.pitch_ditches[size_t(ditch)].serial, 0, 0,
                             0};
            ns.issue_chore(CHORE_DEMOLISH_STRUCTURE);
            break;
        }
        case DemolishTarget::STRUCTURE: {
            const int32_t s = w.found_structure;
            ns.chore_args = {s, kDemolishRefund, structure_table.serial(s), 0, 0, 0};
            ns.issue_chore(CHORE_DEMOLISH_STRUCTURE);
            break;
        }
        case DemolishTarget::NONE:
            break;
    }
}

void speak_placement_warning(int32_t code) {
    const char* name = "placement_warning16.wav";
    switch (code) {
        case 3:
            name = "placement_warning2.wav";
            break;
        case 4:
            name = "placement_warning3.wav";
            break;
        case 5:
            name = "placement_warning4.wav";
            break;
        case 6:
            name = "placement_warning5.wav";
            break;
        case 7:
            name = "placement_warning6.wav";
            break;
        case -2:
            name = "placement_warning21.wav";
            break;
        case -3:
            name = "placement_warning18.wav";
            break;
        case -4:
            name = "placement_warning19.wav";
            break;
        case -5:
            name = "placement_warning20.wav";
            break;
        default:
            break;
    }
    order_speech.speech_file(name);
}

void start_popularity_reaction(int32_t kind) {
    PlacementInput& p = pi();
    if (p.reaction_kind != 0) return;
    p.reaction_kind = kind;
    p.reaction_step = 0;
    p.reaction_time = platform::clock_ms();
}

bool is_engine_kind(int32_t kind) {
    return (kind >= 190 && kind <= 194) || kind == 358;
}
