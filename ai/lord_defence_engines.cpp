// The engines a lord keeps at home: mangonels and ballistas on his large towers, trebuchets and
// desert ballistas at their layout places, field engines that shell his target, and engineers
// who carry oil from his smelter. Engineers come from his engineers' guild.
#include <algorithm>

#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/lord_army.h"
#include "ai/structure_checks.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Both index key_structures in the player record. The row found there is checked against the
// expected structure type before it is used.
constexpr int32_t kGuildCategory = 9, kOilSmelterCategory = 12;
// build_field_engines and staff_oil_smelter test the same sum as gold > 29, so a change here must
// be made there too.
constexpr int32_t kEngineerGold = 30;
constexpr int32_t kTaskEngine = 1040, kTaskCrew = 1052, kTaskOil = 1053;
constexpr int16_t kEngineTribeKind = 11;
// Written to ai_role of engineers hired to man field tents. gather_free_engineers skips that
// value, so tower engines can't draw them off.
constexpr int16_t kEngineBuilderWord = 22;
constexpr int32_t kFieldEngineSlot = 165;
// A field tent's engine comes out marked as the lords' own (origin 3), as their attack engines do;
// its group word keeps it home when an attack is recalled.
constexpr int16_t kFieldTentOrigin = 2;

// Per tower-engine kind: its layout kind, engine type, structure type and tent build kind.
struct TowerEngineRow {
    // A tent of 0 means the engine is created directly on a standing tower. Otherwise tent is the
    // build kind put on empty ground, and structure serves only to look up the price.
    int16_t layout_kind, engine, structure, tent;
};
// The row number is also the first index of ai_tower_engines in the player record, so reordering
// rows would attach existing slots to the wrong kind.
constexpr std::array<TowerEngineRow, 4> kTowerEngines = {{
    {2, CHIMP_MANGONEL, 86, 0},
    {3, CHIMP_BALLISTA, 87, 0},
    {4, CHIMP_TREBUCHET, 81, 191},
    {5, CHIMP_ARAB_BALLISTA, 54, 358},
}};

bool valid_player(int32_t p) {
    return p >= 1 && p <= 8;
}

// Gives 0 when the recorded row no longer holds a guild, which callers read as having none.
int32_t guild_of(int32_t player) {
    const int32_t row = players[player].key_structures[kGuildCategory].structure;
    return structure_table.structure_type(row) == STRUCT_ENGINEERS_GUILD ? row : 0;
}

int32_t gold_of(int32_t player) {
    return players[player].goods[GOODS_GOLD];
}

int32_t type_gold(int32_t type) {
    int32_t stone = 0, gold = 0;
    structure_table.get_type_costs(type, stone, gold);
    return gold;
}

// The crew is judged by where its leader stands. A tribe without a leader, a tile off the map or a
// region of 0 at either end gives false, and the bounds test must come before the region lookup.
bool region_links(int32_t player, int32_t tribe, int32_t tile) {
    const int32_t leader = tribe_table.tribe_leader(tribe);
    if (leader == 0 || tile <= 0 || tile >= kTileCount) return false;
    const int32_t from = world_map.region_layer[size_t(chimp_table[leader].tile_index)];
    const int32_t to = world_map.region_layer[size_t(tile)];
    return from != 0 && to != 0 && map_search.next_region_on_route(player, from, to, 1) != 0;
}

int32_t hire_engineer(int32_t player) {
    const int32_t guild = guild_of(player);
    return guild ? chimp_table.hire_unit_for_gold(CHIMP_ENGINEER, guild, player, 0) : 0;
}

}  // namespace

// Moves up to n free engineers into a new tribe and returns that tribe even if fewer were found.
// Callers therefore compare free_engineer_count with their need before calling; 0 means that no
// tribe could be had.
int32_t AiLords::gather_free_engineers(int32_t player, int32_t n) {
    const int32_t tribe = tribe_table.alloc_tribe_from_top(player);
    if (tribe == 0) return 0;
    int32_t moved = 0;
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end && moved < n; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.player != player || c.type != CHIMP_ENGINEER || !unit_is_live(row)) continue;
        if (c.ai_role == kEngineBuilderWord || c.ai_role == LORD_GROUP_ENGINEERS) continue;
        // staff_oil_smelter sets this word to 1 on the engineers it hires.
        if (c.tribe_word_1070 != 0) continue;  // smelter staff
        // Only these three status values count as free; an engineer in any other is left where he
        // is.
        if (c.ai_status != 1 && c.ai_status != 2 && c.ai_status != 105) continue;
        move_chimp_to_tribe(row, tribe);
        ++moved;
    }
    return tribe;
}

