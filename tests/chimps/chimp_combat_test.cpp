// Combat: the damage tables, hostility, melee blows, missile and disease hits, fire, and death.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "behaviours/behaviour_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace chimp_combat_test {

namespace {

using ChimpCombatTest = ChimpTest;

// Gives each player index a team of its own, so chimps of two different players count as enemies
// unless their types or a truce say otherwise. A test that wants allies must change an entry after
// this call, because the whole array is replaced.
void set_teams() {
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
}

// Puts the tribe row in use; the chimp joins it.
void join_tribe(int32_t chimp, int32_t tribe) {
    // The row is raw bytes, so its fields are written by byte offset; memcpy avoids any alignment
    // or aliasing trouble. Only the mark at offset 24 and the chimp's own link are set. Nothing
    // else in the row is touched, so counters left there by earlier work stay.
    const int16_t in_use = 2;
    std::memcpy(tribe_table.stored_row(tribe) + 24, &in_use, 2);
    chimp_table[chimp].tribe = int16_t(tribe);
}

// Reads one signed 16-bit field by its byte offset in the stored row. The caller must know that
// the field is two bytes wide, since nothing here checks the offset or the size.
int16_t tribe_word(int32_t tribe, int32_t offset) {
    int16_t word = 0;
    std::memcpy(&word, tribe_table.stored_row(tribe) + offset, 2);
    return word;
}

// The word that a missile death sets to 1. Deaths by disease and by a pushed ladder must leave it
// at 0, which is what the tests using this helper check.
int16_t tribe_alarm(int32_t tribe) {
    return tribe_word(tribe, 1484);
}

// A fly of the kind owned by the player, at height z over the chimp's tile.
int32_t fly_at(int32_t chimp, int32_t kind, int32_t owner, int32_t z, int32_t source = 0) {
    // Coordinates are taken from the chimp once, at the call, so the fly does not follow a victim
    // that moves later. Tests place the victim first, then the fly, then offer the one to the
    // other by hand.
    const Chimp& c = chimp_table[chimp];
    // Launched well away, so that its flight touches nobody before the test offers it.
    const int32_t row = fly_table.spawn_fly(source, owner, owner, c.pixel_x + 80, c.pixel_y, z,
                                            c.pixel_x + 120, c.pixel_y, z, kind, 0);
    // Row 0 means that no fly could be spawned. This is EXPECT and not ASSERT because a fatal
    // googletest assertion can only stand in a function returning void.
    EXPECT_NE(row, 0);
    Fly& f = fly_table.rows[size_t(row)];
    f.type = int16_t(kind);  // spawn codes become their kind; the tests name the kind itself
    // Both heights are overwritten together, so the fly counts as having fallen by nothing and
    // does its full damage. A test of a shot from above must raise start_z again after this helper
    // returns.
    f.z = f.start_z = int16_t(z);
    return row;
}

// A plain TEST without the fixture: both lookups are called on the class itself and depend only on
// the two types, so no chimp or world has to be set up.
TEST(ChimpDamageTables, BlowsAndMissilesByType) {
    struct Case {
        int32_t attacker, victim, damage;
    };
    // A blow is a base value for the attacker's row, overridden for some victims. The maceman does
    // 75 to a peasant by his base and 25 to a swordsman by exception. A change to a base therefore
    // moves every victim without an exception of its own, which is why both sorts of case are
    // listed.
    for (const Case& c : {
             Case{CHIMP_MACEMAN, CHIMP_SWORDSMAN, 25},  // an exception
             Case{CHIMP_MACEMAN, CHIMP_PEASANT, 75},    // the row's base
             Case{CHIMP_SWORDSMAN, CHIMP_NULL, 20},
             Case{CHIMP_ARAB_SWORDSMAN, CHIMP_KNIGHT, 50},  // shares the swordsman's row
             Case{CHIMP_SPEARMAN, CHIMP_LADDERMAN, 100},
             Case{CHIMP_ARAB_ARCHER, CHIMP_KNIGHT, 15},  // a range of exceptions
             Case{CHIMP_ARAB_ARCHER, CHIMP_ARAB_BALLISTA, 20},
             Case{CHIMP_LORD, CHIMP_ANIMAL_BURNING_BIG, 2},  // listed rows against burning animals
             Case{CHIMP_KNIGHT, CHIMP_SIEGE_TENT, 0},
             Case{CHIMP_PEASANT, CHIMP_KNIGHT, 2},  // rows not listed
             Case{CHIMP_PEASANT, CHIMP_SIEGE_TENT, 0},
             Case{CHIMP_GRENADIER, CHIMP_SLINGER, 15},  // no exception for slingers
             Case{CHIMP_ARAB_BALLISTA, CHIMP_TREBUCHET, 2},
             Case{CHIMP_WOLF, CHIMP_GHOST, 10},
             Case{CHIMP_GRENADIER, CHIMP_PEASANT, 15},  // the last rows keep their own bases
             Case{CHIMP_ARAB_BALLISTA, CHIMP_SLAVE, 20},
             Case{CHIMP_ARAB_SWORDSMAN, CHIMP_UNUSED_79, 2},
             Case{CHIMP_ASSASSIN, CHIMP_SLINGER, 250},
             Case{CHIMP_HUNTER, CHIMP_RELEASED_BEAST, 20},
             Case{CHIMP_KNIGHT, CHIMP_TREBUCHET, 30},
             Case{CHIMP_MACEMAN, 80, 0},  // outside the table
         }) {
        // The last case passes a victim type of 80, one past the highest type used here. The
        // lookup must answer 0 for it instead of reading beyond the table.
        EXPECT_EQ(ChimpTable::melee_damage(c.attacker, c.victim), c.damage)
            << c.attacker << " on " << c.victim;
    }
    // The same struct serves again, but its attacker field now holds the kind of fly, not a chimp
    // type. The shooter's type plays no part in this lookup.
    for (const Case& c : {
             Case{FLY_ARROW, CHIMP_PEASANT, 15000},
             Case{FLY_ARROW, CHIMP_FIREEATER, 150000},
             Case{FLY_ARROW, CHIMP_KNIGHT, 150},
             Case{FLY_SLING_STONE, CHIMP_PORTABLE_SHIELD, 10},
             Case{FLY_SLING_STONE, CHIMP_HORSE_ARCHER, 500},
             Case{FLY_BOLT, CHIMP_HORSE_ARCHER, 8000},
             Case{FLY_BOLT, CHIMP_PEASANT, 15000},
             Case{FLY_BOILING_OIL, CHIMP_MONK, 7000},  // any other kind reads the bolt table
             Case{FLY_SLING_STONE, CHIMP_PEASANT, 5000},
             Case{FLY_SLING_STONE, CHIMP_MANGONEL, 1000},
             Case{FLY_ARROW, CHIMP_TUNNELER, 5000},
             Case{FLY_BOLT, CHIMP_SLINGER, 8000},  // a range of the bolt table
             Case{FLY_BOLT, CHIMP_ARAB_BALLISTA, 500},
             Case{FLY_ARROW, CHIMP_ANIMAL_BURNING_SMALL, 0},
             Case{FLY_BOLT, CHIMP_NULL, 0},
         }) {
        EXPECT_EQ(ChimpTable::missile_damage(c.attacker, c.victim), c.damage)
            << "kind " << c.attacker << " on " << c.victim;
    }
}

TEST_F(ChimpCombatTest, HostilityBetweenTypes) {
    struct Case {
        int32_t a, b, peaceful;
    };
    // Without distinct teams the pairs below could be peaceful merely by sharing a side, and the
    // table would prove nothing about types.
    set_teams();
    for (const Case& c : {
             Case{CHIMP_SWORDSMAN, CHIMP_PEASANT, 0},
             Case{CHIMP_SWORDSMAN, CHIMP_TRADER, 1},
             Case{CHIMP_GHOST, CHIMP_WOLF, 1},
             Case{CHIMP_BEAR, CHIMP_WOODCUTTER, 0},
             Case{CHIMP_BEAR, CHIMP_SWORDSMAN, 1},
             Case{CHIMP_SWORDSMAN, CHIMP_BEAR, 1},
             Case{CHIMP_WOLF, CHIMP_BEAR, 0},
             Case{CHIMP_WOLF, CHIMP_DEER, 0},
             Case{CHIMP_WOLF, CHIMP_CHICKEN, 1},
             Case{CHIMP_WOLF, CHIMP_PEASANT, 0},
             Case{CHIMP_DOG, CHIMP_RABBIT, 0},
             Case{CHIMP_DOG, CHIMP_DEER, 1},
             Case{CHIMP_DEER, CHIMP_PEASANT, 1},
             Case{CHIMP_ARCHER, CHIMP_QUARRY_OX, 0},
             Case{CHIMP_ARCHER, CHIMP_CHICKEN, 1},
             Case{CHIMP_ARCHER, CHIMP_DEER, 1},  // people leave deer to the hunters
             Case{CHIMP_ARCHER, CHIMP_WOLF, 0},
             Case{CHIMP_ARCHER, CHIMP_DOG, 0},
             Case{CHIMP_GHOST, CHIMP_SWORDSMAN, 1},
             Case{CHIMP_SWORDSMAN, CHIMP_TRADER_HORSE, 1},
             Case{CHIMP_BEAR, CHIMP_WOLF, 0},
             Case{CHIMP_DOG, CHIMP_WOLF, 0},
             Case{CHIMP_DOG, CHIMP_RELEASED_BEAST, 0},
             Case{CHIMP_DOG, CHIMP_PEASANT, 0},
             Case{CHIMP_RELEASED_BEAST, CHIMP_COW, 0},
             Case{CHIMP_RELEASED_BEAST, CHIMP_WOLF, 1},
             Case{CHIMP_COW, CHIMP_WOLF, 1},
         }) {
        // The pair belongs to players 1 and 2 in each case, so an expected 1 comes from the types
        // alone. The expected values hold for the order given, first chimp towards second, and a
        // changed rule should be checked both ways.
        const int32_t a = place(c.a, kX, kY, 1);
        const int32_t b = place(c.b, kX + 1, kY, 2);
        EXPECT_EQ(chimp_table.chimps_are_peaceful(a, b), c.peaceful) << c.a << " and " << c.b;
        // Both chimps go before the next case, so that each pair stands alone on the same two
        // tiles.
        chimp_table.remove_chimp(a);
        chimp_table.remove_chimp(b);
    }
    // A released beast fights people only across the team it was born to.
    const int32_t beast = place(CHIMP_RELEASED_BEAST, kX, kY, 0);
    // The beast itself is placed for player 0, so its side has to come from birth_colour. With 2
    // there it leaves the peasant of player 2 alone and fights the one of player 3, and the answer
    // is the same from either end.
    chimp_table[beast].birth_colour = 2;
    const int32_t own = place(CHIMP_PEASANT, kX + 1, kY, 2);
    const int32_t other = place(CHIMP_PEASANT, kX + 2, kY, 3);
    EXPECT_EQ(chimp_table.chimps_are_peaceful(beast, own), 1);
    EXPECT_EQ(chimp_table.chimps_are_peaceful(beast, other), 0);
    EXPECT_EQ(chimp_table.chimps_are_peaceful(other, beast), 0);
    EXPECT_EQ(chimp_table.chimps_are_peaceful(own, beast), 1);

    // The peace countdown holds people apart only in a network game; the wolf ignores it.
    const int32_t wolf = place(CHIMP_WOLF, kX + 3, kY, 0);
    // One countdown value is used for all four rows, so the differences come from the network mode
    // and the types. The two peasants are at peace in NET_MODE_NETWORK but not in the single or
    // skirmish setup modes.
    players.game_state.peace_countdown = 100;
    struct Truce {
        int32_t net_mode, a, b, peaceful;
    };
    for (const Truce& t :
         {Truce{NET_MODE_NETWORK, own, other, 1}, Truce{NET_MODE_NETWORK, wolf, other, 0},
          Truce{NET_MODE_SINGLE, own, other, 0}, Truce{NET_MODE_SKIRMISH_SETUP, own, other, 0}}) {
        net_session.net_mode = t.net_mode;
        EXPECT_EQ(chimp_table.chimps_are_peaceful(t.a, t.b), t.peaceful) << t.net_mode;
    }
    // The loop ended in another mode, so network mode is set again here. With the countdown at 0
    // the peasants are enemies once more: the truce needs both the mode and a running countdown.
    net_session.net_mode = NET_MODE_NETWORK;
    players.game_state.peace_countdown = 0;
    EXPECT_EQ(chimp_table.chimps_are_peaceful(own, other), 0);
}

// Runs blows through melee_hit_chimp, which takes the table's damage, scales it by the attacking
// player's fear factor, and records the attacker on the victim. The return value is 1 for the blow
// that kills and 0 for one offered to a chimp already dying.
TEST_F(ChimpCombatTest, BlowsScaleByFearAndKillWithTheirWeapon) {
    set_teams();
    const int32_t mace = place(CHIMP_MACEMAN, kX, kY, 1);
    const int32_t sword = place(CHIMP_SWORDSMAN, kX + 1, kY, 2);
    Chimp& v = chimp_table[sword];
    // Later checks subtract from this starting value, so they do not depend on how many hit points
    // a swordsman is given.
    const int32_t full = v.hps;
    chimp_table.melee_hit_chimp(mace, sword);
    EXPECT_EQ(v.hps, full - 25);
    // The factor belongs to the attacker's player, not the victim's. A factor of 5 gives 125
    // percent: 25 x 125 / 100 is 31.25, and integer division leaves 31.
    players[1].fear_factor = 5;
    chimp_table.melee_hit_chimp(mace, sword);
    EXPECT_EQ(v.hps, full - 25 - 31);  // 25 x 25 x 5 / 100
    EXPECT_EQ(v.killer_player, 1);     // the last attacker's player
    EXPECT_EQ(v.last_attacker, mace);  // and row
    // The percentage is a stored copy, so whatever changes hps has to refresh it too. It is
    // rounded down by integer division.
    EXPECT_EQ(v.hp_percent, v.hps * 100 / v.max_hps);

    // The lord's blow is never scaled.
    const int32_t lord = place(CHIMP_LORD, kX, kY + 1, 1);
    // Player 1 still has a fear factor of 5 here, so a scaled blow of 150 would come out as 187.
    // Getting exactly 150 shows that the lord skips the scaling.
    const int32_t before = v.hps;
    chimp_table.melee_hit_chimp(lord, sword);
    EXPECT_EQ(v.hps, before - 150);

    // The killing blow: no hit points below 0, a death state by the killer's weapon.
    struct Case {
        int32_t killer, ai_status;
    };
    for (const Case& c : {Case{CHIMP_SWORDSMAN, 113}, Case{CHIMP_MACEMAN, 114}}) {
        const int32_t killer = place(c.killer, kX + 3, kY, 1);
        const int32_t victim = place(CHIMP_PEASANT, kX + 4, kY, 2);
        // Ten hit points are far fewer than either blow takes, so the check for 0 further down
        // also proves that the result is clamped and not left negative.
        chimp_table[victim].hps = 10;
        EXPECT_EQ(chimp_table.melee_hit_chimp(killer, victim), 1);
        const Chimp& d = chimp_table[victim];
        EXPECT_EQ(d.hps, 0);
        EXPECT_EQ(d.hp_percent, 0);
        // The flag, the death state and the step counter must be set together. Later blows are
        // refused by the flag, while the state records which weapon did it: 113 for the sword, 114
        // for the mace.
        EXPECT_EQ(d.dying, 1);
        EXPECT_EQ(d.ai_status, c.ai_status);
        EXPECT_EQ(d.step_state, 1);
        // A dying chimp takes no more blows.
        EXPECT_EQ(chimp_table.melee_hit_chimp(killer, victim), 0);
    }
}

// Nobody calls the blow here. The two are only placed on neighbouring tiles, and the normal tick
// has to find the enemy, start the fight, kill and then release the winner.
TEST_F(ChimpCombatTest, EnemiesSideBySideFightUntilOneFalls) {
    set_teams();
    const int32_t a = place(CHIMP_SWORDSMAN, kX, kY, 1);
    const int32_t b = place(CHIMP_PEASANT, kX + 1, kY, 2);
    // At 100 a blow, 350 hit points take four blows, since three leave 50. That fits inside the
    // six ticks allowed below.
    chimp_table[b].hps = 350;
    int32_t ticks = 0;
    // The limit of 50 keeps a fight that never starts from hanging the run; the check on dying
    // after the loop then reports it.
    while (!chimp_table[b].dying && ticks < 50) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(chimp_table[b].dying, 1);
    // Compared with "at least" because the death state depends on the weapon, and the exact value
    // is not the point of this test.
    EXPECT_GE(chimp_table[b].ai_status, AI_STATUS_DYING);
    EXPECT_LE(ticks, 6);  // a swordsman takes 100 a blow from a peasant
    EXPECT_EQ(chimp_table[a].dying, 0);
    // The fallen one is let go.
    tick(2);
    // A stale target would be a row number that another chimp may take over later, so the winner
    // must drop it soon after the kill.
    EXPECT_EQ(chimp_table[a].fight_target, 0);
}

// Offers one fly to one victim for each case and calls hit_chimp_with_fly directly, with no flight
// simulated. The answer depends on the height above the victim's feet, on the sides of the two,
// and on the kind of fly. Damage is checked apart from the return value.
TEST_F(ChimpCombatTest, MissilesStrikeWithinTheVictimsHeightBand) {
    set_teams();
    struct Case {
        const char* what;
        // above_feet is added to the victim's own z, so the cases hold on ground of any height.
        // The default members let most rows leave out the last three values.
        int32_t victim_type, victim_player, kind, owner, above_feet;
        bool struck;
        int32_t damage;  // -1: killed at once
        int32_t ai_status = 0, strength = 0;
        bool extra = false;  // the fly's weakening flag
    };
    // The top of the band depends on the victim: 42 still hits a spearman and 43 misses, while a
    // trebuchet is hit at 80 and missed at 81. With strength 1 a height of 41 already misses the
    // trebuchet. The weakening flag leaves two thirds: 50 becomes 33 and 20000 becomes 13333. A
    // ladderman on his ladder takes a quarter of what he takes afoot, 250 against 1000.
    for (const Case& c : {
             Case{"arrow in the band", CHIMP_SPEARMAN, 2, FLY_ARROW, 1, 20, true, 3500},
             Case{"arrow over the head", CHIMP_SPEARMAN, 2, FLY_ARROW, 1, 43, false, 0},
             Case{"arrow at the top of the band", CHIMP_SPEARMAN, 2, FLY_ARROW, 1, 42, true, 3500},
             Case{"friendly arrow", CHIMP_SPEARMAN, 1, FLY_ARROW, 1, 20, false, 0},
             Case{"sling stone", CHIMP_ARCHER, 2, FLY_SLING_STONE, 1, 10, true, 1000},
             Case{"arrow on an engine", CHIMP_CATAPULT, 2, FLY_ARROW, 1, 45, true, 150},
             Case{"catapult stone", CHIMP_KNIGHT, 2, FLY_CATAPULT_STONE, 1, 10, true, -1},
             Case{"catapult stone on the lord", CHIMP_LORD, 2, FLY_CATAPULT_STONE, 1, 10, true, 50},
             Case{"friendly stone on troops", CHIMP_ARCHER, 1, FLY_CATAPULT_STONE, 1, 10, true, -1},
             Case{"friendly stone on a ram", CHIMP_BATTERING_RAM, 1, FLY_CATAPULT_STONE, 1, 10,
                  false, 0},
             Case{"friendly ballista bolt", CHIMP_ARCHER, 1, FLY_BALLISTA_BOLT, 1, 10, false, 0},
             Case{"ballista bolt on a ram", CHIMP_BATTERING_RAM, 2, FLY_BALLISTA_BOLT, 1, 10, true,
                  20000},
             Case{"mangonel stone on a shield", CHIMP_PORTABLE_SHIELD, 2, FLY_MANGONEL_STONE, 1, 10,
                  true, 1500},
             Case{"fire", CHIMP_ARCHER, 2, FLY_FIRE, 1, 10, false, 0},
             Case{"friendly stone on a siege tower", CHIMP_SIEGE_TOWER, 1, FLY_CATAPULT_STONE, 1,
                  10, false, 0},
             Case{"friendly stone on a shield", CHIMP_PORTABLE_SHIELD, 1, FLY_TREBUCHET_STONE, 1,
                  10, false, 0},
             Case{"a human's friendly mangonel stone", CHIMP_ARCHER, 1, FLY_MANGONEL_STONE, 1, 10,
                  true, -1},
             Case{"friendly Arab ballista bolt", CHIMP_ARCHER, 1, FLY_ARAB_BALLISTA_BOLT, 1, 10,
                  false, 0},
             Case{"Arab ballista bolt", CHIMP_KNIGHT, 2, FLY_ARAB_BALLISTA_BOLT, 1, 10, true, -1},
             Case{"ballista bolt on a man", CHIMP_PEASANT, 2, FLY_BALLISTA_BOLT, 1, 10, true,
                  10000},
             Case{"ballista bolt on the lord", CHIMP_LORD, 2, FLY_BALLISTA_BOLT, 1, 10, true, 50},
             Case{"weakened bolt on the lord", CHIMP_LORD, 2, FLY_BALLISTA_BOLT, 1, 10, true, 33, 0,
                  0, true},
             Case{"weakened bolt on a ram", CHIMP_BATTERING_RAM, 2, FLY_BALLISTA_BOLT, 1, 10, true,
                  13333, 0, 0, true},
             Case{"mangonel stone on the lord", CHIMP_LORD, 2, FLY_MANGONEL_STONE, 1, 10, true, 50},
             Case{"arrow on a ladderman on his ladder", CHIMP_LADDERMAN, 2, FLY_ARROW, 1, 10, true,
                  250, kLadderStanding},
             Case{"arrow on a ladderman afoot", CHIMP_LADDERMAN, 2, FLY_ARROW, 1, 10, true, 1000},
             Case{"arrow at a trebuchet's top", CHIMP_TREBUCHET, 2, FLY_ARROW, 1, 80, true, 100},
             Case{"arrow over a trebuchet", CHIMP_TREBUCHET, 2, FLY_ARROW, 1, 81, false, 0},
             Case{"strong arrow over a trebuchet", CHIMP_TREBUCHET, 2, FLY_ARROW, 1, 41, false, 0,
                  0, 1},
             Case{"arrow at a shield's top", CHIMP_PORTABLE_SHIELD, 2, FLY_ARROW, 1, 90, true, 25},
         }) {
        SCOPED_TRACE(c.what);
        const int32_t v = place(c.victim_type, kX, kY, c.victim_player);
        Chimp& victim = chimp_table[v];
        // With 100000 hit points no ordinary missile in the table can kill, so reaching 0 can only
        // be the outright kill marked by -1. It also lets the damage be read straight from the
        // difference.
        victim.hps = victim.max_hps = 100000;
        // Zero leaves the status as placement set it. Only the ladderman case needs another,
        // because his standing on the ladder is known by his status alone.
        if (c.ai_status) victim.ai_status = int16_t(c.ai_status);
        const int32_t fly = fly_at(v, c.kind, c.owner, victim.z + c.above_feet);
        // Written for both outcomes, so that the flag is known even if the fly's row was used by
        // an earlier case.
        fly_table.rows[size_t(fly)].hit_flag = c.extra ? 1 : 0;
        EXPECT_EQ(chimp_table.hit_chimp_with_fly(v, fly, c.strength), c.struck ? 1 : 0);
        if (c.damage < 0) {
            // An outright kill ends in AI_STATUS_KILLED, not in the AI_STATUS_DYING that an arrow
            // leaves when it takes the last hit points.
            EXPECT_EQ(victim.hps, 0);
            EXPECT_EQ(victim.dying, 1);
            EXPECT_EQ(victim.ai_status, AI_STATUS_KILLED);
        } else {
            EXPECT_EQ(victim.hps, 100000 - c.damage);
        }
        // The hit does not free the fly by itself here, so each case clears its own victim and fly
        // and the next one starts on an empty tile.
        chimp_table.remove_chimp(v);
        fly_table.free_fly(fly);
    }
    // A computer's mangonel spares its own side; a human's does not.
    net_session.computer_slots[3] = 1;
    // A slot marked as the computer's and holding no player id is a computer player; a slot with
    // an id is held by a human. Both entries are set so that players 3 and 4 differ in just this
    // respect.
    net_session.slot_player_ids[3] = kNoPlayerId;
    net_session.slot_player_ids[4] = 4;
    set_teams();
    // This must follow set_teams, which would put player 4 back on a team of his own. Now 3 and 4
    // are allies, so both stones are friendly to the archer of player 3.
    players.game_state.team_of_player[4] = 3;
    // Owner 3 is the computer and its stone passes, giving 0. Owner 4 is the human ally and his
    // stone strikes, giving 1.
    for (const int32_t owner : {3, 4}) {
        const int32_t v = place(CHIMP_ARCHER, kX, kY, 3);
        const int32_t fly = fly_at(v, FLY_MANGONEL_STONE, owner, chimp_table[v].z + 10);
        EXPECT_EQ(chimp_table.hit_chimp_with_fly(v, fly, 0), owner == 3 ? 0 : 1) << owner;
        chimp_table.remove_chimp(v);
        fly_table.free_fly(fly);
    }
}

// Follows one victim through a hit from above: the reduced damage, the shake, the memory kept on
// the chimp and in his tribe's row, and at last the death. The same fly is used throughout, so its
// drop stays the same.
TEST_F(ChimpCombatTest, AShotFromAboveOrFromTheShooterItself) {
    set_teams();
    const int32_t archer = place(CHIMP_ARCHER, kX - 5, kY, 1);
    const int32_t v = place(CHIMP_PEASANT, kX, kY, 2);
    Chimp& c = chimp_table[v];
    c.hps = c.max_hps = 100000;
    const int32_t tribe = 7;
    // The pointer is kept for the whole test, because the fields that the hit writes are read back
    // through it by offset.
    uint8_t* t = tribe_table.stored_row(tribe);
    const int16_t in_use = 2;
    std::memcpy(t + 24, &in_use, 2);
    c.tribe = tribe;

    // Its own arrow never hits the shooter.
    const int32_t own = fly_at(archer, FLY_ARROW, 1, chimp_table[archer].z + 10, archer);
    EXPECT_EQ(chimp_table.hit_chimp_with_fly(archer, own, 0), 0);

    // Falling from more than 30 above its launch, an arrow does a third; the view shakes by 50.
    const int32_t fly = fly_at(v, FLY_ARROW, 1, c.z + 10, archer);
    // The fly is at 10 above the feet and is said to have started at 41, a drop of 31 and so the
    // smallest that is more than 30.
    fly_table.rows[size_t(fly)].start_z = int16_t(c.z + 41);
    // Cleared first, so that the 50 checked below comes from this hit alone.
    game_session.screen_shake = 0;
    EXPECT_EQ(chimp_table.hit_chimp_with_fly(v, fly, 0), 1);
    EXPECT_EQ(game_session.screen_shake, 50);
    EXPECT_EQ(c.hps, 100000 - 15000 / 3);
    EXPECT_EQ(c.countdown_208, 200);  // the hit memory
    // The victim's tribe remembers the shooter in its ring.
    int16_t cursor = 0, attacker = 0, countdown = 0;
    int32_t serial = 0;
    // Four fields of the tribe row work together: the cursor at 1508, shooter rows from 1318 at
    // two bytes each, their serials from 1580 at four bytes each, and a countdown at 1506. The
    // cursor reads 1 after the first hit and the entry is found at that same index, so it points
    // at the newest entry, not at the next free one.
    std::memcpy(&cursor, t + 1508, 2);
    std::memcpy(&attacker, t + 1318 + cursor * 2, 2);
    std::memcpy(&serial, t + 1580 + cursor * 4, 4);
    std::memcpy(&countdown, t + 1506, 2);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(attacker, archer);
    // The serial is kept beside the row number because rows are reused. Without it a later chimp
    // in the archer's row would be taken for the shooter.
    EXPECT_EQ(serial, chimp_table[archer].serial);
    EXPECT_EQ(countdown, 100);

    // The last arrow kills: the missile's death state and the tribe's alarm.
    c.hps = 100;
    // A third of the arrow is still 5000, far above the 100 points left, so even the reduced hit
    // kills.
    EXPECT_EQ(chimp_table.hit_chimp_with_fly(v, fly, 0), 1);
    EXPECT_EQ(c.dying, 1);
    EXPECT_EQ(c.ai_status, AI_STATUS_DYING);
    int16_t alarm = 0;
    std::memcpy(&alarm, t + 1484, 2);
    // Read only after the death: the alarm is raised by the kill, which the disease test contrasts
    // with a death that leaves it at 0.
    EXPECT_EQ(alarm, 1);

    // What a shot from above leaves: an engineer busy at his task takes a twentieth, a bolt
    // half, the rest a third; a peasant's load is no engineer's task.
    struct Low {
        int32_t type, task, kind, damage;
    };
    // The divisions are written out because they round down: 2000 / 3 leaves 666. The engineer
    // appears with and without a task to show that the twentieth depends on the task, and the
    // peasant with task 1 shows that it depends on the type as well.
    for (const Low& k :
         {Low{CHIMP_ENGINEER, 1, FLY_ARROW, 2000 / 20}, Low{CHIMP_ENGINEER, 0, FLY_ARROW, 2000 / 3},
          Low{CHIMP_PEASANT, 1, FLY_ARROW, 15000 / 3},
          Low{CHIMP_PEASANT, 0, FLY_BALLISTA_BOLT, 10000 / 2}}) {
        const int32_t r = place(k.type, kX, kY + 2, 2);
        Chimp& low = chimp_table[r];
        low.hps = low.max_hps = 100000;
        low.engineer_task = int16_t(k.task);
        const int32_t from_above = fly_at(r, k.kind, 1, low.z + 10);
        // The same drop of 31 as above, set again because fly_at makes the start height equal to
        // the present one.
        fly_table.rows[size_t(from_above)].start_z = int16_t(low.z + 41);
        EXPECT_EQ(chimp_table.hit_chimp_with_fly(r, from_above, 0), 1);
        EXPECT_EQ(low.hps, 100000 - k.damage) << k.type << " " << k.task << " " << k.kind;
        chimp_table.remove_chimp(r);
        fly_table.free_fly(from_above);
    }
}

// Here the return value is 0 even when the victim loses hit points, so a caller cannot use it to
// learn whether the cloud did harm. The damage has to be read from hps.
TEST_F(ChimpCombatTest, DiseaseCloudsSpareTheImmuneAndTheProtected) {
    set_teams();
    struct Case {
        int32_t type, strength, protection, damage;
    };
    // Strength lowers the base from 400 to 200 and then 150. Protection then leaves 80, 60 or, at
    // level 5, 40 percent of it: 400 becomes 320, 240 or 160. The healer and the lord lose
    // nothing.
    for (const Case& k : {Case{CHIMP_PEASANT, 0, 0, 400}, Case{CHIMP_PEASANT, 1, 0, 200},
                          Case{CHIMP_PEASANT, 2, 0, 150}, Case{CHIMP_PEASANT, 0, 1, 320},
                          Case{CHIMP_PEASANT, 0, 2, 240}, Case{CHIMP_PEASANT, 0, 5, 160},
                          Case{CHIMP_HEALER, 0, 0, 0}, Case{CHIMP_LORD, 0, 0, 0}}) {
        const int32_t v = place(k.type, kX, kY, 2);
        Chimp& c = chimp_table[v];
        c.hps = c.max_hps = 10000;
        // Protection is read from the victim's player, who is 2 here; the cloud belongs to player
        // 1.
        players[2].disease_protection = k.protection;
        const int32_t fly = fly_at(v, FLY_DISEASE, 1, c.z + 200);  // height plays no part
        EXPECT_EQ(chimp_table.hit_chimp_with_fly(v, fly, k.strength), 0);
        EXPECT_EQ(c.hps, 10000 - k.damage) << k.type << " " << k.strength << " " << k.protection;
        chimp_table.remove_chimp(v);
        fly_table.free_fly(fly);
    }
    const int32_t v = place(CHIMP_PEASANT, kX, kY, 2);
    // Fewer than the 400 an unprotected peasant loses, so a single cloud kills him and hps must
    // stop at 0.
    chimp_table[v].hps = 300;
    join_tribe(v, 5);
    players[2].disease_protection = 0;
    const int32_t fly = fly_at(v, FLY_DISEASE, 1, 0);
    chimp_table.hit_chimp_with_fly(v, fly, 0);
    EXPECT_EQ(chimp_table[v].hps, 0);
    // Disease has a death state of its own, next to 113 for the sword and 114 for the mace.
    EXPECT_EQ(chimp_table[v].ai_status, 115);
    EXPECT_EQ(chimp_table[v].dying, 1);
    EXPECT_EQ(tribe_alarm(5), 0);  // a sickness creeps up unseen
}

TEST_F(ChimpCombatTest, FireBurnsPeopleAndAnimalsIntoTheirBurningTypes) {
    set_teams();
    struct Case {
        // A new_type of 0 marks a case that survives. The age is written to behaviour_113 and
        // matters for the deer: 2 turns it into the small burning animal, 0 into the big one.
        int32_t type, age, half, hps;
        int32_t hps_after, status, new_type;
    };
    // A peasant loses 100 at full heat and 50 at half, a fireman only 1 and a grenadier 10. The
    // victims with exactly 100 points reach 0, which already counts as dead.
    for (const Case& k : {
             Case{CHIMP_PEASANT, 0, 0, 500, 400, CHIMP_STATUS_ALIVE, 0},
             Case{CHIMP_PEASANT, 0, 1, 500, 450, CHIMP_STATUS_ALIVE, 0},
             Case{CHIMP_FIREMAN, 0, 0, 500, 499, CHIMP_STATUS_ALIVE, 0},
             Case{CHIMP_GRENADIER, 0, 0, 500, 490, CHIMP_STATUS_ALIVE, 0},
             Case{CHIMP_PEASANT, 0, 0, 100, 0, CHIMP_STATUS_WAITING, CHIMP_BURNING_MAN},
             Case{CHIMP_DEER, 2, 0, 100, 0, CHIMP_STATUS_WAITING, CHIMP_ANIMAL_BURNING_SMALL},
             Case{CHIMP_DEER, 0, 0, 100, 0, CHIMP_STATUS_WAITING, CHIMP_ANIMAL_BURNING_BIG},
             Case{CHIMP_CHICKEN, 0, 0, 100, 0, CHIMP_STATUS_WAITING, CHIMP_ANIMAL_BURNING_SMALL},
             Case{CHIMP_COW, 0, 0, 100, 0, CHIMP_STATUS_WAITING, CHIMP_ANIMAL_BURNING_BIG},
         }) {
        const int32_t v = place(k.type, kX, kY, 2);
        tick();  // alive
        Chimp& c = chimp_table[v];
        c.hps = k.hps;
        c.behaviour_113 = uint8_t(k.age);
        // The second argument is the player blamed for the fire; it ends up in killer_player
        // whether or not the victim survives.
        EXPECT_EQ(chimp_table.burn_chimp(v, 1, k.half), 1);
        EXPECT_EQ(c.hps, k.hps_after) << k.type;
        // A victim that burns to death is not marked as dying. Its row goes to
        // CHIMP_STATUS_WAITING with new_type and new_status filled in, and changes type in the
        // next tick, so code that holds the row must expect the type to change under it.
        EXPECT_EQ(c.status, k.status) << k.type;
        EXPECT_EQ(c.killer_player, 1);
        if (k.new_type) {
            EXPECT_EQ(c.new_type, k.new_type) << k.type;
            // The burning man starts his new life with status 0, the burning animals with 1.
            EXPECT_EQ(c.new_status, k.type == CHIMP_PEASANT ? 0 : 1);
            // The next tick hands the row to its burning type.
            tick();
            EXPECT_EQ(c.type, k.new_type);
        }
        chimp_table.remove_chimp(v);
    }
    // The lord dies in place; a dying chimp burns no more.
    const int32_t lord = place(CHIMP_LORD, kX, kY, 2);
    chimp_table[lord].hps = 20;
    // The lord has no burning type to become, so he takes the ordinary death path: dying is set,
    // the status is AI_STATUS_KILLED and the type stays. The second call returns 0 because of the
    // dying flag.
    EXPECT_EQ(chimp_table.burn_chimp(lord, 1, 0), 1);
    EXPECT_EQ(chimp_table[lord].dying, 1);
    EXPECT_EQ(chimp_table[lord].ai_status, AI_STATUS_KILLED);
    EXPECT_EQ(chimp_table[lord].type, CHIMP_LORD);
    EXPECT_EQ(chimp_table.burn_chimp(lord, 1, 0), 0);
}

// Covers the path the direct tests leave out: update_flies moves the arrow and has to find the
// victim on the way by itself.
TEST_F(ChimpCombatTest, AnArrowInFlightHitsTheEnemyInItsWay) {
    set_teams();
    const int32_t v = place(CHIMP_PEASANT, kX + 10, kY, 2);
    Chimp& c = chimp_table[v];
    // The assignment runs from right to left, so both hit point fields and the constant get the
    // same value. It is high enough that the victim survives.
    const int32_t full = c.hps = c.max_hps = 100000;
    // A tile is 8 pixels wide and 4 reaches its middle, so the arrow starts 80 pixels west of the
    // victim. Both ends are 20 above his feet, a height well inside the band for a man. Source 0
    // means that no chimp is the shooter.
    const int32_t row = fly_table.spawn_fly(0, 1, 1, kX * 8 + 4, kY * 8 + 4, c.z + 20, c.pixel_x,
                                            c.pixel_y, c.z + 20, FLY_ARROW, 0);
    ASSERT_NE(row, 0);
    // Asks the table afresh on each call, because the state changes with each update. A new fly
    // counts as flying too, or the loop would stop before the first step.
    const auto flying = [&] {
        const int32_t state = fly_table.rows[size_t(row)].state;
        return state == FLY_STATE_NEW || state == FLY_STATE_ACTIVE;
    };
    // Only the flies are stepped, not the whole game, so the victim does not walk out of the way.
    // The limit ends the loop should the arrow never land.
    for (int32_t n = 0; n < 200 && flying(); ++n)
        fly_table.update_flies();
    EXPECT_LT(c.hps, full);
    EXPECT_NE(fly_table.rows[size_t(row)].state, FLY_STATE_ACTIVE);  // it ends in the victim
}

}  // namespace

