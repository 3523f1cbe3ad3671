/*
 * Creates, ticks and removes the rows of the structure table. A row starts as NEW in
 * create_structure, turns FINISHED on the first tick that visits it, and from then on gets timers,
 * a worker count, its type's handler and any fire on each tick. Removal usually has two stages: a
 * row is marked REMOVING, and the next visit of tick calls remove_structure, which undoes its
 * traces on the map and in other tables and then zeroes it. Row 0 stands for no structure, and
 * row_limit is one past the highest row that tick visits.
 */
#include <cstring>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/phase_runner.h"
#include "structures/structure_handlers.h"
#include "structures/structure_hooks.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/local_view.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFireGuardComputer = 2000;
// Starting values of fire_guard, which tick lowers by one per visit until it reaches 0. Only
// computer players in a network game start with the larger value.
constexpr int32_t kFireGuard = 400;
constexpr int16_t kNoVariant = 15;
constexpr int32_t kOxenLayerStart = 50;
constexpr int32_t kCessPitSound = 189;
constexpr int32_t kCattleRefresh = 3;
constexpr int32_t kAbandonedTentAge = 2400;
// Both phases are remainders of the turn number: row_limit is recomputed on turns 5, 15, 25 and so
// on, and burning structures take damage on turns 5, 25, 45 and so on.
constexpr int32_t kRowLimitTickPhase = 5;
constexpr int32_t kFireStepPhase = 5;
constexpr int32_t kPlayerSlots = 9;

struct KeyCategory {
    int16_t type;
    int16_t category;
};
// Types that the owner's key-structure slots name, with their slot.
constexpr KeyCategory kKeyCategories[] = {
    {STRUCT_BARRACKS, 11},
    {STRUCT_BARRACKS2, 5},
    {STRUCT_GOODS_YARD, 1},
    {STRUCT_ARMOURY, 3},
    {STRUCT_GRANARY, 2},
    {STRUCT_ENGINEERS_GUILD, 9},
    {STRUCT_TUNNELLERS_GUILD, 10},
    {STRUCT_TRADEPOST, 7},
    {STRUCT_OIL_SMELTER, 12},
    {STRUCT_KEEP1, 0},
    {STRUCT_KEEP2, 0},
    {STRUCT_KEEP3, 0},
    {STRUCT_KEEP4, 0},
    {STRUCT_KEEP5, 0},
    {STRUCT_CAMPGROUND, 8},
};

// Category 0 is a real slot, the keep's, so a type without a slot has to return -1 and callers
// must test for >= 0 rather than for nonzero.
int32_t key_category_of(int32_t type) {
    for (const KeyCategory& k : kKeyCategories) {
        if (k.type == type) return k.category;
    }
    return -1;
}

// Relies on the keep types having consecutive numbers from STRUCT_KEEP1 to STRUCT_KEEP5; a type
// inserted between them would count as a keep.
bool is_keep(int32_t type) {
    return type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5;
}

bool in_editor(int32_t mode) {
    return mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
}

// The economics mission that teaches the mace line.
constexpr int32_t kMacesMission = 36;

// What a new workshop makes first; the product choice later balances the owner's workshops.
int32_t first_workshop_product(int32_t type) {
    switch (type) {
        case STRUCT_FLETCHERS_WORKSHOP:
            return GOODS_BOWS;
        case STRUCT_POLETURNERS_WORKSHOP:
            return GOODS_SPEARS;
        case STRUCT_BLACKSMITHS_WORKSHOP: {
            const GameSession& session = game_session;
            const bool maces_mission = session.game_mode == GAME_MODE_ECONOMIC_CAMPAIGN &&
                                       session.current_mission == kMacesMission;
            // Swords need menu_game_flag set and any mission but the maces one; with the flag
            // clear the answer is maces whatever the mission.
            return session.menu_game_flag != 0 && !maces_mission ? GOODS_SWORDS : GOODS_MACES;
        }
        default:
            return GOODS_NONE;
    }
}

