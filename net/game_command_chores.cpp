// The game-command chores: every command a player gives in a game or in the map editor. Each
// handler packs a few fields from the argument words and, at the due turn on every machine,
// checks what it names and calls one game service for the issuing player. A payload is outside
// input even in single player (a replay or another machine sends the same bytes): every row,
// index, tile, kind and count is checked before use, and a chore that fails is counted and
// changes nothing, alike on every machine.
#include "net/game_command_chores.h"

#include <cstring>

#include "chimps/chimp_table.h"
#include "net/chore_fields.h"
#include "net/chore_services.h"
#include "rules/called_events.h"
#include "rules/game_session.h"
#include "rules/market.h"
#include "rules/players.h"
#include "rules/power_targets.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "rules/tutorial.h"
#include "rules/workplace_commands.h"
#include "structures/build_menu_kinds.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/local_view.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kMapPixels = 400 * 8;
constexpr int32_t kMaxTaxLevel = 11;
constexpr int32_t kMaxRationLevel = 4;
constexpr int32_t kToolRefundPercent = 50, kUndoRefundPercent = 100;
constexpr int32_t kMoatDigMark = -1;
constexpr int32_t kEditorRefreshLimit = 9;
constexpr int32_t kFloodRefreshLimit = 16;
constexpr int32_t kFlagsNoPassabilityRedraw = 0x40000000;
constexpr uint16_t kMoatDigMarkBit = 0x400;
constexpr int32_t kFlatWallStep = 60;
constexpr int32_t FLY_STATE_REMOVED = 3;
constexpr int32_t kBrazierFly = 14;
// The tile objects the placement tool puts down: the flags, the banner, the brazier and the
// heads on spikes. Any other fly (a fire, a missile) is nothing a player places.
constexpr int32_t kFirstTileObjectFly = 10, kLastTileObjectFly = 15;
constexpr int32_t kBrazierBuildKind = 148;
constexpr int32_t kMapItemKind = 20;
// What the game view's moat tools send: the moat flag over a 3 x 3 brush, to mark or unmark
// ground for the diggers, and in the editor's test play to dig or fill at once.
constexpr int32_t kMoatToolBrushSize = 2;
constexpr int32_t kMoatMark = 0, kMoatUnmark = 1, kMoatDig = 2, kMoatFill = 3;
// How long after its placement a chimp may still be taken back, as the placing machine's undo
// allows.
constexpr int32_t kUndoLifeTurns = PlacementUndo::kLifeTicks;

template <typename F, typename... A>
void call(F f, A... a) {
    if (f) f(a...);
}

template <typename R, typename F, typename... A>
R call_for(R none, F f, A... a) {
    return f ? f(a...) : none;
}

const std::array<int32_t, kChoreArgCount>& args() {
    return net_session.chore_args;
}

bool own_structure(int32_t row, int32_t issuer) {
    if (row < 1 || row >= kStructureRows) return refuse_bad_payload();
    return issuer_owns(structure_owner(row), issuer) || refuse_not_owner();
}

bool own_structure_of_type(int32_t row, int32_t issuer, int32_t type) {
    if (!own_structure(row, issuer)) return false;
    return structure_table[row].type == type || refuse_bad_payload();
}

bool own_tribe(int32_t row, int32_t issuer) {
    // A free row's owner word may still name its last owner.
    if (row < 1 || row >= kTribeRows || !tribe_table.in_use(row)) return refuse_bad_payload();
    return issuer_owns(tribe_owner(row), issuer) || refuse_not_owner();
}

bool own_chimp(int32_t row, int32_t issuer) {
    if (row < 1 || row >= kChimpRows) return refuse_bad_payload();
    return issuer_owns(chimp_owner(row), issuer) || refuse_not_owner();
}

void editor_refresh(int32_t limit, int32_t x, int32_t y, bool passability = true) {
    call(chore_services.mark_changed_area, limit, x, y);
    if (passability) map_search.passability_dirty = 1;
    // Steam rises from the water the stroke left: on every machine alike, and as a game loaded
    // from a save finds it.
    world_map.collect_emitter_tiles();
    call(chore_services.request_minimap_refresh, 2);
}

// The editor brushes share one shape: tile x, y, a brush size and one value, a tile check, the
// brush, and the editor refresh.
template <void (*ChoreServices::*Brush)(int32_t, int32_t, int32_t)>
void apply_tile_brush() {
    const auto& a = args();
    const int32_t tile = chore_tile(a[0], a[1]);
    if (tile < 0) return void(refuse_bad_payload());
    if (!in_map_editor()) return void(refuse_editor_only());
    call(chore_services.*Brush, tile, a[2], a[3]);
    editor_refresh(kEditorRefreshLimit, a[0], a[1]);
}