namespace {

// Builds a mixed field around the home of player 1 and rebuilds his list once. The list, the
// returned count and the points each use a different filter, so one chimp may count for one and
// not for another.
TEST_F(ChimpCombatTest, EnemyListsHoldTheOtherTeamsChimpsWithTheirSerials) {
    set_teams();
    // Entry 8 holds the place from which nearness to home is measured; without it the points below
    // would be taken around some other spot.
    players[1].key_structures[8].x = kX;
    players[1].key_structures[8].y = kY;
    const int32_t friend_ = place(CHIMP_SWORDSMAN, kX, kY + 1, 1);
    const int32_t swordsman = place(CHIMP_SWORDSMAN, kX + 2, kY, 2);
    const int32_t archer = place(CHIMP_ARCHER, kX + 3, kY, 2);
    const int32_t far = place(CHIMP_MACEMAN, kX + 70, kY, 3);
    const int32_t peasant = place(CHIMP_PEASANT, kX + 4, kY, 2);
    const int32_t deer = place(CHIMP_DEER, kX + 5, kY, 0);
    place(CHIMP_TRADER, kX + 6, kY, 2);    // never an enemy
    place(CHIMP_CATAPULT, kX + 7, kY, 2);  // without its crew
    const int32_t crewed_engine = place(CHIMP_CATAPULT, kX + 8, kY, 2);
    chimp_table[crewed_engine].crew = 2;
    const int32_t fallen = place(CHIMP_SPEARMAN, kX + 9, kY, 2);
    const int32_t inside = place(CHIMP_SPEARMAN, kX + 10, kY, 2);
    // The tick brings the placed chimps to life first. The dying flag, the building and the
    // fighter flags are set after it, so that the tick cannot act on them before the list is
    // built.
    tick();
    chimp_table[fallen].dying = 1;
    chimp_table.chimp_enter_building(inside);
    for (int32_t r : {friend_, swordsman, archer, far})
        chimp_table[r].fighter = 1;

    // The return value counts only the listed enemies that are fighters: the swordsman, the archer
    // and the far maceman. The list itself holds six, with the peasant, the deer and the crewed
    // engine.
    EXPECT_EQ(chimp_table.rebuild_player_enemy_list(1), 3);
    const PlayerRecord& rec = players[1];
    std::vector<int32_t> listed(rec.enemy_list.begin(), rec.enemy_list.begin() + rec.enemy_count);
    // Compared as an ordered vector: the entries come in the order in which the chimps were
    // placed. The friend, the trader, the engine without crew, the dying man and the man indoors
    // are left out.
    EXPECT_EQ(listed, (std::vector<int32_t>{swordsman, archer, far, peasant, deer, crewed_engine}));
    for (int32_t i = 0; i < rec.enemy_count; ++i)
        EXPECT_EQ(chimp_table.enemy_serial(1, i), chimp_table[listed[size_t(i)]].serial);
    // Near home: the two fighters of player 2 (a swordsman 30, a ranged archer 5); the far
    // maceman is not.
    EXPECT_EQ(rec.enemy_points_by_owner[2], 35);
    // The maceman stands 70 tiles away. He is still listed, so distance limits the points but not
    // the list.
    EXPECT_EQ(rec.enemy_points_by_owner[3], 0);
    EXPECT_EQ(rec.enemy_pressure, 35);
    // Only the swordsman's 30 count here; the archer's 5 go into the total pressure but not into
    // the melee part.
    EXPECT_EQ(rec.enemy_melee_pressure, 30);
    // The player's own swordsman beside the home, counted with the same points as an enemy one.
    EXPECT_EQ(rec.home_defence_points, 30);
    EXPECT_EQ(rec.enemies_near, 3);
    // A row taken over by another chimp no longer carries the listed serial.
    chimp_table.remove_chimp(swordsman);
    const int32_t other = place(CHIMP_PEASANT, kX + 2, kY, 2);
    // Checks first that the freed row really is given out again; otherwise the comparison of
    // serials after it would show nothing.
    EXPECT_EQ(other, swordsman);
    // enemy_serial returns what was recorded when the list was built. A user of the list must
    // compare it with the serial now in the row before trusting the entry.
    EXPECT_NE(chimp_table.enemy_serial(1, 0), chimp_table[other].serial);
}

TEST_F(ChimpCombatTest, AHugeArmyIsSampledIntoTheList) {
    set_teams();
    std::vector<int32_t> army;
    // Sixty to a row of tiles: the last index, 2599, lands at column 19 of row 43, so no two
    // peasants share a tile.
    for (int32_t i = 0; i < 2600; ++i)
        army.push_back(place(CHIMP_PEASANT, kX - 30 + i % 60, kY - 30 + i / 60, 2));
    tick();
    // The seed alone changes nothing until the refill, so both are needed to make the draws the
    // same on each run.
    random_table.seed = 7;
    random_table.refill();
    chimp_table.rebuild_player_enemy_list(1);
    // The list stops at 2499 entries however large the army is, and the count must stop with it.
    EXPECT_EQ(players[1].enemy_count, 2499);
    EXPECT_EQ(players.enemy_list_count(1), 2499);
    // The 101 latecomers each draw their own slot: nearly all of them end up listed, not one.
    const std::set<int32_t> late(army.begin() + 2499, army.end());
    int32_t late_listed = 0;
    for (int32_t i = 0; i < 2499; ++i)
        late_listed += late.count(players[1].enemy_list[size_t(i)]) ? 1 : 0;
    // Some latecomers may be lost when two draw the same slot and the later one overwrites the
    // earlier. The bound of 80 out of 101 allows for that, yet would catch a single draw shared by
    // them all.
    EXPECT_GE(late_listed, 80);
}

}  // namespace

