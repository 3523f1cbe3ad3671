// Shooting: a ranged unit keeps its target or picks the best enemy of its owner's list, the shot
// is led and scattered, the siege engines choose the wall or building to hit, and a shooter on a
// tower steps to the tile of it nearest the target.
#include <algorithm>
#include <cstdlib>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/chore_services.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// ---- Missiles and ranges ------------------------------------------------------------------------

struct MissileRow {
    int16_t shooter;  // chimp type
    int16_t kind;     // fly type
    int16_t range;    // tiles
};

// clang-format off
constexpr std::array<MissileRow, 8> kMissileRows = {{
    {CHIMP_XBOWMAN,       FLY_BOLT,               54},
    {CHIMP_CATAPULT,      FLY_CATAPULT_STONE,     75},
    {CHIMP_TREBUCHET,     FLY_TREBUCHET_STONE,    85},
    {CHIMP_MANGONEL,      FLY_MANGONEL_STONE,     70},
    {CHIMP_BALLISTA,      FLY_BALLISTA_BOLT,      85},
    {CHIMP_SLINGER,       FLY_SLING_STONE,        22},
    {CHIMP_GRENADIER,     FLY_FIRE_POT,           11},
    {CHIMP_ARAB_BALLISTA, FLY_ARAB_BALLISTA_BOLT, 54},
}};
// Archers, Arab archers, horse archers and hunters.
constexpr MissileRow kEveryOtherShooter = {CHIMP_NULL, FLY_ARROW, 54};
// The spawn codes that become another missile in flight keep ranges of their own.
constexpr std::array<MissileRow, 5> kSpawnCodeRanges = {{
    {CHIMP_NULL, FLY_COW,              75},
    {CHIMP_NULL, FLY_HIGH_ARROW,       54},
    {CHIMP_NULL, FLY_HIGH_BOLT,        54},
    {CHIMP_NULL, FLY_HIGH_SLING_STONE, 22},
    {CHIMP_NULL, FLY_HIGH_FIRE_POT,    11},
}};
// clang-format on

constexpr std::array<int16_t, FLY_ARAB_BALLISTA_BOLT + 1> make_range_table() {
    std::array<int16_t, FLY_ARAB_BALLISTA_BOLT + 1> t{};
    t[size_t(kEveryOtherShooter.kind)] = kEveryOtherShooter.range;
    for (const MissileRow& r : kMissileRows)
        t[size_t(r.kind)] = r.range;
    for (const MissileRow& r : kSpawnCodeRanges)
        t[size_t(r.kind)] = r.range;
    return t;
}
constexpr auto kRangeByKind = make_range_table();

int32_t missile_of(int32_t shooter_type) {
    for (const MissileRow& r : kMissileRows) {
        if (r.shooter == shooter_type) return r.kind;
    }
    return kEveryOtherShooter.kind;
}

int32_t range_of(int32_t kind) {
    return uint32_t(kind) < kRangeByKind.size() ? kRangeByKind[size_t(kind)] : 0;
}

bool throws_stones(int32_t type) {
    return type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET;
}

// ---- The score weights --------------------------------------------------------------------------

enum class Rule : uint8_t {
    linear,        // mul x s + add
    unless_human,  // skipped for a network human's engine, else 3s + 100 on fighters, 10s + 100
    only_human,    // mul x s + add for a network human's engine, else skipped
    skipped,
};

struct Weight {
    Rule rule;
    int16_t mul, add;
};

constexpr Weight lin(int16_t mul, int16_t add = 0) {
    return {Rule::linear, mul, add};
}
constexpr Weight A = {Rule::unless_human, 0, 0};
constexpr Weight kSkip = {Rule::skipped, 0, 0};

// Columns by missile kind: the mangonel, the ballista, the Arab ballista, every other kind.
enum : size_t { COL_MANGONEL, COL_BALLISTA, COL_ARAB_BALLISTA, COL_OTHER, kWeightColumns };

struct WeightRow {
    std::array<int16_t, 5> types;  // -1 ends the list
    std::array<Weight, kWeightColumns> weights;
};

constexpr int16_t kEnd = -1;

