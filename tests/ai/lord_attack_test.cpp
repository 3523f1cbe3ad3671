// A lord's choice of whom to attack, when his army sets out, and the states of his attack.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/ai/lord_war_fixture.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Seats five lords and keeps each one's chimp row in `lords`, so that a test can kill a lord by
// setting `dying` on that row. Player 1 is the lord under test. The tests write his record and his
// numbered settings directly, call one decision of `ai_lords`, and read the result back from the
// same record.
class LordAttackTest : public LordWarTest {
protected:
    void SetUp() override {
        LordWarTest::SetUp();
        // Players 2..4 at 30, 20 and 20 tiles; player 5 on the lord's own team.
        lords[1] = seat(1, SK_WOLF, kMid, kMid);
        lords[2] = seat(2, 0, kMid + 30, kMid);
        // Players 3 and 4 stand at the same distance from player 1 on different axes, which gives
        // the nearest rule a tie to break.
        lords[3] = seat(3, SK_RAT, kMid, kMid + 20);
        lords[4] = seat(4, 0, kMid - 20, kMid);
        // Nearer to player 1 than any enemy, so a distance rule that forgot about teams would pick
        // him.
        lords[5] = seat(5, SK_PIG, kMid + 5, kMid + 5);
        for (int32_t p = 1; p <= 5; ++p)
            players.game_state.team_of_player[size_t(p)] = p;
        // Has to follow the loop, which gives every player a team of his own and would put player
        // 5 back on team 5.
        players.game_state.team_of_player[5] = 1;
    }
    // Indexed by player number, so entry 0 stays unused, and the entries of players who were not
    // seated stay 0.
    std::array<int32_t, 9> lords{};  // each player's lord chimp
};

