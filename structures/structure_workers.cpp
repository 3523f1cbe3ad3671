// Workplaces and their people: which of a player's workplaces wait for workers and can be walked
// to, the order in which they are staffed, and the booking of free peasants into empty worker
// slots. The keep's household (lady, lord, jester, and a ghost at the shrine) is kept here too.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/lord_looks.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

using PriorityOrder = std::array<int8_t, 21>;
// Food first, then building materials and weapons, drink last; a burning town wants its water
// carriers before anything.
constexpr PriorityOrder kNormalOrder = {
    STRUCT_APPLEFARM,
    STRUCT_HUNTERS_HUT,
    STRUCT_CATTLEFARM,
    STRUCT_WHEATFARM,
    STRUCT_BAKERS_WORKSHOP,
    STRUCT_MILL,
    STRUCT_WOODCUTTERS_HUT,
    STRUCT_QUARRY,
    STRUCT_OXEN_BASE,
    STRUCT_IRON_MINE,
    STRUCT_PITCH_DIGGER,
    STRUCT_FLETCHERS_WORKSHOP,
    STRUCT_BLACKSMITHS_WORKSHOP,
    STRUCT_POLETURNERS_WORKSHOP,
    STRUCT_ARMOURERS_WORKSHOP,
    STRUCT_TANNERS_WORKSHOP,
    STRUCT_WATERPOT,
    STRUCT_WELL,
    STRUCT_HOPSFARM,
    STRUCT_BREWERS_WORKSHOP,
    STRUCT_INN,
};
constexpr PriorityOrder kBurningOrder = {
    STRUCT_WATERPOT,
    STRUCT_WELL,
    STRUCT_APPLEFARM,
    STRUCT_HUNTERS_HUT,
    STRUCT_CATTLEFARM,
    STRUCT_WHEATFARM,
    STRUCT_BAKERS_WORKSHOP,
    STRUCT_MILL,
    STRUCT_WOODCUTTERS_HUT,
    STRUCT_QUARRY,
    STRUCT_OXEN_BASE,
    STRUCT_IRON_MINE,
    STRUCT_PITCH_DIGGER,
    STRUCT_FLETCHERS_WORKSHOP,
    STRUCT_BLACKSMITHS_WORKSHOP,
    STRUCT_POLETURNERS_WORKSHOP,
    STRUCT_ARMOURERS_WORKSHOP,
    STRUCT_TANNERS_WORKSHOP,
    STRUCT_HOPSFARM,
    STRUCT_BREWERS_WORKSHOP,
    STRUCT_INN,
};
constexpr int32_t kUnlisted = 30;

constexpr int32_t kMaxJobs = 2000;
constexpr int16_t kDyingAtOnce = 113;
constexpr int8_t kGhostShade = 32;
constexpr int32_t kGhostPopulation = 40;
constexpr int32_t kLordKeptStaleScenario = 3;
constexpr int16_t kHouseholdAtKeep = 2;  // the household's step of waiting at the keep

bool live_finished(const Structure& s) {
    return s.state == STRUCT_STATE_FINISHED;
}

int32_t region_of_tile(int32_t x, int32_t y) {
    if (!is_on_diamond(x, y)) return 0;
    return world_map.region_layer[size_t(map_rows.tile_index(x, y))];
}

// The worker type of each slot a multi-worker workplace fills; 0 ends the list.
std::array<int16_t, 3> slot_types(const Structure& s) {
    const int16_t worker = structure_type_props(s.type).worker_chimp_type;
    if (s.workers_wanted == 1) return {worker, 0, 0};
    switch (s.type) {
        case STRUCT_IRON_MINE:
            return {CHIMP_MINER1, CHIMP_MINER2, 0};
        case STRUCT_QUARRY:
            return {CHIMP_QUARRY_MASON, CHIMP_QUARRY_MASON, CHIMP_QUARRY_MASON};
        case STRUCT_MILL:
        case STRUCT_CHURCH3:
        case STRUCT_WATERPOT:
            return {worker, worker, worker};
        case STRUCT_CHURCH2:
            return {worker, worker, 0};
        default:
            return {0, 0, 0};
    }
}

// The ghost's behaviour state in which he fades out and is removed.
constexpr int16_t kGhostVanishing = 2;

bool reference_matches(const RowSerial& ref) {
    return chimp_table.serial(ref.row) == ref.serial;
}

void kill_at_once(RowSerial& ref) {
    // A stale reference names somebody else by now.
    if (ChimpTable::valid_row(ref.row) && reference_matches(ref)) {
        Chimp& c = chimp_table[ref.row];
        c.dying = 1;
        c.ai_status = kDyingAtOnce;
        c.status = CHIMP_STATUS_REMOVE;
    }
    ref = {0, 0};
}

}  // namespace

int32_t job_priority_rank(int32_t type, bool burning) {
    const PriorityOrder& order = burning ? kBurningOrder : kNormalOrder;
    const auto it = std::find(order.begin(), order.end(), type);
    return it == order.end() ? kUnlisted : int32_t(it - order.begin());
}