// clang-format off
constexpr std::array<WeightRow, 9> kWeightRows = {{
    {{22, 23, 70, 74, kEnd},   {A, lin(5, 200), lin(5, 200), lin(1, 75)}},
    {{24, 26, 71, 72, 73},     {A, lin(5, 200), lin(5, 200), lin(5, 200)}},
    {{25, 27, 28, 75, kEnd},   {A, lin(1), lin(1), lin(5, 200)}},
    {{29, kEnd},               {A, lin(5, 200), lin(5, 200), lin(7, 300)}},
    {{30, 39, 40, kEnd},       {lin(1), lin(2, 100), lin(2, 100), lin(2, 100)}},
    {{41, 61, 77, kEnd},       {lin(1), lin(2, 100), lin(2, 100), lin(1)}},
    {{58, 59, 60, kEnd},       {lin(1), lin(2, 100), lin(2, 100), lin(10, 400)}},
    {{55, kEnd},               {A, lin(2, 100), {Rule::only_human, 5, 200}, lin(2, 100)}},
    {{76, kEnd},               {A, lin(2, 100), lin(2, 100), lin(1)}},
}};
constexpr std::array<Weight, kWeightColumns> kEveryOtherType = {A, lin(10, 400), kSkip, lin(10, 400)};
// clang-format on

using WeightTable = std::array<std::array<Weight, kWeightColumns>, kChimpTypeCount>;

constexpr WeightTable make_weight_table() {
    WeightTable t{};
    t.fill(kEveryOtherType);
    for (const WeightRow& r : kWeightRows) {
        for (int16_t type : r.types) {
            if (type != kEnd) t[size_t(type)] = r.weights;
        }
    }
    return t;
}
constexpr WeightTable kWeights = make_weight_table();

size_t weight_column(int32_t kind) {
    switch (kind) {
        case FLY_MANGONEL_STONE:
            return COL_MANGONEL;
        case FLY_BALLISTA_BOLT:
            return COL_BALLISTA;
        case FLY_ARAB_BALLISTA_BOLT:
            return COL_ARAB_BALLISTA;
        default:
            return COL_OTHER;
    }
}

// What a candidate's score becomes: mul x s + add; mul 0 when the shooter passes it over.
struct Affine {
    int32_t mul, add;
    int32_t operator()(int32_t s) const { return mul * s + add; }
};

Affine weight_for(size_t column, const Chimp& candidate, bool shooter_human) {
    const int32_t type = std::clamp<int32_t>(candidate.type, 0, kChimpTypeCount - 1);
    const Weight& w = kWeights[size_t(type)][column];
    switch (w.rule) {
        case Rule::linear:
            return {w.mul, w.add};
        case Rule::unless_human:
            if (shooter_human) break;
            return candidate.fighter ? Affine{3, 100} : Affine{10, 100};
        case Rule::only_human:
            if (shooter_human) return {w.mul, w.add};
            break;
        case Rule::skipped:
            break;
    }
    return {0, 0};
}

// ---- Small tests and measures ------------------------------------------------------------------

constexpr int32_t kNoScore = 100000;
constexpr int32_t kMarkedPenalty = 50;  // per shooter that already picked the candidate
constexpr int32_t kLookAhead = 6;       // list entries whose rows are fetched ahead
constexpr int32_t kShotFromAbove = 70;
constexpr int32_t kLongShot = 100;   // flights longer than this have no height class
constexpr int32_t kLaunchLift = 30;  // the missile leaves this far above the shooter's feet
constexpr int32_t kTargetLift = 26;  // and aims this far above the target's
constexpr int32_t kStaleSiegeAim = -50;
constexpr int32_t kSiegeGiveUp = 16;
constexpr int32_t kComputerEngineRole = 21;
constexpr int32_t kLordTentMark = 3;
constexpr int32_t kMarkedEngineClassLimit = 20;
constexpr int32_t kEngineClassLimit = 200;
constexpr int32_t kSiegeClassMargin = 15;
constexpr int32_t kSiegeAimBelowGround = 45;
constexpr int32_t kWallAboveBase = 30;
constexpr int32_t kEngineResting = 9;

// A human at another machine owns the player's slot; the local single player does not count.
bool network_human(int32_t player) {
    return net_session.in_network_game() && net_session.slot_has_human(player);
}

// Whole tiles apart, each position truncated to its tile first.
bool in_range(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t range) {
    const int32_t dx = ax / 8 - bx / 8, dy = ay / 8 - by / 8;
    return dx * dx + dy * dy <= range * range;
}

