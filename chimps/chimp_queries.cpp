// Questions other subsystems ask of the whole chimp table (a player's lord, how many of a type,
// which chimp a hunter or a wolf goes for) and the small single changes beside them.
//
// The scans test the cheap words of a row first (status and type sit together, the tile a
// little after) so that most rows are passed over without touching their later words.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/cache_requests.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kNoDistance = 10000;
constexpr int32_t kHuntedPenalty = 3;  // score per hunter already after a prey
// A deer nearer than these takes fright: the first pass wants one beyond the far bound, the
// second makes do with one beyond the near bound.
constexpr int32_t kDeerFarBound = 20;
constexpr int32_t kDeerNearBound = 5;
// Beyond this the hunter stalks the deer without needing to see it.
constexpr int32_t kDeerOutOfSight = 54;
constexpr int32_t kHunterEyeHeight = 30;
constexpr int32_t kDeerHeight = 26;
constexpr int32_t kLastClearSight = 432;
constexpr int16_t kEngineManned = 9;  // a mounted engine's ai_status once its tower is manned
constexpr int32_t kAttackPostponed = 100000;
constexpr int32_t kCowTimerRange = 300;
constexpr int16_t kHuntStarted = 1;

int32_t team_of(int32_t player) {
    return player >= 0 && player < kPlayerRows ? players.game_state.team_of_player[size_t(player)]
                                               : 0;
}

bool is_live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

int32_t tile_distance(const Chimp& c, int32_t x, int32_t y) {
    return std::max(std::abs(c.tile_x - x), std::abs(c.tile_y - y));
}

bool is_siege_engine_type(int32_t type) {
    return (type >= CHIMP_CATAPULT && type <= CHIMP_MANGONEL) ||
           (type >= CHIMP_SIEGE_TOWER && type <= CHIMP_BALLISTA) || type == CHIMP_ARAB_BALLISTA;
}

// The job step in which each worker type counts as at work; 0 for types that never do.
constexpr std::array<int16_t, kChimpTypeCount> working_steps() {
    std::array<int16_t, kChimpTypeCount> steps{};
    for (int32_t t : {CHIMP_WOODCUTTER, CHIMP_FARMER_HOPS, CHIMP_MILLER, CHIMP_BREWER,
                      CHIMP_POLETURNER, CHIMP_BLACKSMITH, CHIMP_ARMOURER, CHIMP_TANNER})
        steps[size_t(t)] = 8;
    steps[CHIMP_FLETCHER] = steps[CHIMP_FARMER_APPLES] = 7;
    steps[CHIMP_HUNTER] = steps[CHIMP_FARMER_CATTLE] = 5;
    steps[CHIMP_QUARRY_GRUNT] = steps[CHIMP_PITCHMAN] = 3;
    steps[CHIMP_QUARRY_OX] = 1;
    steps[CHIMP_FARMER_WHEAT] = 10;
    steps[CHIMP_BAKER] = 6;
    steps[CHIMP_MINER2] = 4;
    return steps;
}
constexpr std::array<int16_t, kChimpTypeCount> kWorkingStep = working_steps();

// The region of a map tile, 0 off the diamond.
int32_t region_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? world_map.region_layer[size_t(map_rows.tile_index(x, y))] : 0;
}

// Whether a prey or enemy search may consider the chimp at all: alive, out in the open, not in
// the middle of a blow.
bool huntable(const Chimp& c) {
    return c.inside_building == 0 && c.ai_status != AI_STATUS_STRIKE;
}

}  // namespace

int32_t ChimpTable::find_lord_chimp(int32_t player) const {
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status == CHIMP_STATUS_ALIVE && c.type == CHIMP_LORD && c.player == player &&
            c.dying == 0)
            return row;
    }
    return 0;
}

int32_t ChimpTable::count_chimps_of_type(int32_t type) const {
    int32_t count = 0;
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status == CHIMP_STATUS_ALIVE && c.type == type && c.dying == 0) ++count;
    }
    return count;
}

int32_t ChimpTable::count_deer_rows() const {
    int32_t count = 0;
    for (int32_t row = 1; row < kChimpRows; ++row)
        count += rows[size_t(row)].type == CHIMP_DEER;
    return count;
}