// What the game view's own moat tools send; any other painting is the editor's.
bool game_moat_tool(int32_t size, int32_t flags, int32_t kind) {
    if (size != kMoatToolBrushSize || flags != int32_t(LOGIC_MOAT)) return false;
    if (kind == kMoatMark || kind == kMoatUnmark) return true;
    return (kind == kMoatDig || kind == kMoatFill) &&
           game_session.game_mode == GAME_MODE_EDITOR_PLAY;
}

// Set-up games, network games and the editor's test play keep no undo, so no undo chore can
// have come from a player there: whatever arrives is taken back from nobody.
bool undo_exists() {
    const int32_t mode = game_session.game_mode;
    return mode != GAME_MODE_SETUP_GAME && mode != GAME_MODE_EDITOR_PLAY &&
           !net_session.in_network_game();
}

// What the demolish tool pays back; the undo of a placement pays it all, where the undo exists.
bool refund_offered(int32_t percent, bool structure) {
    return percent == kToolRefundPercent ||
           (structure && percent == kUndoRefundPercent && undo_exists());
}

// A chimp as a placement left it: alive, whole, unmanned and young enough for the undo, so an
// old or battered engine is not sold back at full price.
bool chimp_as_placed(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0 && c.crew == 0 && c.hps == c.max_hps &&
           game_session.turn - c.created_tick <= kUndoLifeTurns;
}

// A shared selection names only the issuer's own chimps.
bool all_own_chimps(const std::array<uint8_t, kChimpRows / 8>& set, int32_t issuer) {
    for (int32_t row = 0; row < kChimpRows; ++row) {
        const bool named = (set[size_t(row / 8)] >> (row % 8)) & 1;
        if (named && !issuer_owns(chimp_owner(row), issuer)) return refuse_not_owner();
    }
    return true;
}

// The int of the player record that holds a marker's gathering point; -1 for numbers that name
// none. The engineers', tunnellers' and monks' points sit in the computer lord's part of the
// record, which does not name them yet.
int32_t gathering_point_int(int32_t marker) {
    if (marker >= 0 && marker <= 6) return 2232 + marker;
    if (marker >= 10 && marker <= 16) return 3668 + marker - 10;
    if (marker == 20 || marker == 21) return 3689 + marker - 20;
    if (marker >= 30 && marker <= 39) return 3691;
    if (marker >= 40 && marker <= 49) return 3692;
    return -1;
}

// A gathering point set on the issuer's own building of its troops is no point at all.
bool marker_clears_on(int32_t marker, int32_t type) {
    auto any = [&](std::initializer_list<int32_t> types) {
        for (int32_t t : types)
            if (t == type) return true;
        return false;
    };
    if ((marker >= 0 && marker <= 6) || (marker >= 10 && marker <= 16))
        return any({8, 9, 56, 57, 58});
    if (marker == 20 || marker == 21) return any({24, 53});
    if (marker >= 30 && marker <= 39) return any({25, 59});
    return any({38});
}

}  // namespace