// The rule comes from int 168 of the lord's settings. Gold, people, distance and human slots are
// arranged so that the rules give different winners, and two of the cases are ties that go to the
// higher player number.
TEST_F(LordAttackTest, TheTargetRuleKeepsTheBestAndLaterPlayersWinTies) {
    for (int32_t p = 1; p <= 5; ++p)
        players[p].goods[GOODS_GOLD] = 0;
    players[2].goods[GOODS_GOLD] = 700;
    players[3].goods[GOODS_GOLD] = 700;
    players[5].goods[GOODS_GOLD] = 9000;  // an ally, never a target
    players[4].pop = 1;                   // 5 + 2 x 20: the weakest by the formula
    // Player 3 stands as near as player 4, so between those two it is the people, 30 against 1,
    // that decide who is weakest.
    players[2].pop = players[3].pop = 30;
    // A slot holding -1 has no human in it. Filling them all first leaves player 2 as the one
    // candidate of rule 4, and filling them again further down leaves that rule with none.
    net_session.slot_player_ids.fill(-1);
    net_session.slot_player_ids[2] = 77;  // player 2 is the only human of another team
    struct Case {
        const char* what;
        int32_t rule, expect;
    } cases[] = {
        {"richest: 3 ties with 2 and comes later", 0, 3},   {"weakest", 1, 4},
        {"nearest: 3 and 4 at 20, 4 later", 2, 4},          {"nearest human", 4, 2},
        {"no lord uses rule 3: the nearest instead", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_int(1, 168, c.rule);
        // Both fields are cleared for every case, so that the choice of the case before cannot
        // pass for a new one.
        players[1].ai_target_player = players[1].ai_last_target = 0;
        ai_lords.choose_attack_target(1);
        EXPECT_EQ(players[1].ai_target_player, c.expect);
        EXPECT_EQ(players[1].ai_last_target, c.expect);
    }
    // Rule 4 without human enemies falls back to the nearest.
    net_session.slot_player_ids.fill(-1);
    set_int(1, 168, 4);
    ai_lords.choose_attack_target(1);
    EXPECT_EQ(players[1].ai_target_player, 4);
    // Nobody left: the target stays as it was.
    for (int32_t p : {2, 3, 4})
        chimp_table[lords[size_t(p)]].dying = 1;
    // The ally is now the one other lord alive and he is no candidate, so the search finds nobody
    // and writes nothing.
    ai_lords.choose_attack_target(1);
    EXPECT_EQ(players[1].ai_target_player, 4);
}

// An ally's order is looked at before rule 2, the nearest enemy. An order to attack names the
// target, an order to help sets the target to 0, and an order from a dead ally is dropped.
TEST_F(LordAttackTest, AnAllysOrdersComeBeforeTheRule) {
    PlayerRecord& r = players[1];
    set_int(1, 168, 2);
    r.ai_ally = 5;
    r.ai_ally_order = ALLY_ORDER_ATTACK;
    // Player 2 is the farthest enemy at 30 tiles, so the nearest rule could not have chosen him
    // and the result must come from the order.
    r.ai_ally_target = 2;
    ai_lords.choose_attack_target(1);
    EXPECT_EQ(r.ai_target_player, 2);
    r.ai_ally_order = ALLY_ORDER_HELP;
    ai_lords.choose_attack_target(1);
    EXPECT_EQ(r.ai_target_player, 0) << "helping the ally attacks nobody";
    chimp_table[lords[5]].dying = 1;
    // One call both clears the dead ally's order and goes on to the rule, which gives player 4 by
    // the tie at 20 tiles.
    ai_lords.choose_attack_target(1);
    EXPECT_EQ(r.ai_ally_order, ALLY_ORDER_NONE) << "the ally's lord is dead";
    EXPECT_EQ(r.ai_target_player, 4);
}

// Takes the two gates of an attack in turn: first the army's size against int 125 plus
// `ai_attack_size`, then the wait for allies. Once the size gate has passed, `ai_attack_size` is 0
// and 12 men stay above the minimum of 10, so every later refusal comes from the wait.
TEST_F(LordAttackTest, TheArmyStartsAtItsSizeOrWithItsAllies) {
    PlayerRecord& r = players[1];
    r.ai_target_player = 2;
    set_int(1, 125, 10);
    r.ai_attack_size = 5;
    r.ai_attack_army = 12;
    r.ai_army_counts[0] = 0;
    players[2].troop_strength = 500;
    EXPECT_FALSE(ai_lords.should_start_attack(1)) << "12 below 10 + 5";
    players[2].troop_strength = 100;
    EXPECT_TRUE(ai_lords.should_start_attack(1)) << "a weak target: the minimum alone";
    EXPECT_EQ(r.ai_attack_size, 0);

    // Waiting for two allies while the one ally on the team is not ready.
    net_session.computer_slots.fill(0);
    net_session.computer_slots[1] = net_session.computer_slots[5] = 1;
    // The ally needs 50 men and the test gives him no army, so he is never ready by himself.
    set_int(5, 125, 50);
    r.ai_ally_wait = 2;
    r.ai_ally_wait_turns = 0;
    // In this mode the wait has a limit. The call counts the turns itself: 48 calls refuse and the
    // 49th starts the attack with no ally ready.
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    for (int32_t turn = 1; turn <= 48; ++turn)
        ASSERT_FALSE(ai_lords.should_start_attack(1));
    EXPECT_TRUE(ai_lords.should_start_attack(1)) << "gives up waiting after 48 turns";
    // The count has to start at 0 again, or the turns used up above would be carried into the next
    // mode.
    r.ai_ally_wait_turns = 0;
    // Here the same wait has no such limit: 60 refusals go well past 48, and it takes an ally who
    // is already in his siege to end it.
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    for (int32_t turn = 1; turn <= 60; ++turn)
        ASSERT_FALSE(ai_lords.should_start_attack(1));
    players[5].ai_attack_state = AI_ATTACK_SIEGE;
    EXPECT_TRUE(ai_lords.should_start_attack(1)) << "an ally at war: join him";
}

TEST_F(LordAttackTest, AttackSizesComeFromTheRandomTable) {
    PlayerRecord& r = players[1];
    set_int(1, 126, 40);
    set_int(1, 132, 30);
    set_int(1, 105, 10);
    set_int(1, 106, 20);
    r.goods[GOODS_GOLD] = 6000;
    r.ai_attack_number = 2;
    // The roll is the value modulo 100, so 150 gives 50. The test sets the value again before
    // every roll, because drawing moves the table on.
    random_table.secondary_value = 150;  // r = 50
    // The attack number goes up before the size is worked out, so the bonus uses 3 and not 2: 40 x
    // 50 / 100 + 3 x 5 = 35.
    ai_lords.count_attack(1);
    EXPECT_EQ(r.ai_attack_number, 3);
    EXPECT_EQ(r.ai_attack_size, 40 * 50 / 100 + 3 * 5) << "x 5 at 10000 gold or less";
    random_table.secondary_value = 50;
    ai_lords.roll_attack_bonus(1);
    EXPECT_EQ(r.ai_raider_bonus, 40 * 50 / 100) << "doubled at 5000 gold";
    // The bonus looks at the gold of the last target, here 499. The result is -250 / 100, which
    // integer division cuts toward zero to -2.
    r.ai_last_target = 2;
    players[2].goods[GOODS_GOLD] = 499;
    random_table.secondary_value = 50;
    ai_lords.roll_attack_bonus(1);
    EXPECT_EQ(r.ai_raider_bonus, -5 * 50 / 100) << "a poor target: a negative bonus";
    // a = 30 + 4 x 3 = 42.
    for (const auto& [roll, wait] : {std::pair{20, 2}, {21, 1}, {41, 1}, {42, 0}}) {
        // Below half of a, 21, the lord waits for two allies; from there up to a he waits for one;
        // from 42 on he waits for none. The four rolls sit on both sides of the two limits.
        random_table.secondary_value = uint16_t(roll);
        ai_lords.roll_ally_wait(1);
        EXPECT_EQ(r.ai_ally_wait, wait) << "roll " << roll;
    }
}

// One counted fighter or none means the army is spent. The men of `kind11` are halved into a
// reserve, so 10 make five and 9 make four; two fighters beside a reserve of five are spent,
// beside four they are not. Those of `kind17` count whole up to tick 12 and by eighths from tick
// 13, where 15 / 8 leaves one.
TEST_F(LordAttackTest, ASpentArmyCountsItsFightersOnly) {
    PlayerRecord& r = players[1];
    struct Case {
        const char* what;
        int32_t state, ticks, kind11, kind17, kind20, spent;
    } cases[] = {
        {"one fighter left", AI_ATTACK_SIEGE, 0, 0, 0, 1, 1},
        {"two fighters", AI_ATTACK_SIEGE, 0, 0, 0, 2, 0},
        {"few fighters, a reserve of five", AI_ATTACK_SIEGE, 0, 10, 0, 2, 1},
        {"a reserve of four is not enough", AI_ATTACK_SIEGE, 0, 9, 0, 2, 0},
        {"the reserve storms with them", AI_ATTACK_STORM, 0, 9, 0, 2, 0},
        {"archers count whole early", AI_ATTACK_SIEGE, 12, 0, 16, 0, 0},
        {"and by eighths later", AI_ATTACK_SIEGE, 13, 0, 15, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.ai_army_counts.fill(0);
        // Present in every case, so the cases that end as spent also show that forty engineers do
        // not keep an attack going.
        r.ai_army_counts[0] = 40;  // engineers never count
        r.ai_attack_state = c.state;
        r.ai_attack_ticks = c.ticks;
        r.ai_army_counts[1] = c.kind11;
        r.ai_army_counts[7] = c.kind17;
        r.ai_army_counts[10] = c.kind20;
        EXPECT_EQ(ai_lords.attack_force_spent(1), c.spent != 0);
    }
}

// One ARMY turn in the given state with the target's lord dead or alive.
class AttackStepTest : public LordAttackTest {
protected:
    // Puts player 1 into the given state against player 2 and runs one turn. It overwrites the
    // army, the ticks and the withdrawal count, so a test that wants the following turns of the
    // same attack calls `run_attack` itself. A gathering point, where the state needs one, has to
    // be set before.
    void step(int32_t state, bool target_alive, int32_t besieged = 0) {
        PlayerRecord& r = players[1];
        r.ai_target_player = 2;
        r.ai_attack_state = state;
        r.ai_besieged = besieged;
        r.ai_army_counts.fill(0);
        r.ai_army_counts[10] = 20;  // a fresh army
        r.ai_attack_ticks = 0;
        r.ai_withdraw_turns = 0;
        // Written both ways, so that a target killed by an earlier step is alive again when the
        // next one asks for it.
        chimp_table[lords[2]].dying = int16_t(target_alive ? 0 : 1);
        ai_lords.run_attack(1);
    }
};

TEST_F(AttackStepTest, TheTargetsDeathEndsTheAttackByHowFarItGot) {
    step(AI_ATTACK_MARCH, false);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_COOLDOWN) << "straight home from the march";
    set_int(1, 131, 2);  // the turn it began counts as the first
    step(AI_ATTACK_SETUP, false);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_WITHDRAW) << "lingers after a siege";
    // The step above was the first withdrawal turn and this is the second, which int 131 still
    // allows. The call after it ends the withdrawal.
    ai_lords.run_attack(1);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_WITHDRAW);
    ai_lords.run_attack(1);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_COOLDOWN) << "after int 131 turns";
}

