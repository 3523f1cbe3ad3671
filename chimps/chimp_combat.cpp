// Combat: who fights whom, what a blow, a missile, a disease cloud or fire takes from a chimp,
// and how a chimp dies of it; the launch of a missile from a chimp; each player's enemy list.
#include <algorithm>
#include <cstring>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace {

using DamageRow = std::array<int32_t, kChimpTypeCount>;

// ---- The melee damage table ---------------------------------------------------------------------

struct Exception {
    // Both ends are included, so {22, 28, 15} covers seven target types and {54, 54, 2} just one.
    int16_t first, last;  // target types
    int32_t value;
};

// A row replaces everything its attackers had, so a type listed in two rows would keep only the
// later one. Swordsmen, for example, do 100 by default, 40 to type 40 and 10 to type 54.
struct MeleeRow {
    std::array<int16_t, 3> attackers;  // 0 ends the list early
    int32_t base;
    std::array<Exception, 10> exceptions;  // first = -1 ends the list
};

// Each exception list needs this stop. The slots behind the last written entry are zero-filled,
// and without the stop each would be read as "target type 0 takes 0".
constexpr Exception kEnd = {-1, -1, 0};

// One row per attacker group: a base value against every target, then the exceptions.
// clang-format off
constexpr std::array<MeleeRow, 22> kMeleeRows = {{
    {{CHIMP_WOODCUTTER, CHIMP_QUARRY_MASON, CHIMP_QUARRY_GRUNT}, 20, {{{54, 54, 2}, {71, 71, 40}, {72, 72, 30}, kEnd}}},
    {{CHIMP_TUNNELER, 0, 0}, 25, {{{54, 54, 2}, {71, 71, 40}, {72, 72, 30}, kEnd}}},
    {{CHIMP_HUNTER, 0, 0}, 10, {{{45, 45, 20}, {54, 54, 1}, {67, 67, 20}, {71, 71, 20}, {72, 72, 15}, kEnd}}},
    {{CHIMP_BLACKSMITH, 0, 0}, 20, {{{54, 54, 2}, {71, 71, 30}, {72, 72, 25}, kEnd}}},
    {{CHIMP_ARCHER, CHIMP_XBOWMAN, 0}, 10, {{{40, 40, 2}, {54, 54, 1}, {71, 71, 20}, {72, 72, 20}, kEnd}}},
    {{CHIMP_SPEARMAN, 0, 0}, 20, {{{29, 29, 100}, {40, 40, 6}, {54, 54, 2}, {71, 71, 40}, {72, 72, 30}, kEnd}}},
    {{CHIMP_PIKEMAN, 0, 0}, 20, {{{29, 29, 100}, {40, 40, 12}, {54, 54, 2}, {71, 71, 40}, {72, 72, 40}, kEnd}}},
    {{CHIMP_MACEMAN, 0, 0}, 75, {{{0, 0, 20}, {27, 27, 25}, {28, 28, 25}, {40, 40, 20}, {54, 54, 7}, {71, 71, 150}, {72, 72, 120}, kEnd}}},
    {{CHIMP_SWORDSMAN, 0, 0}, 100, {{{0, 0, 20}, {27, 27, 50}, {28, 28, 50}, {40, 40, 40}, {54, 54, 10}, {71, 71, 200}, {72, 72, 150}, kEnd}}},
    {{CHIMP_KNIGHT, 0, 0}, 80, {{{0, 0, 20}, {27, 27, 50}, {28, 28, 50}, {40, 40, 30}, {54, 54, 8}, {71, 71, 160}, {72, 72, 120}, kEnd}}},
    {{CHIMP_MONK, 0, 0}, 50, {{{54, 54, 5}, {71, 71, 80}, {72, 72, 80}, kEnd}}},
    {{CHIMP_WOLF, CHIMP_BEAR, 0}, 100, {{{54, 54, 10}, kEnd}}},
    {{CHIMP_DOG, 0, 0}, 10, {{{46, 46, 50}, {54, 54, 1}, {71, 71, 20}, {72, 72, 15}, kEnd}}},
    {{CHIMP_LORD, 0, 0}, 150, {{{54, 54, 10}, {71, 71, 200}, {72, 72, 200}, kEnd}}},
    {{CHIMP_RELEASED_BEAST, 0, 0}, 50, {{{54, 54, 5}, kEnd}}},
    {{CHIMP_ARAB_ARCHER, 0, 0}, 10, {{{22, 28, 15}, {40, 40, 2}, {54, 54, 1}, {70, 70, 20}, {71, 71, 30}, {72, 72, 30}, {73, 77, 20}, kEnd}}},
    {{CHIMP_SLAVE, 0, 0}, 10, {{{40, 40, 2}, {54, 54, 1}, {71, 71, 20}, {72, 72, 20}, kEnd}}},
    {{CHIMP_SLINGER, CHIMP_HORSE_ARCHER, 0}, 20, {{{40, 40, 2}, {54, 54, 1}, {71, 71, 25}, {72, 72, 25}, kEnd}}},
    {{CHIMP_ASSASSIN, 0, 0}, 80, {{{40, 40, 2}, {54, 54, 1}, {71, 71, 250}, {72, 72, 250}, kEnd}}},
    {{CHIMP_ARAB_SWORDSMAN, 0, 0}, 100, {{{0, 0, 20}, {27, 27, 50}, {28, 28, 50}, {40, 40, 40}, {54, 54, 10}, {71, 71, 200}, {72, 72, 150}, kEnd}}},
    {{CHIMP_GRENADIER, 0, 0}, 15, {{{40, 40, 2}, {54, 54, 1}, {71, 71, 25}, kEnd}}},
    {{CHIMP_ARAB_BALLISTA, 0, 0}, 10, {{{40, 40, 2}, {54, 54, 1}, {71, 71, 20}, kEnd}}},
}};
// clang-format on

constexpr std::array<DamageRow, kChimpTypeCount> make_melee_table() {
    // Built in three layers, each overwriting the one before: 2 for everything, then the
    // attacker's base and exceptions, then the fixed targets. An attacker in no row, such as a
    // deer, keeps the 2.
    std::array<DamageRow, kChimpTypeCount> t{};
    for (auto& row : t) {
        row.fill(2);
        row[CHIMP_SIEGE_TENT] = 0;
    }
    for (const MeleeRow& r : kMeleeRows) {
        for (int16_t a : r.attackers) {
            // Type 0 doubles as the filler for unused attacker slots, so it can never be given a
            // melee row of its own.
            if (!a) continue;
            DamageRow& row = t[size_t(a)];
            // This wipes the whole row, including the siege tent's 0 set above, which is why that
            // 0 is written again after the exceptions.
            row.fill(r.base);
            for (const Exception& e : r.exceptions) {
                if (e.first < 0) break;
                for (int32_t v = e.first; v <= e.last; ++v)
                    row[size_t(v)] = e.value;
            }
            // No listed weapon harms the siege tent, and the burning animals take the least.
            row[CHIMP_SIEGE_TENT] = 0;
            // Written last so that neither a high base nor an exception can reach these targets:
            // the lord's base of 150 still leaves them at 2.
            for (int32_t v : {68, 69, 78, 79})
                row[size_t(v)] = 2;
        }
    }
    return t;
}

// Worked out at compile time, so a type number in the rows that lies outside the table stops the
// build instead of writing past a row.
constexpr auto kMeleeDamage = make_melee_table();

