// The tribe orders that send troops to a job rather than into a fight: diggers to a moat,
// engineers to a structure, an engine or a point, an engine's crew off it, and archers to set a
// pitch ditch alight. Each order writes what the members are to do into their rows and starts
// their walks; what a member does when it gets there is its behaviour's business. The other
// order kinds are not built here yet and change nothing.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kGathering = 105;  // a member on its way to a gathering spot
constexpr int32_t kOilSmelter = 28;
constexpr int16_t kSmelterJob = 9, kWorkplaceJob = 8;  // the engineer's job steps
constexpr int16_t kEngineStands = 6;                   // an engine whose crew left it
constexpr int16_t kShotDelay = 10;
constexpr int32_t kEngineHeightSpan = 16;
constexpr uint8_t kFadeIn = 254;

// The places round an engine where its crew stands to man it or steps off it.
constexpr std::array<std::array<int32_t, 2>, 16> kCrewPlaces = {{
    {0, -2},
    {2, -1},
    {-2, 2},
    {2, 1},
    {-2, -1},
    {2, 0},
    {-2, 1},
    {2, 2},
    {-2, -2},
    {1, -2},
    {0, 2},
    {-1, -2},
    {2, -2},
    {-1, 2},
    {1, 2},
    {-2, 0},
}};

// The member rows of a tribe in use, in row order.
std::vector<int32_t> members_of(int32_t row) {
    std::vector<int32_t> out;
    const Tribe* t = tribe_table.in_use(row);
    if (!t) return out;
    for (int32_t chimp = 0; chimp < kChimpRows; ++chimp)
        if (t->has_member(chimp)) out.push_back(chimp);
    return out;
}

bool live(int32_t chimp) {
    const Chimp& c = chimp_table[chimp];
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}

void stop_patrol(int32_t row) {
    if (Tribe* t = tribe_table.row_at(row)) t->route_mode = 0;
}

void clear_return_tile(Chimp& c) {
    c.guard_x = c.guard_y = 0;
}

// Engineers sent to a job leave the selections: the job, not the player, leads them now.
void leave_selection(int32_t chimp) {
    Chimp& c = chimp_table[chimp];
    const int32_t player = c.shared_selection;
    tribe_table.remove_chimp_from_tribe(chimp);
    if (player >= 1 && player <= 8 && chimp_table.shared_selection_counts[size_t(player - 1)] > 0)
        --chimp_table.shared_selection_counts[size_t(player - 1)];
    c.shared_selection = 0;
    c.selected = 0;
}

int32_t region_at(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y)
               ? world_map.region_layer[size_t(map_rows.tile_index(x, y))]
               : 0;
}

bool region_route(int32_t player, int32_t from, int32_t to) {
    if (from == 0 || to == 0) return false;
    return from == to || map_search.next_region_on_route(player, from, to, 0) != 0;
}

bool is_digger(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
        case CHIMP_ENGINEER:
        case CHIMP_SLAVE:
            return true;
        default:
            return false;
    }
}

// Engineers a structure still wants: the crew of a pot or an engine site less those there.
int32_t engineers_still_needed(int32_t s) {
    int32_t crew = 0;
    switch (structure_table.structure_type(s)) {
        case 54:
        case 80:
            crew = 2;
            break;
        case 81:
            crew = 3;
            break;
        case 82:
        case 83:
            crew = 4;
            break;
        case 84:
            crew = 1;
            break;
        default:
            return 0;
    }
    return std::max(0, crew - int32_t(structure_table.rows[size_t(s)].workers_present));
}

// Kinds 6 and 7: the diggers walk to the tile (kind 7: to the first dry tile beyond the moat).
int32_t order_move(int32_t row, const TribeOrder& o) {
    int32_t x = o.target, y = o.second;
    const int32_t leader = tribe_table.tribe_leader(row);
    if (o.kind == TRIBE_ORDER_MOVE_OVER_MOAT && ChimpTable::valid_row(leader)) {
        const int32_t region = region_at(chimp_table[leader].tile_x, chimp_table[leader].tile_y);
        if (region != 0) {
            const int32_t owner = chimp_table[leader].player;
            if (map_search.find_exit_from_moat(owner, region, x, y) == 0) return 1;
            x = map_search.point_x;
            y = map_search.point_y;
        }
    }
    stop_patrol(row);
    tribe_table.move_tribe_to(row, x, y, 0, 1, 0);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(m) || !is_digger(c.type)) continue;
        if (c.ai_status == kGathering) c.ai_status = AI_STATUS_WALK;
        c.target_type = int16_t(o.kind);
        c.target_x = int16_t(x);
        c.target_y = int16_t(y);
        c.home_x = int16_t(o.target);
        c.home_y = int16_t(o.second);
        c.target_tile = 0;
        c.prey = 0;
        clear_return_tile(c);
    }
    return 1;
}