bool ChimpTable::chimp_has_workplace_type(int32_t row) const {
    return ::chimp_has_workplace_type(type(row));
}

int32_t ChimpTable::find_player_fighter(int32_t player) const {
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (is_live(c) && c.player == player && c.fighter != 0) return row;
    }
    return 0;
}

int32_t ChimpTable::find_player_siege_engine(int32_t player) const {
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (is_live(c) && c.player == player && c.fighter != 0 && is_siege_engine_type(c.type))
            return row;
    }
    return 0;
}

int32_t local_player_has_healer() {
    const int32_t local = net_session.local_slot;
    for (int32_t row = 1, end = chimp_table.scan_end(); row < end; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status != CHIMP_STATUS_FREE && c.type == CHIMP_HEALER && c.player == local) return 1;
    }
    return 0;
}

bool ChimpTable::chimp_is_working(int32_t row) const {
    if (!in_table(row)) return false;
    const Chimp& c = rows[size_t(row)];
    const int32_t step =
        uint32_t(c.type) < uint32_t(kChimpTypeCount) ? kWorkingStep[size_t(c.type)] : 0;
    return step != 0 && c.ai_status == step;
}

int32_t ChimpTable::find_nearest_idle_cow(int32_t player, int32_t x, int32_t y) const {
    int32_t best = 0, best_distance = kNoDistance;
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.type != CHIMP_COW || !is_live(c) || c.player != player || c.ai_status != 0) continue;
        const int32_t d = tile_distance(c, x, y);
        if (d < best_distance) best = row, best_distance = d;
    }
    return best;
}

int32_t ChimpTable::find_prey_deer(int32_t row) const {
    if (!valid_row(row)) return 0;
    const Chimp& hunter = rows[size_t(row)];
    const int32_t eye = hunter.z + hunter.jump + kHunterEyeHeight;
    for (const int32_t bound : {kDeerFarBound, kDeerNearBound}) {
        int32_t best = 0, best_distance = kNoDistance;
        for (int32_t r = 1, end = scan_end(); r < end; ++r) {
            const Chimp& d = rows[size_t(r)];
            if (d.type != CHIMP_DEER || !is_live(d) || d.player != 0) continue;
            const int32_t distance = tile_distance(d, hunter.tile_x, hunter.tile_y);
            // Sight is only worth tracing for a deer that would win.
            if (distance <= bound || distance >= best_distance) continue;
            if (distance < kDeerOutOfSight) {
                const int32_t sight =
                    fly_table.check_line_of_flight(hunter.pixel_x, hunter.pixel_y, eye, d.pixel_x,
                                                   d.pixel_y, d.z + d.jump + kDeerHeight);
                if (sight < 1 || sight > kLastClearSight) continue;
            }
            best = r, best_distance = distance;
        }
        if (best != 0) return best;
    }
    return 0;
}

namespace {

// The lowest distance + 3 x hunted_by among the rows the filters let through that stand within
// range of (x, y) and in its region; strictly lower wins, so ties go to the lower row. The first
// filter reads only the words beside the status, so that most rows cost one cache line. The few
// rows in range are judged on words spread over the rest of the record: they are gathered a batch
// at a time, their lines asked for as each is found, and judged in row order once the batch is
// full, so that their misses overlap with the scan instead of each stopping it.
template <typename Near, typename Far>
int32_t best_quarry(const ChimpTable& t, int32_t range, int32_t x, int32_t y, Near near_filter,
                    Far far_filter) {
    if (!map_rows.is_tile_in_play_area(x, y) || !is_on_diamond(x, y)) return 0;
    const int32_t region = region_at(x, y);
    int32_t best = 0, best_score = kNoDistance;
    constexpr int32_t kBatch = 32;
    std::array<int32_t, kBatch> batch;
    std::array<int32_t, kBatch> distances;
    int32_t held = 0;
    auto judge = [&] {
        for (int32_t k = 0; k < held; ++k) {
            const int32_t row = batch[size_t(k)];
            const Chimp& c = t[row];
            if (c.dying != 0 || !huntable(c) || !far_filter(c)) continue;
            if (region_at(c.tile_x, c.tile_y) != region) continue;
            const int32_t score = distances[size_t(k)] + kHuntedPenalty * c.hunted_by;
            if (score < best_score) best = row, best_score = score;
        }
        held = 0;
    };
    for (int32_t row = 1, end = t.scan_end(); row < end; ++row) {
        const Chimp& c = t[row];
        if (c.status != CHIMP_STATUS_ALIVE || !near_filter(c)) continue;
        const int32_t distance = tile_distance(c, x, y);
        if (distance > range) continue;
        for (const void* word :
             {static_cast<const void*>(&c.dying), static_cast<const void*>(&c.inside_building),
              static_cast<const void*>(&c.ai_status), static_cast<const void*>(&c.ambient),
              static_cast<const void*>(&c.hunted_by)})
            ask_to_read(word);
        batch[size_t(held)] = row;
        distances[size_t(held)] = distance;
        if (++held == kBatch) judge();
    }
    judge();
    return best;
}

}  // namespace