// Walks kinds and positions in table order and returns after the first one it acts on, so a call
// orders at most one crew or places at most one engine or tent. A slot goes from empty, perhaps
// through a tent, to an engine that is kept crewed.
void AiLords::build_tower_engines(int32_t player) {
    if (!valid_player(player) || guild_of(player) == 0 || players[player].ai_rich == 0) return;
    PlayerRecord& r = players[player];
    for (size_t k = 0; k < kTowerEngines.size(); ++k) {
        const TowerEngineRow& e = kTowerEngines[k];
        // The cap also bounds i as an index into the kind's slots: a layout with five positions
        // uses its first three.
        const int32_t positions = std::min(layout_position_count(player, e.layout_kind), 3);
        for (int32_t i = 0; i < positions; ++i) {
            const int32_t tile = layout_position_tile(player, e.layout_kind, i);
            if (tile <= 0 || tile >= kTileCount) continue;
            AiTowerEngineSlot& slot = r.ai_tower_engines[k][size_t(i)];
            // The serial is compared as well as the row, because a row can be live again with a
            // different chimp in it.
            const bool engine_stale = slot.engine.row != 0 &&
                                      (!ChimpTable::valid_row(slot.engine.row) ||
                                       chimp_table[slot.engine.row].serial != slot.engine.serial ||
                                       !unit_is_live(slot.engine.row));
            const bool tent_stale = slot.tent != 0 && !structure_table.is_live(slot.tent);
            if (engine_stale || tent_stale) {
                // Clearing the whole slot also resets its build counter, so a lost engine waits
                // out the full delay again before it is replaced.
                slot = {};
                continue;
            }
            const int32_t free = r.free_engineer_count;
            if (slot.engine.row != 0) {
                const int32_t n = chimp_table.siege_engine_crew_missing(slot.engine.row);
                if (n <= 0) continue;
                // Too few free engineers for a standing engine ends the whole call, so later
                // positions wait. The tent case below raises the same request but goes on to the
                // next position.
                if (free < n) {
                    r.ai_engineer_wanted = 1;
                    return;
                }
                const int32_t crew = gather_free_engineers(player, n);
                const Chimp& engine = chimp_table[slot.engine.row];
                // Without a route from the crew's region to the engine no order is given, though
                // the call still ends here.
                if (crew != 0 && region_links(player, crew, engine.tile_index)) {
                    Tribe& t = tribe_table.rows[size_t(crew)];
                    t.kind = kEngineTribeKind;
                    t.task = int16_t(kTaskCrew);
                    tribe_table.order_tribe(
                        {crew, TRIBE_ORDER_MAN_ENGINE, slot.engine.row, engine.serial, 0});
                }
                return;
            }
            if (slot.tent != 0) {
                const int32_t n = structure_table.engineers_for_siege_tent(slot.tent);
                // A fully manned tent needs nothing more; the slot waits until
                // ai_assign_engine_to_position swaps the tent for its engine.
                if (structure_table[slot.tent].workers_present >= n) continue;
                if (free < n) {
                    r.ai_engineer_wanted = 1;
                    continue;
                }
                const int32_t crew = gather_free_engineers(player, n);
                if (crew == 0) return;
                Tribe& t = tribe_table.rows[size_t(crew)];
                t.kind = kEngineTribeKind;
                t.task = int16_t(kTaskEngine);
                tribe_table.order_tribe({crew, TRIBE_ORDER_MAN_STRUCTURE, slot.tent,
                                         structure_table[slot.tent].serial, 0});
                return;
            }
            const int32_t standing = world_map.structure_layer[size_t(tile)];
            const int32_t standing_type = structure_table.structure_type(standing);
            if (e.tent == 0 && standing_type != STRUCT_TOWER4 && standing_type != STRUCT_TOWER5)
                continue;
            // A tent needs a tile with no structure on it, whereas the tower kinds above need a
            // tower of type 4 or 5 there.
            if (e.tent != 0 && standing != 0) continue;
            // Setting 70 shifts the price test. For a price of 100, a setting of -20 asks for 120
            // gold in hand, while 20 lets 80 do.
            if (gold_of(player) + lord_int(player, 70) < type_gold(e.structure)) continue;
            // Counts only calls that got past the site and price tests. With setting 71 at 3, the
            // first two return here and the third builds; positions further on wait meanwhile.
            if (++slot.build_counter < lord_int(player, 71)) return;
            const int32_t y = map_rows.tile_row[size_t(tile)];
            const int32_t x = map_rows.tile_x_in_row(tile, y);
            if (e.tent == 0) {
                const int32_t height = structure_table.get_structure_top_height(standing);
                // The tile coordinates are multiplied by 8 for the chimp's position, and the
                // height sets the engine on top of the tower.
                const int32_t engine =
                    chimp_table.create_chimp(player, player, x * 8, y * 8, height, e.engine);
                if (engine != 0) {
                    slot.engine = {engine, chimp_table[engine].serial};
                    structure_table.pay_structure_cost(player, e.structure);
                }
            } else {
                // Zeroed first, so that a non-zero value after place_structure can only be this
                // tent. Gold is taken only in that case.
                world_map.last_placed_structure = 0;
                world_map.place_structure(player, x, y, e.tent, 3, 15);
                const int32_t tent = world_map.last_placed_structure;
                if (tent != 0) {
                    players[player].goods[GOODS_GOLD] -= type_gold(e.structure);
                    slot.tent = tent;
                }
            }
            // Reset even when nothing could be placed, so a failed attempt also waits the full
            // count before the next.
            slot.build_counter = 0;
            return;
        }
    }
}