// Kind 15: engineers walk to a structure's entry to work it.
int32_t order_man_structure(int32_t row, const TribeOrder& o) {
    const int32_t s = o.target;
    if (!structure_table.is_live(s)) return 0;
    stop_patrol(row);
    const Structure& st = structure_table.rows[size_t(s)];
    if (!map_rows.is_tile_in_play_area(st.access_x, st.access_y)) return 0;
    const bool smelter = st.type == kOilSmelter;
    int32_t wanted = engineers_still_needed(s);
    if (wanted == 0 && !smelter) return 1;
    const int32_t entry_region = region_at(st.access_x, st.access_y);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(m) || c.type != CHIMP_ENGINEER || (c.ai_status >= 9 && c.ai_status <= 15))
            continue;
        clear_return_tile(c);
        if (!structure_table.check_access_tile_from(s, 1, c.tile_x, c.tile_y) ||
            !region_route(c.player, region_at(c.tile_x, c.tile_y), entry_region))
            continue;
        c.target_object = int16_t(s);
        c.target_serial = st.serial;
        chimp_table.chimp_move_to(m, st.access_x, st.access_y, 0);
        if (smelter) {
            c.ai_status = kSmelterJob;
            c.work_structure = int16_t(s);
            continue;
        }
        c.ai_status = kWorkplaceJob;
        c.load = 0;
        leave_selection(m);
        if (--wanted == 0) break;
    }
    return 1;
}

// Kind 16: engineers walk to the places round an engine that still lacks crew.
int32_t order_man_engine(int32_t row, const TribeOrder& o) {
    const int32_t e = o.target;
    if (!ChimpTable::valid_row(e) || chimp_table[e].serial != o.second) return 0;
    stop_patrol(row);
    int32_t missing = chimp_table.siege_engine_crew_missing(e);
    for (int32_t m : members_of(row)) {
        if (missing <= 0) break;
        Chimp& c = chimp_table[m];
        if (!live(m) || c.type != CHIMP_ENGINEER) continue;
        Chimp& engine = chimp_table[e];
        clear_return_tile(c);
        const int32_t height = engine.z + engine.jump;
        const int32_t from = region_at(c.tile_x, c.tile_y);
        int32_t x = engine.tile_x, y = engine.tile_y;
        for (int32_t tries = 0; tries < int32_t(kCrewPlaces.size()); ++tries) {
            const auto& place = kCrewPlaces[size_t(engine.behaviour_950 & 15)];
            engine.behaviour_950 = int16_t((engine.behaviour_950 + 1) & 15);
            x = engine.tile_x + place[0];
            y = engine.tile_y + place[1];
            if (!map_rows.is_tile_in_play_area(x, y)) continue;
            const int32_t tile = map_rows.tile_index(x, y);
            if (std::abs(world_map.tile_top_height(tile) - height) > kEngineHeightSpan) continue;
            if (region_route(engine.player, from, world_map.region_layer[size_t(tile)])) break;
        }
        c.ai_status = AI_STATUS_WALK;
        c.target_type = TRIBE_ORDER_MAN_ENGINE;
        c.target_chimp = int16_t(e);
        c.load = 0;
        chimp_table.chimp_move_to(m, x, y, 0);
        leave_selection(m);
        --missing;
    }
    return 1;
}