// Copies the type's defaults into a new row. variant_graphic must already be set, because graphic
// is the type's base picture plus that offset; set later, it would leave the row with the base
// picture.
void copy_type_values(Structure& s) {
    const StructureTypeProps& p = structure_type_props(s.type);
    s.gfx_set = p.gfx_set;
    s.graphic = p.graphic + s.variant_graphic;
    s.alt_graphic = p.alt_graphic;
    s.top_graphic = p.top_graphic;
    s.leaf_graphic = s.leaf_graphic2 = p.leaf_graphic;
    s.anim_offset_x = p.anim_offset_x;
    s.anim_offset_y = p.anim_offset_y;
    s.step_interval = p.step_interval;
    s.panel_image = p.panel_image;
    s.housing = p.housing;
    s.workers_wanted = p.workers;
    s.map_flag = p.map_flag;
    s.height_flag = p.height_flag;
    s.blocks_flood = uint8_t(p.blocks_flood);
    s.is_defence = p.is_defence;
    s.hit_points = s.max_hit_points = p.hit_points;
}

constexpr int32_t kOrderManStructure = 15, kOrderDigTunnel = 21;
// A new camp may send all eight of its waves.
constexpr int16_t kAllCampWaves = 255;

// A network player's new tent or tunnel sends him the tribe he had chosen to work it.
void order_tent_tribe(int32_t row, int32_t kind) {
    // Only human owners get the order. The tribe comes from tent_tribe, which must therefore be
    // set before create_structure runs, and the row's serial goes along with its number because
    // rows are reused.
    const Structure& s = structure_table[row];
    if (!net_session.slot_has_human(s.owner)) return;
    chimp_table.order_tribe_args(structure_table.tent_tribe, kind, row, s.serial, 0);
}

// A new cess pit breeds disease at once: a disease fly rises from the middle of its footprint.
void start_cess_pit_disease(const Structure& s) {
    // Halving the size finds the middle tile, and fly positions count eight units to a tile: a pit
    // of size 3 at tile_x 10 has its middle at tile 11, so the fly starts at 88. Start and target
    // are the same point.
    const int32_t x = s.tile_x + s.size / 2, y = s.tile_y + s.size / 2;
    if (!is_on_diamond(x, y)) return;
    const int32_t z = world_map.base_height_layer[size_t(row_start(y) + x)];
    fly_table.spawn_fly(0, s.owner, 0, x * 8, y * 8, z, x * 8, y * 8, z, FLY_DISEASE, 0);
    structure_sound_sink(kCessPitSound, x, y);
}

// Applies what differs by type after create_structure has filled in the common values. It has to
// run late, because some cases overwrite those defaults, such as work_allowed, and others read the
// row's random, owner or serial.
void set_up_by_type(int32_t row) {
    StructureTable& st = structure_table;
    Structure& s = st[row];
    const int32_t category = key_category_of(s.type);
    if (category >= 0) players.set_key_structure(row, s.owner, category);
    switch (s.type) {
        case STRUCT_HOUSE1:
        case STRUCT_HOUSE:
            // Gives a house one of three looks from the row's stored random number: 100 shifted
            // right by 5 is 3, 3 % 3 is 0, and the look is 1.
            s.look = uint8_t(((s.random >> 5) % 3) + 1);
            break;
        case STRUCT_OXEN_BASE:
            s.layer_counter[4] = kOxenLayerStart;
            break;
        case STRUCT_GOODS_YARD:
            s.work_allowed = 0;
            break;
        case STRUCT_FLETCHERS_WORKSHOP:
        case STRUCT_BLACKSMITHS_WORKSHOP:
        case STRUCT_POLETURNERS_WORKSHOP:
            s.product = s.next_product = int16_t(first_workshop_product(s.type));
            break;
        case STRUCT_OIL_SMELTER:
            if (in_editor(game_session.game_mode) && scenario_saved_state.scenario_type == 0) {
                s.goods[GOODS_PITCH] = goods_slot_capacity(GOODS_PITCH);
            }
            break;
        case STRUCT_CATTLEFARM:
            // Starts a countdown on the whole table, not on the row; tick lowers it by one at its
            // end. The case then falls through to share the access tile search with the other
            // farms.
            st.refresh_countdown = kCattleRefresh;
            [[fallthrough]];
        case STRUCT_WHEATFARM:
        case STRUCT_HOPSFARM:
        case STRUCT_APPLEFARM:
            st.set_access_start(row, 0);
            st.find_access_tile(row, 1, 0);
            break;
        case STRUCT_SIGNPOST:
            s.work_allowed = 0;
            players.add_signpost(row);
            break;
        case STRUCT_SIEGE_TENT:
        case STRUCT_CATAPULT:
        case STRUCT_TREBUCHET:
        case STRUCT_SIEGE_TOWER:
        case STRUCT_BATTERING_RAM:
        case STRUCT_PORTABLE_SHIELD:
            s.flag_player = s.owner;
            order_tent_tribe(row, kOrderManStructure);
            break;
        case STRUCT_TUNNEL_CONSTRUCTION:
            order_tent_tribe(row, kOrderDigTunnel);
            break;
        case STRUCT_DOG_CAGE:
            st.fill_dog_cage(row);
            break;
        case STRUCT_KILLING_PIT:
            if (net_session.net_mode == NET_MODE_SINGLE) s.work_phase = -1;
            break;
        case STRUCT_CESS_PIT:
            start_cess_pit_disease(s);
            break;
        case STRUCT_RAIDER_CAMP:
        case STRUCT_RAIDER_CAMP2:
            s.camp_block.wave_kinds = kAllCampWaves;
            s.camp_block.level = 1;
            s.camp_block.delay = 0;
            // Draws 6 or 7 from the shared secondary random sequence and then advances it.
            // create_structure has already taken one number for the row, so this is a second draw,
            // and adding or dropping a draw would shift the numbers that later users get.
            s.attached_count = uint8_t(6 + random_table.secondary_value % 2);
            random_table.next_secondary();
            s.type_timer = 1200;
            break;
        default:
            break;
    }
    // A new keep brings its owner's own interface back to the game view; other machines' and
    // other players' interfaces stay where they are.
    if (is_keep(s.type) && !in_editor(game_session.game_mode) &&
        s.owner == net_session.local_slot) {
        structure_hooks.return_to_game_view();
    }
}