// ---- The missile damage tables ------------------------------------------------------------------

struct Value {
    // Inclusive at both ends, as in the melee exceptions; where two entries overlap, the later one
    // wins.
    int16_t first, last;
    int32_t value;
};

// The entry count N is taken from the braced list, so a table can gain or lose entries without a
// size to keep in step.
template <size_t N>
constexpr DamageRow make_missile_table(int32_t fallback, const Value (&values)[N]) {
    DamageRow row{};
    row.fill(fallback);
    for (const Value& v : values) {
        for (int32_t t = v.first; t <= v.last; ++t)
            row[size_t(t)] = v.value;
    }
    // Runs after the named values, so these types take nothing from such missiles whatever the
    // list or the fallback says.
    for (int32_t t : {0, 68, 69, 78, 79})
        row[size_t(t)] = 0;
    return row;
}

// By target type, before the owner's scaling; types not named take the first value.
// clang-format off
constexpr DamageRow kArrowDamage = make_missile_table(15000, {
    {5, 5, 5000}, {22, 22, 2000}, {23, 23, 1500}, {24, 24, 3500}, {25, 25, 1000}, {26, 26, 1000},
    {27, 27, 150}, {28, 28, 150}, {29, 29, 1000}, {30, 30, 2000}, {37, 37, 4000}, {39, 39, 300},
    {40, 40, 200}, {41, 41, 1200}, {45, 45, 4000}, {54, 54, 50}, {55, 55, 100}, {58, 58, 3000},
    {59, 59, 3000}, {60, 60, 50}, {61, 61, 2000}, {66, 66, 150000}, {67, 67, 4000},
    {70, 70, 2000}, {71, 71, 7000}, {72, 72, 4000}, {73, 73, 1500}, {74, 74, 1250},
    {75, 75, 300}, {76, 76, 1250}, {77, 77, 500},
});
// Not simply a weaker arrow: type 29 takes 2500 here against 1000 from an arrow, while type 77
// takes 100 against 500.
constexpr DamageRow kSlingDamage = make_missile_table(5000, {
    {22, 22, 1000}, {23, 23, 750}, {24, 24, 1800}, {25, 25, 500}, {26, 26, 500}, {27, 27, 150},
    {28, 28, 150}, {29, 29, 2500}, {30, 30, 2000}, {37, 37, 500}, {39, 39, 200}, {40, 40, 150},
    {41, 41, 1000}, {45, 45, 3000}, {54, 54, 50}, {55, 55, 100}, {58, 58, 2000}, {59, 59, 2000},
    {60, 60, 10}, {61, 61, 1000}, {66, 66, 50000}, {67, 67, 2000}, {70, 70, 500}, {71, 71, 4000},
    {72, 72, 3000}, {73, 73, 500}, {74, 74, 500}, {75, 75, 200}, {76, 76, 400}, {77, 77, 100},
});
// Serves every kind that is neither arrow nor sling stone, a thrown cow included. Types 22 and 24
// are not named and so take the full 15000, against 2000 and 3500 from an arrow.
constexpr DamageRow kBoltDamage = make_missile_table(15000, {
    {23, 23, 5000}, {25, 25, 3000}, {26, 26, 5000}, {27, 27, 2200}, {28, 28, 2500},
    {29, 29, 2500}, {30, 30, 10000}, {37, 37, 7000}, {39, 39, 1500}, {40, 40, 1000},
    {41, 41, 1500}, {45, 45, 10000}, {54, 54, 50}, {55, 55, 150}, {58, 58, 8000}, {59, 59, 8000},
    {60, 60, 150}, {61, 61, 3000}, {67, 67, 10000}, {70, 70, 10000}, {71, 71, 6000},
    {72, 76, 8000}, {77, 77, 500},
});
// clang-format on

constexpr bool disease_susceptible(int32_t t) {
    // Works on raw type numbers, so renumbering the chimp types would silently change who falls
    // ill. The gaps count as much as the ranges: 2, 9 and 34, for example, are immune.
    return t == 1 || (t >= 3 && t <= 8) || (t >= 10 && t <= 33) || (t >= 35 && t <= 38) ||
           t == 53 || t == 56 || t == 57 || t == 65 || t == 66 || (t >= 70 && t <= 76);
}

// ---- Sounds
// ---------------------------------------------------------------------------------------

constexpr int32_t FX_SIEGE_SHOT_KILLS = 165;
// Added to the running screen shake for each hit, so several hits close together add up.
constexpr int32_t kShakePerHit = 50;
constexpr int32_t FX_TREBUCHET_BREAKS = 111;
constexpr int32_t FX_ENGINE_BREAKS = 112;
constexpr int32_t FX_ENGINE_HIT = 115;
constexpr int32_t FX_SHIELD_BREAKS = 120;
constexpr int32_t FX_SHIELD_HIT = 155;
constexpr int32_t FX_SHOT_DOWN = 117;
constexpr int32_t FX_ANIMAL_HIT = 148;
constexpr int32_t FX_SLING_HIT = 239;
constexpr int32_t FX_SLING_KILLS = 238;
constexpr int32_t FX_WOMAN_SCREAMS = 182;
constexpr int32_t FX_WOMAN_FALLS = 184;
constexpr int32_t FX_WOMAN_BURNS = 183;
constexpr int32_t FX_LORD_FALLS_LOCAL = 198;
constexpr int32_t FX_LORD_FALLS = 199;
constexpr int32_t FX_JESTER_FALLS = 197;
constexpr int32_t FX_BURNS = 100, FX_BURNS_2 = 97;

// ---- Small tests
// -----------------------------------------------------------------------------------

// The engines whose death makes the breaking sound of a wooden engine.
bool is_wooden_engine(int32_t t) {
    // The trebuchet and the portable shield are left out because the death code gives them sounds
    // of their own, chosen before or beside this test.
    return t == CHIMP_CATAPULT || t == CHIMP_MANGONEL || t == CHIMP_SIEGE_TOWER ||
           t == CHIMP_BATTERING_RAM || t == CHIMP_BALLISTA || t == CHIMP_ARAB_BALLISTA;
}

bool is_siege_shot(int32_t kind) {
    // The answer steers three things in hit_chimp_with_fly: whether the shot can hurt its own
    // side, which damage rule applies, and whether the owner's fear factor scales it. A cow thrown
    // by a catapult is not in the list, so it counts as an ordinary missile.
    return kind == FLY_CATAPULT_STONE || kind == FLY_TREBUCHET_STONE ||
           kind == FLY_MANGONEL_STONE || kind == FLY_BALLISTA_BOLT ||
           kind == FLY_ARAB_BALLISTA_BOLT;
}

// The women whose cries differ.
bool is_woman_crier(int32_t t) {
    return t == CHIMP_BREWER || t == CHIMP_TANNER || t == CHIMP_LADY;
}

// How far above its feet a chimp can be hit, in the units of z. With the default 42, a man
// standing at height 10 is struck by a missile at any height from 10 to 52. The strength matters
// only for the trebuchet, which is a target half as tall when it is not 0.
int32_t height_band(int32_t type, int32_t strength) {
    switch (type) {
        case CHIMP_CATAPULT:
            return 50;
        case CHIMP_TREBUCHET:
            return strength ? 40 : 80;
        case CHIMP_MANGONEL:
            return 70;
        case CHIMP_SIEGE_TOWER:
            return 80;
        case CHIMP_BATTERING_RAM:
            return 40;
        case CHIMP_PORTABLE_SHIELD:
            return 90;
        default:
            return 42;
    }
}

