// Gates against the troops on them and the enemies near them, forcing gates open or shut, the
// panels' gate and drawbridge commands, and the killing pit.
#include <gtest/gtest.h>

#include <vector>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kGateX = 200, kGateY = 200, kGateSide = 5;

// Gives each test a finished main gate of player 1 with a finished drawbridge touching it. Tests
// put chimps on the map and run single watch ticks through watch_at, so the gate's own handler
// never animates in between and commands can be read as the watch left them.
class GatesTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        // Each player is on a team of his own, so any two different players are enemies.
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        gate = place(1, STRUCT_GATE_MAIN, kGateX, kGateY, kGateSide, 80);
        structure_table[gate].state = STRUCT_STATE_FINISHED;
        // The watch's periodic checks are offset by this number; 0 puts them on known turns, which
        // the tests below rely on.
        structure_table[gate].random = 0;
        // The drawbridge before it, beside the gate's footprint.
        bridge = place(1, STRUCT_DRAWBRIDGE, kGateX, kGateY + kGateSide, kGateSide);
        structure_table[bridge].state = STRUCT_STATE_FINISHED;
    }

    // A fighter of the player at tile (x, y), alive and standing there.
    static int32_t fighter(int32_t player, int32_t type, int32_t x, int32_t y) {
        // Positions are given in pixels, 8 to a tile.
        const int32_t c = chimp_table.create_chimp(player, player, x * 8, y * 8, 8, type);
        chimp_table[c].status = CHIMP_STATUS_ALIVE;
        chimp_table[c].fighter = 1;
        return c;
    }

    // Runs the gate's watch at the tick of the turn.
    void watch_at(int32_t turn) const {
        game_session.turn = turn;
        // gate_watch takes no argument and works on current_structure, so both globals have to be
        // set before each call.
        current_structure = gate;
        structure_table.gate_watch();
    }

    Structure& g() const { return structure_table[gate]; }
    int32_t gate = 0, bridge = 0;
};

TEST_F(GatesTest, TroopPointsAreTheListedOnesAndNothingElse) {
    struct Case {
        int32_t type, points;
    };
    // The last three types stand for those without points; a lord counts for nothing here.
    for (const Case& k :
         {Case{CHIMP_ARCHER, 5}, Case{CHIMP_XBOWMAN, 10}, Case{CHIMP_SPEARMAN, 4},
          Case{CHIMP_PIKEMAN, 10}, Case{CHIMP_MACEMAN, 10}, Case{CHIMP_SWORDSMAN, 30},
          Case{CHIMP_KNIGHT, 35}, Case{CHIMP_LADDERMAN, 1}, Case{CHIMP_ENGINEER, 5},
          Case{CHIMP_TUNNELER, 5}, Case{CHIMP_MONK, 8}, Case{CHIMP_CATAPULT, 25},
          Case{CHIMP_PEASANT, 0}, Case{CHIMP_WOLF, 0}, Case{CHIMP_LORD, 0}}) {
        EXPECT_EQ(SiegeAi::troop_points_of_type(k.type), k.points) << k.type;
    }
}