int32_t ChimpTable::find_prey_chimp(int32_t range, int32_t any, int32_t x, int32_t y) const {
    const auto anyone = [](const Chimp&) { return true; };
    if (any != 0)
        return best_quarry(*this, range, x, y, anyone, [](const Chimp& c) { return !c.ambient; });
    const auto game = [](const Chimp& c) {
        return c.type == CHIMP_DEER || c.type == CHIMP_RABBIT || c.type == CHIMP_COW;
    };
    return best_quarry(*this, range, x, y, game, anyone);
}

int32_t ChimpTable::find_enemy_chimp_near(int32_t range, int32_t x, int32_t y,
                                          int32_t player) const {
    const int32_t team = team_of(player);
    return best_quarry(
        *this, range, x, y, [team](const Chimp& c) { return team_of(c.player) != team; },
        [](const Chimp& c) { return !c.ambient; });
}

int32_t ChimpTable::start_hunting_chimp(int32_t hunter, int32_t prey) {
    if (prey <= 0 || !valid_row(hunter) || !valid_row(prey)) return 0;
    Chimp& h = rows[size_t(hunter)];
    Chimp& p = rows[size_t(prey)];
    if (!is_live(h) || !is_live(p)) return 0;
    if (h.ai_status == AI_STATUS_CHASE_PREY || h.ai_status == AI_STATUS_STRIKE) return 0;
    h.prey = int16_t(prey);
    h.target_chimp = int16_t(prey);
    h.target_serial = p.serial;
    ++p.hunted_by;
    h.ai_status = AI_STATUS_CHASE_PREY;
    // The word the chase reads as "just set off".
    h.rest_mode = kHuntStarted;
    return 1;
}

void ChimpTable::man_tower_engine(int32_t structure) {
    if (!structure_table.is_row(structure)) return;
    // The mounted-engine byte that creating the engine on the tower wrote.
    const int32_t mounted = structure_table[structure].chimp_flag;
    const int32_t type = mounted == 1 ? CHIMP_MANGONEL : mounted == 2 ? CHIMP_BALLISTA : 0;
    if (type == 0) return;
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.type != type || !is_live(c) || !is_on_diamond(c.tile_x, c.tile_y)) continue;
        if (world_map.structure_layer[size_t(map_rows.tile_index(c.tile_x, c.tile_y))] != structure)
            continue;
        c.ai_status = kEngineManned;
        return;
    }
}

void ChimpTable::postpone_ai_attack_timers() {
    for (int32_t player = 1; player < kPlayerRows; ++player) {
        if (!net_session.slot_has_human(player))
            players[player].invasion_countdown = kAttackPostponed;
    }
}

void ChimpTable::randomize_cow_timers(int32_t player) {
    // Row 0 is the path finder's scratch copy of a routed chimp; a cow copied there is no cow.
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.type != CHIMP_COW || !is_live(c) || c.player != player) continue;
        c.crew = int16_t(random_table.secondary_value % kCowTimerRange);
        random_table.next_secondary();
    }
}