// Anything above 20000 kills outright in hit_chimp_with_fly, so the 30000 entries mean instant
// death rather than a number of hit points. A ballista bolt on a ram does exactly 20000, which is
// not above the limit and is subtracted like other damage.
int32_t siege_shot_damage(int32_t kind, int32_t type, bool extra) {
    if (kind == FLY_MANGONEL_STONE) {
        switch (type) {
            case CHIMP_CATAPULT:
            case CHIMP_TREBUCHET:
                return 5000;
            case CHIMP_MANGONEL:
                return 500;
            case CHIMP_LORD:
                return 50;
            case CHIMP_BATTERING_RAM:
            case CHIMP_SIEGE_TOWER:
                return 10000;
            case CHIMP_PORTABLE_SHIELD:
                return 1500;
            case CHIMP_BALLISTA:
            case CHIMP_ARAB_BALLISTA:
                return 1000;
            default:
                return 30000;
        }
    }
    // The plain ballista bolt alone can be weakened by the extra flag: 10000 becomes 6666, and the
    // lord's 50 becomes 33. The Arab ballista's bolt does not come through here but takes the last
    // line, 30000 for all but the lord.
    if (kind == FLY_BALLISTA_BOLT) {
        int32_t d = 10000;
        switch (type) {
            case CHIMP_CATAPULT:
                d = 2500;
                break;
            case CHIMP_TREBUCHET:
                d = 4000;
                break;
            case CHIMP_LORD:
                d = 50;
                break;
            case CHIMP_MANGONEL:
            case CHIMP_BALLISTA:
            case CHIMP_ARAB_BALLISTA:
                d = 2000;
                break;
            case CHIMP_BATTERING_RAM:
            case CHIMP_SIEGE_TOWER:
                d = 20000;
                break;
            case CHIMP_PORTABLE_SHIELD:
                d = 500;
                break;
            default:
                break;
        }
        // The extra flag weakens every bolt, the one on the lord too.
        return extra ? d * 2 / 3 : d;
    }
    return type == CHIMP_LORD ? 50 : 30000;
}

// Must follow every change of hps, since both fields are stored copies. Divisions round down: 150
// of 400 gives 37 percent and 3 tenths, and 3 of 1000 gives 0 percent for a chimp still alive, so
// death is judged by hps and never by the percentage. A maximum of 0 reads as full health and
// avoids dividing by zero.
void update_health(Chimp& c) {
    c.hp_percent = int16_t(c.max_hps ? c.hps * 100 / c.max_hps : 100);
    c.hp_tenths = int16_t(c.hp_percent / 10);
}

// Hit points fall by damage, never below 0.
void take_damage(Chimp& c, int32_t damage) {
    // Negative damage counts as none, so a blow can never heal. Death is left to the caller, who
    // has to look at hps afterwards.
    c.hps = std::max(0, c.hps - std::max(0, damage));
    update_health(c);
}

// The chimp falls where it stands; its tribe is not alarmed by this alone (a cloud of disease, a
// ladder pushed off the wall).
void fall(Chimp& c, int32_t ai_status) {
    // Leaves hps alone; the dying flag is what the hit methods test to ignore a chimp that is
    // already falling. The frame counter restarts so that the death animation plays from its
    // beginning.
    c.dying = 1;
    c.anim_frame_no = 0;
    c.ai_status = int16_t(ai_status);
    c.step_state = 1;
}

// Player 0 and the victim's own player are not recorded, so an earlier enemy stays on record after
// a friendly hit. The victim's row is found by its distance from the start of the table, so v has
// to be a reference into chimp_table.rows and not a copy.
void remember_attacker(Chimp& v, int32_t player, int32_t row) {
    if (player != 0 && player != v.player) {
        v.killer_player = int16_t(player);  // the last attacker's player
        v.last_attacker = int16_t(row);     // and row
        players.record_attack(v.player, int32_t(&v - chimp_table.rows.data()));
    }
}

// Only the player at this machine is warned, and only in a network game.
void warn_if_local(const Chimp& v) {
    if (net_session.in_network_game() && v.player == net_session.local_slot) {
        fx_manager.play_rate_limited_warning();
    }
}

void play_at_chimp(int32_t group, const Chimp& c) {
    fx_manager.play_fx_at(group, c.tile_x, c.tile_y);
}

}  // namespace

// ---- Hostility and scaling
// ------------------------------------------------------------------------

int32_t ChimpTable::chimps_are_peaceful(int32_t a, int32_t b) const {
    // Answers 1 for peace and 0 for a fight. The order of the tests matters: traders and ghosts
    // are settled first, then bears, and only then the difference between ambient chimps and the
    // rest. The arguments are not interchangeable: an ambient wolf asked about a deer gets 0, an
    // ambient deer asked about a wolf gets 1.
    const Chimp& ca = rows[size_t(a)];
    const Chimp& cb = rows[size_t(b)];
    const int32_t ta = ca.type, tb = cb.type;
    const auto trader_or_ghost = [](int32_t t) {
        return t == CHIMP_TRADER || t == CHIMP_TRADER_HORSE || t == CHIMP_GHOST;
    };
    if (trader_or_ghost(ta) || trader_or_ghost(tb)) return 1;
    const auto bear_fights = [](int32_t t) { return t == CHIMP_WOODCUTTER || t == CHIMP_WOLF; };
    // The bear is asked about from both sides, so unlike the later tests this one gives the same
    // answer whichever chimp comes first.
    if (ta == CHIMP_BEAR) return bear_fights(tb) ? 0 : 1;
    if (tb == CHIMP_BEAR) return bear_fights(ta) ? 0 : 1;
    const auto prey = [](int32_t t) {
        return t == CHIMP_DEER || t == CHIMP_RABBIT || t == CHIMP_COW || t == CHIMP_DOG;
    };
    // A released beast fights the others only across teams, by the colour it was born with.
    const auto beast_hostile = [](const Chimp& beast, const Chimp& other) {
        // The birth colour is used as a player number, so it is clamped to the valid players 0 to
        // 8 first.
        return !players.same_team(std::clamp<int32_t>(beast.birth_colour, 0, 8), other.player);
    };
    // Here the first chimp is the animal that might attack. Types not named, deer for instance,
    // never start a fight.
    if (ca.ambient) {
        switch (ta) {
            case CHIMP_WOLF:
                return prey(tb) || !cb.ambient ? 0 : 1;
            case CHIMP_RELEASED_BEAST:
                if (prey(tb)) return 0;
                if (cb.ambient) return 1;
                return beast_hostile(ca, cb) ? 0 : 1;
            case CHIMP_DOG:
                return tb == CHIMP_WOLF || tb == CHIMP_RABBIT || tb == CHIMP_RELEASED_BEAST ||
                               !cb.ambient
                           ? 0
                           : 1;
            default:
                return 1;
        }
    }
    if (cb.ambient) {
        if (tb == CHIMP_QUARRY_OX || tb == CHIMP_WOLF || tb == CHIMP_RABBIT || tb == CHIMP_COW ||
            tb == CHIMP_DOG) {
            return 0;
        }
        if (tb == CHIMP_RELEASED_BEAST) return beast_hostile(cb, ca) ? 0 : 1;
        return 1;
    }
    // For two chimps that are not ambient, only the peace time of a network game keeps them apart.
    // Teams are not compared here, so a 0 does not yet say that they are on different sides.
    return net_session.in_network_game() && players.game_state.peace_countdown != 0 ? 1 : 0;
}