void chore_clear_shared_selection() {
    if (!transfer_chore_fields({s16(0), s16(1)})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    const int32_t chimp = args()[0];
    // 0 clears all of the player's selection, -1 and -2 act on his tribes.
    if (chimp < -2) return void(refuse_bad_payload());
    if (chimp > 0 && !own_chimp(chimp, issuer)) return;
    call(chore_services.clear_shared_selection, issuer, chimp, args()[1]);
}

void chore_share_selection() {
    // The set travels whole ahead of the tribe word; it replaces the table's set only once the
    // chore has passed its checks.
    static std::array<uint8_t, kChimpRows / 8> arrived;
    transfer_chore_block(chimp_table.chore_chimp_set.data(), arrived.data(), kChimpRows / 8);
    if (!transfer_chore_fields({u16(0)}, kChimpRows / 8)) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    const int32_t tribe = args()[0];
    // The tribe row is only the issuer's wish: another row is taken when it is in use.
    if (tribe >= kTribeRows) return void(refuse_bad_payload());
    if (!all_own_chimps(arrived, issuer)) {
        // The issuer's machine kept the row for this selection; a refused selection gives it
        // back, so the refusal leaves the tribes as they were.
        tribe_table.release_reserved_row(tribe, issuer);
        return;
    }
    chimp_table.chore_chimp_set = arrived;
    call(chore_services.share_selection_as_tribe, issuer, tribe);
}

void chore_move_tribe() {
    if (!transfer_chore_fields({u16(0), u16(1), u16(2), s8(3), s8(4)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_tribe(a[0], issuer)) return;
    if (chore_tile(a[1], a[2]) < 0) return void(refuse_bad_payload());
    call(chore_services.apply_tribe_move_order, a[0], a[1], a[2], a[3], a[4]);
}

void chore_editor_erase() {
    if (!transfer_chore_fields({u16(0), u16(1), u8(2)})) return;
    const auto& a = args();
    if (chore_tile(a[0], a[1]) < 0) return void(refuse_bad_payload());
    if (!in_map_editor()) return void(refuse_editor_only());
    call(chore_services.brush_erase, a[0], a[1], a[2]);
}

void chore_editor_clear_terrain() {
    if (!transfer_chore_fields({u16(0), u16(1), u8(2)})) return;
    const auto& a = args();
    const int32_t tile = chore_tile(a[0], a[1]);
    if (tile < 0) return void(refuse_bad_payload());
    if (!in_map_editor()) return void(refuse_editor_only());
    call(chore_services.brush_reset_terrain, tile, a[2]);
    editor_refresh(kEditorRefreshLimit, a[0], a[1]);
}

void chore_editor_raise_lower() {
    if (transfer_chore_fields({u16(0), u16(1), u8(2), s8(3)}))
        apply_tile_brush<&ChoreServices::brush_height>();
}

void chore_editor_paint_terrain() {
    if (!transfer_chore_fields({u16(0), u16(1), u8(2), u32(3), u8(4)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    const int32_t tile = chore_tile(a[0], a[1]);
    if (!issuer) return;
    if (tile < 0) return void(refuse_bad_payload());
    // The game view paints too, with its moat tools; everything else is the editor's.
    if (!in_map_editor() && !game_moat_tool(a[2], a[3], a[4])) return void(refuse_editor_only());
    call(chore_services.brush_terrain_kind, issuer, tile, a[2], a[3], a[4]);
    // The moat tools only mark ground for digging: passability waits for the diggers.
    editor_refresh(kEditorRefreshLimit, a[0], a[1], a[3] != kFlagsNoPassabilityRedraw);
}

void chore_editor_smooth() {
    if (transfer_chore_fields({u16(0), u16(1), u8(2), s8(3)}))
        apply_tile_brush<&ChoreServices::brush_smooth>();
}

void chore_editor_set_height() {
    if (transfer_chore_fields({u16(0), u16(1), u8(2), s8(3)}))
        apply_tile_brush<&ChoreServices::brush_set_height>();
}

void chore_editor_set_plateau() {
    if (transfer_chore_fields({u16(0), u16(1), u8(2), u8(3)}))
        apply_tile_brush<&ChoreServices::brush_plateau>();
}

void chore_build_wall_line() {
    if (!transfer_chore_fields({u16(0), u16(1), u16(2), u16(3), u8(4), s16(5), zero_byte()}))
        return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    // Only the kinds drawn as lines come in a line; the single-cell kinds are the castle
    // builder's, and an unknown kind would raise its cells by nothing yet mark them wall.
    const bool line_kind = a[4] == BUILD_WALL || a[4] == BUILD_WALL_CRENELLATED ||
                           a[4] == BUILD_WALL_STAIRS || a[4] == BUILD_WALL_WOODEN;
    if (chore_tile(a[0], a[1]) < 0 || chore_tile(a[2], a[3]) < 0 || a[5] < 0 || !line_kind)
        return void(refuse_bad_payload());
    call(chore_services.place_wall_line, issuer, a[0], a[1], a[2], a[3], a[4], a[5]);
}

void chore_editor_place_object() {
    if (!transfer_chore_fields({u16(0), u16(1), u8(2), u8(3)})) return;
    const auto& a = args();
    if (chore_tile(a[0], a[1]) < 0) return void(refuse_bad_payload());
    if (!in_map_editor()) return void(refuse_editor_only());
    if (a[2] == kMapItemKind)
        call(chore_services.place_map_item, a[0], a[1], a[3]);
    else
        call(chore_services.brush_plant_veg, a[0], a[1], a[2]);
}

void chore_editor_flood() {
    if (!transfer_chore_fields({u16(0), u16(1), u16(2)})) return;
    const auto& a = args();
    if (chore_tile(a[0], a[1]) < 0) return void(refuse_bad_payload());
    if (!in_map_editor()) return void(refuse_editor_only());
    call(chore_services.editor_flood_height, a[0], a[1], a[2]);
    editor_refresh(kFloodRefreshLimit, a[0], a[1]);
}

void chore_place_structure() {
    if (!transfer_chore_fields({u16(0), u16(1), u16(2), u8(3), u8(4), u16(5)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (chore_tile(a[0], a[1]) < 0) return void(refuse_bad_payload());
    // The side is the build kind's own: a side from the packet could reach past the footprint.
    const int32_t side = footprint_size_of_build_kind(a[2]);
    if (side < 1) return void(refuse_bad_payload());
    const int32_t player =
        local_view.current_view == VIEW_MAP_EDITOR ? net_session.editor_player : issuer;
    // Only what the player's build menu holds: no keep, ruin or map decoration from a game.
    if (!build_menu_offers(player, a[2])) return void(refuse_not_offered());
    if (net_session.net_mode != NET_MODE_SINGLE &&
        !call_for(true, chore_services.can_afford, a[2], issuer, 0))
        return;
    structure_table.placement_value = a[5];
    call(chore_services.place_structure, player, a[0], a[1], a[2], side, a[4]);
}

void chore_demolish_structure() {
    if (!transfer_chore_fields({s16(0), u8(1), u32(2)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    const int32_t row = a[0], percent = a[1], serial = a[2];
    if (!issuer) return;
    if (!refund_offered(percent, row >= 1)) return void(refuse_not_offered());
    if (row < 1) {
        // Rows below 1 name a pitch ditch record by their negation.
        const int32_t record = -row;
        if (record >= kPitchDitchRows) return void(refuse_bad_payload());
        // Only the ditch's owner takes it up.
        if (!issuer_owns(world_map.pitch_ditches[size_t(record)].player, issuer))
            return void(refuse_not_owner());
        const PitchDitch& ditch = world_map.pitch_ditches[size_t(record)];
        if (ditch.serial != serial) return;
        // The tool's demolish check again: no ditch is taken up with enemies close by.
        if (world_map.check_demolish_target(issuer, ditch.x, ditch.y, {.pitch_ditch = record})
                .kind != DemolishTarget::PITCH_DITCH)
            return;
        call(chore_services.remove_pitch_ditch, record);
        return;
    }
    if (!own_structure(row, issuer) || structure_serial(row) != serial) return;
    const Structure& s = structure_table[row];
    // A structure already marked for removal (by an earlier chore of this turn, or with its
    // group) has been paid back once.
    if (s.state != STRUCT_STATE_NEW && s.state != STRUCT_STATE_FINISHED) return;
    const int32_t x = s.tile_x, y = s.tile_y, side = s.size, type = s.type;
    // The tool's demolish check again, alike on every machine at the due turn.
    if (world_map.check_demolish_target(issuer, x, y, {.structure = row}).kind !=
        DemolishTarget::STRUCTURE)
        return;
    // A gate takes the drawbridges on either side with it.
    int32_t first = 0;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t bridge = call_for(0, chore_services.find_adjacent_structure, issuer, x, y,
                                        side, STRUCT_DRAWBRIDGE, first);
        if (bridge < 1 || bridge >= kStructureRows) break;
        first = bridge;
        // The search looks at every owner's drawbridges; only the issuer's go with his gate.
        if (!issuer_owns(structure_owner(bridge), issuer)) continue;
        world_map.removal_leaves_no_wreck = 1;
        call(chore_services.refund_structure_cost, bridge, issuer, percent);
        call(chore_services.mark_structure_removed, bridge);
    }
    world_map.removal_leaves_no_wreck = 1;
    // A free woodcutter's hut is marked as paying nothing back.
    if (s.placed_flags == 0) call(chore_services.refund_structure_cost, row, issuer, percent);
    if (issuer == net_session.local_slot) {
        const bool gate_or_tower = type == 45 || type == 46 || (type >= 74 && type <= 78);
        if (gate_or_tower)
            call(chore_services.play_fx_at, 150, x, y);
        else
            call(chore_services.play_speech_file, "buildingwreck_01.wav");
    }
    call(chore_services.mark_structure_removed, row);
}

void chore_recruit() {
    if (!transfer_chore_fields({u8(0), u16(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    // Soldiers archer to knight, or the units hired for gold (the recruit rows past the knight
    // cost a single gold piece and no panel offers them), each from the issuer's own barracks,
    // guild, church or camp that recruits the type.
    const int32_t home = recruit_structure_type(a[0]);
    if (home == 0) return void(refuse_bad_payload());
    if (!own_structure_of_type(a[1], issuer, home)) return;
    call(chore_services.recruit_troop, issuer, a[0], a[1]);
}

void chore_set_product() {
    if (!transfer_chore_fields({u16(0), u8(1), u32(2)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_structure(a[0], issuer)) return;
    // One of the two things this workshop makes.
    if (!workshop_makes(structure_table[a[0]].type, a[1])) return void(refuse_bad_payload());
    call(chore_services.set_structure_product, issuer, a[0], a[1], a[2]);
}

void chore_set_tax() {
    if (!transfer_chore_fields({u8(0)})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (args()[0] > kMaxTaxLevel) return void(refuse_bad_payload());
    call(chore_services.set_player_tax_level, issuer, args()[0]);
}

void chore_set_rations() {
    if (!transfer_chore_fields({u8(0)})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (args()[0] > kMaxRationLevel) return void(refuse_bad_payload());
    call(chore_services.set_player_ration_level, issuer, args()[0]);
}

void chore_order_tribe() {
    if (!transfer_chore_fields({u16(0), u8(1), u32(2), u32(3), u32(4)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    // A human orders his own tribes; a computer lord drives his own.
    if (!own_tribe(a[0], issuer)) return;
    // The targets of the order kinds the chores carry: 7 a tile (x, y), 9 and 15 a structure,
    // 35 a tile index. The tribe orders check the other kinds' targets themselves.
    const bool bad_target = (a[1] == 7 && chore_tile(a[2], a[3]) < 0) ||
                            ((a[1] == 9 || a[1] == 15) && (a[2] < 1 || a[2] >= kStructureRows)) ||
                            (a[1] == 35 && uint32_t(a[2]) >= uint32_t(kTileCount));
    if (bad_target) return void(refuse_bad_payload());
    call(chore_services.order_tribe_args, a[0], a[1], a[2], a[3], a[4]);
}

void chore_set_raise_state() {
    if (!transfer_chore_fields({u16(0), u8(1), u32(2)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_structure(a[0], issuer)) return;
    call(chore_services.set_structure_raise_state, issuer, a[0], a[1], a[2]);
}

void chore_market_trade() {
    if (!transfer_chore_fields({u8(0), u8(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (a[0] > 1 || a[1] >= GOODS_KIND_COUNT) return void(refuse_bad_payload());
    if (!market_trade_offered(issuer, a[0], a[1])) return void(refuse_not_offered());
    call(chore_services.market_trade, issuer, a[0], a[1]);
}

void chore_demolish_tile() {
    if (!transfer_chore_fields({u32(0), s8(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    const int32_t tile = a[0];
    int32_t percent = a[1];
    if (!issuer) return;
    if (uint32_t(tile) >= uint32_t(kTileCount)) return void(refuse_bad_payload());
    if (percent != kMoatDigMark && !refund_offered(percent, false))
        return void(refuse_not_offered());
    WorldMap& w = world_map;
    if (percent == kMoatDigMark) {
        const int32_t site = call_for(0, chore_services.find_moat_site, tile);
        if (site > 0 && site < kMoatSiteRows) {
            // Only the site's own side calls its digging off.
            if (!players.same_team(w.moat_sites[size_t(site)].player, issuer))
                return void(refuse_not_owner());
            w.moat_sites[size_t(site)].progress = 0;
            call(chore_services.fill_moat_site, site);
            // The filling frees the site; its mark goes too, or the ground would stay marked
            // for a dig that no longer exists.
            if (w.moat_sites[size_t(site)].player == 0)
                w.logic_layer[size_t(tile)] &= ~LOGIC_MOAT_SITE;
        }
        w.tile_flags16_layer[size_t(tile)] &= uint16_t(~kMoatDigMarkBit);
        return;
    }
    // Only a wall cell is pulled down here, and only by its owner: clearing any other tile
    // would flatten and mend it for nothing.
    const size_t t = size_t(tile);
    if (!(w.logic_layer[t] & LOGIC_WALL)) return void(refuse_bad_payload());
    if (!issuer_owns((w.owner_layer[t] & 7) + 1, issuer)) return void(refuse_not_owner());
    if (w.height_layer[t] - w.base_height_layer[t] <= kFlatWallStep) percent /= 2;
    // The cell is paid back only when it came down: a man standing on it keeps it up.
    if (!call_for(0, chore_services.clear_tile, issuer, tile)) return;
    call(chore_services.refund_structure_cost, REFUND_STONE_WALL_CELL, issuer, percent);
}

void chore_place_chimp() {
    if (!transfer_chore_fields({u16(0), u16(1), u16(2), u8(3)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    const int32_t x = a[0], y = a[1], height = a[2], type = a[3];
    if (!issuer) return;
    const int32_t tile = chore_tile(x / 8, y / 8);
    if (tile < 0 || type >= kChimpTypeCount) return void(refuse_bad_payload());
    const bool engine = type == CHIMP_MANGONEL || type == CHIMP_BALLISTA;
    // A game's tools place only the engines on towers; any other chimp is the editor's.
    if (!engine && !in_map_editor()) return void(refuse_editor_only());
    const int32_t below = engine ? structure_on_tile(tile) : 0;
    if (below && !issuer_owns(structure_owner(below), issuer)) return void(refuse_not_owner());
    if (engine && net_session.net_mode != NET_MODE_SINGLE &&
        !call_for(true, chore_services.can_afford, type == CHIMP_MANGONEL ? 210 : 211, issuer, 0))
        return;
    Structure* tower = below ? &structure_table[below] : nullptr;
    if (tower && tower->chimp_flag) return;
    const int32_t row =
        call_for(0, chore_services.create_chimp, issuer, issuer, x, y, height, type);
    // Nothing is paid for, marked or remembered when no chimp came of it.
    if (row <= 0) return;
    if (engine) call(chore_services.pay_structure_cost, issuer, type == CHIMP_MANGONEL ? 86 : 87);
    if (tower && (tower->type == 74 || tower->type == 77)) tower->tower_engine = {1, 100};
    if (issuer == net_session.local_slot) call(chore_services.record_chimp, row);
}

void chore_toggle_structure_type() {
    if (!transfer_chore_fields({u16(0)})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    // Only workplaces are switched: a store switched off would lose every good it holds.
    if (!has_type_switch(args()[0])) return void(refuse_bad_payload());
    call(chore_services.toggle_structure_type_flag, issuer, args()[0]);
}

void chore_spawn_animals() {
    if (!transfer_chore_fields({u16(0), u16(1), u8(2)})) return;
    const auto& a = args();
    const int32_t tile = chore_tile(a[0], a[1]);
    if (tile < 0 || a[2] < 220 || a[2] > 225) return void(refuse_bad_payload());
    if (!in_map_editor()) return void(refuse_editor_only());
    call(chore_services.spawn_animal_pack, a[2], a[0], a[1],
         int32_t(world_map.height_layer[size_t(tile)]));
}

void chore_set_gate_state() {
    if (!transfer_chore_fields({u16(0), u8(1), u32(2)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_structure(a[0], issuer)) return;
    if (a[1] != 10 && a[1] != 11) return void(refuse_bad_payload());
    call(chore_services.set_structure_gate_state, issuer, a[0], a[1], a[2]);
}

void chore_repair_structure() {
    if (!transfer_chore_fields({s16(0), s16(1), s16(2), u32(3)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_structure(a[0], issuer)) return;
    if (a[1] < 0 || a[2] < 0) return void(refuse_bad_payload());
    call(chore_services.repair_structure, issuer, a[0], a[1], a[2], a[3]);
}

void chore_place_tile_fly() {
    if (!transfer_chore_fields({s8(0), s16(1), s16(2), s16(3), s8(4), s8(5)})) return;
    const auto& a = args();
    // The fly is the issuer's whatever player the payload names: a human acts for himself.
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (uint32_t(a[1]) >= kMapPixels || uint32_t(a[2]) >= kMapPixels ||
        a[4] < kFirstTileObjectFly || a[4] > kLastTileObjectFly)
        return void(refuse_bad_payload());
    const int32_t row = call_for(0, chore_services.spawn_fly, issuer, a[5], a[1], a[2], a[3], a[4]);
    if (game_session.game_mode == GAME_MODE_EDITOR_PLAY && a[4] == kBrazierFly)
        call(chore_services.take_build_kind_gold, issuer, kBrazierBuildKind);
    if (issuer == net_session.local_slot && row > 0) call(chore_services.record_fly, row);
}

void chore_set_tribe_stance() {
    if (!transfer_chore_fields({s16(0), s8(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_tribe(a[0], issuer)) return;
    if (a[1] < 0 || a[1] > 2) return void(refuse_bad_payload());
    call(chore_services.set_tribe_stance, a[0], a[1]);
}

void chore_set_tribe_waypoint() {
    if (!transfer_chore_fields({s16(0), s16(1), s16(2), s8(3)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_tribe(a[0], issuer)) return;
    // A tribe keeps ten route points.
    if (chore_tile(a[1], a[2]) < 0 || a[3] < 0 || a[3] >= 10) return void(refuse_bad_payload());
    call(chore_services.set_tribe_waypoint, a[0], a[1], a[2], a[3]);
}

void chore_add_to_shared_selection() {
    if (!transfer_chore_fields({s16(0), s16(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_chimp(a[0], issuer)) return;
    if (a[1] < 0 || a[1] >= kTribeRows) return void(refuse_bad_payload());
    if (a[1] > 0 && !own_tribe(a[1], issuer)) return;
    call(chore_services.add_chimp_to_shared_selection, issuer, a[0], a[1]);
}

void chore_share_tribe_selection() {
    if (!transfer_chore_fields({s16(0)})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_tribe(args()[0], issuer)) return;
    call(chore_services.share_tribe_selection, issuer, args()[0]);
}

void chore_release_dogs() {
    if (!transfer_chore_fields({s16(0), u32(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer || !own_structure(a[0], issuer)) return;
    call(chore_services.release_dog_cage, issuer, a[0], a[1]);
}

void chore_undo_placement() {
    if (!transfer_chore_fields({s16(0), s16(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    const int32_t kind = a[0], row = a[1];
    if (!issuer) return;
    if (kind == 1) {
        if (row < 1 || row >= kFlyRows) return void(refuse_bad_payload());
        Fly& fly = fly_table.rows[size_t(row)];
        if (!issuer_owns(fly.owner, issuer)) return void(refuse_not_owner());
        if (!undo_exists()) return;
        // A fly already taken away (or its row free) is not taken again.
        if (fly.state == FLY_STATE_FREE || fly.state == FLY_STATE_TO_FREE) return;
        fly.state = FLY_STATE_TO_FREE;
        return;
    }
    if (kind != 2) return;
    if (!own_chimp(row, issuer) || !undo_exists()) return;
    Chimp& chimp = chimp_table[row];
    const int32_t type = chimp.type;
    const bool engine = type == CHIMP_MANGONEL || type == CHIMP_BALLISTA;
    // Only what a placement made is taken back: in a game that is an engine. One marked for
    // removal already, or no longer as placed, stays and pays nothing.
    if (!engine && !in_map_editor()) return void(refuse_editor_only());
    if (!chimp_as_placed(chimp)) return;
    if (engine) {
        const int32_t below = structure_on_tile(chore_tile(chimp.tile_x, chimp.tile_y));
        if (below) structure_table[below].chimp_flag = 0;
        call(chore_services.refund_structure_cost,
             type == CHIMP_MANGONEL ? REFUND_TOWER_ENGINE_1 : REFUND_TOWER_ENGINE_2, issuer, 100);
    }
    chimp.status = CHIMP_STATUS_REMOVE;
}

void chore_undo_tiles() {
    NetSession& n = net_session;
    const int32_t cells = int32_t(placement_undo.cells.size());
    const bool apply = transfer_chore_fields({u32(0), u32(1), u32(2), s8(3)}, cells);
    if (n.chore_mode == CHORE_MODE_SIZE) return;
    transfer_chore_block(placement_undo.cells.data(), placement_undo.apply_cells.data(), cells);
    if (!apply) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    // The saved cells hold at most 100 cells of 12 bytes; a count beyond them is damaged.
    if (a[0] < 0 || a[0] > PlacementUndo::kMaxCells) return void(refuse_bad_payload());
    if (!undo_exists()) return;
    if (a[3] == 3) call(chore_services.undo_wall_cells, issuer, a[0], a[1], a[2]);
    if (a[3] == 4) call(chore_services.undo_pitch_ditch, issuer, a[0], a[1]);
}

void chore_deselect_chimp() {
    if (!transfer_chore_fields({s16(0)})) return;
    const int32_t chimp = args()[0];
    if (chimp < 1 || chimp >= kChimpRows) return void(refuse_bad_payload());
    // Taking a chimp out of a selection acts for the chimp's owner, whoever asks.
    call(chore_services.clear_shared_selection, chimp_owner(chimp), chimp, 0);
}

void chore_repair_tile_lists() {
    if (!transfer_chore_fields({s8(0)})) return;
    tile_list_repair_countdown = 100;
}

void chore_resupply_siege() {
    if (!transfer_chore_fields({s16(0), s8(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (a[1] != 0) {
        if (own_tribe(a[0], issuer))
            call(chore_services.resupply_tribe_siege_engines, issuer, a[0]);
        return;
    }
    if (own_chimp(a[0], issuer)) call(chore_services.resupply_siege_engine, issuer, a[0]);
}

void chore_remove_tile_fly() {
    if (!transfer_chore_fields({s16(0), s16(1)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (chore_tile(a[0], a[1]) < 0) return void(refuse_bad_payload());
    call(chore_services.tile_flies_near_mode1, issuer, a[0], a[1]);
}

void chore_set_player_marker() {
    if (!transfer_chore_fields({s8(0), s16(1), s16(2)})) return;
    const auto& a = args();
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    const int32_t marker = a[0], tile = chore_tile(a[1], a[2]);
    const int32_t at = gathering_point_int(marker);
    if (at < 0 || tile < 0) return void(refuse_bad_payload());
    TilePoint16 point = {int16_t(a[1]), int16_t(a[2])};
    const int32_t below = structure_on_tile(tile);
    if (below && issuer_owns(structure_owner(below), issuer) &&
        marker_clears_on(marker, structure_type(below)))
        point = {0, 0};
    std::memcpy(reinterpret_cast<uint8_t*>(&players[issuer]) + 4 * at, &point, sizeof point);
}

void chore_use_power() {
    if (!transfer_chore_fields({s16(0), u32(1), s16(2)})) return;
    const auto& a = args();
    // A power is used for the issuer, whatever player the payload names.
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    // Only the kinds that have a power have a cost.
    if (Players::power_cost(a[0]) == 0 || uint32_t(a[1]) >= uint32_t(kTileCount))
        return void(refuse_bad_payload());
    // The sender checked the target for its own player; the rules hold for the issuer here too,
    // since a machine could send any tile.
    if (!power_target_allowed(issuer, a[0], a[1])) return void(refuse_bad_payload());
    call(chore_services.use_power, issuer, a[0], a[1]);
}

namespace {

// Armies and events are called on a Just-build map played from the map list, and only there.
bool on_just_build_map() {
    return game_session.game_mode == GAME_MODE_MAP_PLAY &&
           scenario_saved_state.scenario_type == SCN_TYPE_JUST_BUILD;
}

}  // namespace

void chore_send_called_army() {
    // The counts travel whole after the side and replace the scratch army only once checked.
    static std::array<int32_t, kEventTroopSlots> arrived;
    ScenarioEvent& army = scenario.scratch_troops;
    transfer_chore_block(reinterpret_cast<uint8_t*>(army.arrival.troops.data()),
                         reinterpret_cast<uint8_t*>(arrived.data()), int32_t(sizeof arrived));
    if (!transfer_chore_fields({u8(0)}, int32_t(sizeof arrived))) return;
    if (!chore_issuer()) return;
    const int32_t side = args()[0];
    int32_t total = 0;
    for (size_t s = 0; s < arrived.size(); ++s) {
        if (arrived[s] < 0 || arrived[s] > TROOP_SLOT_MAXIMUM[s]) return void(refuse_bad_payload());
        total += arrived[s];
    }
    if (side > 1 || total > kMaxArmyTroops) return void(refuse_bad_payload());
    if (!on_just_build_map()) return void(refuse_bad_payload());
    army.init_troops();
    army.arrival.troops = arrived;
    army.arrival.side = side;
    scenario.sum_scratch_troops();
    call(chore_services.launch_scratch_invasion);
}

void chore_call_event() {
    if (!transfer_chore_fields({u16(0), u8(1)})) return;
    if (!chore_issuer()) return;
    const auto& a = args();
    const CalledEvent* e = find_called_event(a[0]);
    if (!e || (e->max_amount ? a[1] < 1 || a[1] > e->max_amount : a[1] != 0))
        return void(refuse_bad_payload());
    if (!on_just_build_map()) return void(refuse_bad_payload());
    call(chore_services.carry_out_called_event, a[0], a[1]);
}

void chore_settle_tutorial_town() {
    if (!transfer_chore_fields({})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    if (game_session.game_mode != GAME_MODE_TUTORIAL) return void(refuse_bad_payload());
    settle_tutorial_town(issuer);
}