// Hands a tower-engine slot over from the tent to the engine that came out of it. If no slot of
// the engine's kind holds this tent, nothing changes.
void ai_assign_engine_to_position(int32_t player, int32_t tent, int32_t chimp) {
    if (!valid_player(player) || players[player].ai_lord == 0 || !ChimpTable::valid_row(chimp))
        return;
    const int32_t type = chimp_table[chimp].type;
    for (size_t k = 0; k < kTowerEngines.size(); ++k) {
        if (kTowerEngines[k].engine != type || kTowerEngines[k].tent == 0) continue;
        for (AiTowerEngineSlot& slot : players[player].ai_tower_engines[k]) {
            if (slot.tent != tent) continue;
            slot.engine = {chimp, chimp_table[chimp].serial};
            // The tent must be cleared along with setting the engine: a slot still naming a dead
            // tent is wiped whole by build_tower_engines, engine included.
            slot.tent = 0;
            return;
        }
    }
}

void AiLords::hire_engineer_on_request(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    if (r.ai_engineer_wanted == 0 || r.ai_rich == 0 || guild_of(player) == 0) return;
    // With too little gold the request stays set, so a later call tries again.
    if (gold_of(player) + lord_int(player, 70) < kEngineerGold) return;
    hire_engineer(player);
    // Dropped whether or not the hire worked; build_tower_engines raises it again if a crew is
    // still short.
    r.ai_engineer_wanted = 0;
}

namespace {

// The field-engine builders put up the next tent of the lord's list beside his engineers' guild;
// false when the grid has no cell for it there.
bool pitch_field_engine_tent(int32_t player, int32_t builders) {
    PlayerRecord& r = players[player];
    int32_t& cursor = r.ai_field_engine_cursor;
    // The list takes settings 115 to 122, and a 0 ends it early. With two kinds and then a 0, the
    // cursor goes 0, 1, and at 2 wraps back to 0.
    if (cursor < 0 || cursor > 7 || lord_int(player, 115 + cursor) == 0) cursor = 0;
    const int32_t kind = lord_int(player, 115 + cursor);
    // Moved on before the site search, so a kind that finds no cell gives way to the next one on
    // the following call.
    ++cursor;
    if (kind <= 0 || !ai_castle_builder.find_cell_near_engineers_guild(player)) return false;
    Tribe& t = tribe_table.rows[size_t(builders)];
    t.kind = kEngineTribeKind;
    t.task = int16_t(kTaskEngine);
    const GridCell cell = ai_castle_builder.result;
    world_map.last_placed_structure = 0;
    world_map.site_refused = 0;
    world_map.place_structure(player, cell.x * kGridCellTiles, cell.y * kGridCellTiles, kind, 3,
                              15);
    const int32_t tent = world_map.last_placed_structure;
    // Still true when the site was refused: false is kept for having no kind or no cell, and the
    // caller then leaves its countdown unset.
    if (world_map.site_refused || !structure_table.is_live(tent)) return true;
    Structure& s = structure_table[tent];
    s.link = 0;
    s.tent_state = kFieldTentOrigin;
    tribe_table.order_tribe({builders, TRIBE_ORDER_MAN_STRUCTURE, tent, s.serial, 0});
    return true;
}

}  // namespace