// Each point of fear factor is worth 5 percent around a neutral 0. A maceman's 75 stays 75 at 0,
// becomes 82 at 2 (75 * 22 * 5 / 100, rounded down) and 60 at -4. Multiplying before dividing
// keeps the rounding loss below one point.
int32_t ChimpTable::scale_damage_by_player(int32_t amount, int32_t player) const {
    const int32_t fear = players[std::clamp(player, 0, 8)].fear_factor;
    return amount * (fear + 20) * 5 / 100;
}

// The unsigned casts let one comparison reject negative types as well as those past the end;
// either gives 0 damage.
int32_t ChimpTable::melee_damage(int32_t attacker_type, int32_t victim_type) {
    if (uint32_t(attacker_type) >= uint32_t(kChimpTypeCount) ||
        uint32_t(victim_type) >= uint32_t(kChimpTypeCount)) {
        return 0;
    }
    return kMeleeDamage[size_t(attacker_type)][size_t(victim_type)];
}

// The result is the raw table value; the ladder, fear, engine and falling-shot reductions are
// applied afterwards by hit_chimp_with_fly.
int32_t ChimpTable::missile_damage(int32_t kind, int32_t victim_type) {
    if (uint32_t(victim_type) >= uint32_t(kChimpTypeCount)) return 0;
    const DamageRow& table = kind == FLY_ARROW         ? kArrowDamage
                             : kind == FLY_SLING_STONE ? kSlingDamage
                                                       : kBoltDamage;
    return table[size_t(victim_type)];
}

// ---- Death
// ----------------------------------------------------------------------------------------

void ChimpTable::start_dying(int32_t row, int32_t ai_status) {
    // The row is not checked, so callers must have validated it. Hit points are not touched
    // either: whoever calls this sets them to 0.
    Chimp& c = rows[size_t(row)];
    fall(c, ai_status);
    tribe_table.raise_alarm(c.tribe);
}

// ---- The melee blow
// -------------------------------------------------------------------------------

namespace {

// The sound of the killing blow on an animal, by the attacker's weapon.
int32_t animal_blow_sound(int32_t a) {
    // A 0 means that no sound is played, as for archers, monks or animals as killers.
    switch (a) {
        case CHIMP_WOODCUTTER:
        case CHIMP_LORD:
            return 242;
        case CHIMP_SPEARMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_GRENADIER:
            return 187;
        case CHIMP_PIKEMAN:
            return 186;
        case CHIMP_MACEMAN:
            return 185;
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_ASSASSIN:
        case CHIMP_ARAB_SWORDSMAN:
            return 188;
        default:
            return 0;
    }
}

// Killers whose blow leaves the victim in the bloodier of the two death states.
bool blade_killer(int32_t a) {
    // Picks the status that melee_hit_chimp gives the victim: AI_STATUS_DYING + 2 when true,
    // AI_STATUS_KILLED otherwise, which is what macemen, slingers and the lord leave behind.
    switch (a) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_ASSASSIN:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_ARAB_SWORDSMAN:
        case CHIMP_GRENADIER:
            return true;
        default:
            return false;
    }
}

// The death cry of a person, 0 for none; the lord's own fall also ends the music.
int32_t scream_of(const Chimp& v) {
    // Three kinds of answer: a positive group still to be played at the victim, 0 for no cry, and
    // -1 for a cry already played here. Because it can play a sound and fade the music, it must be
    // called just once per death.
    if (is_woman_crier(v.type)) return FX_WOMAN_SCREAMS;
    if (v.type == CHIMP_JESTER) return FX_JESTER_FALLS;
    if (v.type != CHIMP_LORD) return 0;
    if (v.player == net_session.local_slot) {
        fx_manager.play_fx(FX_LORD_FALLS_LOCAL);
        if (!net_session.in_network_game()) sound_system.fade_out_music();
        return -1;  // played already, without a position
    }
    return FX_LORD_FALLS;
}

// The blow's sound after the victim's cry (screamed) or alone.
int32_t killing_blow_sound(const Chimp& a, const Chimp& v, bool screamed) {
    // The variant comes from the victim's own stored number rather than from the random table, so
    // choosing a sound does not advance the shared random sequence.
    const bool odd = (v.random & 1) != 0;
    switch (a.type) {
        case CHIMP_WOODCUTTER:
            return screamed ? 242 : 240;
        case CHIMP_SPEARMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_GRENADIER:
            if (screamed) return 187;
            return odd ? 118 : 153;
        case CHIMP_PIKEMAN:
            if (screamed) return 186;
            return odd ? 118 : 153;
        case CHIMP_MACEMAN:
            if (screamed) return 185;
            return odd ? 116 : 151;
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_ASSASSIN:
        case CHIMP_ARAB_SWORDSMAN:
            if (screamed) return 188;
            return odd ? 119 : 154;
        case CHIMP_LORD:
            if (screamed) return 242;
            return a.enemy_lord_mark ? 241 : 240;
        default:
            // Other killers have no weapon sound, so the victim's pain cry stands in for it,
            // unless it has already cried out.
            return screamed ? 0 : pain_cry_of(v);
    }
}

}  // namespace

// Returns 1 only if this very blow kills; a wound, a bad row and a victim already dying all give
// 0. The two missile and fire methods differ here, since they answer 1 for a mere wound as well.
int32_t ChimpTable::melee_hit_chimp(int32_t a, int32_t v) {
    if (!valid_row(a) || !valid_row(v)) return 0;
    Chimp& ca = rows[size_t(a)];
    Chimp& cv = rows[size_t(v)];
    // Without this test a falling chimp could be killed again, restarting its animation and
    // alarming its tribe a second time.
    if (cv.dying) return 0;
    int32_t damage = melee_damage(ca.type, cv.type);
    // The lord strikes at full force whatever his player's fear factor is.
    if (ca.type != CHIMP_LORD) damage = scale_damage_by_player(damage, ca.player);
    remember_attacker(cv, ca.player, a);
    take_damage(cv, damage);
    if (cv.hps > 0) {
        warn_if_local(cv);
        return 0;
    }
    if (cv.ambient) {
        // Animals sound from the attacker's tile, while every later sound of this method comes
        // from the victim's.
        if (const int32_t s = animal_blow_sound(ca.type)) play_at_chimp(s, ca);
    }
    start_dying(v, blade_killer(ca.type) ? AI_STATUS_DYING + 2 : AI_STATUS_KILLED);
    // An animal is done at this point; the cries and breaking sounds below are for people and
    // machines.
    if (cv.ambient) return 1;
    switch (cv.type) {
        case CHIMP_TREBUCHET:
            play_at_chimp(FX_TREBUCHET_BREAKS, cv);
            return 1;
        case CHIMP_PORTABLE_SHIELD:
            play_at_chimp(cv.crew ? FX_SHIELD_BREAKS : FX_ENGINE_BREAKS, cv);
            return 1;
        default:
            if (is_wooden_engine(cv.type)) {
                play_at_chimp(FX_ENGINE_BREAKS, cv);
                return 1;
            }
            break;
    }
    const int32_t scream = scream_of(cv);
    if (scream > 0) play_at_chimp(scream, cv);
    // Any answer but 0 counts as a cry, including the -1 for the local lord, whose cry has already
    // been played; the blow then takes its after-a-cry variant.
    if (const int32_t blow = killing_blow_sound(ca, cv, scream != 0)) play_at_chimp(blow, cv);
    return 1;
}