TEST_F(AttackStepTest, ABesiegedLordGivesUpAllButTheStorm) {
    // The fields are the tile, then y, then x, the reverse of the argument order of `tile_index`.
    players[1].ai_gather_point = {map_rows.tile_index(kMid + 10, kMid), kMid, kMid + 10};
    step(AI_ATTACK_SIEGE, true, 3);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_COOLDOWN) << "aborted, then cooling down";
    // A storm may move on to other states in this turn, so the test rules out the two that would
    // mean giving up and does not name one.
    step(AI_ATTACK_STORM, true, 3);
    EXPECT_NE(players[1].ai_attack_state, AI_ATTACK_COOLDOWN);
    EXPECT_NE(players[1].ai_attack_state, AI_ATTACK_ABORT);
}

TEST_F(AttackStepTest, WithoutEnginesTheSetupWaitEndsAtOnce) {
    players[1].ai_gather_point = {map_rows.tile_index(kMid + 10, kMid), kMid, kMid + 10};
    set_int(1, 130, 30);
    step(AI_ATTACK_SETUP, true);
    // Leans on the order of the state constants: the turn may go past the siege state, and any
    // later state is fine. The setup count jumps to 101, beyond the 30 turns of int 130, which is
    // what ends the wait.
    EXPECT_GE(players[1].ai_attack_state, AI_ATTACK_SIEGE);
    EXPECT_EQ(players[1].ai_setup_turns, 101);
}

