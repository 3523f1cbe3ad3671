// Raider camps with a fixed random sequence, run through the structure tick.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"

namespace camp_handlers_test {

namespace {

// Shared by all camps here: the tests build one camp at a time, owned by player 2.
constexpr int32_t kX = 200, kY = 200, kOwner = 2;

// Pins the random draws, so the tick counts in the tests below are exact numbers and not ranges.
class CampTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        structure_table.row_limit = kStructureRows;
        // Every secondary draw reads the same value.
        draws_read(0);
    }

    // Sets both the table that later draws come from and the value already drawn; with only the
    // table filled, the first read could still give the old value.
    static void draws_read(uint16_t v) {
        random_table.values.fill(v);
        random_table.secondary_value = v;
    }

    // A camp that may send only the given waves (bits 0..7), at a level.
    static int32_t camp(int32_t type, int16_t waves, int16_t level, int16_t delay = 0) {
        const int32_t row = place(kOwner, type, kX, kY, 5);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        // A bit mask: 1 allows wave 0 only, 1 << 6 wave 6 only, and 0 no raid at all.
        s.camp_block.wave_kinds = waves;
        s.camp_block.level = level;
        s.camp_block.delay = delay;
        return row;
    }

    // Counts ticks until done() holds. The check comes before the first tick, so a condition that
    // already holds gives 0; one that doesn't come true gives the limit. Consecutive calls measure
    // from where the last one stopped.
    template <typename F>
    static int32_t ticks_until(F&& done, int32_t limit = 20000) {
        int32_t n = 0;
        while (!done() && n < limit) {
            tick();
            ++n;
        }
        return n;
    }

    // Reads through the camp's current tribe, which goes back to 0 once the raid is sent; a test
    // that counts the band after that must keep the tribe number itself.
    static int32_t members(const Structure& s) {
        return tribe_table.member_count(s.camp_block.tribe);
    }

    static int32_t chimps_of_type(int32_t type) {
        int32_t n = 0;
        for (int32_t r = 1; r < kChimpRows; ++r)
            n += chimp_table[r].status != CHIMP_STATUS_FREE && chimp_table[r].type == type;
        return n;
    }
};

TEST_F(CampTest, TheFirstRaidStartsAtTwoThousandAndGathersAnArcherEveryIntervalUntilSent) {
    Structure& s = structure_table[camp(STRUCT_RAIDER_CAMP, 1, 0)];
    CampBlock& b = s.camp_block;
    EXPECT_EQ(ticks_until([&] { return b.tribe != 0; }), 2000);
    EXPECT_EQ(b.wave, 0);
    EXPECT_EQ(b.raid_size, 10);
    EXPECT_EQ(members(s), 1);  // the first archer at once
    const Tribe* t = tribe_table.row_at(b.tribe);
    EXPECT_EQ(t->stance, 2);
    EXPECT_EQ(t->band_kind, 182);
    EXPECT_EQ(ticks_until([&] { return members(s) == 2; }), 250);
    // The band stands at 2 of 10 here, so eight more archers, 250 ticks apart, fill it, and the
    // camp lets the tribe go.
    EXPECT_EQ(ticks_until([&] { return b.tribe == 0; }), 8 * 250);
    // These cuts speed up the next raid: the wait becomes 2000 - 100 = 1900 and the interval 250 -
    // 4 = 246.
    EXPECT_EQ(b.wait_cut, 100);
    EXPECT_EQ(b.spawn_cut, 4);
    // The second raid comes sooner and gathers faster.
    EXPECT_EQ(ticks_until([&] { return b.tribe != 0; }), 1900);
    EXPECT_EQ(ticks_until([&] { return members(s) == 2; }), 246);
}

// The wait is 2000 - wait_cut, held at a floor: a cut of 1900 leaves 100, and 2500 would leave
// -500 but also gives 100. In a network game the floor is 400, so the same 1900 gives 400 there.
TEST_F(CampTest, TheWaitShrinksByAHundredPerRaidDownToItsFloor) {
    struct Case {
        int16_t wait_cut;
        int32_t net_mode;
        int32_t wait;
    };
    for (const Case c :
         {Case{0, NET_MODE_SINGLE, 2000}, Case{100, NET_MODE_SINGLE, 1900},
          Case{1900, NET_MODE_SINGLE, 100}, Case{2500, NET_MODE_SINGLE, 100},
          Case{1900, NET_MODE_SKIRMISH_SETUP, 100}, Case{1900, NET_MODE_NETWORK, 400}}) {
        SCOPED_TRACE(testing::Message() << c.wait_cut << " " << c.net_mode);
        SetUp();
        net_session.net_mode = c.net_mode;
        players.game_state.troop_limit = 1000;
        Structure& s = structure_table[camp(STRUCT_RAIDER_CAMP, 1, 0)];
        s.camp_block.wait_cut = c.wait_cut;
        EXPECT_EQ(ticks_until([&] { return s.camp_block.tribe != 0; }), c.wait);
    }
}