// ---- Missiles
// -------------------------------------------------------------------------------------

int32_t ChimpTable::hit_chimp_with_fly(int32_t v, int32_t fly, int32_t strength) {
    // The result says whether the missile struck: 1 for a wound or a kill, 0 when it passes by.
    // The early exits are ordered so that the disease cloud is handled before teams, height and
    // the attacker's record come into play. Row 0 of the fly table is never accepted.
    if (!valid_row(v) || fly <= 0 || fly >= kFlyRows) return 0;
    const Fly& f = fly_table.rows[size_t(fly)];
    // A missile starts inside the chimp that fires it, so it must ignore its own source.
    if (v == f.source) return 0;
    Chimp& c = rows[size_t(v)];
    const int32_t kind = f.type;
    // These kinds do no impact damage here; losses by fire are worked out in burn_chimp.
    if (kind == FLY_FIRE || kind == FLY_FIRE_POT) return 0;

    // A cloud strikes every side alike and always answers 0, even when the victim dies of it. It
    // records no attacker, so a death by disease is credited to nobody.
    if (kind == FLY_DISEASE) {
        // The tile index is used to read the world layers just below, so a chimp off the map has
        // to be turned away first.
        if (c.dying || c.tile_index < 0 || c.tile_index >= kTileCount) return 0;
        const uint32_t logic = world_map.logic_layer[size_t(c.tile_index)];
        if (logic & (LOGIC_WALL | LOGIC_STRUCTURE)) return 0;
        const int32_t s = world_map.structure_layer[size_t(c.tile_index)];
        const int32_t st = s ? structure_table.structure_type(s) : 0;
        if ((st >= 40 && st <= 47) || (st >= 74 && st <= 78)) return 0;
        if (!disease_susceptible(c.type)) return 0;
        // Strength 0 is the strongest cloud, and higher numbers are weaker.
        int32_t damage = strength == 0 ? 400 : strength == 1 ? 200 : 150;
        const int32_t protection = players[std::clamp<int32_t>(c.player, 0, 8)].disease_protection;
        // Protection cuts a loss of 400 to 320 at level 1, 240 at level 2 and 160 from level 3 up.
        if (protection >= 3) {
            damage = damage * 40 / 100;
        } else if (protection == 2) {
            damage = damage * 60 / 100;
        } else if (protection == 1) {
            damage = damage * 80 / 100;
        }
        c.hps -= damage;
        if (c.hps < 1) {
            // Set back to 0 before update_health runs, or the stored percentage would turn
            // negative.
            c.hps = 0;
            fall(c, AI_STATUS_DYING + 4);
        }
        update_health(c);
        return 0;
    }

    const bool engine = chimp_type_is_engine(c.type);
    const int32_t band = height_band(c.type, strength);
    const bool siege = is_siege_shot(kind);
    // Friendly fire: what gets past these tests can still hurt the shooter's own side, namely
    // stones from catapults and trebuchets, and those from a human player's mangonel. Towers, rams
    // and shields are spared even then.
    if (players.same_team(c.player, f.owner)) {
        if (!siege) return 0;
        if (kind == FLY_BALLISTA_BOLT || kind == FLY_ARAB_BALLISTA_BOLT) return 0;
        if (kind == FLY_MANGONEL_STONE && net_session.is_computer_slot(f.owner)) return 0;
        if (c.type == CHIMP_SIEGE_TOWER || c.type == CHIMP_BATTERING_RAM ||
            c.type == CHIMP_PORTABLE_SHIELD) {
            return 0;
        }
    }
    if (c.dying) return 0;
    const int32_t feet = c.z + c.jump;
    // Both ends of the band count as hits. The height of a jump is added to the feet, so the whole
    // band moves up with the chimp.
    if (f.z < feet || f.z > feet + band) return 0;

    remember_attacker(c, f.owner, f.source);
    warn_if_local(c);
    ++sound_system.combat.combat_events;
    // The source may not be a valid row. The hit then still does its damage, but no slinger sounds
    // are chosen and the tribe gets no attacker to remember.
    const Chimp* shooter = valid_row(f.source) ? &rows[size_t(f.source)] : nullptr;
    const bool slinger = shooter && shooter->type == CHIMP_SLINGER;

    int32_t damage = 0;
    if (siege) {
        damage = siege_shot_damage(kind, c.type, f.hit_flag != 0);
        game_session.screen_shake += kShakePerHit;
        // A deadly shot leaves here at once, so neither the loss of force on a long fall nor the
        // tribe's attacker record applies to it.
        if (damage > 20000) {
            start_dying(v, AI_STATUS_KILLED);
            play_at_chimp(FX_SIEGE_SHOT_KILLS, c);
            c.hps = 0;
            update_health(c);
            return 1;
        }
    } else {
        // The reductions are made one after another, each rounding down. An arrow worth 1000
        // against a standing ladder drops to 250, and a fear factor of 1 then makes it 262.
        damage = missile_damage(kind, c.type);
        if (kind == FLY_ARROW && c.type == CHIMP_LADDERMAN && c.ai_status == kLadderStanding)
            damage /= 4;
        damage = scale_damage_by_player(damage, f.owner);
        if (engine) damage /= 2;
        if (!c.ambient) game_session.screen_shake += kShakePerHit;
    }
    // A shot falling from well above has lost most of its force.
    if (f.z < f.start_z - 30) {
        // Tested before the missile kind, so even a ballista bolt is cut to a twentieth for an
        // engineer with a task: 10000 becomes 500.
        if (c.type == CHIMP_ENGINEER && c.engineer_task) {
            damage /= 20;
        } else if (kind == FLY_BALLISTA_BOLT) {
            damage /= 2;
        } else {
            damage /= 3;
        }
    }
    const bool was_dying = c.dying != 0;
    c.hps = std::max(0, c.hps - std::max(0, damage));
    if (shooter) {
        // Grows by 200 per hit but only from below 1000, so hits alone cannot push it past 1199.
        if (c.countdown_208 < 1000) c.countdown_208 = int16_t(c.countdown_208 + 200);
        // The serial goes along with the row because rows are reused, and the row number alone
        // does not say which chimp was in it.
        tribe_table.record_attacker(c.tribe, f.source, shooter->serial);
    }
    update_health(c);

    if (c.hps == 0 && !was_dying) {
        start_dying(
            v, kind == FLY_COW || kind == FLY_SLING_STONE ? AI_STATUS_KILLED : AI_STATUS_DYING);
        if (c.ambient) {
            play_at_chimp(slinger ? FX_SLING_HIT : FX_ANIMAL_HIT, c);
        } else if (is_wooden_engine(c.type)) {
            play_at_chimp(FX_ENGINE_BREAKS, c);
        } else if (c.type == CHIMP_PORTABLE_SHIELD) {
            // Without a crew there is nobody to be shot down, so just the shield is heard to
            // break.
            play_at_chimp(!c.crew || slinger ? FX_ENGINE_BREAKS : FX_SHOT_DOWN, c);
        } else {
            if (c.type == CHIMP_TREBUCHET) play_at_chimp(FX_TREBUCHET_BREAKS, c);
            if (is_woman_crier(c.type)) {
                play_at_chimp(FX_WOMAN_SCREAMS, c);
                play_at_chimp(slinger ? FX_SLING_HIT : FX_WOMAN_FALLS, c);
            } else {
                play_at_chimp(slinger ? FX_SLING_KILLS : FX_SHOT_DOWN, c);
            }
        }
        return 1;
    }
    // From here on the victim has survived. The shield is tested before the engines so that it
    // gets its own sound, or none without a crew, and a wounded lord stays silent.
    if (c.ambient) {
        play_at_chimp(slinger ? FX_SLING_HIT : FX_ANIMAL_HIT, c);
    } else if (c.type == CHIMP_PORTABLE_SHIELD) {
        if (c.crew) play_at_chimp(FX_SHIELD_HIT, c);
    } else if (engine) {
        play_at_chimp(FX_ENGINE_HIT, c);
    } else if (c.type != CHIMP_LORD) {
        play_at_chimp(pain_cry_of(c), c);
    }
    return 1;
}

