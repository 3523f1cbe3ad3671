/*
 * Binds a record of plain function pointers to the game's own tables and functions: chimps,
 * tribes, structures, the world map, players, the market and sound. default_chore_services()
 * builds such a record and returns it by value, and first_missing_chore_service() walks a list of
 * names and offsets to find an entry that is still null. A check at build time ties that list to
 * the record, so a pointer added to one and not the other stops the build. Neither function
 * touches the shared chore_services; a caller has to assign the built record to it before anything
 * is called through it.
 */
#include "net/chore_services.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/siege_resupply.h"
#include "engine/sound/fx_manager.h"
#include "rules/called_events.h"
#include "rules/market.h"
#include "rules/military_alerts.h"
#include "rules/players.h"
#include "rules/workplace_commands.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

ChoreServices chore_services;

namespace {

// Every entry by name and place, so that start-up can name the one nothing installed.
struct ServiceEntry {
    // Points at a string literal made by the macro below, so the name stays valid for the whole
    // run and can be returned to a caller as it is.
    const char* name;
    size_t offset;
};
// The text and the offset come from the same token, so a name cannot drift from the place it
// stands for, and a name that is no member of ChoreServices does not compile.
#define CHORE_SERVICE(name)                  \
    ServiceEntry {                           \
#name, offsetof(ChoreServices, name) \
    }
// The order here need not follow the record's; it only decides which name is reported first when
// several entries are null. The array's length is deduced from the list, so there is no count to
// keep in step.
constexpr std::array kServiceEntries = {
    CHORE_SERVICE(clear_shared_selection),
    CHORE_SERVICE(share_selection_as_tribe),
    CHORE_SERVICE(add_chimp_to_shared_selection),
    CHORE_SERVICE(share_tribe_selection),
    CHORE_SERVICE(apply_tribe_move_order),
    CHORE_SERVICE(order_tribe_args),
    CHORE_SERVICE(create_chimp),
    CHORE_SERVICE(set_tribe_stance),
    CHORE_SERVICE(set_tribe_waypoint),
    CHORE_SERVICE(spawn_animal_pack),
    CHORE_SERVICE(brush_erase),
    CHORE_SERVICE(brush_reset_terrain),
    CHORE_SERVICE(brush_height),
    CHORE_SERVICE(brush_terrain_kind),
    CHORE_SERVICE(brush_smooth),
    CHORE_SERVICE(brush_set_height),
    CHORE_SERVICE(brush_plateau),
    CHORE_SERVICE(place_wall_line),
    CHORE_SERVICE(place_map_item),
    CHORE_SERVICE(brush_plant_veg),
    CHORE_SERVICE(editor_flood_height),
    CHORE_SERVICE(mark_changed_area),
    CHORE_SERVICE(place_structure),
    CHORE_SERVICE(remove_pitch_ditch),
    CHORE_SERVICE(clear_tile),
    CHORE_SERVICE(find_moat_site),
    CHORE_SERVICE(fill_moat_site),
    CHORE_SERVICE(spawn_fly),
    CHORE_SERVICE(tile_flies_near_mode1),
    CHORE_SERVICE(find_adjacent_structure),
    CHORE_SERVICE(refund_structure_cost),
    CHORE_SERVICE(mark_structure_removed),
    CHORE_SERVICE(pay_structure_cost),
    CHORE_SERVICE(take_build_kind_gold),
    CHORE_SERVICE(record_fly),
    CHORE_SERVICE(record_chimp),
    CHORE_SERVICE(undo_wall_cells),
    CHORE_SERVICE(undo_pitch_ditch),
    CHORE_SERVICE(can_afford),
    CHORE_SERVICE(use_power),
    CHORE_SERVICE(launch_scratch_invasion),
    CHORE_SERVICE(carry_out_called_event),
    CHORE_SERVICE(set_player_tax_level),
    CHORE_SERVICE(set_player_ration_level),
    CHORE_SERVICE(recruit_troop),
    CHORE_SERVICE(set_structure_product),
    CHORE_SERVICE(set_structure_raise_state),
    CHORE_SERVICE(market_trade),
    CHORE_SERVICE(toggle_structure_type_flag),
    CHORE_SERVICE(set_structure_gate_state),
    CHORE_SERVICE(repair_structure),
    CHORE_SERVICE(release_dog_cage),
    CHORE_SERVICE(resupply_siege_engine),
    CHORE_SERVICE(resupply_tribe_siege_engines),
    CHORE_SERVICE(request_minimap_refresh),
    CHORE_SERVICE(play_fx_at),
    CHORE_SERVICE(play_speech_file),
};
#undef CHORE_SERVICE

using AnyService = void (*)();
// The list names each entry once: as many names as the record holds pointers, no two at one place.
constexpr bool lists_every_entry_once() {
    // Catches a missing or surplus name by size alone. With 8-byte pointers the 57 names ask for a
    // record of 456 bytes; a 58th pointer added only to ChoreServices makes it 464 and the check
    // fails. It also means the record may hold nothing but function pointers, since any other
    // member would upset the sum.
    if (kServiceEntries.size() * sizeof(AnyService) != sizeof(ChoreServices)) return false;
    // The size check alone would pass a list that names one entry twice and leaves another out,
    // because the count still fits. Comparing the offsets of each pair rules that out.
    for (size_t i = 0; i < kServiceEntries.size(); ++i)
        for (size_t j = i + 1; j < kServiceEntries.size(); ++j)
            if (kServiceEntries[i].offset == kServiceEntries[j].offset) return false;
    return true;
}
static_assert(lists_every_entry_once());

}  // namespace