bool in_range(const Chimp& a, const Chimp& b, int32_t range) {
    return in_range(a.pixel_x, a.pixel_y, b.pixel_x, b.pixel_y, range);
}

// The length of a clear flight from the shooter to the target in eighths of a tile; 0 blocked.
int32_t line_of_flight(const Chimp& s, const Chimp& t) {
    return fly_table.check_line_of_flight(s.pixel_x, s.pixel_y, s.z + s.jump + kLaunchLift,
                                          t.pixel_x, t.pixel_y, t.z + t.jump + kTargetLift);
}

int16_t shot_height_of(const Chimp& s, const Chimp& t, int32_t length) {
    if (length > kLongShot) return 0;
    const int32_t a = s.z + s.jump, b = t.z + t.jump;
    return int16_t(a > b + kShotFromAbove ? 1 : a < b - kShotFromAbove ? -1 : 0);
}

void aim_at(Chimp& c, int32_t x, int32_t y, int32_t z) {
    c.aim_x = int16_t(x);
    c.aim_y = int16_t(y);
    c.aim_z = int16_t(z);
}

void aim_at_chimp(Chimp& c, const Chimp& t) {
    aim_at(c, t.pixel_x, t.pixel_y, t.z);
}

// The first (and each further) shooter to pick a chimp marks it, so later shooters of the same
// tick spread their fire.
void take_aim_at(Chimp& c, Chimp& t, int32_t row, int32_t length) {
    c.shot_target = int16_t(row);
    c.shot_target_serial = t.serial;
    c.shot_length = int16_t(length);
    aim_at_chimp(c, t);
    c.shot_height = shot_height_of(c, t, length);
    t.targeted = 1;
}

void lose_target(Chimp& c) {
    c.target_type = TRIBE_ORDER_HOLD;
}

int32_t ground_height(int32_t x, int32_t y) {
    return world_map.height_layer[size_t(map_rows.tile_index(x, y))];
}

// The middle height of a wall tile.
int32_t wall_middle(int32_t tile) {
    const int32_t base = world_map.base_height_layer[size_t(tile)];
    return base + (world_map.height_layer[size_t(tile)] - base) / 2;
}

const PitchDitch* live_ditch(int32_t row, int32_t serial) {
    if (row <= 0 || row >= kPitchDitchRows) return nullptr;
    const PitchDitch& p = world_map.pitch_ditches[size_t(row)];
    if (p.player == 0 || p.serial != serial || !map_rows.is_tile_in_play_area(p.x, p.y))
        return nullptr;
    return &p;
}

int32_t structure_centre(int32_t tile, int32_t size) {
    return tile * 8 + size * 4;
}

// ---- The enemy-list search ----------------------------------------------------------------------

// Whether a shooter takes a candidate of its type at all (prey, beasts and hidden assassins).
bool worth_shooting(const Chimp& c, const Chimp& t) {
    const bool hunter = c.type == CHIMP_HUNTER;
    switch (t.type) {
        case CHIMP_DEER:
            return hunter;
        case CHIMP_WOLF: {
            const Tribe* pack = tribe_table.row_at(t.tribe);
            if (pack && pack->release_request) return false;
            if (pack && pack->released) return true;
            return t.ai_status == AI_STATUS_CHASE_PREY && ChimpTable::valid_row(t.target_chimp) &&
                   !chimp_table[t.target_chimp].ambient;
        }
        case CHIMP_RABBIT: {
            if (hunter) return false;
            const Tribe* own = tribe_table.row_at(c.tribe);
            return own && own->small_prey;
        }
        case CHIMP_RELEASED_BEAST:
            return !players.same_team(t.birth_colour, c.player);
        case CHIMP_ASSASSIN:
            return t.nearest_fighter <= 160;
        default:
            return true;
    }
}

struct Pick {
    int32_t score = kNoScore;
    int32_t row = 0;
    int32_t length = 0;
};