// ---- Fire
// -----------------------------------------------------------------------------------------

int32_t ChimpTable::burn_chimp(int32_t v, int32_t player, int32_t half) {
    // Returns 1 whenever the fire touched the chimp, even if the damage came to 0, and 0 for a bad
    // row or one already dying.
    if (!valid_row(v)) return 0;
    Chimp& c = rows[size_t(v)];
    if (c.dying) return 0;
    int32_t damage = c.type == CHIMP_LORD        ? 25
                     : c.type == CHIMP_FIREMAN   ? 1
                     : c.type == CHIMP_GRENADIER ? 10
                                                 : 100;
    // Rounds down, so the lord loses 12 instead of 25, and a fireman's 1 becomes 0: half a fire
    // does not hurt him.
    if (half) damage /= 2;
    if (player != 0 && player != c.player) {
        c.killer_player = int16_t(player);
        // Fire has a player behind it but no single chimp, so the row is cleared to 0 rather than
        // left pointing at an earlier attacker.
        c.last_attacker = 0;
    }
    take_damage(c, damage);
    if (c.hps > 0) return 1;
    c.anim_frame_no = 0;
    c.view_1090 = 1;  // drawn burnt
    // Only the lord falls in the usual way. Everyone else is turned into a burning figure through
    // new_type and is not marked as dying here.
    if (c.type == CHIMP_LORD) {
        fall(c, AI_STATUS_KILLED);
        return 1;
    }
    // The change is only requested: type itself keeps its old value, which the tests below for the
    // cry still rely on.
    c.status = CHIMP_STATUS_WAITING;
    c.new_status = 0;
    switch (c.type) {
        case CHIMP_DEER:
            // A fawn (age class 2) burns as a small animal.
            c.new_type =
                c.behaviour_113 == 2 ? CHIMP_ANIMAL_BURNING_SMALL : CHIMP_ANIMAL_BURNING_BIG;
            // Animals are given new_status 1, whereas people keep the 0 set before the switch.
            c.new_status = 1;
            break;
        case CHIMP_RABBIT:
        case CHIMP_DOG:
        case CHIMP_CHICKEN:
            c.new_type = CHIMP_ANIMAL_BURNING_SMALL;
            c.new_status = 1;
            break;
        case CHIMP_QUARRY_OX:
        case CHIMP_WOLF:
        case CHIMP_BEAR:
        case CHIMP_COW:
        case CHIMP_RELEASED_BEAST:
            c.new_type = CHIMP_ANIMAL_BURNING_BIG;
            c.new_status = 1;
            break;
        default:
            c.new_type = CHIMP_BURNING_MAN;
            break;
    }
    if (c.ambient) return 1;
    if (is_woman_crier(c.type)) {
        play_at_chimp(FX_WOMAN_BURNS, c);
    } else {
        // The current value is used first and the sequence advanced afterwards, so the next user
        // gets a fresh number. Its lowest bit picks one of the two sounds.
        const int32_t r = random_table.primary_value;
        random_table.next_primary();
        play_at_chimp(r & 1 ? FX_BURNS_2 : FX_BURNS, c);
    }
    return 1;
}

// ---- Enemy lists
// ----------------------------------------------------------------------------------

namespace {

// Measured as the larger of the two axis distances, so the area is a square: 60 across and 10 down
// is near, 61 across is not.
constexpr int32_t kHomeReach = 60;       // tiles around the home point that count as near
constexpr int32_t kEnemyListed = 2499;   // entries filled in order; beyond, random slots
// In pixels, unlike the reach above. It is also the answer when no search was made, so it does not
// prove that no enemy is near.
constexpr int32_t kNoEnemyNear = 10000;  // distance answered when none is known
// With more live chimps than this, nearest_enemy_distance gives up without searching.
constexpr int32_t kCrowdedForDistance = 100;
constexpr int32_t kHomeSlot = 8;  // the campground's key-structure slot

// The serials of the listed rows live in the players' per-player tables of the game state, at
// their end, one run of the list's length per player.
constexpr size_t kSerialBytes = size_t(kEnemyListSize) * 4;
// Counted back from the end of the area, for players 0 to 8. The last run therefore ends exactly
// at the area's end, and a change to kEnemyListSize moves every run.
constexpr size_t kSerialBase = sizeof(GameStateArea::per_player_tables) - 9 * kSerialBytes;

// Checks nothing, so callers must keep player within 0 to 8 and i within the list. Player 2's
// entry 5 lies two runs and 20 bytes past the base. The area is plain bytes, so serials are copied
// in and out with memcpy instead of through an integer pointer.
uint8_t* serial_slot(int32_t player, int32_t i) {
    return players.game_state.per_player_tables.data() + kSerialBase +
           size_t(player) * kSerialBytes + size_t(i) * 4;
}

bool never_an_enemy(int32_t type) {
    // These types are left off the lists entirely, even when they belong to another side.
    return type == CHIMP_TRADER || type == CHIMP_TRADER_HORSE || type == CHIMP_BEAR ||
           type == CHIMP_GHOST || type == CHIMP_MOTHER || type == CHIMP_CHILD;
}

// Machines that threaten nobody without their crew; a ram is listed crewed or not.
bool needs_crew_to_count(int32_t type) {
    return chimp_type_is_engine(type) && type != CHIMP_BATTERING_RAM;
}

}  // namespace

// Returns 0 for a player or an entry out of range. A reader compares the result with the serial
// now in the listed row to see whether it still holds the same chimp.
int32_t ChimpTable::enemy_serial(int32_t player, int32_t i) const {
    if (player < 0 || player > 8 || i < 0 || i >= kEnemyListSize) return 0;
    int32_t serial = 0;
    std::memcpy(&serial, serial_slot(player, i), sizeof serial);
    return serial;
}

// Stamps each entry with whoever is in the row at this moment, so it is only right while the list
// still matches the rows. An entry with an invalid row keeps its old serial.
void ChimpTable::record_enemy_list_serials(int32_t player) {
    if (player < 0 || player > 8) return;
    const PlayerRecord& rec = players[player];
    const int32_t count = players.enemy_list_count(player);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = rec.enemy_list[size_t(i)];
        if (valid_row(row)) std::memcpy(serial_slot(player, i), &rows[size_t(row)].serial, 4);
    }
}