namespace {

TEST_F(ChimpCombatTest, TheFallenLieDeadFadeAndLeaveTheirMarks) {
    set_teams();
    // Gives every type the same behaviour, so that what follows comes from the common handling of
    // fights and deaths and not from what a spearman or swordsman does by himself.
    chimp_behaviour_table.fill(behaviour_least);
    net_session.slot_player_ids[1] = 1;  // a human holds player 1; player 2 is the computer's
    net_session.slot_player_ids[2] = kNoPlayerId;
    const int32_t a = place(CHIMP_SWORDSMAN, kX, kY, 1);
    const int32_t b = place(CHIMP_SPEARMAN, kX + 1, kY, 2);
    chimp_table[b].hps = 300;
    // The row number stays valid after the chimp is gone, so the serial is what shows the end of
    // this particular chimp. The loop runs until it changes.
    const int32_t serial = chimp_table[b].serial;
    int32_t ticks = 0;
    while (chimp_table[b].serial == serial && ticks < 100) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(chimp_table[b].status, CHIMP_STATUS_FREE);
    EXPECT_LT(ticks, 50);
    // The mark lies on the tile where the spearman fell, not on that of his killer.
    EXPECT_GT(world_map.death_mark_map[size_t(map_rows.tile_index(kX + 1, kY))], 0);
    EXPECT_EQ(chimp_table[a].status, CHIMP_STATUS_ALIVE);
    EXPECT_EQ(chimp_table[a].fight_target, 0);
}

}  // namespace