// The search's winner becomes the shot: a mangonel throws at its place, a ballista marks
// nobody, every other shooter marks its pick.
void take_pick(Chimp& c, Chimp& t, const Pick& win, int32_t kind) {
    switch (kind) {
        case FLY_MANGONEL_STONE:
            c.shot_target = -2;
            aim_at_chimp(c, t);
            break;
        case FLY_BALLISTA_BOLT:
        case FLY_ARAB_BALLISTA_BOLT:
            c.shot_target = int16_t(win.row);
            c.shot_target_serial = t.serial;
            c.shot_length = int16_t(win.length);
            aim_at_chimp(c, t);
            break;
        default:
            ++t.marked_by;
            c.marked_target = int16_t(win.row);
            take_aim_at(c, t, win.row, win.length);
            break;
    }
}

}  // namespace

// ---- The ranged attack ------------------------------------------------------------------------

int32_t ChimpTable::chimp_ranged_attack(int32_t row) {
    if (!valid_row(row)) return 0;
    Chimp& c = rows[size_t(row)];
    const int32_t kind = missile_of(c.type);
    if (throws_stones(c.type) && c.ammunition <= 0 && c.target_type != TRIBE_ORDER_BOMBARD_LOAD) {
        lose_target(c);
        return 0;
    }
    switch (c.target_type) {
        case TRIBE_ORDER_ATTACK_CHIMP: {
            const int32_t kept = keep_chimp_target(row, kind);
            return kept >= 0 ? kept : search_enemy_list(row, kind);
        }
        case TRIBE_ORDER_IGNITE_DITCH: {
            const PitchDitch* p = live_ditch(c.target_object, c.target_serial);
            if (!p || !fly_table.is_type14_fly_near(c.tile_x, c.tile_y, c.z + c.jump)) break;
            aim_at(c, p->x * 8 + 4, p->y * 8 + 4, ground_height(p->x, p->y));
            c.shot_target = -1;
            return 1;
        }
        case TRIBE_ORDER_ATTACK_STRUCTURE: {
            if (!structure_table.matches(c.target_object, c.target_serial)) break;
            const Structure& s = structure_table[c.target_object];
            aim_at(c, structure_centre(s.tile_x, s.size), structure_centre(s.tile_y, s.size),
                   s.base_height);
            c.shot_target = -1;
            return 1;
        }
        case TRIBE_ORDER_ATTACK_WALL: {
            if (!map_rows.is_tile_in_play_area(c.target_x, c.target_y)) break;
            const int32_t tile = map_rows.tile_index(c.target_x, c.target_y);
            if (!(world_map.logic_layer[size_t(tile)] & LOGIC_WALL)) break;
            aim_at(c, c.target_x * 8, c.target_y * 8, wall_middle(tile));
            c.shot_target = -1;
            return 1;
        }
        case TRIBE_ORDER_BOMBARD:
        case TRIBE_ORDER_BOMBARD_LOAD:
            c.shot_height = -1;
            if (!map_rows.is_tile_in_play_area(c.target_x, c.target_y)) break;
            aim_at(c, c.target_x * 8, c.target_y * 8, ground_height(c.target_x, c.target_y));
            c.shot_target = -1;
            return 1;
        default:
            return search_enemy_list(row, kind);
    }
    // A place target that failed its check.
    lose_target(c);
    return 0;
}

int32_t ChimpTable::keep_chimp_target(int32_t row, int32_t kind) {
    Chimp& c = rows[size_t(row)];
    const int32_t r = c.target_chimp;
    if (!valid_row(r)) {
        lose_target(c);
        return 0;
    }
    Chimp& t = rows[size_t(r)];
    if (t.serial != c.target_serial || t.dying || t.status != CHIMP_STATUS_ALIVE ||
        chimp_in_death_animation(r) || t.ai_status == AI_STATUS_LAST_DEATH ||
        players.same_team(t.player, c.player)) {
        lose_target(c);
        return 0;
    }
    if (in_range(c, t, range_of(kind))) {
        const int32_t length = line_of_flight(c, t);
        if (length > 0 && c.type != CHIMP_MANGONEL && c.type != CHIMP_BALLISTA) {
            take_aim_at(c, t, r, length);
            return 1;
        }
        if (c.type == CHIMP_HUNTER) return 0;
        c.shot_target = -2;
        aim_at_chimp(c, t);
        return 1;
    }
    // A human at another machine chose this target: only he lets it go.
    if (network_human(c.player)) return 0;
    c.target_chimp = 0;
    c.shot_target = 0;
    c.target_type = TRIBE_ORDER_HOLD;
    if (c.guard_x == 0) return -1;
    chimp_move_to(row, c.guard_x, c.guard_y, 0);
    c.guard_x = c.guard_y = 0;
    c.sloth = 0;
    c.target_tile = 0;
    c.ai_status = AI_STATUS_WALK;
    return 1;
}