// Rebuilds everything from scratch in one pass over the chimps: the list with its serials, the
// fighter count, and the points of friend and foe near the home. The list itself also takes in
// enemies who cannot fight.
int32_t ChimpTable::rebuild_player_enemy_list(int32_t p) {
    if (p < 0 || p > 8) return 0;
    PlayerRecord& rec = players[p];
    rec.enemy_count = 0;
    rec.enemies = 0;
    rec.enemy_points_by_owner.fill(0);
    rec.enemy_pressure = rec.enemy_melee_pressure = rec.home_defence_points = 0;
    // The counts are cleared before this exit, so an unoccupied slot ends with nothing counted
    // although its old entries are not wiped.
    if (net_session.in_network_game() && p != 0 &&
        net_session.slot_player_ids[size_t(p)] == kNoPlayerId &&
        !net_session.computer_slots[size_t(p)]) {
        return p;
    }
    rec.enemy_list.fill(0);
    const KeyStructureSlot& home = rec.key_structures[kHomeSlot];
    const auto near_home = [&](const Chimp& c) {
        return std::max(std::abs(c.tile_x - home.x), std::abs(c.tile_y - home.y)) <= kHomeReach;
    };
    int32_t fighters = 0;
    const int32_t limit = std::min(row_limit, kChimpRows);
    // Row 0 stands for "no chimp" and is skipped.
    for (int32_t row = 1; row < limit; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.dying || c.inside_building) continue;
        // Fighters of the whole team near the home count as its defence, not just the player's
        // own; none of the team goes on the list.
        if (players.same_team(c.player, p)) {
            if (c.fighter && near_home(c)) {
                rec.home_defence_points += SiegeAi::troop_points_of_type(c.type);
            }
            continue;
        }
        if (never_an_enemy(c.type)) continue;
        // Machines of player 0 are exempt from the crew test and are listed even when empty.
        if (c.player != 0 && needs_crew_to_count(c.type) && c.crew <= 0) continue;
        // Every enemy fighter on the map is counted, but only those near the home add to the
        // pressure.
        if (c.fighter) {
            ++fighters;
            // A computer's troops marching on another player are no threat to this home.
            const bool passing = net_session.is_computer_slot(c.player) && c.ai_target_player != p;
            // The exemption covers computer players only; a human player's troops near the home
            // always count as a threat.
            if (near_home(c) && !passing) {
                const int32_t points = SiegeAi::troop_points_of_type(c.type);
                rec.enemy_points_by_owner[size_t(std::clamp<int32_t>(c.player, 0, 8))] += points;
                rec.enemy_pressure += points;
                // Melee pressure is a part of the total pressure, not a separate sum: ranged
                // troops add to the total alone.
                if (!is_ranged(c.type)) rec.enemy_melee_pressure += points;
            }
        } else if (c.type == CHIMP_LORD) {
            // A lord not flagged as a fighter is still counted as one, but adds no points to the
            // pressure.
            ++fighters;
        }
        int32_t slot = rec.enemy_count;
        if (slot >= kEnemyListed) {
            // A crowd beyond the list is sampled: a random entry gives way, or none. The
            // secondary value is the one the cursor advances, so each newcomer draws afresh.
            slot = random_table.secondary_value % kEnemyListSize;
            random_table.next_secondary();
            // This draw means that the newcomer is dropped. The count stays at its limit during
            // sampling, since an entry is replaced and none is added.
            if (slot == kEnemyListed) continue;
        } else {
            ++rec.enemy_count;
        }
        rec.enemy_list[size_t(slot)] = int16_t(row);
        // Written together with the row, so that a later reader can tell when the row has passed
        // to another chimp.
        std::memcpy(serial_slot(p, slot), &c.serial, sizeof c.serial);
    }
    rec.enemies = fighters;
    rec.enemies_near += fighters;
    return fighters;
}

// Gives the larger of the two axis distances in pixels to the closest listed enemy. The list is
// only as fresh as its last rebuild, while the positions are read now.
int32_t ChimpTable::nearest_enemy_distance(int32_t row) const {
    if (!valid_row(row) || net_session.in_network_game() || live_count > kCrowdedForDistance)
        return kNoEnemyNear;
    const Chimp& c = rows[size_t(row)];
    const int32_t p = std::clamp<int32_t>(c.player, 0, 8);
    int32_t best = kNoEnemyNear;
    const int32_t count = players.enemy_list_count(p);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = players[p].enemy_list[size_t(i)];
        // A differing serial means that the listed chimp is gone and another has taken its row,
        // perhaps a friend, so the entry is passed over.
        if (!valid_row(e) || rows[size_t(e)].serial != enemy_serial(p, i)) continue;
        const Chimp& t = rows[size_t(e)];
        best = std::min(best,
                        std::max(std::abs(t.pixel_x - c.pixel_x), std::abs(t.pixel_y - c.pixel_y)));
    }
    return best;
}

int32_t ChimpTable::player_troop_count(int32_t player) const {
    return player >= 0 && player <= 8 ? players[player].troops : 0;
}

// Full crew for the type minus the crew present; 0 means that nobody is needed, and it is also the
// answer for other types and bad rows.
int32_t ChimpTable::siege_engine_crew_missing(int32_t row) const {
    if (!valid_row(row)) return 0;
    const Chimp& c = rows[size_t(row)];
    switch (c.type) {
        case CHIMP_TREBUCHET:
            return 3 - c.crew;
        case CHIMP_SIEGE_TENT:
            // The tent's need is fixed by one bit of its stored number: with 6 that bit is set and
            // it needs 3, with 5 it is clear and it needs 2.
            return ((c.random & 2) ? 3 : 2) - c.crew;
        case CHIMP_CATAPULT:
        case CHIMP_MANGONEL:
        case CHIMP_BALLISTA:
        case CHIMP_ARAB_BALLISTA:
            return 2 - c.crew;
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
            return 4 - c.crew;
        case CHIMP_PORTABLE_SHIELD:
            return 1 - c.crew;
        default:
            return 0;
    }
}

// ---- Launching and aiming
// ---------------------------------------------------------------------------

namespace {

// Pixels added to the chimp's own position, picked by its facing, so that a shot leaves from the
// machine's throwing end instead of its centre.
struct Offset {
    int8_t dx, dy;
};
using FacingOffsets = std::array<Offset, 8>;

constexpr FacingOffsets kNoOffsets = {};
constexpr FacingOffsets kCatapultOffsets = {
    {{0, -7}, {4, -4}, {7, 0}, {4, 4}, {0, 7}, {-4, 4}, {-7, 0}, {-4, -4}}};
constexpr FacingOffsets kMangonelOffsets = {
    {{0, -2}, {0, 0}, {0, 0}, {-1, 1}, {0, 0}, {-2, 2}, {0, 0}, {1, -1}}};
constexpr FacingOffsets kPourOffsets = {
    {{0, -4}, {10, -4}, {10, 0}, {10, 4}, {0, 4}, {-10, 4}, {-10, 0}, {-10, -4}}};

constexpr int32_t kSpecialLoadKind = FLY_COW;

}  // namespace