// Gives the name of the first null entry in list order, or null when every entry is set. It reads
// the record it is given, so a record can be tested before it is installed.
const char* first_missing_chore_service(const ChoreServices& services) {
    for (const ServiceEntry& e : kServiceEntries) {
        AnyService entry = nullptr;  // every function pointer has the one size
        // The entries have different function types, so the pointer's bytes are copied into one
        // common type rather than read through a cast. The copy is only tested for null and must
        // not be called, as its type is not the real one.
        std::memcpy(&entry, reinterpret_cast<const char*>(&services) + e.offset, sizeof entry);
        if (!entry) return e.name;
    }
    return nullptr;
}

// The lambdas capture nothing, which is what lets them become plain function pointers; they reach
// the global tables only when an entry is called, not when the record is built. Functions assigned
// by bare name must match the entry's signature, so changing their parameters breaks the build
// here.
ChoreServices default_chore_services() {
    // The braces clear the record first, so an entry that gets no assignment below does not hold a
    // stray address and can be found by the null test.
    ChoreServices s{};
    s.clear_shared_selection = [](int32_t p, int32_t c, int32_t v) {
        chimp_table.clear_shared_selection(p, c, v);
    };
    s.share_selection_as_tribe = [](int32_t p, int32_t t) {
        chimp_table.share_selection_as_tribe(p, t);
    };
    s.add_chimp_to_shared_selection = [](int32_t p, int32_t c, int32_t t) {
        chimp_table.add_chimp_to_shared_selection(p, c, t);
    };
    s.share_tribe_selection = [](int32_t p, int32_t t) { chimp_table.share_tribe_selection(p, t); };
    s.apply_tribe_move_order = apply_tribe_move_order;
    s.order_tribe_args = [](int32_t t, int32_t k, int32_t a, int32_t w, int32_t f) {
        chimp_table.order_tribe_args(t, k, a, w, f);
    };
    s.create_chimp = [](int32_t p, int32_t c, int32_t x, int32_t y, int32_t h, int32_t t) {
        return chimp_table.create_chimp(p, c, x, y, h, t);
    };
    s.set_tribe_stance = [](int32_t t, int32_t st) { tribe_table.set_tribe_stance(t, st); };
    s.set_tribe_waypoint = [](int32_t t, int32_t x, int32_t y, int32_t n) {
        tribe_table.set_tribe_waypoint(t, x, y, n);
    };
    s.spawn_animal_pack = [](int32_t c, int32_t x, int32_t y, int32_t h) {
        tribe_table.spawn_animal_pack(c, x, y, h);
    };
    s.find_adjacent_structure = [](int32_t o, int32_t x, int32_t y, int32_t side, int32_t t,
                                   int32_t ex) {
        return structure_table.find_adjacent_structure(o, x, y, side, t, ex);
    };
    s.refund_structure_cost = [](int32_t r, int32_t p, int32_t pc) {
        structure_table.refund_structure_cost(r, p, pc);
    };
    s.remove_pitch_ditch = [](int32_t record) { world_map.remove_pitch_ditch(record); };
    s.find_moat_site = [](int32_t tile) { return world_map.find_moat_site(tile); };
    s.fill_moat_site = [](int32_t site) { world_map.fill_moat_site(site); };
    // A tile object stands where it is put: it starts and ends its flight on the spot.
    s.spawn_fly = [](int32_t owner, int32_t extra, int32_t x, int32_t y, int32_t z, int32_t type) {
        return fly_table.spawn_fly(0, owner, extra, x, y, z, x, y, z, type, 0);
    };
    s.tile_flies_near_mode1 = [](int32_t p, int32_t x, int32_t y) {
        world_map.tile_flies_near_mode1(p, x, y);
    };
    s.take_build_kind_gold = [](int32_t p, int32_t kind) {
        // Both costs are fetched together, but only the gold is taken: a kind costing 10 stone and
        // 40 gold takes 40 gold here and leaves the stone alone.
        int32_t stone = 0, gold = 0;
        structure_table.get_build_kind_costs(kind, stone, gold);
        structure_table.take_goods(p, GOODS_GOLD, gold, 0);
    };
    s.play_fx_at = [](int32_t group, int32_t x, int32_t y) { fx_manager.play_fx_at(group, x, y); };
    s.play_speech_file = [](const char* name) { fx_manager.play_speech_file(name); };
    s.clear_tile = [](int32_t, int32_t tile) {
        // Tile 0 is turned away here along with those outside the map, while the brushes below
        // accept it. The result 0 therefore means either a refused tile or a wall that still
        // stands.
        if (tile <= 0 || tile >= kTileCount) return 0;
        world_map.clear_tile(tile);
        // Read after the clearing, not before: 1 tells the caller that no wall is left on the
        // tile.
        return (world_map.logic_layer[size_t(tile)] & LOGIC_WALL) ? 0 : 1;
    };
    s.mark_structure_removed = [](int32_t r) { structure_table.mark_structure_removed(r); };
    s.release_dog_cage = [](int32_t p, int32_t r, int32_t serial) {
        structure_table.release_dog_cage(p, r, serial);
    };
    // The unnamed first argument goes no further, so command_gate cannot judge by it; a check that
    // depends on it belongs before the call. The drawbridge entry below works the same way.
    s.set_structure_gate_state = [](int32_t, int32_t r, int32_t state, int32_t serial) {
        structure_table.command_gate(r, state, serial);
    };
    s.set_structure_raise_state = [](int32_t, int32_t r, int32_t state, int32_t serial) {
        structure_table.command_drawbridge(r, state, serial);
    };
    s.pay_structure_cost = [](int32_t p, int32_t t) { structure_table.pay_structure_cost(p, t); };
    s.record_fly = [](int32_t r) { placement_undo.record_fly(r); };
    s.record_chimp = [](int32_t r) { placement_undo.record_chimp(r); };
    s.undo_wall_cells = [](int32_t p, int32_t c, int32_t a, int32_t w) {
        placement_undo.undo_wall_cells(p, c, a, w);
    };
    s.undo_pitch_ditch = [](int32_t p, int32_t c, int32_t a) {
        placement_undo.undo_pitch_ditch(p, c, a);
    };
    s.place_structure = [](int32_t p, int32_t x, int32_t y, int32_t k, int32_t side, int32_t f) {
        world_map.place_structure(p, x, y, k, side, f);
    };
    s.place_wall_line = [](int32_t p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t k,
                           int32_t n) { world_map.place_wall_line(p, x0, y0, x1, y1, k, n); };
    // Here p comes second, while pay_structure_cost and take_build_kind_gold have it first. All
    // are int32_t, so swapped arguments would still compile.
    s.can_afford = [](int32_t k, int32_t p, int32_t n) { return players.can_afford(k, p, n); };
    s.resupply_siege_engine = resupply_siege_engine;
    s.recruit_troop = recruit_troop;
    s.market_trade = apply_market_trade;
    s.set_structure_product = set_structure_product;
    s.toggle_structure_type_flag = toggle_structure_type_flag;
    s.repair_structure = repair_structure;
    s.resupply_tribe_siege_engines = resupply_tribe_siege_engines;
    s.set_player_tax_level = [](int32_t p, int32_t l) { players.set_player_tax_level(p, l); };
    s.set_player_ration_level = [](int32_t p, int32_t l) { players.set_player_ration_level(p, l); };
    s.use_power = [](int32_t p, int32_t kind, int32_t tile) { players.use_power(p, kind, tile); };
    s.launch_scratch_invasion = launch_scratch_invasion;
    s.carry_out_called_event = [](int32_t control, int32_t amount) {
        carry_out_called_event(control, amount);
    };
    s.brush_height = [](int32_t tile, int32_t size, int32_t step) {
        // The tile indexes tile_row to find the row the brush needs, so the range test has to come
        // before the lookup. An index such as the -1 that chore_tile gives outside the play area
        // ends here with nothing changed. The other brushes that take a tile keep the same guard.
        if (tile < 0 || tile >= kTileCount) return;
        world_map.brush_height(tile, map_rows.tile_row[size_t(tile)], size, step);
    };
    s.brush_reset_terrain = [](int32_t tile, int32_t size) {
        if (tile < 0 || tile >= kTileCount) return;
        world_map.brush_reset_terrain(tile, map_rows.tile_row[size_t(tile)], size);
    };
    s.brush_terrain_kind = [](int32_t p, int32_t tile, int32_t size, int32_t flags, int32_t kind) {
        if (tile < 0 || tile >= kTileCount) return;
        world_map.brush_terrain_kind(p, tile, map_rows.tile_row[size_t(tile)], size, flags, kind);
    };
    // The third argument is accepted and dropped; the entry keeps the same three-argument shape as
    // brush_height.
    s.brush_smooth = [](int32_t tile, int32_t size, int32_t) {
        if (tile < 0 || tile >= kTileCount) return;
        world_map.brush_smooth(tile, map_rows.tile_row[size_t(tile)], size);
    };
    s.brush_set_height = [](int32_t tile, int32_t size, int32_t option) {
        if (tile < 0 || tile >= kTileCount) return;
        world_map.brush_set_height(tile, map_rows.tile_row[size_t(tile)], size, option);
    };
    s.brush_plateau = [](int32_t tile, int32_t size, int32_t kind) {
        if (tile < 0 || tile >= kTileCount) return;
        world_map.brush_plateau(tile, map_rows.tile_row[size_t(tile)], size, kind);
    };
    // This entry and the next two take coordinates, not a tile index, and hand them on as they
    // come, so there is no row lookup to guard.
    s.brush_erase = [](int32_t x, int32_t y, int32_t size) { world_map.brush_erase(x, y, size); };
    s.place_map_item = [](int32_t x, int32_t y, int32_t v) { world_map.place_map_item(x, y, v); };
    s.brush_plant_veg = [](int32_t x, int32_t y, int32_t item) {
        world_map.brush_plant_veg(x, y, item);
    };
    // The limit comes first here but last in editor_flood_height below; with int32_t throughout,
    // the compiler would not notice a mix-up.
    s.mark_changed_area = [](int32_t limit, int32_t x, int32_t y) {
        map_search.mark_changed_area(limit, x, y);
    };
    s.editor_flood_height = [](int32_t x, int32_t y, int32_t limit) {
        map_search.editor_flood_height(x, y, limit);
    };
    return s;
}