// An enemy is measured from the gate's origin in pixels along the larger axis; a chimp stands
// in the middle of his tile, 4 pixels in.
TEST_F(GatesTest, AnEnemyNearShutsTheGateAndItOpensAfterTheAlarm) {
    struct Case {
        const char* what;
        int32_t type, dx, dy, player;
        bool shuts;
    };
    // The two distances east bracket the range: 24 tiles is 24 * 8 + 4 = 196 pixels and shuts the
    // gate, 25 tiles is 204 and does not. The northern one is 188 pixels on y and 84 on x, so only
    // the 188 counts.
    for (const Case& k : {
             Case{"24 tiles east", CHIMP_MACEMAN, 24, 0, 2, true},
             Case{"24 tiles north, diagonal less", CHIMP_MACEMAN, 10, -24, 2, true},
             Case{"25 tiles east", CHIMP_MACEMAN, 25, 0, 2, false},
             Case{"a wolf", CHIMP_WOLF, 3, 0, 2, false},
             Case{"an ally's troop", CHIMP_MACEMAN, 3, 0, 1, false},
         }) {
        SCOPED_TRACE(k.what);
        chimp_table.clear();
        // States are 0 open, 1 closing, 2 shut and 3 opening; commands are 10 shut, 11 open and 12
        // nothing pending. Starting from 12 means that a 10 read afterwards came from this watch
        // tick.
        g().gate_state = 0, g().gate_command = 12, g().gate_timer = 0, g().enemy_alarm = 0;
        structure_table[bridge].bridge_state = 0, structure_table[bridge].bridge_command = 12;
        fighter(k.player, k.type, kGateX + k.dx, kGateY + k.dy);
        // The list has to be rebuilt after the chimp table was cleared and refilled, so that it
        // holds this case's chimp and no earlier one.
        chimp_table.rebuild_player_enemy_list(1);
        watch_at(50);  // the gate's 50-tick phase with random 0
        EXPECT_EQ(g().gate_command, k.shuts ? 10 : 12);
        EXPECT_EQ(g().enemy_alarm, k.shuts ? 1200 : 0);
        // The drawbridge in front gets the same order as its gate.
        EXPECT_EQ(structure_table[bridge].bridge_command, k.shuts ? 10 : 12);
    }
    // Shut, the enemy gone: it opens once the 1,200-tick alarm has run down, at its phase.
    chimp_table.clear();
    fighter(2, CHIMP_MACEMAN, kGateX + 60, kGateY);  // still an enemy, far off
    chimp_table.rebuild_player_enemy_list(1);
    g().gate_state = 2, g().gate_command = 12, g().enemy_alarm = 1200;
    structure_table[bridge].bridge_state = 2;
    int32_t turn = 51;
    // Turns 51 to 1249 are 1,199 ticks, which leaves 1 of the alarm. The phase ticks passed on the
    // way, such as 100 and 1200, must not open the gate.
    for (; turn < 51 + 1199; ++turn)
        watch_at(turn);
    EXPECT_EQ(g().enemy_alarm, 1);
    EXPECT_EQ(g().gate_command, 12);
    // The upper limit only ends the loop if the gate never opens.
    for (; g().gate_command == 12 && turn < 1400; ++turn)
        watch_at(turn);
    // The loop adds one after the opening tick, hence the minus one. On turn 1250 the alarm goes
    // from 1 to 0 and the gate opens in the same tick, so the countdown comes before the phase
    // check; otherwise it would wait until 1300.
    EXPECT_EQ(turn - 1, 1250);  // the first phase tick after the alarm ended
    EXPECT_EQ(g().gate_command, 11);
    EXPECT_EQ(structure_table[bridge].bridge_command, 11);
}

TEST_F(GatesTest, TroopsOnTheGateCaptureIt) {
    struct Soldier {
        int32_t player, type;
    };
    struct Case {
        const char* what;
        std::vector<Soldier> on_gate;
        int32_t captured_before, captured_after, command;
    };
    // The results fit the troop points tested above: 30 beats 4, two tens go to player 2, and a
    // ladderman's single point is enough for a capture. With the owner's troops and an enemy's
    // both there, even 5 against 35, nothing changes hands. A captured_by of 0 means the owner
    // holds the gate.
    for (const Case& k : {
             Case{"the stronger of two enemies",
                  {{2, CHIMP_SPEARMAN}, {3, CHIMP_SWORDSMAN}},
                  0,
                  3,
                  11},
             Case{"a tie goes to the lower player",
                  {{3, CHIMP_MACEMAN}, {2, CHIMP_PIKEMAN}},
                  0,
                  2,
                  11},
             Case{"no points: the owner's", {{2, CHIMP_LADDERMAN}, {2, CHIMP_PEASANT}}, 0, 2, 11},
             Case{"defended and attacked keeps the captor",
                  {{1, CHIMP_ARCHER}, {2, CHIMP_KNIGHT}},
                  3,
                  3,
                  12},
             Case{"the owner's alone frees it", {{1, CHIMP_ARCHER}}, 3, 0, 12},
             Case{"nobody on it", {}, 0, 0, 12},
         }) {
        SCOPED_TRACE(k.what);
        chimp_table.clear();
        g().captured_by = int16_t(k.captured_before);
        g().gate_command = 12;
        int32_t x = kGateX;
        for (const Soldier& s : k.on_gate) {
            // Each soldier gets the next tile along the gate's second row, so all stand inside its
            // 5 by 5 footprint.
            const int32_t c = fighter(s.player, s.type, x++, kGateY + 1);
            // The helper makes everyone a fighter, which a peasant is not.
            if (s.type == CHIMP_PEASANT) chimp_table[c].fighter = 0;
        }
        watch_at(5);  // the gate's 10-tick phase with random 0
        EXPECT_EQ(g().captured_by, k.captured_after);
        EXPECT_EQ(g().gate_command, k.command);
    }
}