bool StructureTable::player_has_burning_structure(int32_t owner) const {
    for (int32_t row = 1; row < row_limit; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.owner == owner && s.state != STRUCT_STATE_FREE && s.state != STRUCT_STATE_REMOVING &&
            s.burning != 0)
            return true;
    }
    return false;
}

int32_t StructureTable::build_job_list(int32_t player) {
    job_count = 0;
    if (player < 1 || player >= kPlayerRows) return 0;
    const int32_t home = players.home_region(player);
    for (int32_t row = 1; row < row_limit && job_count < kMaxJobs; ++row) {
        const Structure& s = rows[size_t(row)];
        if (!live_finished(s) || s.owner != player || s.workers_missing <= 0 ||
            s.type == STRUCT_BARRACKS || s.type == STRUCT_BARRACKS2)
            continue;
        check_access_tile(row, 0);
        const int32_t from = region_of_tile(s.access_x, s.access_y);
        if (map_search.next_region_on_route(player, from, home, 0) == 0) continue;
        job_list[size_t(job_count++)] = int16_t(row);
    }
    return job_count;
}

void StructureTable::sort_priority_list(int32_t player) {
    const bool burning = player_has_burning_structure(player);
    const int32_t n = std::min(job_count, kMaxJobs);
    // The list is short and mostly in order already; a stable exchange sort keeps equal entries
    // in row order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int32_t i = 0; i + 1 < n; ++i) {
            const Structure& a = rows[size_t(job_list[size_t(i)])];
            const Structure& b = rows[size_t(job_list[size_t(i + 1)])];
            const bool b_first =
                b.job_priority > a.job_priority ||
                (b.job_priority == a.job_priority &&
                 job_priority_rank(b.type, burning) < job_priority_rank(a.type, burning));
            if (!b_first) continue;
            std::swap(job_list[size_t(i)], job_list[size_t(i + 1)]);
            exchanged = true;
        }
    }
}

void StructureTable::hire_workers(int32_t player) {
    const int32_t n = std::min(job_count, kMaxJobs);
    // Booking a peasant only ever takes him out of the free ones and changes nobody else, so the
    // free peasants are gathered a batch at a time in one pass over the chimps and handed out in
    // row order. Once nobody is left, the remaining slots are left empty.
    std::array<int16_t, 64> batch;
    int32_t in_batch = 0, next = 0, from = 1;
    constexpr int32_t kLookAhead = 4;
    for (int32_t i = 0; i < n; ++i) {
        // The workplaces lie all over the table: the parts of a later one that the slots and
        // the door search read are fetched while this one is staffed.
        if (i + kLookAhead < n) {
            const Structure& later = rows[size_t(job_list[size_t(i + kLookAhead)])];
            __builtin_prefetch(&later.type);
            __builtin_prefetch(&later.workers_wanted);
        }
        const int32_t row = job_list[size_t(i)];
        const std::array<int16_t, 3> types = slot_types(rows[size_t(row)]);
        for (int32_t slot = 0; slot < 3 && types[size_t(slot)] != 0; ++slot) {
            if (is_worker_valid(row, slot)) continue;
            if (next == in_batch && from > 0) {
                in_batch = chimp_table.collect_free_peasants(player, from, batch);
                next = 0;
                from = in_batch < int32_t(batch.size()) ? 0 : batch.back() + 1;
            }
            const int32_t chimp = next < in_batch ? batch[size_t(next++)] : 0;
            if (chimp != 0)
                chimp_table.book_peasant_for_workplace(chimp, types[size_t(slot)], row, slot);
            attach_worker(row, chimp, slot);
        }
    }
}

void StructureTable::attach_worker(int32_t row, int32_t chimp, int32_t slot) {
    if (!is_row(row) || slot < 0 || slot >= 4) return;
    Structure& s = rows[size_t(row)];
    // No peasant was free: the slot stays empty, and no chimp row is written (row 0 is the path
    // finder's working copy).
    if (!ChimpTable::valid_row(chimp)) {
        s.worker[size_t(slot)] = 0;
        s.worker_serial[size_t(slot)] = 0;
        return;
    }
    Chimp& c = chimp_table[chimp];
    s.worker[size_t(slot)] = int16_t(chimp);
    s.worker_serial[size_t(slot)] = c.serial;
    // The record keeps no slot number for a worker; his workplace is enough to find the slot.
    c.work_structure = int16_t(row);
}

void StructureTable::dismiss_household(int32_t player) {
    PlayerRecord& r = players[player];
    kill_at_once(r.lady_chimp);
    kill_at_once(r.lord_chimp);
    kill_at_once(r.jester_chimp);
    // The ghost is not killed: he is sent off to fade away, and forgotten.
    if (ChimpTable::valid_row(r.ghost_chimp.row) && reference_matches(r.ghost_chimp))
        chimp_table[r.ghost_chimp.row].ai_status = kGhostVanishing;
    r.ghost_chimp = {0, 0};
}