// The march on the local player brings the lord's taunt; giving the attack up brings his anger,
// unless he gives it up because his own castle is besieged.
TEST_F(AttackStepTest, TheLordTauntsAsHisArmyMarchesAndIsAngryWhenHeGivesUp) {
    // Static so that the hook below can reach it without a capture. It outlives the test body, so
    // it is emptied before use.
    static std::vector<int32_t> said;
    said.clear();
    lord_speech_hooks.queue_lord_message = [](int32_t, int32_t, int32_t message) {
        said.push_back(message);
    };
    // The target, player 2, becomes the local player, since the taunt is meant for him.
    net_session.local_slot = 2;
    const int32_t man = place(CHIMP_SWORDSMAN, kMid + 2, kMid, 1);
    group_in_slot(1, 192, {man});
    step(AI_ATTACK_GATHER, true);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_MARCH);
    ASSERT_EQ(said.size(), 1u);
    // The taunt is one of four messages in a row, so the test accepts the range and not a single
    // number.
    EXPECT_GE(said[0], LORD_MSG_TAUNT);
    EXPECT_LE(said[0], LORD_MSG_TAUNT + 3);
    said.clear();
    step(AI_ATTACK_ABORT, true, 2);
    EXPECT_TRUE(said.empty()) << "besieged at home: no anger";
    step(AI_ATTACK_ABORT, true);
    EXPECT_EQ(said, std::vector<int32_t>{LORD_MSG_ANGER});
    // The hooks are global, and one left in place would go on collecting the messages of later
    // tests.
    lord_speech_hooks = {};
}

TEST_F(AttackStepTest, TheCooldownEndsAfterTwentyTurns) {
    PlayerRecord& r = players[1];
    step(AI_ATTACK_COOLDOWN, true);
    // The step was turn 1 and the loop runs turns 2 to 19, checking before each that the cooldown
    // still holds. The call after the loop is the twentieth and brings the lord back to idle.
    for (int32_t turn = 2; turn < 20; ++turn) {
        ASSERT_EQ(r.ai_attack_state, AI_ATTACK_COOLDOWN) << "turn " << turn;
        ai_lords.run_attack(1);
    }
    ai_lords.run_attack(1);
    EXPECT_EQ(r.ai_attack_state, AI_ATTACK_IDLE);
}