// A lord's attack opens his gates for a while; without a human at his seat only the attack keeps
// that hold, and once it is over the gate is his watch's again.
TEST_F(GatesTest, ALordsAttackHoldsHisGatesOpen) {
    // The hold tested here depends on the attack only while no human sits in the slot, so the test
    // is pointless if one does.
    ASSERT_FALSE(net_session.slot_has_human(1));
    g().gate_state = 2;
    players[1].ai_attack_state = AI_ATTACK_GATHER;
    structure_table.open_player_gates(1);
    // A positive gate_timer is a hold that each watch tick shortens by one.
    EXPECT_EQ(g().gate_timer, 2500);
    watch_at(7);
    EXPECT_EQ(g().gate_timer, 2499) << "held while he attacks";
    players[1].ai_attack_state = AI_ATTACK_IDLE;
    watch_at(8);
    // Once the attack is over the hold is dropped at once, not counted down from 2499.
    EXPECT_EQ(g().gate_timer, 0);
}

TEST_F(GatesTest, ForcingGatesShutAndPuttingThemBack) {
    const int32_t inner = place(2, STRUCT_GATE_INNER, 250, 200, 4, 81);
    const int32_t wood = place(2, STRUCT_GATE_WOOD, 260, 200, 3, 80);
    structure_table[inner].gate_state = 0;
    g().gate_state = 2;
    structure_table[wood].gate_state = 0;
    // Mode 1 forces gates shut, 2 forces them open and 0 puts them back. The two gates belong to
    // different players and start in different states, so both the reach and the memory of each
    // gate are tested.
    structure_table.set_all_gates(1);
    EXPECT_EQ(g().gate_state, 2);
    EXPECT_EQ(structure_table[inner].gate_state, 2);
    EXPECT_EQ(structure_table[wood].gate_state, 0);  // wooden gates are left alone
    structure_table.set_all_gates(0);
    // Each gate gets back its own earlier state: this one was already shut before the forcing and
    // stays shut, while the inner one opens again.
    EXPECT_EQ(g().gate_state, 2);
    EXPECT_EQ(structure_table[inner].gate_state, 0);
    // Forcing open must remember states as well, so the main gate goes from 2 to 0 and back to 2.
    structure_table.set_all_gates(2);
    EXPECT_EQ(g().gate_state, 0);
    structure_table.set_all_gates(0);
    EXPECT_EQ(g().gate_state, 2);
    EXPECT_EQ(structure_table[inner].gate_state, 0);
}

TEST_F(GatesTest, PanelCommandsNeedTheSerialAndTheType) {
    const int32_t serial = g().serial;
    g().gate_state = 0, g().enemy_alarm = 300;
    // The serial tells whether the row still holds the structure the panel was showing, since rows
    // are reused.
    structure_table.command_gate(gate, 10, serial + 1);
    EXPECT_EQ(g().enemy_alarm, 300) << "a stale serial changes nothing";
    structure_table.command_gate(gate, 10, serial);
    EXPECT_EQ(g().gate_command, 10);
    // A timer of -1 keeps the gate watch from giving commands, so the player's order stands; the
    // running alarm is dropped with it.
    EXPECT_EQ(g().gate_timer, -1);
    EXPECT_EQ(g().enemy_alarm, 0);
    EXPECT_EQ(structure_table[bridge].bridge_command, 10);
    // The drawbridge's button opens the shut gate behind it for a while.
    g().gate_state = 2;
    structure_table[bridge].bridge_state = 2;
    structure_table.command_drawbridge(bridge, 11, structure_table[bridge].serial);
    EXPECT_EQ(structure_table[bridge].bridge_command, 11);
    EXPECT_EQ(g().gate_command, 11);
    // Opened through the drawbridge the gate gets a limited hold of 600, not the lasting -1 of its
    // own button.
    EXPECT_EQ(g().gate_timer, 600);
    // The serial is right this time, so only the type check can refuse the command.
    structure_table.command_drawbridge(gate, 10, serial);  // not a drawbridge
    EXPECT_EQ(g().bridge_command, 0);
}