int32_t ChimpTable::search_enemy_list(int32_t row, int32_t kind) {
    if (kind == FLY_CATAPULT_STONE || kind == FLY_TREBUCHET_STONE) return 0;
    Chimp& c = rows[size_t(row)];
    const int32_t p = std::clamp<int32_t>(c.player, 0, 8);
    const PlayerRecord& record = players[p];
    const int32_t count = players.enemy_list_count(p);
    const int32_t range = range_of(kind);
    const size_t column = weight_column(kind);
    const bool human = network_human(c.player);
    const bool engine_bolt =
        kind == FLY_MANGONEL_STONE || kind == FLY_BALLISTA_BOLT || kind == FLY_ARAB_BALLISTA_BOLT;
    const int32_t x = c.pixel_x, y = c.pixel_y;
    Pick best, untargeted;
    for (int32_t i = 0; i < count; ++i) {
        // The rows lie scattered over the table: ask early for the two stretches of a row that
        // every candidate's checks read, a few entries ahead.
        if (const int32_t ahead = record.enemy_list[size_t(std::min(i + kLookAhead, count - 1))];
            valid_row(ahead)) {
            __builtin_prefetch(&rows[size_t(ahead)].serial);
            __builtin_prefetch(&rows[size_t(ahead)].dying);
        }
        const int32_t e = record.enemy_list[size_t(i)];
        if (!valid_row(e)) continue;
        const Chimp& t = rows[size_t(e)];
        if (t.dying || t.serial != enemy_serial(p, i)) continue;
        if (!in_range(x, y, t.pixel_x, t.pixel_y, range)) continue;
        const Affine weight = weight_for(column, t, human);
        if (weight.mul == 0) continue;
        const int32_t near = std::max(std::abs(t.pixel_x - x), std::abs(t.pixel_y - y));
        // Marks only add to the score, a keep at most divides it by 3 and the weights never
        // fall as it grows: most candidates are passed over before their marks are read. A
        // count below 0 (a damaged row) is no mark.
        const int32_t least = weight(engine_bolt ? near : near / 3);
        if (least >= best.score && least >= untargeted.score) continue;
        if (!worth_shooting(c, t)) continue;
        int32_t s = near + kMarkedPenalty * std::max<int32_t>(t.marked_by, 0);
        // A keep's defenders are hard to pick out, except for a human's troops.
        if (!engine_bolt && t.on_keep && !network_human(t.player)) s /= 3;
        s = weight(s);
        if (s >= best.score && s >= untargeted.score) continue;
        const int32_t length = line_of_flight(c, t);
        if (length <= 0) continue;
        if (s < best.score) best = {s, e, length};
        if (s < untargeted.score && t.targeted == 0) untargeted = {s, e, length};
    }
    if (best.row == 0) return 0;
    const Pick& win =
        untargeted.row != 0 && untargeted.score < 3 * best.score / 2 ? untargeted : best;
    take_pick(c, rows[size_t(win.row)], win, kind);
    return 1;
}

// ---- Leading and scattering a shot --------------------------------------------------------------