int32_t StructureTable::create_household_chimp(int32_t player, int32_t type, int32_t keep,
                                               int32_t x, int32_t y) {
    const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8,
                                                 rows[size_t(keep)].base_height, type);
    if (row <= 0) return 0;
    chimp_table.chimp_enter_building(row);
    chimp_table[row].status = CHIMP_STATUS_ALIVE;
    return row;
}

void StructureTable::spawn_keep_household(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    players.validate_key_structure(player, kKeepSlot);
    PlayerRecord& r = players[player];
    const bool network = net_session.net_mode != NET_MODE_SINGLE;
    const int32_t keep = r.key_structures[kKeepSlot].structure;
    if (!network && (keep == 0 || r.game_result != 0)) return dismiss_household(player);
    if (keep == 0) return;
    // King of the Hill's extra keep has no word in the game state yet, so no owner is left out.
    const KeyStructureSlot& camp = r.key_structures[kCampgroundSlot];
    // The first keep stands so that the campground's own point serves; the larger keeps put
    // the household one row further up.
    const int32_t x = camp.x;
    const int32_t y = rows[size_t(keep)].type == STRUCT_KEEP1 ? camp.y : camp.y - 1;

    auto keep_member = [&](RowSerial& ref, int32_t type, bool wanted, bool clear_stale) {
        if (ref.row == 0) {
            if (!wanted) return;
            const int32_t row = create_household_chimp(player, type, keep, x, y);
            if (row == 0) return;
            ref = {row, chimp_table.serial(row)};
            chimp_table[row].ai_status = kHouseholdAtKeep;
            if (type == CHIMP_LORD) mark_new_lord(player, row);
        } else if (!reference_matches(ref)) {
            if (clear_stale) ref = {0, 0};
            return;
        }
        Chimp& c = chimp_table[ref.row];
        c.work_structure = int16_t(keep);
        c.work_x = int16_t(x);
        c.work_y = int16_t(y);
    };
    const bool scenario_lord_rule = !network && game_session.game_mode == GAME_MODE_MAP_PLAY &&
                                    scenario_saved_state.scenario_type == kLordKeptStaleScenario;
    keep_member(r.lady_chimp, CHIMP_LADY, players.game_state.marriage_word != 0, true);
    keep_member(r.lord_chimp, CHIMP_LORD, true, scenario_lord_rule);
    keep_member(r.jester_chimp, CHIMP_JESTER, players.game_state.jester_word != 0, true);
    if (!network && player == net_session.local_slot) keep_ghost(player);
}

void StructureTable::mark_new_lord(int32_t player, int32_t row) {
    Chimp& c = chimp_table[row];
    if (net_session.net_mode == NET_MODE_SINGLE) {
        // A single map's opening flag of the network object has no word yet: no lord is marked.
        return;
    }
    if (net_session.is_player_slot_active(player)) c.enemy_lord_mark = 1;
    if (!net_session.is_computer_slot(player)) return;
    const LordLook look = computer_lord_look(players[player].ai_lord);
    c.lord_look = look.look;
    c.hps = c.hps * look.strength_percent / 100;
    c.max_hps = c.max_hps * look.strength_percent / 100;
}

void StructureTable::keep_ghost(int32_t player) {
    PlayerRecord& r = players[player];
    if (r.ghost_chimp.row != 0) {
        if (!reference_matches(r.ghost_chimp)) r.ghost_chimp = {0, 0};
        return;
    }
    if (r.pop < kGhostPopulation) return;
    int32_t shrine = 0;
    for (int32_t row = 1; row < row_limit && shrine == 0; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.owner == player && s.type == STRUCT_SHRINE && s.state != STRUCT_STATE_FREE &&
            s.state != STRUCT_STATE_REMOVING)
            shrine = row;
    }
    if (shrine == 0) return;
    const Structure& s = rows[size_t(shrine)];
    const int32_t row = chimp_table.create_chimp(player, player, s.access_x * 8, s.access_y * 8,
                                                 s.base_height, CHIMP_GHOST);
    if (row <= 0) return;
    Chimp& c = chimp_table[row];
    c.ai_status = 0;
    c.shade = kGhostShade;
    c.work_structure = int16_t(shrine);
    c.work_serial = s.serial;
    c.work_x = s.access_x;
    c.work_y = s.access_y;
    r.ghost_chimp = {row, c.serial};
}

void StructureTable::register_signposts() {
    auto& slots = players.game_state.signpost_slots;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (!is_live(row) || structure_type(row) != STRUCT_SIGNPOST) continue;
        if (std::find(slots.begin(), slots.end(), row) != slots.end()) continue;
        const auto free =
            std::find_if(slots.begin(), slots.end(), [](int32_t s) { return s <= 0; });
        if (free == slots.end()) return;
        *free = row;
    }
}