namespace {

TEST_F(ChimpCombatTest, MissilesLeaveTheirShooterByKindAndFacing) {
    struct Case {
        // dx and dy are pixel offsets from the shooter, and lift is added to his z and jump. The
        // field spawned is the type the fly ends up with, which may differ from the kind asked
        // for.
        int32_t type, kind, facing, special, dx, dy, lift, spawned;
        bool aimed;  // carries the shooter's target chimp
    };
    // Facings run clockwise in eighths from 0 for north, as the offsets show: the catapult gives
    // (0, -7) at 0 and (7, 0) at 2. A special of 1 turns catapult and trebuchet stones into cows,
    // but leaves the mangonel's stone as it is.
    for (const Case& k : {
             Case{CHIMP_CATAPULT, FLY_CATAPULT_STONE, 2, 0, 7, 0, 56, FLY_CATAPULT_STONE, false},
             Case{CHIMP_CATAPULT, FLY_CATAPULT_STONE, 5, 1, -4, 4, 56, FLY_COW, false},
             Case{CHIMP_TREBUCHET, FLY_TREBUCHET_STONE, 3, 0, 0, 0, 130, FLY_TREBUCHET_STONE,
                  false},
             Case{CHIMP_MANGONEL, FLY_MANGONEL_STONE, 5, 0, -2, 2, 64, FLY_MANGONEL_STONE, false},
             Case{CHIMP_MANGONEL, FLY_MANGONEL_STONE, 2, 0, 0, 0, 64, FLY_MANGONEL_STONE, false},
             Case{CHIMP_MANGONEL, FLY_MANGONEL_STONE, 0, 0, 0, -2, 64, FLY_MANGONEL_STONE, false},
             Case{CHIMP_MANGONEL, FLY_MANGONEL_STONE, 3, 0, -1, 1, 64, FLY_MANGONEL_STONE, false},
             Case{CHIMP_MANGONEL, FLY_MANGONEL_STONE, 7, 0, 1, -1, 64, FLY_MANGONEL_STONE, false},
             Case{CHIMP_MANGONEL, FLY_MANGONEL_STONE, 1, 1, 0, 0, 64, FLY_MANGONEL_STONE, false},
             Case{CHIMP_TREBUCHET, FLY_TREBUCHET_STONE, 3, 1, 0, 0, 130, FLY_COW, false},
             Case{CHIMP_CATAPULT, FLY_CATAPULT_STONE, 0, 0, 0, -7, 56, FLY_CATAPULT_STONE, false},
             Case{CHIMP_CATAPULT, FLY_CATAPULT_STONE, 7, 0, -4, -4, 56, FLY_CATAPULT_STONE, false},
             Case{CHIMP_ENGINEER, FLY_BOILING_OIL, 1, 0, 10, -4, 12, FLY_BOILING_OIL, false},
             Case{CHIMP_ENGINEER, FLY_BOILING_OIL, 4, 0, 0, 4, 12, FLY_BOILING_OIL, false},
             // The Arabian bolt leaves as a ballista bolt of that side.
             Case{CHIMP_ARAB_BALLISTA, FLY_ARAB_BALLISTA_BOLT, 6, 0, 0, 0, 25, FLY_BALLISTA_BOLT,
                  false},
             Case{CHIMP_SLINGER, FLY_SLING_STONE, 2, 0, 0, 0, 30, FLY_SLING_STONE, true},
             Case{CHIMP_ENGINEER, FLY_BOILING_OIL, 6, 0, -10, 0, 12, FLY_BOILING_OIL, false},
             Case{CHIMP_BALLISTA, FLY_BALLISTA_BOLT, 1, 0, 0, 0, 25, FLY_BALLISTA_BOLT, false},
             Case{CHIMP_ARCHER, FLY_ARROW, 4, 0, 0, 0, 30, FLY_ARROW, true},
             Case{CHIMP_HORSE_ARCHER, FLY_ARROW, 4, 0, 0, 0, 45, FLY_ARROW, true},
         }) {
        const int32_t c = place(k.type, kX, kY, 1);
        const int32_t victim = place(CHIMP_PEASANT, kX + 10, kY, 2);
        join_tribe(c, 8);
        Chimp& s = chimp_table[c];
        s.facing = int16_t(k.facing);
        s.combat_944 = int16_t(k.special);
        // Set for every shooter, so the expected target of 0 for engines and oil shows that
        // launch_fly_from_chimp leaves it out for them, not that there was none.
        s.shot_target = int16_t(victim);
        const int32_t fly =
            chimp_table.launch_fly_from_chimp(c, k.kind, s.pixel_x + 80, s.pixel_y, s.z);
        // ASSERT here, because the row is used as an index right after and row 0 is no fly.
        ASSERT_NE(fly, 0) << k.type << " " << k.kind;
        const Fly& f = fly_table.rows[size_t(fly)];
        EXPECT_EQ(f.type, k.spawned) << k.type << " " << k.kind;
        EXPECT_EQ(f.start_x, s.pixel_x + k.dx) << k.type << " " << k.kind;
        EXPECT_EQ(f.start_y, s.pixel_y + k.dy) << k.type << " " << k.kind;
        EXPECT_EQ(f.start_z, s.z + s.jump + k.lift) << k.type << " " << k.kind;
        EXPECT_EQ(f.source, c);
        EXPECT_EQ(f.owner, 1);
        EXPECT_EQ(f.target, k.aimed ? victim : 0) << k.type << " " << k.kind;
        EXPECT_EQ(tribe_word(8, 1338), 500);  // the tribe's fire countdown
        // Wiped after each case; otherwise the 500 left by one launch would let the next case pass
        // without setting it.
        std::memset(tribe_table.stored_row(8) + 1338, 0, 2);
        fly_table.free_fly(fly);
        chimp_table.remove_chimp(c);
        chimp_table.remove_chimp(victim);
    }
}

TEST_F(ChimpCombatTest, EnginesScatterTheirAimByType) {
    struct Case {
        int32_t type, facing, target_type, arc;
        int32_t dx, dy, arc_after;
        int32_t distance = 400;  // straight south of the engine
    };
    // With a drawn value of 1,000: the catapult's forward scatter is 8 and its side scatter
    // -45; the trebuchet throws straight (1,000 is a multiple of 4, so it scatters -8 forward).
    for (const Case& k :
         {Case{CHIMP_CATAPULT, 0, 0, 100, -45, 8, 59}, Case{CHIMP_TREBUCHET, 2, 0, 100, 8, -45, 91},
          Case{CHIMP_MANGONEL, 0, 0, 10, -61, -8, 8},  // the arc stays at 8
          Case{CHIMP_BALLISTA, 4, 0, 100, 0, 0, 100},
          Case{CHIMP_ARAB_BALLISTA, 0, 0, 100, 0, 0, 107},
          // At a point (target type 5) the ballista scatters by its own table, the Arabian one
          // like any other engine: 1,000 gives forward -16, side -17 and -8, -37.
          Case{CHIMP_BALLISTA, 0, 5, 100, -17, -16, 87},
          Case{CHIMP_ARAB_BALLISTA, 0, 5, 100, -37, -8, 67},
          // The diagonals move by three quarters of each scatter.
          Case{CHIMP_ARCHER, 1, 0, 100, -21, -33, 67}, Case{CHIMP_CATAPULT, 3, 0, 100, 27, -39, 59},
          Case{CHIMP_CATAPULT, 4, 0, 100, -45, -8, 59}, Case{CHIMP_CATAPULT, 5, 0, 100, 39, 27, 59},
          Case{CHIMP_CATAPULT, 6, 0, 100, 8, -45, 59}, Case{CHIMP_CATAPULT, 7, 0, 100, -27, 39, 59},
          // Close by both scatters halve; closer than the forward scatter it turns back.
          Case{CHIMP_CATAPULT, 0, 0, 100, -22, 4, 59, 10},
          Case{CHIMP_CATAPULT, 0, 0, 100, -22, -4, 59, 3}}) {
        const int32_t e = place(k.type, kX, kY, 1);
        Chimp& c = chimp_table[e];
        c.facing = int16_t(k.facing);
        c.target_type = int16_t(k.target_type);
        // Fixing the drawn value makes the scatter exact. Both cursors are noted to show below
        // which of them the call moves.
        random_table.primary_value = 1000;
        const int32_t primary_cursor = random_table.primary_cursor;
        const int32_t secondary_cursor = random_table.secondary_cursor;
        // The target lies straight south whatever the facing is, since the scatter is turned by
        // the engine's facing and not by the direction of the target.
        const int32_t tx = c.pixel_x, ty = c.pixel_y + k.distance;
        chimp_table.spread_siege_aim(e, tx, ty, k.arc);
        SCOPED_TRACE(testing::Message() << k.type << " facing " << k.facing << " target type "
                                        << k.target_type << " at " << k.distance);
        // For the catapult facing 5, three quarters of 8 and -45 are 6 and -33 after rounding
        // towards zero; 33 + 6 and 33 - 6 give the expected 39 and 27. Facing 0 uses the scatters
        // directly, -45 across and 8 along.
        EXPECT_EQ(c.aim_x - tx, k.dx);
        // At a distance of 10 the scatters halve to -22 and 4. At 3 the forward 4 is larger than
        // the distance, so its sign flips and dy becomes -4.
        EXPECT_EQ(c.aim_y - ty, k.dy);
        // The arc shifts by an amount that differs between engines and never goes below 8 in these
        // cases: the mangonel starts at 10 and ends at 8.
        EXPECT_EQ(c.aim_z, k.arc_after);
        // It reads the primary value but moves the secondary cursor.
        EXPECT_EQ(random_table.primary_value, 1000);
        EXPECT_EQ(random_table.primary_cursor, primary_cursor);
        EXPECT_NE(random_table.secondary_cursor, secondary_cursor);
        chimp_table.remove_chimp(e);
    }
}

TEST_F(ChimpCombatTest, AnEnemyLadderBesideAWallGuardIsPushedOff) {
    set_teams();
    const int32_t guard = place(CHIMP_SPEARMAN, kX, kY, 1);
    // The second argument 1 only looks for a ladder, and -1 means there is none to push. With 0
    // the ladder is really pushed.
    EXPECT_EQ(chimp_table.push_down_adjacent_ladder(guard, 1), -1);
    const int32_t friendly = place(CHIMP_LADDERMAN, kX + 1, kY, 1);
    // A friendly ladder stands next to the guard as well, so finding the southern one shows that
    // sides are compared and not just neighbours.
    chimp_table[friendly].ai_status = kLadderStanding;
    const int32_t ladder = place(CHIMP_LADDERMAN, kX, kY + 1, 2);
    chimp_table[ladder].ai_status = kLadderStanding;
    join_tribe(ladder, 6);
    const int32_t ownerless = place(CHIMP_SPEARMAN, kX + 1, kY + 2, 0);
    // A chimp of player 0 gets -1, even with the enemy ladder already standing close by.
    EXPECT_EQ(chimp_table.push_down_adjacent_ladder(ownerless, 1), -1);
    EXPECT_EQ(chimp_table.push_down_adjacent_ladder(guard, 1), 4);  // south
    EXPECT_EQ(chimp_table[ladder].dying, 0);                        // only a test
    // The return value changes its meaning with the mode: a facing when testing, 1 when a ladder
    // was pushed.
    EXPECT_EQ(chimp_table.push_down_adjacent_ladder(guard, 0), 1);
    EXPECT_EQ(chimp_table[ladder].dying, 1);
    EXPECT_EQ(chimp_table[ladder].ai_status, AI_STATUS_PUSHED_OFF);
    EXPECT_EQ(chimp_table[ladder].step_state, 1);
    // The ladderman joined tribe 6 so that this can be checked: being pushed off kills him without
    // raising the alarm.
    EXPECT_EQ(tribe_alarm(6), 0);
    EXPECT_EQ(chimp_table[friendly].dying, 0);
    // The fallen ladderman is not pushed twice.
    EXPECT_EQ(chimp_table.push_down_adjacent_ladder(guard, 1), -1);
}

}  // namespace