namespace {

// How far off a shooter's aim may fall, from the height it shoots up or down; 0 for none.
int32_t aim_error_size(const Chimp& c) {
    if (c.z > c.aim_z) {
        switch (c.type) {
            case CHIMP_CATAPULT:
            case CHIMP_BALLISTA:
                return 20;
            case CHIMP_TREBUCHET:
                return 50;
            case CHIMP_MANGONEL:
                return 60;
            case CHIMP_ARAB_BALLISTA:
                return 10;
            default:
                return 0;  // shooting down, a bow or sling is sure
        }
    }
    int32_t f = c.aim_z - c.z;
    if (f > 75) f += f / 2;
    switch (c.type) {
        case CHIMP_CATAPULT:
        case CHIMP_BALLISTA:
            f += 40;
            break;
        case CHIMP_TREBUCHET:
            f += 60;
            break;
        case CHIMP_MANGONEL:
            f += 70;
            break;
        case CHIMP_ARAB_BALLISTA:
            return 0;
        default:
            break;
    }
    return std::clamp(f, 0, 280);
}

// |a + b| mod q with q at least 1; the words come from stored rows, so no overflow.
int32_t wrap(int64_t a, int64_t b, int32_t q) {
    return int32_t(std::llabs(a + b) % std::max(q, 1));
}

void add_aim_error(Chimp& c, int32_t target_random) {
    const int32_t f = aim_error_size(c);
    if (f <= 0) return;
    const int32_t g = random_table.secondary_value;
    random_table.next_secondary();
    if (g % 300 >= f) return;
    const int32_t r = c.random;
    switch (g % 8) {
        case 0:
        case 1: {  // sideways
            const int32_t q = std::max(f / 4, 1), h = q / 2;
            c.aim_x = int16_t(c.aim_x + wrap(g / 512, r, q) - h);
            c.aim_y = int16_t(c.aim_y + wrap(g, target_random, q) - h);
            break;
        }
        case 6:
        case 7:  // over
            c.aim_z = int16_t(c.aim_z + wrap(g, target_random, f / 6) + 40);
            break;
        default: {  // short or long
            const int32_t m = wrap(r, g, f / 6) + 20;
            c.aim_z = int16_t(c.aim_z < m + 8 ? c.aim_z + m : c.aim_z - m);
            break;
        }
    }
}

}  // namespace

void ChimpTable::aim_chimp_shot(int32_t row, int32_t target, int32_t length) {
    if (!valid_row(row)) return;
    Chimp& c = rows[size_t(row)];
    int32_t target_random = 0;
    if (target == -1) {
        spread_siege_aim(row, c.aim_x, c.aim_y, c.aim_z);
    } else if (valid_row(target)) {
        const Chimp& t = rows[size_t(target)];
        target_random = t.random;
        int32_t x = t.tile_x * 8 + 4, y = t.tile_y * 8 + 4;
        if (t.step_state == STEP_WALKING) {
            // Lead a walker by how far it goes while the missile flies.
            const int32_t v = length * 133 / 100;
            const int32_t d = t.extra_steps      ? v / 8
                              : t.move_delay > 1 ? v / (16 * t.move_delay)
                                                 : v / 16;
            x += DIR_OFFSETS[t.facing & 7].dx * d;
            y += DIR_OFFSETS[t.facing & 7].dy * d;
        }
        aim_at(c, x, y, t.z + t.jump);
    }
    add_aim_error(c, target_random);
}

// ---- Siege engines ------------------------------------------------------------------------------

namespace {

struct EngineAim {
    int32_t height_allowance;
    bool arab_ballista;
};

EngineAim engine_aim(int32_t type) {
    switch (type) {
        case CHIMP_CATAPULT:
            return {80, false};
        case CHIMP_ARAB_BALLISTA:
            return {200, true};
        default:
            return {200, false};
    }
}

int32_t engine_reach(int32_t type) {
    switch (type) {
        case CHIMP_ARAB_BALLISTA:
            return 52;
        case CHIMP_TREBUCHET:
            return 83;
        default:
            return 73;
    }
}

int32_t engine_class_limit(const Chimp& c) {
    if (!net_session.in_network_game())
        return siege_ai.class_limit_of(c.player) + kSiegeClassMargin;
    return c.ai_role == kComputerEngineRole || c.tent_mark == kLordTentMark
               ? kMarkedEngineClassLimit
               : kEngineClassLimit;
}

}  // namespace