// Building or pulling down a punishment, a pleasant place or a well recounts the fear levels.
bool sways_fear(int32_t type) {
    // The tests are ranges of type numbers, so a type added inside one of them joins the fear
    // count without any change here.
    return type == STRUCT_WELL || (type >= STRUCT_GALLOWS && type <= STRUCT_GARDEN) ||
           (type >= STRUCT_CESS_PIT && type <= STRUCT_DUNKING_STOOL) ||
           (type >= STRUCT_STATUE && type <= STRUCT_POND);
}

}  // namespace

// Claims the lowest free row and returns its number, or 0 if the tile, type or size is out of
// range or no row is free. The refusals come before the first write to the table, so a failed call
// leaves the rows unchanged. The steps after the zeroing depend on their order, as later ones read
// fields set by earlier ones.
int32_t StructureTable::create_structure(int32_t owner, int32_t x, int32_t y, int32_t base_height,
                                         int32_t type, int32_t size, int32_t flag_player,
                                         int32_t variant) {
    // Single player drops the caller's value, but set_up_by_type still sets flag_player to the
    // owner for siege tents and engines.
    if (net_session.net_mode == NET_MODE_SINGLE) flag_player = 0;
    if (uint32_t(x) >= uint32_t(kMapWidth) || uint32_t(y) >= uint32_t(kMapRows) ||
        !map_rows.is_tile_in_play_area(x, y)) {
        return 0;
    }
    if (uint32_t(type) >= uint32_t(kStructureTypeCount) || size < 0 || size > kMaxFootprintSide) {
        return 0;
    }
    int32_t row = 1;
    while (row < kStructureRows && rows[size_t(row)].state != STRUCT_STATE_FREE)
        ++row;
    if (row == kStructureRows) return 0;
    // Raised at once, because tick visits only rows below row_limit and would otherwise miss the
    // new row until the next recomputation.
    if (row >= row_limit) row_limit = row + 1;
    Structure& s = rows[size_t(row)];
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    // The search runs while the new row is still zeroed, so it cannot find itself. If the owner's
    // first structure of this type is switched off, the new one starts switched off too.
    const int32_t same = find_structure_of_type(owner, type);
    if (same && rows[size_t(same)].switched_off) s.switched_off = 1;
    --free_rows;
    // Serial 0 is what a reference to no structure carries, so no structure is given it.
    if (players_saved_state.serial_counter == 0) ++players_saved_state.serial_counter;
    s.serial = players_saved_state.serial_counter++;
    s.owner = int16_t(owner);
    s.type = int16_t(type);
    s.state = STRUCT_STATE_NEW;
    s.size = size;
    s.tile_x = int16_t(x);
    s.tile_y = int16_t(y);
    s.base_height = int16_t(base_height);
    s.tile_index = row_start(y) + x;
    s.fine_x = int16_t(8 * x);
    s.fine_y = int16_t(8 * y);
    // For variant types the choice is kept as a picture offset and variant holds the fixed
    // kNoVariant; other types store the caller's variant as it is. This must come before
    // copy_type_values, which adds the offset.
    if (is_variant_type(type)) {
        s.variant_graphic = variant_graphic_of(type, variant);
        s.variant = kNoVariant;
    } else {
        s.variant = int16_t(variant);
    }
    s.flag_player = flag_player;
    s.drawn_look = -1;
    s.anchor_marks = 1;
    s.overlay_shown = 1;
    s.random = random_table.secondary_value;
    random_table.next_secondary();
    copy_type_values(s);
    s.fire_guard = int16_t(net_session.in_network_game() && net_session.is_computer_slot(owner)
                               ? kFireGuardComputer
                               : kFireGuard);
    s.work_allowed = 1;
    // Months are counted as one running number, so month 3 of year 2 gives 27 and ages can be
    // found by subtraction.
    s.built_month = int16_t(players.game_state.game_month + players.game_state.game_year * 12);
    set_access_start(row, 0);
    find_access_tile(row, 1, 0);
    set_up_by_type(row);
    created_this_tick = 1;
    if (sways_fear(type)) recount_punishments_and_amusements();
    if (is_church_type(type)) players.count_churches();
    return row;
}