// Works out the starting point, the height and whether the missile follows a chimp, then hands
// over to the fly table and returns its answer. A catapult standing at height 20 releases its
// stone at 76.
int32_t ChimpTable::launch_fly_from_chimp(int32_t row, int32_t kind, int32_t a, int32_t b,
                                          int32_t e) {
    if (!valid_row(row)) return 0;
    const Chimp& c = rows[size_t(row)];
    const FacingOffsets* offsets = &kNoOffsets;
    int32_t lift = c.type == CHIMP_HORSE_ARCHER ? 45 : 30;
    // Kept apart from kind, so that a cow inherits the offsets, the lift and the missing target of
    // the stone it replaces.
    int32_t spawned = kind;
    // A missile follows a chimp row only; a shot at a point or a building follows none (a
    // negative word in a saved missile would refuse the save).
    int32_t target = c.shot_target > 0 ? c.shot_target : 0;
    switch (kind) {
        case FLY_CATAPULT_STONE:
            offsets = &kCatapultOffsets;
            lift = 56;
            break;
        case FLY_TREBUCHET_STONE:
            lift = 130;
            break;
        case FLY_MANGONEL_STONE:
            offsets = &kMangonelOffsets;
            lift = 64;
            break;
        case FLY_BOILING_OIL:
        case FLY_CODE_OIL_TRIAL:
            offsets = &kPourOffsets;
            lift = 12;
            break;
        case FLY_BALLISTA_BOLT:
        case FLY_ARAB_BALLISTA_BOLT:
            lift = 25;
            break;
        default:
            break;
    }
    if (kind == FLY_CATAPULT_STONE || kind == FLY_TREBUCHET_STONE || kind == FLY_MANGONEL_STONE ||
        kind == FLY_BOILING_OIL || kind == FLY_CODE_OIL_TRIAL || kind == FLY_BALLISTA_BOLT ||
        kind == FLY_ARAB_BALLISTA_BOLT) {
        // These kinds fly to the given point and must not follow a chimp, even if the shooter
        // still has one as its target.
        target = 0;
    }
    // Catapults and trebuchets loaded specially throw a cow.
    if ((kind == FLY_CATAPULT_STONE || kind == FLY_TREBUCHET_STONE) && c.combat_944) {
        spawned = kSpecialLoadKind;
    }
    // Masking keeps the facing within the eight offsets whatever the field holds.
    const Offset o = (*offsets)[size_t(c.facing & 7)];
    const int32_t fly =
        fly_table.spawn_fly(row, c.player, c.colour, c.pixel_x + o.dx, c.pixel_y + o.dy,
                            c.z + c.jump + lift, a, b, e, spawned, target);
    tribe_table.start_fire_countdown(c.tribe);
    return fly;
}

// Scatters a shot around the target and leaves the result in the chimp's aim fields. Here o moves
// the point along the line of fire (positive falls short, negative goes beyond), h moves it
// sideways, and arc changes the height. All three are cut from the one random value f.
void ChimpTable::spread_siege_aim(int32_t row, int32_t tx, int32_t ty, int32_t arc) {
    if (!valid_row(row)) return;
    Chimp& c = rows[size_t(row)];
    const int32_t d = std::max(std::abs(tx - c.pixel_x), std::abs(ty - c.pixel_y));
    const int32_t f = random_table.primary_value;
    random_table.next_secondary();
    int32_t o = 0, h = 0;
    switch (c.type) {
        case CHIMP_CATAPULT:
            // For f = 1000 this gives o = 8, h = -45 and arc down by 41. The shift along the line
            // runs from -96 to 31, so a catapult tends to overshoot.
            o = f % 128 - 96, h = (f / 256) % 96 - 48, arc += (f / 128) % 64 - 48;
            break;
        case CHIMP_TREBUCHET:
            // Three values in four keep the exact range; the others shift it by a multiple of 4
            // between -48 and 44.
            o = f % 4 != 0 ? 0 : f % 96 - 48;
            h = (f / 256) % 96 - 48, arc += (f / 128) % 32 - 16;
            break;
        case CHIMP_MANGONEL:
            o = f % 224 - 112, h = (f / 256) % 128 - 64, arc += (f / 128) % 128 - 64;
            break;
        case CHIMP_BALLISTA:
            // Only this target type gets scatter from a ballista; at any other it shoots at the
            // exact point, with arc merely limited below.
            if (c.target_type == 5) {
                o = f % 32 - 24, h = (f / 256) % 40 - 20, arc += (f / 128) % 40 - 20;
            }
            break;
        default:
            if (c.type == CHIMP_ARAB_BALLISTA && c.target_type != 5) {
                arc += (f / 128) % 30;
            } else {
                o = f % 96 - 48, h = (f / 256) % 80 - 40, arc += (f / 128) % 80 - 40;
            }
            break;
    }
    // Whatever the scatter did, the stored height stays between 8 and 250.
    arc = std::clamp(arc, 8, 250);
    // Keeps a short shot from landing behind the shooter. At distance 60 a shortfall of 100 is
    // halved to 50 and stands. At distance 40 the halved 50 is still too much, so its sign is
    // turned and the shot goes 50 beyond the target.
    if (d / 2 < o) o /= 2, h /= 2;
    if (d < o) o = -o;
    // On the four diagonal facings a shift is split over both axes, and three quarters
    // approximates the factor of about 0.71 needed for that: a shift of 40 becomes 30 on each
    // axis, about 42 in all.
    const int32_t w = 3 * h / 4, q = 3 * o / 4;
    int32_t x = tx, y = ty;
    switch (c.facing & 7) {
        case 0:
            y += o, x += h;
            break;
        case 1:
            y += w + q, x += w - q;
            break;
        case 2:
            y += h, x -= o;
            break;
        case 3:
            y += w - q, x += -w - q;
            break;
        case 4:
            y -= o, x += h;
            break;
        case 5:
            y += -w - q, x += q - w;
            break;
        case 6:
            y += h, x += o;
            break;
        default:
            y += q - w, x += w + q;
            break;
    }
    c.aim_x = int16_t(x);
    c.aim_y = int16_t(y);
    c.aim_z = int16_t(arc);
}

// Returns -1 if there is nothing to push. When only testing, it returns the direction from 0 to 7,
// so 0 is a valid find and callers must compare with -1. Otherwise it pushes one ladder and
// returns 1.
int32_t ChimpTable::push_down_adjacent_ladder(int32_t row, int32_t test_only) {
    if (!valid_row(row)) return -1;
    const Chimp& c = rows[size_t(row)];
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t x = c.tile_x + DIR_OFFSETS[d].dx, y = c.tile_y + DIR_OFFSETS[d].dy;
        if (!is_on_diamond(x, y)) continue;
        int32_t steps = 0;
        // Walks the chain of chimps standing on the tile. The step limit ends the walk even if the
        // chain should run in a circle.
        for (int32_t r = world_map.chimp_head_layer[size_t(map_rows.tile_index(x, y))];
             valid_row(r) && steps++ < kMaxTileList; r = rows[size_t(r)].next_chimp) {
            const Chimp& l = rows[size_t(r)];
            if (l.type != CHIMP_LADDERMAN || l.ai_status != kLadderStanding || l.dying) continue;
            // Chimps of player 0 never push, and nobody pushes down a ladder of their own team.
            if (c.player == 0 || players.same_team(c.player, l.player)) continue;
            if (test_only) return d;
            fall(rows[size_t(r)], AI_STATUS_PUSHED_OFF);
            return 1;
        }
    }
    return -1;
}

// The row is used unchecked, so it must be valid. Compares the destination already set with a new
// point, not with where the chimp stands.
int32_t ChimpTable::chimp_target_differs(int32_t row, int32_t x, int32_t y) const {
    const Chimp& c = rows[size_t(row)];
    return x != c.destination_x || y != c.destination_y ? 1 : 0;
}

// Needs a valid row too. Arrival means standing on the very tile; being next to it is not enough.
int32_t ChimpTable::chimp_at_destination(int32_t row) const {
    const Chimp& c = rows[size_t(row)];
    return c.tile_x == c.destination_x && c.tile_y == c.destination_y ? 1 : 0;
}