int32_t ChimpTable::aim_siege_engine(int32_t row) {
    if (!valid_row(row)) return 0;
    Chimp& c = rows[size_t(row)];
    const EngineAim how = engine_aim(c.type);
    if (throws_stones(c.type) && c.ammunition <= 0) {
        if (net_session.in_network_game() && net_session.is_computer_slot(c.player) &&
            chore_services.resupply_siege_engine) {
            chore_services.resupply_siege_engine(c.player, row);
        }
        return 0;
    }
    if (c.target_type == TRIBE_ORDER_ATTACK_STRUCTURE) {
        if (!structure_table.matches(c.target_object, c.target_serial)) {
            lose_target(c);
            return 0;
        }
        const Structure& s = structure_table[c.target_object];
        spread_siege_aim(row, structure_centre(s.tile_x, s.size),
                         structure_centre(s.tile_y, s.size), s.base_height);
        return 1;
    }
    // Keep battering the wall tile last aimed at while it stands high and is an enemy's.
    const int32_t last = c.siege_aim_tile;
    if (last > 0 && last < kTileCount && !how.arab_ballista &&
        (world_map.logic_layer[size_t(last)] & LOGIC_WALL) &&
        world_map.height_layer[size_t(last)] - world_map.base_height_layer[size_t(last)] >
            kWallAboveBase &&
        !players.same_team((world_map.owner_layer[size_t(last)] & 7) + 1, c.player)) {
        const int32_t y = map_rows.tile_row[size_t(last)];
        const int32_t x = map_rows.tile_x_in_row(last, y);
        spread_siege_aim(row, x * 8, y * 8, wall_middle(last));
        return 1;
    }
    const int32_t direction = (c.facing + c.search_tries) & 7;
    MapSearch& m = map_search;
    m.choose_siege_engine_target(engine_reach(c.type), c.tile_x, c.tile_y, direction,
                                 how.height_allowance, c.search_tries, c.ai_target_player,
                                 engine_class_limit(c), how.arab_ballista ? 1 : 0);
    if (m.result_a_tile > 0) {
        c.facing = int16_t(direction);
        c.search_tries = 0;
        c.shot_target = 0;
        // Drawn turned by the local view only; the tick never reads it back.
        c.draw_facing = int16_t((direction - world_map.view_rotation + 8) & 7);
        c.siege_aim_tile = m.result_a_tile;
        spread_siege_aim(row, m.result_a_x * 8, m.result_a_y * 8,
                         world_map.height_layer[size_t(m.result_a_tile)] - kSiegeAimBelowGround);
        return 1;
    }
    c.search_tries = int8_t(c.search_tries + 1);
    // Stone throwers of the computer lords, and every one outside a network game, rest after
    // long fruitless searching; the trebuchet, mangonel and ballista never do.
    if (c.search_tries >= kSiegeGiveUp &&
        (c.type == CHIMP_CATAPULT || c.type == CHIMP_ARAB_BALLISTA) &&
        (c.ai_role == kComputerEngineRole || !net_session.in_network_game() ||
         c.tent_mark == kLordTentMark)) {
        c.ai_status = kEngineResting;
        c.rest_mode = 1;
    }
    c.siege_aim_tile = kStaleSiegeAim;
    return 0;
}

// ---- Firing positions ---------------------------------------------------------------------------

namespace {

bool shooting_platform(int32_t type) {
    return (type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5) ||
           (type >= STRUCT_GATE_MAIN && type <= STRUCT_GATE_WOOD) ||
           (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
}

}  // namespace

int32_t ChimpTable::find_firing_position(int32_t row) {
    if (!valid_row(row)) return 0;
    Chimp& c = rows[size_t(row)];
    if (!map_rows.is_tile_in_play_area(c.tile_x, c.tile_y)) return 0;
    const int32_t s = world_map.structure_layer[size_t(map_rows.tile_index(c.tile_x, c.tile_y))];
    if (!shooting_platform(structure_table.structure_type(s))) return 0;
    int32_t tx = c.aim_x / 8, ty = c.aim_y / 8;
    switch (c.target_type) {
        case TRIBE_ORDER_IGNITE_DITCH: {
            const PitchDitch* p = live_ditch(c.target_object, c.target_serial);
            if (!p) return 0;
            tx = p->x, ty = p->y;
            break;
        }
        case TRIBE_ORDER_ATTACK_STRUCTURE:
            if (!structure_table.is_row(c.target_object)) return 0;
            tx = structure_table.tile_x(c.target_object),
            ty = structure_table.tile_y(c.target_object);
            break;
        case TRIBE_ORDER_BOMBARD:
            break;
        default:
            if (c.shot_target == -2) break;
            if (!valid_row(c.shot_target)) return 0;
            tx = rows[size_t(c.shot_target)].tile_x, ty = rows[size_t(c.shot_target)].tile_y;
            break;
    }
    int32_t x = 0, y = 0;
    map_search.find_structure_tile_in_range(s, row, tx, ty, &x, &y);
    if (x == c.tile_x && y == c.tile_y) return 0;
    chimp_move_to(row, x, y, 0);
    c.ai_status = AI_STATUS_TO_FIRING_POSITION;
    return 1;
}