TEST_F(GatesTest, AKillingPitSpringsOnceOnAnEnemy) {
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    const int32_t pit = place(1, STRUCT_KILLING_PIT, 150, 150, 1);
    struct Case {
        const char* what;
        int32_t player, type, hps;
        // Applied after the chimp is set up, to turn it into the special case.
        void (*change)(Chimp&);
        int32_t hps_after;
        bool springs;
    };
    const auto none = [](Chimp&) {};
    // The knight loses 18000 of his 20000 and keeps 2000; the archer's 5000 is less than that and
    // stops at 0, not below. The other four stand on the same tile and must neither be hurt nor
    // use up the pit.
    for (const Case& k : {
             Case{"an enemy's knight lives", 2, CHIMP_KNIGHT, 20000, none, 2000, true},
             Case{"an enemy's archer dies", 2, CHIMP_ARCHER, 5000, none, 0, true},
             Case{"a trader", 2, CHIMP_TRADER, 5000, none, 5000, false},
             Case{"an animal", 0, CHIMP_DEER, 5000, [](Chimp& c) { c.ambient = 1; }, 5000, false},
             Case{"the owner's team", 1, CHIMP_ARCHER, 5000, none, 5000, false},
             Case{"the dying", 2, CHIMP_ARCHER, 5000, [](Chimp& c) { c.dying = 1; }, 5000, false},
         }) {
        SCOPED_TRACE(k.what);
        chimp_table.clear();
        // Phase 0 is a pit that is set, 1 one that has sprung; each case needs it set again.
        structure_table[pit].work_phase = 0;
        const int32_t c = fighter(k.player, k.type, 150, 150);
        Chimp& chimp = chimp_table[c];
        chimp.hps = chimp.max_hps = k.hps;
        k.change(chimp);
        // Only the chimp is passed, so the pit is found from the tile he stands on.
        structure_table.spring_killing_pit(c);
        EXPECT_EQ(chimp.hps, k.hps_after);
        EXPECT_EQ(structure_table[pit].work_phase, k.springs ? 1 : 0);
        if (k.hps_after == 0) {
            EXPECT_EQ(chimp.dying, 1);
            EXPECT_EQ(chimp.ai_status, AI_STATUS_KILLED);
        }
        if (k.springs) {
            // The percentage has to follow the loss: 2000 * 100 / 20000 = 10 for the knight and 0
            // for the archer.
            EXPECT_EQ(chimp.hp_percent, k.hps_after * 100 / k.hps);
        }
    }
    // Sprung, it catches nobody else until its handler sets it again.
    chimp_table.clear();
    structure_table[pit].work_phase = 0;
    structure_table.spring_killing_pit(fighter(2, CHIMP_ARCHER, 150, 150));
    ASSERT_EQ(structure_table[pit].work_phase, 1);
    const int32_t second = fighter(2, CHIMP_KNIGHT, 150, 150);
    chimp_table[second].hps = 20000;
    structure_table.spring_killing_pit(second);
    EXPECT_EQ(chimp_table[second].hps, 20000);
}

TEST_F(GatesTest, AfterLoadingGatesAndKeepsGetTheirTileBits) {
    const int32_t wood = place(1, STRUCT_GATE_WOOD, 150, 150, 3);
    // Heights on the map are kept in a byte, so of 0x120 only the low 0x20 ends up in the tile
    // checked below.
    structure_table[wood].base_height = 0x120;
    const int32_t keep = place(1, STRUCT_KEEP2, 170, 150, 3);
    const size_t wood_tile = size_t(map_rows.tile_index(151, 151));
    const size_t gate_tile = size_t(map_rows.tile_index(kGateX + 1, kGateY + 1));
    const size_t keep_tile = size_t(map_rows.tile_index(171, 151));
    WorldMap& w = world_map;
    // The wooden gate's tile gets wall bits it must lose, while the main gate's tile below starts
    // without the wall bit it must gain.
    w.logic_layer[wood_tile] |= LOGIC_WALL | LOGIC_WOODEN_WALL | LOGIC_STRUCTURE_BLOCK;
    w.logic_layer[gate_tile] = LOGIC_STRUCTURE_BLOCK;
    w.logic_layer[keep_tile] = LOGIC_STRUCTURE_BLOCK;
    // The five high bits are set so that a restore writing the whole byte, not just the owner's
    // three bits, would show.
    w.owner_layer[gate_tile] = 0xf8;
    structure_table.restore_gate_tiles();
    structure_table.restore_keep_tiles();
    EXPECT_EQ(w.logic_layer[wood_tile] & (LOGIC_WALL | LOGIC_WOODEN_WALL | LOGIC_STRUCTURE_BLOCK),
              0u);
    EXPECT_NE(w.logic_layer[wood_tile] & LOGIC_STRUCTURE, 0u);
    EXPECT_EQ(w.height_layer[wood_tile], 0x20);
    // An exact comparison: the main gate's tile becomes wall and nothing else, so the block bit
    // has to go too.
    EXPECT_EQ(w.logic_layer[gate_tile], LOGIC_WALL);
    EXPECT_EQ(w.owner_layer[gate_tile], 0xf8);  // owner 1 is 0 in the low three bits
    EXPECT_EQ(w.logic_layer[keep_tile], LOGIC_STRUCTURE);
    (void)keep;
}

}  // namespace