// Marks the row, and every row in use that shares its nonzero group, for removal without freeing
// them; tick or remove_structure_group does that later. Group 0 means no group, so it must not be
// matched against other rows.
void StructureTable::mark_structure_removed(int32_t row) {
    if (!is_row(row)) return;
    Structure& s = rows[size_t(row)];
    const bool no_wreck = world_map.removal_leaves_no_wreck != 0;
    s.state = STRUCT_STATE_REMOVING;
    if (!no_wreck) s.leaves_wreck = 1;
    if (s.type == STRUCT_SIGNPOST) players.unregister_signpost(row);
    if (is_church_type(s.type)) players.count_churches();
    if (s.group != 0) {
        for (int32_t r = 1; r < kStructureRows; ++r) {
            Structure& mate = rows[size_t(r)];
            if (mate.state == STRUCT_STATE_FREE || mate.group != s.group) continue;
            mate.state = STRUCT_STATE_REMOVING;
            if (!no_wreck) mate.leaves_wreck = 1;
        }
    }
    // The flag holds for one call only. A caller that wants no wreck has to set it again before
    // each call, as remove_player_structures does inside its loop.
    world_map.removal_leaves_no_wreck = 0;
    if (sways_fear(s.type)) recount_punishments_and_amusements();
}

void StructureTable::remove_player_structures(int32_t owner) {
    for (int32_t row = 1; row < row_limit; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || s.owner != owner) continue;
        world_map.removal_leaves_no_wreck = structure_type_props(s.type).wreck == 0;
        mark_structure_removed(row);
    }
}

