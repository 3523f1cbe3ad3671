// A load's upgrade of the chimp rows: the per-type words every load takes again, what the
// program's own files keep as the running game left it, and each older version's fix-up.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

constexpr int32_t kCurrent = 172;

class ChimpUpgradeTest : public ChimpTest {
protected:
    static int32_t live(int32_t type, int32_t x, int32_t player = 1) {
        const int32_t row = place(type, x, kY, player);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
};

// Every load takes the enemy look from the type and drops a stale order wait and another type's
// rope lift; a file of this version keeps the delays, facings and hit points the game gave, an
// older one takes them from the type, an unwounded chimp only.
TEST_F(ChimpUpgradeTest, EveryLoadRefreshesTheTypesWordsAndAnOlderOneItsPaceAndHitPoints) {
    for (const int32_t version : {kCurrent, kCurrent - 1}) {
        const int32_t drunkard = live(CHIMP_DRUNKARD, kX);
        const int32_t lord = live(CHIMP_LORD, kX + 1);
        const int32_t wounded = live(CHIMP_PIKEMAN, kX + 2);
        Chimp& d = chimp_table[drunkard];
        Chimp& l = chimp_table[lord];
        Chimp& w = chimp_table[wounded];
        d.base_move_delay = 8;  // his stagger
        d.facing = 15;
        d.looks_for_enemies = 0;
        d.order_wait = 3;
        d.rope_progress = 9;
        l.hps = l.max_hps = 300000;  // a strong computer lord
        w.max_hps = 99999;
        w.hps = 100;
        chimp_table.upgrade_chimps(version, kCurrent);
        const bool current = version == kCurrent;
        EXPECT_EQ(d.base_move_delay, current ? 8 : chimp_type(CHIMP_DRUNKARD).base_move_delay);
        EXPECT_EQ(d.facing, current ? 15 : 4);
        EXPECT_EQ(d.looks_for_enemies, 1);
        EXPECT_EQ(d.order_wait, 0);
        EXPECT_EQ(d.rope_progress, 0);
        EXPECT_EQ(l.max_hps, current ? 300000 : chimp_type(CHIMP_LORD).max_hps);
        EXPECT_EQ(l.hps, l.max_hps);
        EXPECT_EQ(l.hp_percent, 100);
        EXPECT_EQ(w.hps, 100) << "a wounded chimp keeps his hit points";
        EXPECT_EQ(w.max_hps, 99999);
        for (const int32_t row : {drunkard, lord, wounded})
            chimp_table.remove_chimp(row);
    }
}

// A file of version 100 runs the version-100 fix-up, then every later threshold.
TEST_F(ChimpUpgradeTest, AVersionHundredFileRunsEveryFixUpInTurn) {
    structure_table.construct();
    const int32_t hut = 9;
    structure_table[hut].state = STRUCT_STATE_FINISHED;
    const int32_t cutter = live(CHIMP_WOODCUTTER, kX);
    const int32_t cow = live(CHIMP_COW, kX + 1);
    const int32_t catapult = live(CHIMP_CATAPULT, kX + 2);
    const int32_t crewman = live(CHIMP_ENGINEER, kX + 3);
    const int32_t removed = place(CHIMP_PEASANT, kX + 4, kY);
    Chimp& c = chimp_table[cutter];
    c.work_structure = hut;
    c.colour = 3;
    c.target_chimp = 11;
    c.target_serial = 0x10022;
    c.behaviour_984 = 5;
    chimp_table[cow].crew = 77;
    chimp_table[catapult].ammunition = 3;
    chimp_table[catapult].crew = 1;
    chimp_table[catapult].crew_rows[0] = int16_t(crewman);
    chimp_table[catapult].crew_serials[0] = chimp_table[crewman].serial;
    chimp_table[crewman].ai_status = 7;
    chimp_table[removed].status = CHIMP_STATUS_REMOVE;
    chimp_table[removed].cast_out = 1;
    chimp_table.upgrade_chimps(100, kCurrent);
    EXPECT_EQ(structure_table[hut].linked_chimp, cutter);
    EXPECT_EQ(structure_table[hut].linked_chimp_serial, c.serial);
    EXPECT_EQ(c.pen_structure, hut);
    EXPECT_EQ(c.colour, 0);
    EXPECT_EQ(c.target_x, 11);
    EXPECT_EQ(c.target_y, 0x22);
    EXPECT_EQ(c.behaviour_984, 0);
    EXPECT_EQ(chimp_table[cow].crew, 0);
    EXPECT_EQ(chimp_table[catapult].ammunition, 20);
    EXPECT_EQ(chimp_table[crewman].ai_status, 5) << "the crew waits inside";
    EXPECT_EQ(chimp_table[removed].cast_out, 0);

    // A file of version 160 is past those thresholds but not the crew's.
    const int32_t later = live(CHIMP_COW, kX + 5);
    chimp_table[later].crew = 77;
    chimp_table[crewman].ai_status = 7;
    chimp_table.upgrade_chimps(160, kCurrent);
    EXPECT_EQ(chimp_table[later].crew, 77);
    EXPECT_EQ(chimp_table[crewman].ai_status, 5);
}

// Before version 169 a network game's computer lord takes his look, and his strength when he is
// unwounded; outside network games nothing changes.
TEST_F(ChimpUpgradeTest, AnOldNetworkGamesComputerLordTakesHisLookAndStrength) {
    net_session.slot_player_ids[2] = kNoPlayerId;
    net_session.computer_slots[2] = 1;
    players[2].ai_lord = 5;  // look 5, strength 200 %
    for (const int32_t net_mode : {NET_MODE_SINGLE, NET_MODE_NETWORK}) {
        net_session.net_mode = net_mode;
        const int32_t whole = live(CHIMP_LORD, kX, 2);
        const int32_t hurt = live(CHIMP_LORD, kX + 1, 2);
        chimp_table[hurt].hps = 1000;
        chimp_table.upgrade_chimps(168, kCurrent);
        const int32_t full = chimp_type(CHIMP_LORD).max_hps;
        const bool network = net_mode == NET_MODE_NETWORK;
        EXPECT_EQ(chimp_table[whole].lord_look, network ? 5 : 0);
        EXPECT_EQ(chimp_table[whole].max_hps, network ? 2 * full : full);
        EXPECT_EQ(chimp_table[whole].hps, chimp_table[whole].max_hps);
        EXPECT_EQ(chimp_table[hurt].lord_look, network ? 5 : 0);
        EXPECT_EQ(chimp_table[hurt].hps, 1000);
        EXPECT_EQ(chimp_table[hurt].max_hps, full);
        chimp_table.remove_chimp(whole);
        chimp_table.remove_chimp(hurt);
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

}  // namespace
