// Each player's list of enemy chimps, rebuilt a few players at a time by the player update: the
// rows (and their serials, so that readers skip rows freed or reused since) that the site check,
// the pursuit of enemies and the battle figures walk, and the troop points of the armies near the
// player's home.
#include <algorithm>
#include <cstdlib>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"

namespace {

constexpr int32_t kHomeRange = 60;        // tiles, larger axis
constexpr int32_t kListedPlainly = 2499;  // entries appended before sampling takes over
constexpr int32_t kCampgroundSlot = 8;    // the key-structure slot of the home point

// Never enemies: they belong to no side of a fight.
bool never_enemy(int32_t type) {
    switch (type) {
        case CHIMP_TRADER:
        case CHIMP_BEAR:
        case CHIMP_GHOST:
        case CHIMP_MOTHER:
        case CHIMP_CHILD:
            return true;
        default:
            return false;
    }
}

// Engines that threaten nobody until someone mans them.
bool needs_crew(int32_t type) {
    switch (type) {
        case CHIMP_CATAPULT:
        case CHIMP_TREBUCHET:
        case CHIMP_MANGONEL:
        case CHIMP_SIEGE_TOWER:
        case CHIMP_PORTABLE_SHIELD:
        case CHIMP_BALLISTA:
        case CHIMP_ARAB_BALLISTA:
            return true;
        default:
            return false;
    }
}

bool ranged(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_HORSE_ARCHER:
        case CHIMP_GRENADIER:
            return true;
        default:
            return false;
    }
}

int32_t team(int32_t player) {
    return player >= 0 && player < kPlayerRows ? players.game_state.team_of_player[size_t(player)]
                                               : -1;
}

}  // namespace

int32_t ChimpTable::rebuild_player_enemy_list(int32_t p) {
    if (p < 0 || p >= kPlayerRows) return 0;
    PlayerRecord& rec = players[p];
    rec.enemy_count = 0;
    rec.enemies = 0;
    rec.enemy_points_by_owner.fill(0);
    rec.enemy_pressure = 0;
    rec.enemy_melee_pressure = 0;
    rec.home_defence_points = 0;
    // An empty network slot fights nobody; its list stays as it was.
    if (net_session.in_network_game() && p != 0 &&
        net_session.slot_player_ids[size_t(p)] == kNoPlayerId &&
        net_session.computer_slots[size_t(p)] == 0) {
        return p;
    }
    rec.enemy_list.fill(0);
    int32_t* serials =
        p == 0 ? nullptr : players.game_state.enemy_list_serials[size_t(p - 1)].data();

    const KeyStructureSlot& home = rec.key_structures[kCampgroundSlot];
    const int32_t own_team = team(p);
    const int32_t limit = std::clamp(row_limit, 0, kChimpRows);
    int32_t listed = 0;
    for (int32_t row = 1; row < limit; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.dying || c.inside_building) continue;
        const bool near_home =
            std::max(std::abs(c.tile_x - home.x), std::abs(c.tile_y - home.y)) <= kHomeRange;
        if (team(c.player) == own_team) {
            if (c.fighter && near_home) {
                rec.home_defence_points += SiegeAi::troop_points_of_type(c.type);
            }
            continue;
        }
        if (never_enemy(c.type)) continue;
        if (c.player != 0 && needs_crew(c.type) && c.crew <= 0) continue;
        if (c.fighter) {
            ++rec.enemies;
            // A computer player marching on someone else is no threat to this home yet.
            const bool elsewhere =
                net_session.is_computer_slot(c.player) && c.ai_target_player != p;
            if (near_home && !elsewhere && c.player >= 1 && c.player < kPlayerRows) {
                const int32_t points = SiegeAi::troop_points_of_type(c.type);
                rec.enemy_points_by_owner[size_t(c.player)] += points;
                rec.enemy_pressure += points;
                if (!ranged(c.type)) rec.enemy_melee_pressure += points;
            }
        }
        if (c.type == CHIMP_LORD) ++rec.enemies;

        // Past the list's size, a random slot gives way, so a huge army is sampled evenly.
        int32_t slot = listed;
        if (listed >= kListedPlainly) {
            slot = random_table.primary_value % kEnemyListSize;
            random_table.next_secondary();
            if (slot == kListedPlainly) continue;
        } else {
            ++listed;
        }
        rec.enemy_list[size_t(slot)] = int16_t(row);
        if (serials) serials[slot] = c.serial;
    }
    rec.enemy_count = listed;
    rec.enemies_near += rec.enemies;
    return rec.enemies;
}