// The footprint is lifted and the row forgotten by row, whether or not the map still shows
// the structure there, so no tile can keep naming a freed row.
void StructureTable::remove_structure(int32_t row) {
    // A row that is already free is left alone, so removing the same row twice does no harm.
    if (!is_row(row) || rows[size_t(row)].state == STRUCT_STATE_FREE) return;
    Structure& s = rows[size_t(row)];
    if (local_view.current_view == VIEW_GAME_OBJECT_PANEL && panel_structure == row)
        structure_hooks.return_to_game_view();
    // From here on the row counts as gone: the goods recount no longer sees it.
    s.state = STRUCT_STATE_REMOVING;
    forget_stored_goods(row);
    chimp_table.man_tower_engine(row);
    const bool camp = s.type == STRUCT_RAIDER_CAMP || s.type == STRUCT_RAIDER_CAMP2;
    const CampBlock& b = s.camp_block;
    // The serial check makes sure the tribe number still means the camp's own tribe before the AI
    // lords get it. b refers into the row itself, so this has to happen before the row is zeroed.
    if (camp && b.tribe > 0 && tribe_table.tribe_has_serial(b.tribe, b.tribe_serial))
        ai_lords.register_tribe(b.tribe, b.tribe_serial);
    if (s.type == STRUCT_OXEN_BASE) chimp_table.remove_chimp_by_serial(s.animal, s.animal_serial);
    if (s.type == STRUCT_CHURCH3) players.game_state.cathedral_lost = 1;
    spawn_removal_dust(row);
    world_map.clear_structure_footprint(row);
    WorldMap& w = world_map;
    // This first call is made so that footprint_cell_count fits this size before the loop
    // condition reads it.
    w.footprint_cell(0, s.size);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, s.size);
        const int32_t x = s.tile_x + w.footprint_cell_x, y = s.tile_y + w.footprint_cell_y;
        if (!is_on_diamond(x, y)) continue;
        int16_t& named = w.structure_layer[size_t(row_start(y) + x)];
        // Only tiles that still name this row are cleared, so a tile that already names another
        // structure keeps it.
        if (named == row) named = 0;
    }
    players.forget_structure(row);
    // Zeroing comes last, since the steps above still read the row's type, position and size. It
    // also makes the row free again for create_structure.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
}

void StructureTable::remove_structure_group(int32_t row) {
    if (!is_row(row)) return;
    // The group is read first because remove_structure zeroes the row. Unlike
    // mark_structure_removed alone, this frees the whole group at once instead of on the next
    // tick.
    const int32_t group = rows[size_t(row)].group;
    mark_structure_removed(row);
    remove_structure(row);
    if (group == 0) return;
    for (int32_t r = 1; r < kStructureRows; ++r) {
        if (rows[size_t(r)].state != STRUCT_STATE_FREE && rows[size_t(r)].group == group) {
            rows[size_t(r)].state = STRUCT_STATE_REMOVING;
            remove_structure(r);
        }
    }
}

void StructureTable::remove_tents_and_tunnels(int32_t link, int32_t owner) {
    for (int32_t row = 1; row < row_limit; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING || s.owner != owner)
            continue;
        const bool tent = s.type == STRUCT_SIEGE_TENT ||
                          (s.type >= STRUCT_CATAPULT && s.type <= STRUCT_PORTABLE_SHIELD);
        // All of the owner's tunnel entrances go, whatever the link, but a tent or engine goes
        // only if its own link is positive and equal to the given one. A link of 0 therefore
        // matches no tent. The rows are only marked here, and tick frees them.
        if (s.type == STRUCT_TUNNEL_ENTRANCE || (tent && s.link > 0 && s.link == link)) {
            s.state = STRUCT_STATE_REMOVING;
        }
    }
}

// Dust flies belong to the fly table, which is not built yet.
// Dust rises from the middle of the footprint, and later, one by one, from some of its cells.
void StructureTable::spawn_removal_dust(int32_t row) {
    if (!is_row(row)) return;
    const Structure& s = rows[size_t(row)];
    const int32_t t = s.type;
    if ((t >= 49 && t <= 59) || t == STRUCT_KILLING_PIT || (t >= 80 && t <= 85) ||
        t == STRUCT_DANCING_BEAR)
        return;
    WorldMap& w = world_map;
    const auto ground = [&](int32_t x, int32_t y) {
        return is_on_diamond(x, y) ? int32_t(w.base_height_layer[size_t(row_start(y) + x)]) : 0;
    };
    const int32_t cx = s.tile_x + s.size / 2, cy = s.tile_y + s.size / 2;
    fly_table.spawn_fly(0, 0, 0, cx * 8, cy * 8, ground(cx, cy), cx * 8 + 1, cy * 8 + 1,
                        ground(cx, cy), FLY_DUST, 0);
    w.footprint_cell(0, s.size);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, s.size);
        const int32_t x = s.tile_x + w.footprint_cell_x, y = s.tile_y + w.footprint_cell_y;
        if (!is_on_diamond(x, y)) continue;
        // The tile's fixed random value picks the cells and their delays: r = 100 divides by 5,
        // and 100 >> 4 is 6, so that dust gets -6. The unsigned cast keeps r from being negative,
        // which holds the last argument between -19 and 0.
        const int32_t r = uint16_t(w.tile_random_layer[size_t(row_start(y) + x)]);
        if (r % 5 != 0) continue;
        const int32_t z = ground(x, y);
        fly_table.spawn_fly(0, 0, 0, x * 8, y * 8, z, x * 8, y * 8, z, FLY_DUST, -((r >> 4) % 20));
    }
}