// Each working call pitches a tent if the builders are ready or otherwise tries to hire one more
// builder, then refreshes the engines' target. The early returns skip that refresh too.
void AiLords::build_field_engines(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    if (gold_of(player) <= 499 || lord_int(player, 123) <= 0) return;
    // Set to 8 at the end of a working call, so the next eight calls that pass the gold test only
    // count down and the ninth acts.
    if (r.ai_field_engine_countdown > 0) {
        --r.ai_field_engine_countdown;
        return;
    }
    if (r.ai_group21_units >= lord_int(player, 123) || r.siege_crew_count >= 20) return;
    const int32_t builders = lord_slot_row(player, kFieldEngineSlot);
    // Two builders are the least that may pitch a tent; below that the call hires instead.
    if (builders != 0 && tribe_table.member_count(builders) > 1) {
        if (!pitch_field_engine_tent(player, builders)) return;
    } else if (r.ai_rich != 0 && gold_of(player) > 29 && guild_of(player) != 0) {
        const int32_t engineer = hire_engineer(player);
        if (engineer != 0) {
            // Marks him as a builder, so gather_free_engineers passes him over.
            chimp_table[engineer].ai_role = kEngineBuilderWord;
            const int32_t tribe = slot_tribe(player, kFieldEngineSlot);
            if (tribe != 0) move_chimp_to_tribe(engineer, tribe);
        }
    }
    // The field engines shell the lord's target.
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        Chimp& c = chimp_table[row];
        if (c.player != player || c.ai_role != LORD_GROUP_FIELD_ENGINE || !unit_is_live(row))
            continue;
        if (c.type == CHIMP_CATAPULT || c.type == CHIMP_ARAB_BALLISTA)
            c.ai_target_player = int16_t(r.ai_target_player);
    }
    r.ai_field_engine_countdown = 8;
}

// Looks for an empty slot from 70 on, ten at most: a count of 3 tries 70 to 72. A non-zero test
// only reports that one is free, without making a tribe.
int32_t AiLords::engineer_slot_tribe(int32_t player, int32_t count, int32_t test) {
    for (int32_t slot = 70; slot < 70 + std::min(count, 10); ++slot) {
        if (lord_slot_row(player, slot) != 0) continue;
        return test ? 1 : fresh_slot_tribe(player, slot);
    }
    return 0;
}

void AiLords::staff_oil_smelter(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    if (r.ai_rich == 0 || gold_of(player) <= 29 || guild_of(player) == 0) return;
    const int32_t smelter = r.key_structures[kOilSmelterCategory].structure;
    if (structure_table.structure_type(smelter) != STRUCT_OIL_SMELTER) return;
    // One crew more than there are layout positions: two positions allow three crews. With no
    // positions n is 1 and nobody is hired.
    const int32_t n = layout_position_count(player, 1) + 1;
    if (n <= 1) return;
    // With no pitch in the smelter or in store, the lord asks the market for 4 and hires nobody
    // yet.
    if (structure_table[smelter].goods[GOODS_PITCH] <= 0 && r.goods[GOODS_PITCH] <= 0) {
        r.ai_buy_requests[GOODS_PITCH] = 4;
        return;
    }
    // Asked before hiring, so no gold goes on an engineer who would have no tribe to join.
    if (engineer_slot_tribe(player, n, 1) == 0) return;
    const int32_t engineer = hire_engineer(player);
    if (engineer == 0) return;
    const int32_t tribe = engineer_slot_tribe(player, n, 0);
    if (tribe == 0) return;
    move_chimp_to_tribe(engineer, tribe);
    chimp_table[engineer].tribe_word_1070 = 1;
    Tribe& t = tribe_table.rows[size_t(tribe)];
    t.stance = 1;
    t.kind = kEngineTribeKind;
    t.task = int16_t(kTaskOil);
    tribe_table.order_tribe(
        {tribe, TRIBE_ORDER_MAN_STRUCTURE, smelter, structure_table[smelter].serial, 0});
}

// Each true answer needs one more call than the period: with 5, five calls give false and the
// sixth gives true. The count stands still while cow shots are forbidden or none are left.
bool ai_engine_shot_due(int32_t player) {
    if (!valid_player(player) || players[player].ai_lord == 0) return false;
    const int32_t period = lord_int(player, 141);
    PlayerRecord& r = players[player];
    if (players.game_state.cow_shots_forbidden != 0 || period == 0 || r.cow_shots <= 0)
        return false;
    if (++r.ai_engine_shots <= period) return false;
    r.ai_engine_shots = 0;
    return true;
}