// Kind 17: the crew steps off the engine onto the tiles round it and fades in there.
int32_t order_dismount(const TribeOrder& o) {
    int32_t start = random_table.primary_value % 16;
    random_table.next_secondary();
    const int32_t e = o.target;
    if (!ChimpTable::valid_row(e) || chimp_table[e].serial != o.second) return 0;
    Chimp& engine = chimp_table[e];
    engine.ai_status = kEngineStands;
    const bool gunners = engine.type == CHIMP_MANGONEL || engine.type == CHIMP_BALLISTA;
    const int32_t height = world_map.height_layer[size_t(std::max(0, engine.tile_index))];
    const int32_t n = std::clamp<int32_t>(engine.crew, 0, int32_t(engine.crew_rows.size()));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t m = engine.crew_rows[size_t(i)];
        engine.crew_rows[size_t(i)] = 0;
        if (!ChimpTable::valid_row(m)) continue;
        Chimp& c = chimp_table[m];
        c.siege_aim_tile = 0;
        c.behaviour_960 = 0;
        c.anim_frame_no = 0;
        c.ai_status = AI_STATUS_CHANGE_TYPE;
        c.shade = 32;
        c.fade_step = kFadeIn;
        c.resume_status = int16_t(o.flag ? 16 : 0);
        if (gunners) c.order_pending = 1;
        c.state_counter = 0;
        c.fixed_facing = 1;
        // A free tile at the engine's height first, then any at that height, else the
        // engine's own tile.
        int32_t x = engine.tile_x, y = engine.tile_y;
        bool placed = false;
        for (int32_t pass = 0; pass < 2 && !placed; ++pass) {
            for (int32_t k = 0; k < int32_t(kCrewPlaces.size()) && !placed; ++k) {
                const auto& place = kCrewPlaces[size_t((start + k) & 15)];
                const int32_t px = engine.tile_x + place[0], py = engine.tile_y + place[1];
                if (!map_rows.is_tile_in_play_area(px, py)) continue;
                const size_t t = size_t(map_rows.tile_index(px, py));
                if (std::abs(world_map.height_layer[t] - height) > kEngineHeightSpan) continue;
                if (pass == 0 && world_map.chimp_head_layer[t] != 0) continue;
                x = px, y = py, placed = true;
            }
        }
        start = (start + 1) & 15;
        c.route_length = 0;
        chimp_table.chimp_leave_building(m);
        chimp_table.put_chimp_on_tile(m, x, y,
                                      world_map.height_layer[size_t(map_rows.tile_index(x, y))]);
    }
    engine.crew = 0;
    chimp_table.stop_chimp_path(e);
    return 1;
}

// Kind 20: engineers take a point to work toward. The flag word is the way the first engineer
// busy with his pot was turned toward it (1..8), which the issuer worked out in his own view.
int32_t order_engineer_tile(int32_t row, const TribeOrder& o) {
    stop_patrol(row);
    bool turned = o.flag < 1 || o.flag > 8;
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(m) || c.type != CHIMP_ENGINEER) continue;
        if (!turned && c.engineer_task != 0) {
            c.facing_request = uint8_t(o.flag);
            turned = true;
        }
        c.target_type = TRIBE_ORDER_ENGINEER_TILE;
        c.target_x = c.stand_x = int16_t(o.target);
        c.target_y = c.stand_y = int16_t(o.second);
        leave_selection(m);
        clear_return_tile(c);
    }
    return 1;
}

// Kind 34: the archers aim fire arrows at the centre of a pitch ditch.
int32_t order_ignite_ditch(int32_t row, const TribeOrder& o) {
    if (o.target <= 0 || o.target >= kPitchDitchRows) return 0;
    const PitchDitch& d = world_map.pitch_ditches[size_t(o.target)];
    if (d.player == 0 || d.serial != o.second) return 0;
    stop_patrol(row);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(m) || (c.type != CHIMP_ARCHER && c.type != CHIMP_ARAB_ARCHER)) continue;
        clear_return_tile(c);
        c.aim_x = int16_t(d.x * 8 + 4);
        c.aim_y = int16_t(d.y * 8 + 4);
        c.aim_z = int16_t(world_map.height_layer[size_t(d.tile)]);
        c.shot_target = -1;
        c.target_object = int16_t(o.target);
        c.target_serial = o.second;
        c.target_type = TRIBE_ORDER_IGNITE_DITCH;
        c.behaviour_1016 = 0;
        chimp_table.stop_chimp_path(m);
        c.behaviour_984 = kShotDelay;
    }
    return 1;
}

}  // namespace

int32_t TribeTable::order_tribe(const TribeOrder& o) {
    if (!in_use(o.tribe)) return 0;
    switch (o.kind) {
        case TRIBE_ORDER_MOVE:
        case TRIBE_ORDER_MOVE_OVER_MOAT:
            return order_move(o.tribe, o);
        case TRIBE_ORDER_MAN_STRUCTURE:
            return order_man_structure(o.tribe, o);
        case TRIBE_ORDER_MAN_ENGINE:
            return order_man_engine(o.tribe, o);
        case TRIBE_ORDER_DISMOUNT:
            return order_dismount(o);
        case TRIBE_ORDER_ENGINEER_TILE:
            return order_engineer_tile(o.tribe, o);
        case TRIBE_ORDER_IGNITE_DITCH:
            return order_ignite_ditch(o.tribe, o);
        default:
            return 1;
    }
}

void ChimpTable::order_tribe_args(int32_t tribe, int32_t kind, int32_t target, int32_t second,
                                  int32_t flag) {
    tribe_table.order_tribe({tribe, kind, target, second, flag});
}