// Starts just past after, so passing the last result back in walks through all matches, and 0
// means there are no more. Rows being removed are not found, even though they are not free yet.
int32_t StructureTable::find_structure_of_type(int32_t player, int32_t type, int32_t after) const {
    for (int32_t row = after + 1; row < kStructureRows; ++row) {
        const Structure& s = rows[size_t(row)];
        if ((s.state == STRUCT_STATE_NEW || s.state == STRUCT_STATE_FINISHED) &&
            s.owner == player && s.type == type) {
            return row;
        }
    }
    return 0;
}

bool StructureTable::is_worker_valid(int32_t row, int32_t slot) const {
    const Structure& s = rows[size_t(row)];
    const int32_t chimp = s.worker[size_t(slot)];
    if (chimp <= 0 || chimp >= kChimpRows) return false;
    const int16_t status = chimp_table.status(chimp);
    // A row handed to somebody else since, or a worker sent to another workplace, no longer
    // fills the slot.
    return status != CHIMP_STATUS_FREE && status != CHIMP_STATUS_REMOVE &&
           chimp_table.work_structure(chimp) == row &&
           chimp_table.serial(chimp) == s.worker_serial[size_t(slot)];
}

// Clears worker slots that no longer hold and adds the row's gaps to the owner's vacancies.
// Wanting 3 with 1 valid worker gives 2 missing. As the vacancies are added up, a second call in
// the same tick would count the row twice.
void StructureTable::recount_workers(int32_t row) {
    Structure& s = rows[size_t(row)];
    if (s.workers_wanted <= 0) return;
    s.workers_missing = 0;
    // Switched-off buildings and barracks report no gaps, and their worker slots and
    // workers_present stay as they were.
    if (s.switched_off || s.type == STRUCT_BARRACKS || s.type == STRUCT_BARRACKS2) return;
    int16_t present = 0;
    for (int32_t slot = 0; slot < s.workers_wanted && slot < 4; ++slot) {
        if (is_worker_valid(row, slot)) {
            ++present;
        } else {
            s.worker[size_t(slot)] = 0;
            s.worker_serial[size_t(slot)] = 0;
        }
    }
    s.workers_present = present;
    s.workers_missing = int16_t(s.workers_wanted - present);
    if (uint32_t(s.owner) < uint32_t(kPlayerSlots)) players[s.owner].vacancies += s.workers_missing;
}