namespace {

TEST_F(ChimpCombatTest, AnAggressiveTribesFighterChasesTheNearestEnemyInRange) {
    set_teams();
    struct Case {
        int32_t stance, enemy_dx;
        bool chases;
    };
    // Stance 2 chases at 12 tiles but not at 30. Stance 1 already refuses at 12, and stance 0 lets
    // an enemy pass even at 3.
    for (const Case& k :
         {Case{2, 12, true}, Case{1, 12, false}, Case{0, 3, false}, Case{2, 30, false}}) {
        SCOPED_TRACE(testing::Message() << "stance " << k.stance << " at " << k.enemy_dx);
        uint8_t* tribe = tribe_table.stored_row(9);
        const int16_t in_use = 2, stance = int16_t(k.stance);
        std::memcpy(tribe + 24, &in_use, 2);
        // The stance lies at offset 1548 of the tribe row. It is written again for each case,
        // since all of them share row 9.
        std::memcpy(tribe + 1548, &stance, 2);
        const int32_t me = place(CHIMP_MACEMAN, kX, kY, 1);
        const int32_t enemy = place(CHIMP_ARCHER, kX + k.enemy_dx, kY, 2);
        tick();
        // pursue_enemies works from the stored list, so the list must be built after the enemy has
        // come alive and before the call.
        chimp_table.rebuild_player_enemy_list(1);
        Chimp& c = chimp_table[me];
        // Set after the tick, so that the tick cannot start the chase first and the result belongs
        // to the explicit call alone.
        c.tribe = 9;
        c.fighter = 1;
        c.pursuit_allowed = 1;
        chimp_table.pursue_enemies(me);
        EXPECT_EQ(c.prey, k.chases ? enemy : 0);
        // The chase is recorded at both ends: prey on the hunter and hunted_by on the victim. Code
        // that ends a chase has to keep the two in step.
        EXPECT_EQ(chimp_table[enemy].hunted_by, k.chases ? 1 : 0);
        if (k.chases) {
            EXPECT_EQ(c.ai_status, AI_STATUS_WALK);
            EXPECT_LT(c.look_4_enemy, -50);
            EXPECT_EQ(c.guard_x, kX);  // it comes back here afterwards
            // The walk may end beside the enemy rather than on his tile, so a gap of up to two
            // tiles is accepted.
            EXPECT_LE(std::abs(c.destination_x - (kX + k.enemy_dx)), 2);
        }
        chimp_table.remove_chimp(me);
        chimp_table.remove_chimp(enemy);
    }
}

}  // namespace

