// Questions other subsystems ask of the whole chimp table (a player's lord, how many of a type,
// which chimp a hunter or a wolf goes for) and the small single changes beside them.
//
// The scans test the cheap words of a row first (status and type sit together, the tile a
// little after; the searches by distance test the tile alone) so that most rows are passed over
// on one cache line, without touching their later words.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The square of tiles a search by distance looks in: a row's tile (tx, ty) lies in it when
// tx - low_x and ty - low_y, taken as unsigned, are both at most span.
struct TileSquare {
    int32_t low_x, low_y;
    uint32_t span;
};

bool in_square(const Chimp& c, const TileSquare& q) {
    return (uint32_t(c.tile_x - q.low_x) <= q.span) & (uint32_t(c.tile_y - q.low_y) <= q.span);
}

// Rows in the square are handed on a batch at a time: a scan stops once this many are held, and
// may hold up to a step's worth more.
constexpr int32_t kQuarryBatch = 32;
constexpr int32_t kSquareStep = 16;

// A row found in the square: its later words are asked for at once, so that their lines are on
// the way while the scan goes on.
void hold_row(const Chimp& c, int32_t row, int32_t* held, int32_t& count) {
    for (const void* word :
         {static_cast<const void*>(&c.status), static_cast<const void*>(&c.dying),
          static_cast<const void*>(&c.inside_building), static_cast<const void*>(&c.ai_status),
          static_cast<const void*>(&c.ambient), static_cast<const void*>(&c.hunted_by)})
        ask_to_read(word);
    held[count++] = row;
}

// Scans rows from `row` on, below `end`, into `held` (in row order) until kQuarryBatch are held
// or the end is reached; the row to go on from.
int32_t rows_in_square(const ChimpTable& t, int32_t row, int32_t end, const TileSquare& q,
                       int32_t* held, int32_t& count) {
    for (; row < end && count < kQuarryBatch; ++row)
        if (in_square(t[row], q)) hold_row(t[row], row, held, count);
    return row;
}

#if defined(__x86_64__)
// The same, sixteen rows a step: each row's two tile words are gathered as one 32-bit word,
// split into its signed halves and compared under a mask (the last step's mask stops at the
// end, so no row past it is read).
[[gnu::target("avx512f")]] int32_t rows_in_square_wide(const ChimpTable& t, int32_t row,
                                                       int32_t end, const TileSquare& q,
                                                       int32_t* held, int32_t& count) {
    static_assert(offsetof(Chimp, tile_y) == offsetof(Chimp, tile_x) + 2);
    static_assert(sizeof(Chimp) % 4 == 0);
    constexpr int32_t kWords = int32_t(sizeof(Chimp) / 4);
    const __m512i lanes =
        _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                           _mm512_set1_epi32(kWords));
    const __m512i low_x = _mm512_set1_epi32(q.low_x), low_y = _mm512_set1_epi32(q.low_y);
    const __m512i span = _mm512_set1_epi32(int32_t(q.span));
    const __mmask16 all = __mmask16(0xffff);
    while (row < end && count < kQuarryBatch) {
        const int32_t n = std::min(kSquareStep, end - row);
        if (row + 3 * kSquareStep <= end)
            for (int32_t k = 2 * kSquareStep; k < 3 * kSquareStep; ++k)
                ask_to_read(&t[row + k].tile_x);
        const __mmask16 live = __mmask16((1u << n) - 1);
        const __m512i words =
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, lanes, &t[row].tile_x, 4);
        const __m512i tx =
            _mm512_maskz_srai_epi32(all, _mm512_maskz_slli_epi32(all, words, 16), 16);
        const __m512i ty = _mm512_maskz_srai_epi32(all, words, 16);
        __mmask16 in = _mm512_mask_cmple_epu32_mask(live, _mm512_sub_epi32(tx, low_x), span);
        in = _mm512_mask_cmple_epu32_mask(in, _mm512_sub_epi32(ty, low_y), span);
        for (uint32_t m = in; m != 0; m &= m - 1) {
            const int32_t r = row + __builtin_ctz(m);
            hold_row(t[r], r, held, count);
        }
        row += n;
    }
    return row;
}
#endif

bool wide_scans_allowed = true;
bool wide_square_scans() {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx512f");
    return wide && wide_scans_allowed;
#else
    return false;
#endif
}

// The lowest distance + 3 x hunted_by among the rows the filters let through that stand within
// range of (x, y) and in its region; strictly lower wins, so ties go to the lower row. The scan
// reads only each row's tile, whose two words share a cache line, and looks at nothing else until
// the row stands in range: in a full table most rows lie out of range, so most rows cost that
// one line and a few instructions. A row's tile words hold the last place it stood whatever its
// status, so the status is judged with the filters after. The few rows in range are judged on
// words spread over the rest of the record: they are gathered a batch at a time, their lines
// asked for as each is found, and judged in row order once the batch is full, so that their
// misses overlap with the scan instead of each stopping it.
template <typename Near, typename Far>
int32_t best_quarry(const ChimpTable& t, int32_t range, int32_t x, int32_t y, Near near_filter,
                    Far far_filter) {
    if (range < 0 || !map_rows.is_tile_in_play_area(x, y) || !is_on_diamond(x, y)) return 0;
    const int32_t region = region_at(x, y);
    // No two tile words lie further apart than this, so a larger range lets every row through
    // just the same.
    const int32_t reach = std::min(range, 0x10000);
    const TileSquare square{x - reach, y - reach, uint32_t(2 * reach)};
    const bool wide = wide_square_scans();
    int32_t best = 0, best_score = kNoDistance;
    std::array<int32_t, kQuarryBatch + kSquareStep> held;
    int32_t count = 0;
    for (int32_t row = 1, end = t.scan_end(); row < end || count > 0;) {
#if defined(__x86_64__)
        row = wide ? rows_in_square_wide(t, row, end, square, held.data(), count)
                   : rows_in_square(t, row, end, square, held.data(), count);
#else
        row = rows_in_square(t, row, end, square, held.data(), count);
#endif
        for (int32_t k = 0; k < count; ++k) {
            const Chimp& c = t[held[size_t(k)]];
            if (c.status != CHIMP_STATUS_ALIVE || !near_filter(c)) continue;
            if (c.dying != 0 || !huntable(c) || !far_filter(c)) continue;
            if (region_at(c.tile_x, c.tile_y) != region) continue;
            const int32_t score = tile_distance(c, x, y) + kHuntedPenalty * c.hunted_by;
            if (score < best_score) best = held[size_t(k)], best_score = score;
        }
        count = 0;
    }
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

void allow_wide_chimp_scans(bool allowed) {
    wide_scans_allowed = allowed;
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