namespace {

void advance_timers(Structure& s) {
    if (s.work_state != 0) ++s.work_ticks;
    // With a step_interval of 4, a building at work steps when work_ticks reaches 4, 8, 12 and so
    // on. Idle time does not count, so the rhythm resumes where it stopped. stepped is set only in
    // the tick of a step.
    if (s.work_state != 0 && s.work_ticks - s.last_step_tick >= s.step_interval) {
        s.last_step_tick = s.work_ticks;
        s.anim_step = int16_t(s.anim_step + s.step_size);
        s.stepped = 1;
    } else {
        s.stepped = 0;
    }
    s.tick_cycle = int16_t((s.tick_cycle + 1) % 100);
    ++s.age;
    if (s.job_priority != 0) {
        // A computer player's priority fades by one per tick, while anybody else's drops to 0 on
        // the first tick.
        s.job_priority = net_session.is_computer_slot(s.owner) ? int16_t(s.job_priority - 1) : 0;
    }
}

// Houses, huts and farms burn fast; the rest of the buildings slowly. The parade grounds and
// the campground cannot be worn down, so they lose hit points of their own and the fire dies out
// after ten steps.
void burn_step(int32_t row, Structure& s) {
    if (game_session.turn % 20 == kFireStepPhase) {
        const bool fast = s.type == STRUCT_HOUSE1 || s.type == STRUCT_WOODCUTTERS_HUT ||
                          s.type == STRUCT_HUNTERS_HUT ||
                          (s.type >= STRUCT_WHEATFARM && s.type <= STRUCT_CATTLEFARM);
        world_map.damage_tile(s.tile_index, s.tile_x, s.tile_y, fast ? 4 : 1, 0, s.fired_by, 0, 0);
        // The damage may have brought the structure down, so a row that is no longer finished is
        // left alone from here on.
        if (s.state != STRUCT_STATE_FINISHED) return;
        const bool ground = s.type == STRUCT_PARADEGROUND_ENG ||
                            (s.type >= STRUCT_CAMPGROUND && s.type <= STRUCT_PARADEGROUND_TUN);
        if (ground) {
            --s.hit_points;
            // Counting down from 500, this first holds at 489. The hit points then go back to 500,
            // and burning is set to -1 so that the increment below brings it to 0, which tick
            // reads as not on fire.
            if (s.hit_points < 490) {
                s.hit_points = 500;
                structure_table.extinguish_structure(row);
                s.burning = -1;
            }
        }
    }
    ++s.burning;
    structure_table.spread_structure_fire(row, s.fired_by);
}

bool is_abandoned_tent(const Structure& s) {
    return (s.type == STRUCT_SIEGE_TENT || s.type == STRUCT_CATAPULT) && s.tent_state == 2 &&
           s.link == 0 && net_session.is_computer_slot(s.owner) && s.age > kAbandonedTentAge;
}

}  // namespace

// Runs one tick for each row in use. The totals are cleared first and rebuilt on the way, so they
// are complete only after the loop.
void StructureTable::tick() {
    // The door look steps once in every tick, so it never depends on how a machine groups its
    // ticks into frames.
    door_step = 1;
    if (game_session.turn % 10 == kRowLimitTickPhase) {
        int32_t highest = 0;
        for (int32_t row = 1; row < kStructureRows; ++row) {
            if (rows[size_t(row)].state != STRUCT_STATE_FREE) highest = row;
        }
        row_limit = highest == 0 ? 0 : highest + 1;
    }
    live_count = 0;
    killing_pit_counts.fill(0);
    for (PlayerRecord& p : players.records)
        p.dog_cages = 0;
    // The loop counter is the member that the handlers read to find their row, so a handler must
    // not change it. row_limit is read again on each pass, so a structure created in a higher row
    // is still visited in this tick.
    for (current_structure = 1; current_structure < row_limit; ++current_structure) {
        const int32_t row = current_structure;
        Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE) continue;
        ++live_count;
        // A new row spends this visit only on becoming finished; its timers, workers and handler
        // start with the next tick.
        if (s.state == STRUCT_STATE_NEW) {
            s.state = STRUCT_STATE_FINISHED;
            continue;
        }
        if (s.state == STRUCT_STATE_REMOVING) {
            remove_structure(row);
            continue;
        }
        // Guards the arrays indexed by owner; the unsigned comparison also turns away a negative
        // owner.
        const bool has_owner = uint32_t(s.owner) < uint32_t(kPlayerSlots);
        if (s.type == STRUCT_KILLING_PIT && has_owner) ++killing_pit_counts[size_t(s.owner)];
        advance_timers(s);
        recount_workers(row);
        if (s.countdown > 0) --s.countdown;
        if (has_owner) players[s.owner].capacity += s.housing;
        run_structure_handler(s.type);
        // The handler may have removed its own structure, which leaves a zeroed row. Going on
        // would write to a free row, so the state is tested here and again after the fire.
        if (s.state == STRUCT_STATE_FREE) continue;
        if (s.burning != 0) burn_step(row, s);
        if (s.state == STRUCT_STATE_FREE) continue;
        if (is_abandoned_tent(s)) s.state = STRUCT_STATE_REMOVING;
        if (s.fire_guard != 0) --s.fire_guard;
        // Cleared only after the handler has run, so marks made since the last visit are still
        // there for it to read.
        s.worker_here.fill(0);
    }
    redraw_fields = 0;
    created_this_tick = 0;
    free_rows = kStructureRows - live_count;
    if (refresh_countdown > 0) --refresh_countdown;
}