namespace {

TEST_F(ChimpCombatTest, EnginesCountTheCrewTheyStillNeed) {
    struct Case {
        int32_t type, crew, random, missing;
    };
    // The answer is the full crew less the men present. A trebuchet wants 3, so one man leaves 2
    // missing; a tower or ram wants 4, a shield 1. The other engines here want 2, and a type that
    // is no engine answers 0.
    for (const Case& k : {
             Case{CHIMP_TREBUCHET, 1, 0, 2},
             Case{CHIMP_SIEGE_TENT, 1, 2, 2},  // bit 1 of its random word asks for a third
             Case{CHIMP_SIEGE_TENT, 1, 1, 1},
             Case{CHIMP_CATAPULT, 0, 0, 2},
             Case{CHIMP_MANGONEL, 2, 0, 0},
             Case{CHIMP_BALLISTA, 1, 0, 1},
             Case{CHIMP_ARAB_BALLISTA, 0, 0, 2},
             Case{CHIMP_SIEGE_TOWER, 1, 0, 3},
             Case{CHIMP_BATTERING_RAM, 0, 0, 4},
             Case{CHIMP_PORTABLE_SHIELD, 0, 0, 1},
             Case{CHIMP_ARCHER, 0, 0, 0},
         }) {
        const int32_t e = place(k.type, kX, kY, 1);
        chimp_table[e].crew = int16_t(k.crew);
        // Only the siege tent's cases use this. A value of 2 has bit 1 set and asks for three men;
        // a value of 1 has only bit 0 set and leaves the need at two.
        chimp_table[e].random = k.random;
        EXPECT_EQ(chimp_table.siege_engine_crew_missing(e), k.missing)
            << k.type << " crew " << k.crew;
        chimp_table.remove_chimp(e);
    }
}

// Troop points by type: swordsman 30, archer 5, maceman 10, spearman 4.
TEST_F(ChimpCombatTest, TroopPointsNearHomeByOwner) {
    set_teams();
    net_session.computer_slots[3] = 1;  // player 3 is the computer's
    // Being the computer's matters for player 3 below: his macemen count as a threat only when
    // they are marching on the player concerned.
    net_session.slot_player_ids[3] = kNoPlayerId;
    players[1].key_structures[8].x = kX;
    players[1].key_structures[8].y = kY;
    // Sixty tiles is the last distance that counts; the next swordsman stands at 61 and earns no
    // points, though he is still listed.
    const int32_t at_reach = place(CHIMP_SWORDSMAN, kX + 60, kY, 2);
    const int32_t beyond = place(CHIMP_SWORDSMAN, kX, kY + 61, 2);
    const int32_t archer = place(CHIMP_ARCHER, kX - 10, kY, 2);
    const int32_t coming = place(CHIMP_MACEMAN, kX + 5, kY + 5, 3);
    const int32_t passing = place(CHIMP_MACEMAN, kX + 6, kY + 5, 3);
    const int32_t lord = place(CHIMP_LORD, kX + 7, kY + 5, 2);
    const int32_t ram = place(CHIMP_BATTERING_RAM, kX + 8, kY + 8, 2);
    const int32_t tower = place(CHIMP_SIEGE_TOWER, kX + 12, kY + 8, 2);
    const int32_t guard = place(CHIMP_SPEARMAN, kX + 1, kY, 1);
    const int32_t far_guard = place(CHIMP_SPEARMAN, kX + 61, kY + 61, 1);
    tick();
    for (int32_t r : {at_reach, beyond, archer, coming, passing, guard, far_guard})
        chimp_table[r].fighter = 1;
    // The lord's flag is cleared on purpose: he is counted in the return value without it.
    chimp_table[lord].fighter = 0;
    chimp_table[coming].ai_target_player = 1;
    chimp_table[passing].ai_target_player = 2;
    // Five flagged fighters and the lord make six. The ram is listed too but is no fighter, so the
    // list holds seven.
    EXPECT_EQ(chimp_table.rebuild_player_enemy_list(1), 6);  // the lord among the fighters
    const PlayerRecord& rec = players[1];
    const std::set<int32_t> listed(rec.enemy_list.begin(),
                                   rec.enemy_list.begin() + rec.enemy_count);
    EXPECT_EQ(listed, (std::set<int32_t>{at_reach, beyond, archer, coming, passing, lord, ram}));
    EXPECT_FALSE(listed.count(tower));  // an engine without crew is no enemy, a ram still is
    EXPECT_EQ(rec.enemy_points_by_owner[2], 35);  // at 60 tiles and the archer
    EXPECT_EQ(rec.enemy_points_by_owner[3], 10);  // only the one marching on this player
    EXPECT_EQ(rec.enemy_pressure, 45);
    // The swordsman's 30 and the marching maceman's 10; the archer's 5 make up the difference to
    // the total of 45.
    EXPECT_EQ(rec.enemy_melee_pressure, 40);
    // Only the guard next to the home counts. The second spearman is 61 tiles off in both
    // directions and adds nothing.
    EXPECT_EQ(rec.home_defence_points, 4);

    // In a network game an empty slot keeps no list.
    net_session.net_mode = NET_MODE_NETWORK;
    net_session.slot_player_ids[1] = 1;
    net_session.slot_player_ids[2] = kNoPlayerId;
    // With no player id and no computer flag slot 2 is empty. Both must be cleared, since either
    // one would make it a player.
    net_session.computer_slots[2] = 0;
    // The 2 is not a number of listed enemies, as the list is empty. Callers should read
    // enemy_count for that.
    EXPECT_EQ(chimp_table.rebuild_player_enemy_list(2), 2);
    EXPECT_EQ(players[2].enemy_count, 0);
    EXPECT_EQ(players[2].enemies, 0);
}

TEST_F(ChimpCombatTest, BrokenEnemyListEntriesAreSkipped) {
    set_teams();
    const int32_t me = place(CHIMP_MACEMAN, kX, kY, 1);
    const int32_t first = place(CHIMP_PEASANT, kX + 3, kY, 2);
    const int32_t second = place(CHIMP_PEASANT, kX + 5, kY, 2);
    tick();
    chimp_table.rebuild_player_enemy_list(1);
    PlayerRecord& rec = players[1];
    ASSERT_EQ(rec.enemy_count, 2);
    ASSERT_EQ(rec.enemy_list[0], first);
    // Taken while the list is still whole, so it is the distance to the first peasant, three tiles
    // away. The last check compares against it.
    const int32_t near = chimp_table.pursue_enemies(me);
    // A stored list may hold rows outside the table and a count beyond the list.
    rec.enemy_list[0] = -3;
    // Slot 2 lies just past the two real entries and is reached only because the count is raised
    // next. The list then mixes a negative row, a good one and one too large.
    rec.enemy_list[2] = 30000;
    rec.enemy_count = 1 << 20;
    // The count of 1 << 20 has to be cut to the size of the list before the loop, or the search
    // would read far beyond it. Five tiles of 8 pixels give the 40.
    EXPECT_EQ(chimp_table.nearest_enemy_distance(me), 40);  // five tiles to the second
    rec.enemy_count = -5;
    // A negative count is treated as an empty list, and 10000 is the answer when no enemy is
    // found.
    EXPECT_EQ(chimp_table.nearest_enemy_distance(me), 10000);
    // The chase measures past the broken entries to the second peasant.
    rec.enemy_count = 3;
    // Both peasants stand in the same row of tiles as the maceman, so the distance has no y part.
    EXPECT_EQ(chimp_table.pursue_enemies(me),
              chimp_distance(chimp_table[second].pixel_x - chimp_table[me].pixel_x, 0));
    EXPECT_LT(near, chimp_table.pursue_enemies(me));
}

}  // namespace

}  // namespace chimp_combat_test
