// Per-player tallies of units lost, who killed them and where the player's people were last
// attacked; the advisor, the end-of-game statistics and the computer lords read them.
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/players.h"

void (*selected_chimp_lost)() = nullptr;

namespace {

bool is_siege_engine(int32_t type) {
    return (type >= CHIMP_CATAPULT && type <= CHIMP_MANGONEL) ||
           (type >= CHIMP_SIEGE_TOWER && type <= CHIMP_BALLISTA) || type == CHIMP_ARAB_BALLISTA;
}

// The player who last struck the chimp. The word comes from a stored row, so anything but a
// player 0..8 counts as nobody before it indexes a table.
int32_t killer_of(const Chimp& c) {
    const int32_t killer = c.killer_player;
    return killer >= 0 && killer < kPlayerRows ? killer : 0;
}

// The row of the chimp attacking it, 0 when it names none within the table.
int32_t attacker_of(const Chimp& c) {
    const int32_t row = c.last_attacker;
    return ChimpTable::valid_row(row) ? row : 0;
}

bool is_multiplayer() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

}  // namespace

void Players::record_kill(int32_t owner, int32_t row) {
    if (owner < 1 || owner >= kPlayerRows || !ChimpTable::valid_row(row)) return;
    const Chimp& c = chimp_table[row];
    PlayerRecord& r = records[size_t(owner)];
    const int32_t killer = killer_of(c);
    // An engine counts as the engineers who manned it.
    int32_t value = 0;
    if (is_siege_engine(c.type)) {
        r.units_lost += c.crew;
        value = c.crew * SiegeAi::troop_points_of_type(CHIMP_ENGINEER);
    } else {
        r.units_lost += 1;
        value = SiegeAi::troop_points_of_type(c.type);
    }
    r.loss_value += value;
    if (value > 0) {
        const int32_t local = net_session.local_slot;
        if (owner == local) advisor_add_chimp_loss(-value, killer);
        if (killer != 0 && killer == local) advisor_add_kill_value(value);
    }
    if (killer != 0) {
        r.last_killer = killer;
        if (killer >= 2 && killer <= 5) r.killed_by[size_t(killer - 2)] = 1;
    }
    if (is_multiplayer()) {
        ++net_session.kills[size_t(killer)][size_t(owner)];
        if (are_enemies(killer, owner))
            net_session.kill_score[size_t(killer)] += c.cast_out ? value / 4 : value;
        ++r.losses_by_player[size_t(killer)].chimps_killed;
    }
    if (c.selected && selected_chimp_lost) selected_chimp_lost();
}

void Players::record_attack(int32_t owner, int32_t row) {
    if (owner < 1 || owner >= kPlayerRows || !ChimpTable::valid_row(row) || !is_multiplayer())
        return;
    const Chimp& c = chimp_table[row];
    const int32_t attacker = attacker_of(c);
    if (attacker == 0) return;
    PlayerRecord& r = records[size_t(owner)];
    ++r.attacks_suffered;
    r.last_attack_x = c.tile_x;
    r.last_attack_y = c.tile_y;
    const Chimp& a = chimp_table[attacker];
    if (a.fighter && !same_team(a.player, owner)) {
        r.last_attacker = {attacker, a.serial};
    } else {
        r.last_attacker.row = 0;
    }
    ++r.losses_by_player[size_t(killer_of(c))].attacks;
}