TEST_F(CampTest, LevelFiveRaidsAreSixTimesAsLargeAndRecruitFourTimesAsFast) {
    Structure& s = structure_table[camp(STRUCT_RAIDER_CAMP, 1, 5)];
    ticks_until([&] { return s.camp_block.tribe != 0; });
    // Level 5 multiplies the base of 10 by 5 + 1; the interval is a quarter of 250, 62.5 cut to
    // 62.
    EXPECT_EQ(s.camp_block.raid_size, 60);
    EXPECT_EQ(ticks_until([&] { return members(s) == 2; }), 62);
}

TEST_F(CampTest, AWaveSixRaidStartsWithItsCatapultAndTwoEngineers) {
    Structure& s = structure_table[camp(STRUCT_RAIDER_CAMP, 1 << 6, 0)];
    ticks_until([&] { return s.camp_block.tribe != 0; });
    EXPECT_EQ(s.camp_block.wave, 6);
    EXPECT_EQ(chimps_of_type(CHIMP_CATAPULT), 1);
    EXPECT_EQ(s.camp_block.catapult_due, 0);
    int32_t catapult = 0;
    for (int32_t r = 1; r < kChimpRows; ++r)
        if (chimp_table[r].type == CHIMP_CATAPULT) catapult = r;
    int32_t crew = 0;
    for (int32_t r = 1; r < kChimpRows; ++r) {
        const Chimp& c = chimp_table[r];
        if (c.status == CHIMP_STATUS_FREE || c.type != CHIMP_ENGINEER) continue;
        ++crew;
        EXPECT_EQ(c.target_type, 16);
        EXPECT_EQ(c.target_chimp, catapult);
    }
    EXPECT_EQ(crew, 2);
    EXPECT_EQ(chimp_table[catapult].ai_role, 50);
    // The recruits after it are spearmen, or a catapult when the draw picks slot 0.
    draws_read(3);
    // The band reaches two with this spearman, so the catapult and its two engineers had counted
    // as one member.
    ticks_until([&] { return members(s) == 2; });
    EXPECT_EQ(chimps_of_type(CHIMP_SPEARMAN), 1);
    draws_read(8);
    ticks_until([&] { return members(s) == 3; });
    EXPECT_EQ(chimps_of_type(CHIMP_CATAPULT), 2);
}

TEST_F(CampTest, ALordsDelayedCampRecruitsHalfInABurstAndWaitsOneShortOfComplete) {
    players[kOwner].ai_lord = 3;
    Structure& s = structure_table[camp(STRUCT_RAIDER_CAMP, 1 << 1, 1, 8000)];
    CampBlock& b = s.camp_block;
    ticks_until([&] { return b.tribe != 0; });
    EXPECT_EQ(b.raid_size, 30);  // (0 + 15) x 2
    EXPECT_EQ(members(s), 15);
    ticks_until([&] { return members(s) == 29; });
    const int32_t tribe = b.tribe;
    // The delay of 8000 holds the band at 29 of 30; the last man joins and the raid leaves only
    // after it has run out.
    ticks_until([&] { return b.delay == 0; });
    EXPECT_EQ(tribe_table.member_count(tribe), 29);
    ticks_until([&] { return b.tribe == 0; });
    EXPECT_EQ(tribe_table.member_count(tribe), 30);
}

TEST_F(CampTest, GuardsNumberSixOrSevenAndTheFirstComesAfter1201Ticks) {
    struct Case {
        int32_t type;
        uint16_t draw;
        int32_t guards, guard_type;
    };
    for (const Case c : {Case{STRUCT_RAIDER_CAMP, 0, 6, CHIMP_ARCHER},
                         Case{STRUCT_RAIDER_CAMP2, 1, 7, CHIMP_ARAB_ARCHER}}) {
        SCOPED_TRACE(c.type);
        SetUp();
        draws_read(c.draw);
        Structure& s = structure_table[camp(c.type, 0, 0)];  // no waves: guards only
        // Checked without a tick in between: the number of guards is settled on placing, as 6 plus
        // the draw of 0 or 1, so draws_read has to come before camp.
        EXPECT_EQ(s.attached_count, c.guards);
        EXPECT_EQ(ticks_until([&] { return s.attached[0] != 0; }), 1201);
        const Chimp& g = chimp_table[s.attached[0]];
        EXPECT_EQ(g.type, c.guard_type);
        EXPECT_EQ(g.ai_role, 50);
        EXPECT_EQ(ticks_until([&] { return s.worker[0] != 0; }), 1201);
        // By now 2402 ticks have passed, more than the 2000 after which a first raid gathers, so
        // it is the empty wave mask that keeps the tribe at 0.
        EXPECT_EQ(s.camp_block.tribe, 0);
    }
}

TEST_F(CampTest, InTheEditorACampOnlyRegisters) {
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    Structure& s = structure_table[camp(STRUCT_RAIDER_CAMP, 255, 1, 100)];
    // Long enough to use up the delay of 100 and the first wait of 2000, so the untouched values
    // show that neither is counted in the editor.
    for (int32_t i = 0; i < 3000; ++i)
        tick();
    EXPECT_EQ(s.camp_block.started, 0);
    EXPECT_EQ(s.camp_block.delay, 100);
    EXPECT_EQ(s.camp_block.timer, 0);
}

}  // namespace

}  // namespace camp_handlers_test