// The storm sends the first group at the enemy lord and the next at one of his structures; that
// order is the lord's own, given in his tick: nothing waits in the chore queue to be refused.
TEST_F(AttackStepTest, TheStormOrdersAGroupAtAStructureAtOnce) {
    structure_table.construct();
    const int32_t quarry =
        structure_table.create_structure(2, kMid + 24, kMid, 8, STRUCT_QUARRY, 3, 0, 0);
    structure_table[quarry].state = STRUCT_STATE_FINISHED;
    // The target's list is filled by hand here; in play `ai_register_structure` fills it. The
    // storm picks its structure from this list.
    players[2].ai_structure_list[0] = int16_t(quarry);
    players[2].ai_structure_count = 1;
    players[1].ai_target_player = 2;
    const int32_t guard = place(CHIMP_SWORDSMAN, kMid + 2, kMid, 1);
    const int32_t man = place(CHIMP_MACEMAN, kMid + 3, kMid + 1, 1);
    // Slot order decides the roles: the group in slot 192 is sent at the enemy lord, the one in
    // 193 at the structure.
    const int32_t first = group_in_slot(1, 192, {guard});
    const int32_t second = group_in_slot(1, 193, {man});
    ASSERT_TRUE(ai_lords.storm_keep(1));
    EXPECT_EQ(tribe_table.rows[size_t(first)].target_structure, 0) << "the first goes for the lord";
    const Tribe& t = tribe_table.rows[size_t(second)];
    EXPECT_EQ(t.target_structure, quarry);
    // The serial is kept beside the row number, so that a new structure in a reused row is not
    // taken for the old target.
    EXPECT_EQ(t.target_structure_serial, structure_table[quarry].serial);
    const Chimp& c = chimp_table[man];
    EXPECT_NE(c.stand_x, 0) << "the maceman walks to a place about the quarry";
    EXPECT_LE(std::abs(c.stand_x - (kMid + 24)), 6);
    EXPECT_LE(std::abs(c.stand_y - kMid), 6);
    EXPECT_EQ(net_session.count_pending_chores(), 0);
}

// Player 2's castle walled all round: the siege turn reads the walls into points to hack and
// sends the main groups at them, so the siege does not wait out its turns before a closed ring.
TEST_F(AttackStepTest, TheSiegeTurnSendsTheMainGroupsAtTheWalls) {
    constexpr int32_t kCx = kMid + 30, kRing = 6;
    for (int32_t y = kMid - kRing; y <= kMid + kRing; ++y)
        for (int32_t x = kCx - kRing; x <= kCx + kRing; ++x) {
            // Skips the inside, so that just the outline of the 13 by 13 square becomes wall, 48
            // tiles in all, with player 2's seat in the middle.
            if (std::abs(x - kCx) != kRing && std::abs(y - kMid) != kRing) continue;
            map().paint(x, y, {"#"});
            const size_t t = size_t(map_rows.tile_index(x, y));
            world_map.height_layer[t] = 48;
            world_map.base_height_layer[t] = 8;
            world_map.owner_layer[t] = 1;  // the player less one
        }
    // Has to come after the walls and before the regions are read below, since the ring is what
    // cuts the castle off from the rest of the map.
    map().update_passability();
    for (const int32_t p : {1, 2}) {
        KeyStructureSlot& camp = players[p].key_structures[kCampgroundSlot];
        // The regions stored when the lords were seated date from before the ring. Without new
        // ones `can_reach_player` would compare old numbers and might find the castle open.
        camp.region = map().region(camp.x, camp.y);
        KeyStructureSlot& keep = players[p].key_structures[kKeepSlot];
        keep = camp;
    }
    ASSERT_FALSE(players.can_reach_player(1, 2)) << "the ring is closed";
    players[1].ai_gather_point = {map_rows.tile_index(kMid + 10, kMid), kMid, kMid + 10};
    const int32_t man = place(CHIMP_MACEMAN, kMid + 12, kMid, 1);
    group_in_slot(1, 192, {man});
    players[1].ai_siege_step = 3;
    step(AI_ATTACK_SIEGE, true);
    EXPECT_EQ(players[1].ai_attack_state, AI_ATTACK_SIEGE);
    EXPECT_GT(siege_ai.set_of(1)->list(ATTACK_POINT_HACK).count, 0) << "the walls are listed";
    const Chimp& c = chimp_table[man];
    // An assertion that stops the test, because the tile is used as an index on the next line.
    ASSERT_GT(c.target_tile, 0) << "the maceman goes for the walls";
    EXPECT_NE(world_map.logic_layer[size_t(c.target_tile)] & LOGIC_WALL, 0u);
    EXPECT_EQ(tribe_table.rows[size_t(c.tribe)].task, SIEGE_TASK_HACK);
}

}  // namespace
