/*
 * Exercises the per-player game state: troop limit, start values, control groups, bounded counts,
 * saved sections and teams. Each test writes inputs straight into shared globals such as players,
 * net_session, game_session and chimp_table, calls one or more rules, and compares the words they
 * leave behind. Because that state outlives a loop pass, several table-driven tests call SetUp()
 * again for each case, and the others overwrite the inputs they depend on. The file tests also
 * write sections to disk from the live globals and read them back into the same memory.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <memory>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using PlayersTest = GameTest;

// Writes both words every time, so a later call replaces the earlier occupant, and false for both
// empties the slot. A human in slot 2 gets player id 102.
void occupy(int32_t slot, bool human, bool computer) {
    net_session.slot_player_ids[size_t(slot)] = human ? 100 + slot : kNoPlayerId;
    net_session.computer_slots[size_t(slot)] = computer ? 1 : 0;
}

// Copies exactly sizeof(T) bytes, so the caller has to name T when passing a literal: a plain 2
// would write four bytes and overwrite the word behind a 16-bit one. memcpy also allows offsets
// that are not aligned for T.
template <typename T>
void put(uint8_t* row, size_t offset, T value) {
    std::memcpy(row + offset, &value, sizeof value);
}

// A chimp row with the words the control groups read.
void paint_chimp(int32_t row, int16_t status, int16_t type, int16_t dying, int32_t serial) {
    // Only these four words are written. The owner stays as the row had it, so a test that depends
    // on it sets player itself.
    Chimp& c = chimp_table[row];
    c.status = status;
    c.type = type;
    c.serial = serial;
    c.dying = dying;
}

// A tribe in use with the given member rows.
void paint_tribe(int32_t row, std::initializer_list<int32_t> members) {
    uint8_t* r = tribe_table.stored_row(row);
    put<int16_t>(r, 24, 2);
    // Members form a bit set of 16-bit words starting at byte 56. Member 300 is in word 18, upper
    // byte, bit 4, which makes r[56 + 36 + 1] |= 0x10. The bits are ORed in, so earlier members
    // stay.
    for (int32_t m : members)
        r[56 + size_t(m / 16) * 2 + size_t(m % 16 / 8)] |= uint8_t(1 << m % 8);
}

// Copies just the entries within the group's length, so comparisons with it say nothing about the
// cleared entries behind; tests that care look at those directly.
std::vector<ControlGroupEntry> group_list(int32_t g) {
    const auto& e = players.control_groups[size_t(g)].entries;
    return {e.begin(), e.begin() + players.control_group_length(g)};
}

}  // namespace

TEST_F(PlayersTest, TroopLimitSharesTheTroopsAmongThePlayersStillIn) {
    struct Case {
        const char* what;
        int32_t net_mode;
        int32_t humans, computers, lords_killed;
        int32_t limit;
    };
    // The limits fit 9900 / n - 40 in whole numbers, n being the occupied slots whose lord lives:
    // 9900 / 8 = 1237, less 40 gives 1197. Single player and n = 0 both give 10000.
    const Case cases[] = {
        {"single player", NET_MODE_SINGLE, 2, 0, 0, 10000},
        {"no one left", NET_MODE_NETWORK, 0, 0, 0, 10000},
        {"one", NET_MODE_NETWORK, 1, 0, 0, 9860},
        {"two", NET_MODE_NETWORK, 1, 1, 0, 4910},
        {"three", NET_MODE_NETWORK, 2, 1, 0, 3260},
        {"three, one lord dead", NET_MODE_NETWORK, 2, 1, 1, 4910},
        {"eight", NET_MODE_SKIRMISH_SETUP, 3, 5, 0, 1197},
        {"eight, all lords dead", NET_MODE_NETWORK, 4, 4, 8, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case afresh; otherwise the slots and killed lords of the case before would
        // still be counted.
        SetUp();
        net_session.net_mode = c.net_mode;
        for (int32_t s = 1; s <= c.humans; ++s)
            occupy(s, true, false);
        for (int32_t s = c.humans + 1; s <= c.humans + c.computers; ++s)
            occupy(s, false, true);
        // Lords die from slot 1 upwards, so "three, one lord dead" loses a human and is left with
        // the limit of two players.
        for (int32_t s = 1; s <= c.lords_killed; ++s)
            players[s].lord_killed = 1;
        // A computer flag on a human's slot, or a player record with no one behind it, adds
        // nobody.
        net_session.computer_slots[1] = c.humans > 0 ? 1 : 0;
        players.update_troop_limit();
        EXPECT_EQ(players.game_state.troop_limit, c.limit);
    }
}

TEST_F(PlayersTest, StartValuesOfANewGame) {
    GameStateArea& gs = players.game_state;
    // Start popularity is on a scale of 100 and the record's on one of 10000, so 500 must arrive
    // as 5000.
    gs.start_popularity = 500;
    gs.start_goods[2] = 40;
    gs.start_goods[GOODS_GOLD] = 1000;
    // Differs from the 1000 of start gold so that the month-end check can tell which of the two
    // was taken. The two words after it are leftovers the call must clear.
    players[3].goods[GOODS_GOLD] = 1500;
    players[3].units_lost = 9;
    players[3].timed_effects[4] = 7;
    players.init_player_defaults();
    const PlayerRecord& r = players[3];
    EXPECT_EQ(r.popular, 5000);
    EXPECT_EQ(r.previous_popular, 5000);
    EXPECT_EQ(r.last_remark_popular, 5000);
    EXPECT_EQ(r.tax_level, 3);
    EXPECT_EQ(r.food_rations, 2);
    EXPECT_EQ(r.vclock, 2000);
    EXPECT_EQ(r.loot_notice[2], 60);
    EXPECT_EQ(r.families_allowed, 1);
    EXPECT_EQ(r.invasion_countdown, -1000);
    EXPECT_EQ(r.ai_plead_cooldown, 48);
    EXPECT_EQ(r.units_lost, 0);
    EXPECT_EQ(r.timed_effects[4], 0);
    EXPECT_EQ(r.pending_goods, gs.start_goods);
    EXPECT_EQ(r.gold_month_end, 1500);  // the gold already held, not the gold still to come
    EXPECT_EQ(players[0].vclock, 0);    // row 0 is no player

    // The scenario's start settings replace tax, rations and gold.
    gs.start_settings = {4, 7, 2500, 1};
    // Runs on the record already initialised above, so this also shows that a second call replaces
    // the gold held, 1500, with the 2500 of the settings.
    players.init_player_defaults();
    EXPECT_EQ(players[3].tax_level, 7);
    EXPECT_EQ(players[3].food_rations, 4);
    EXPECT_EQ(players[3].rations_shown2, 4);
    EXPECT_EQ(players[3].goods[GOODS_GOLD], 2500);
    EXPECT_EQ(players[3].gold_month_before, 2500);
}

TEST_F(PlayersTest, NetworkGamesStartWithTheGoldOfTheSetUp) {
    struct Case {
        int32_t choice, handicap;
        bool human;
        bool third_trail;
        int32_t gold;
    };
    // The handicap works in opposite directions for humans and computers: in row 1 a human at 1
    // and a computer at 5 both get 8000, while a human at 5 and a computer at 1 both get 2000. The
    // trail cases are three times the table's figure, as in 3 x 2000 = 6000.
    const Case cases[] = {
        {1, 1, true, false, 8000},
        {1, 1, false, false, 2000},
        {2, 2, true, false, 4000},
        {2, 4, false, false, 4000},
        {1, 5, true, false, 2000},
        {1, 5, false, false, 8000},
        {3, 1, true, false, 40000},
        {3, 1, false, false, 3000},
        {3, 3, true, false, 10000},
        {3, 4, false, false, 20000},
        {3, 5, true, false, 3000},
        {3, 5, false, false, 40000},
        {3, 2, false, true, 21000},
        {1, 3, true, true, 6000},
        // Values from outside the set-up's range take the middle column and the first row.
        {0, 0, true, false, 2000},
        {9, 99, false, false, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << "/" << c.handicap << " human " << c.human
                                        << " trail " << c.third_trail);
        SetUp();
        net_session.net_mode = NET_MODE_NETWORK;
        net_session.start_resources = c.choice;
        game_setup.handicap = c.handicap;
        occupy(2, c.human, !c.human);
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        // The third trail (number 2) triples the gold only while one of its missions is played.
        game_session.trail_selected = 2;
        game_setup.trail_game = c.third_trail ? 1 : 0;
        // A figure that no case expects, so a result of 123 would mean the scenario's gold was not
        // replaced.
        players.game_state.start_goods[GOODS_GOLD] = 123;
        players.init_player_defaults();
        EXPECT_EQ(players[2].pending_goods[GOODS_GOLD], c.gold);
    }
    // Single player keeps the scenario's start goods.
    SetUp();
    players.game_state.start_goods[GOODS_GOLD] = 123;
    players.init_player_defaults();
    EXPECT_EQ(players[2].pending_goods[GOODS_GOLD], 123);
}

TEST_F(PlayersTest, AChimpJoinsOneControlGroupAndTheOthersStayCompact) {
    players.clear_control_groups();
    // Serials are seven times the row, so an entry whose row and serial were shifted separately
    // would show up as a mismatched pair.
    for (int32_t row : {10, 11, 12, 13})
        players.add_to_control_group(0, row, row * 7);
    players.add_to_control_group(5, 12, 84);
    players.add_to_control_group(5, 20, 140);
    players.add_to_control_group(3, 11, 77);
    players.add_to_control_group(3, 12, 84);
    // Row 12 went from group 0 to 5 and on to 3, and row 11 from 0 to 3. Row 13 therefore moves up
    // behind 10, and 20 becomes the first entry of group 5.
    EXPECT_EQ(group_list(0), (std::vector<ControlGroupEntry>{{10, 70}, {13, 91}}));
    EXPECT_EQ(group_list(5), (std::vector<ControlGroupEntry>{{20, 140}}));
    EXPECT_EQ(group_list(3), (std::vector<ControlGroupEntry>{{11, 77}, {12, 84}}));
    // Behind the list everything is (-1, -1) again.
    EXPECT_EQ(players.control_groups[0].entries[2].row, -1);
    EXPECT_EQ(players.control_groups[0].entries[3].serial, -1);
    EXPECT_EQ(players.control_groups[5].entries[1].row, -1);

    // A full group takes no more and stays in bounds.
    for (int32_t i = 0; i < kControlGroupSize; ++i)
        players.add_to_control_group(7, 1000 + i, i);
    players.add_to_control_group(7, 99999, 1);
    EXPECT_EQ(players.control_group_length(7), kControlGroupSize);
    EXPECT_EQ(players.control_groups[7].entries.back().row, 1000 + kControlGroupSize - 1);
    // Row 1000 was the first entry of group 7, so joining group 1 moves every later entry up one
    // place and frees the last.
    players.add_to_control_group(1, 1000, 0);  // removal from a full group shifts the last out
    EXPECT_EQ(players.control_group_length(7), kControlGroupSize - 1);
    EXPECT_EQ(players.control_groups[7].entries.back().row, -1);
}

// Of the five members, 31 is left out as a lord, 40 as dying and 47 because its status is created
// and not alive. Row 300 also has to leave group 2, where it is put beforehand.
TEST_F(PlayersTest, AssigningATribeTakesItsLiveMembersButNeverTheLord) {
    players.clear_control_groups();
    paint_chimp(30, CHIMP_STATUS_ALIVE, 22, 0, 301);
    paint_chimp(31, CHIMP_STATUS_ALIVE, CHIMP_LORD, 0, 311);
    paint_chimp(40, CHIMP_STATUS_ALIVE, 24, 1, 401);  // dying
    paint_chimp(47, CHIMP_STATUS_CREATED, 24, 0, 471);
    paint_chimp(300, CHIMP_STATUS_ALIVE, 27, 0, 3001);
    paint_tribe(5, {30, 31, 40, 47, 300});
    players.add_to_control_group(2, 300, 3001);
    players.add_to_control_group(2, 9, 90);
    players.assign_control_group(6, 5);
    EXPECT_EQ(group_list(6), (std::vector<ControlGroupEntry>{{30, 301}, {300, 3001}}));
    EXPECT_EQ(group_list(2), (std::vector<ControlGroupEntry>{{9, 90}}));
    // A tribe not in use and a group outside 0..9 change nothing.
    players.assign_control_group(7, 6);
    players.assign_control_group(10, 5);
    players.assign_control_group(-1, 5);
    EXPECT_EQ(players.control_group_length(7), 0);
    EXPECT_EQ(group_list(6).size(), 2u);
}

TEST_F(PlayersTest, GroupShiftIsTheSixthWordOfEachSetOfFillCounters) {
    players.group_shift(4, 0) = 12;
    players.group_shift(4, 1) = 30;
    // Reads the raw bytes so that the accessor is checked against the record's layout and not
    // against itself. The two offsets are 40 bytes apart, ten 32-bit words per set; the sixth word
    // lies 20 bytes into its set.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&players[4]);
    int32_t first, second;
    std::memcpy(&first, bytes + 10776, 4);
    std::memcpy(&second, bytes + 10816, 4);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 30);
}

TEST_F(PlayersTest, CountsReadFromAFileAreBounded) {
    struct Case {
        int32_t stored, enemy_count, months;
    };
    // Both counts get the same stored value, but their limits differ: 2500 is still allowed for
    // the enemy list and is already cut to 300 for the months. Negative values read as 0.
    for (const Case& c : {Case{-5, 0, 0}, Case{0, 0, 0}, Case{120, 120, 120}, Case{2500, 2500, 300},
                          Case{2501, 2500, 300}, Case{1 << 30, 2500, 300}}) {
        players[1].enemy_count = c.stored;
        players.game_state.history_months = c.stored;
        EXPECT_EQ(players.enemy_list_count(1), c.enemy_count) << c.stored;
        EXPECT_EQ(players.history_month_count(), c.months) << c.stored;
    }
}

TEST_F(PlayersTest, ANewGameResetsTheSharedTablesAndEmptiesTheGroups) {
    // Every word is first given a value other than its reset value, so a word the reset skips is
    // noticed. That is why the growth rate and the radius start from 0 here: they reset to 5 and
    // 30.
    players.game_state.setup_slot_tables.fill(5);
    players.game_state.unit_kill_counters.fill(5);
    players.game_state.per_player_tables.back() = 5;
    players.game_state.growth_rate = 0;
    players.game_state.keep_clearing_radius = 0;
    players.update_step = 77;
    players.add_to_control_group(2, 4, 4);
    players.reset_for_new_game();
    const GameStateArea& gs = players.game_state;
    // This table is not reset uniformly: entry 19 becomes 0 while 20 and 39 become -1, so the
    // checks sit on both sides of the change.
    EXPECT_EQ(gs.setup_slot_tables[19], 0);
    EXPECT_EQ(gs.setup_slot_tables[20], -1);
    EXPECT_EQ(gs.setup_slot_tables[39], -1);
    EXPECT_EQ(gs.unit_kill_counters[8], 0);
    EXPECT_EQ(gs.per_player_tables.back(), 0);
    EXPECT_EQ(gs.growth_rate, 5);
    EXPECT_EQ(gs.keep_clearing_radius, 30);
    EXPECT_EQ(players.update_step, 0);
    EXPECT_EQ(players.control_group_length(2), 0);
}

// Runs each test with a temporary folder as the working directory, so the bare file names given to
// file_manager land there.
class PlayersFileTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        temp_ = std::make_unique<TempFolder>("players");
        ASSERT_FALSE(temp_->path().empty());
        root_ = temp_->path();
        // Has to be read before the directory changes, since TearDown returns to it.
        old_cwd_ = std::filesystem::current_path().string();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        // Leaves the folder before its owner is destroyed, so the process is not still standing in
        // it.
        std::filesystem::current_path(old_cwd_);
        temp_.reset();
        GameTest::TearDown();
    }
    // The section table's rows of the given ids, and the end row.
    static std::vector<SectionRow> rows_of(std::initializer_list<int32_t> ids) {
        // The result follows the order of map_save_sections, not that of ids. An id without a
        // usable row is silently left out, so a caller that needs them all should check the size.
        std::vector<SectionRow> rows;
        for (const SectionRow& row : map_save_sections) {
            for (int32_t id : ids) {
                if (row.destination && row.id() == id) rows.push_back(row);
            }
        }
        // The row with a null destination marks the end of the list, so the size is one more than
        // the number of sections found.
        rows.push_back({nullptr, 0, 0, 0});
        return rows;
    }
    std::unique_ptr<TempFolder> temp_;
    std::string root_;
    std::string old_cwd_;
};

TEST_F(PlayersFileTest, TheFourSectionsComeBackByteForByte) {
    players.game_state.start_popularity = 640;
    players.init_player_defaults();
    players.reset_game_counters();
    players.clear_control_groups();
    // Gives each of the ten groups thirty entries: i = 12 puts row 62 with serial 36 into group 2.
    for (int32_t i = 0; i < 300; ++i)
        players.add_to_control_group(i % 10, 50 + i, i * 3);
    players[8].enemy_list[2499] = -7;
    players[8].ai_14516[3] = 0xAB;
    players.game_state.network_start_troops.back() = 42;
    players.game_state.event_kind_fired[31] = 1200;
    players.update_step = 199;
    const auto rows = rows_of({1099, 1022, 1023, 1024});
    // Four sections and the end row; a smaller number would mean an id is missing from the table
    // and would go untested.
    ASSERT_EQ(rows.size(), 5u);

    std::vector<std::vector<uint8_t>> before;
    // Stops one short of the size because the end row has no memory to copy.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const auto* p = static_cast<const uint8_t*>(rows[i].destination);
        before.emplace_back(p, p + rows[i].size);
    }

    file_manager.set_path(FILE_TYPE_NONE, "players.sav");
    ASSERT_EQ(section_file.write_file(rows), SectionError::none);
    // Overwrites the state up to owned_structures, so a byte that read_all fails to restore shows
    // as 0x5A instead of passing with its old value.
    std::memset(static_cast<void*>(&players), 0x5A, offsetof(Players, owned_structures));
    ASSERT_EQ(section_file.read_all(rows), SectionError::none);

    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(std::memcmp(rows[i].destination, before[i].data(), before[i].size()), 0)
            << "section " << rows[i].id();
    }
}

TEST_F(PlayersFileTest, AFileWithoutControlGroupsLeavesThemEmpty) {
    const auto rows = rows_of({1022, 1024});
    file_manager.set_path(FILE_TYPE_NONE, "no_groups.map");
    ASSERT_EQ(section_file.write_file(rows), SectionError::none);
    players.add_to_control_group(4, 9, 9);
    // Pairs of (0, 0) are not the empty mark (-1, -1), so this group counts as empty afterwards
    // only if the load really resets it.
    players.control_groups[6].entries.fill({0, 0});
    // Read as a file from an older version: one of this version must hold every section.
    EXPECT_EQ(section_file.read_all(rows_of({1099, 1022, 1024})), SectionError::missing_section);
    // Raising the current version makes the file just written count as an older one, for which the
    // absent section 1099 is accepted.
    section_file.current_version = kSectionFileVersion + 1;
    const SectionError e = section_file.read_all(rows_of({1099, 1022, 1024}));
    // Restored before the assertion, because a failing ASSERT returns from the test at once and
    // would leave the raised version to later tests.
    section_file.current_version = kSectionFileVersion;
    ASSERT_EQ(e, SectionError::none);
    for (int32_t g = 0; g < kControlGroupCount; ++g) {
        EXPECT_EQ(players.control_group_length(g), 0) << g;
    }
}

// Default teams: each player alone, except that outside the set-up game and the editor the
// computer's players 2 to 5 stand together, so the player has enemies and they are allies.
TEST_F(PlayersTest, DefaultTeamsByGameMode) {
    struct Case {
        int32_t mode;
        bool computers_allied;
    };
    for (const Case c : {Case{GAME_MODE_MAP_PLAY, true}, Case{GAME_MODE_COMBAT_CAMPAIGN, true},
                         Case{GAME_MODE_SETUP_GAME, false}, Case{GAME_MODE_MAP_EDITOR, false}}) {
        SCOPED_TRACE(c.mode);
        // Puts everyone on one team first, so the differences found below can only come from
        // init_teams.
        players.game_state.team_of_player.fill(0);
        game_session.game_mode = c.mode;
        players.init_teams();
        EXPECT_FALSE(players.same_team(1, 2));
        EXPECT_FALSE(players.same_team(1, 6));
        EXPECT_EQ(players.same_team(2, 5), c.computers_allied);
        EXPECT_EQ(players.same_team(3, 4), c.computers_allied);
        EXPECT_FALSE(players.same_team(5, 6));
        EXPECT_FALSE(players.same_team(7, 8));
    }
}

// A mission: the computer's players 2 to 5 on team 9 against player 1; 6 to 8 alone.
TEST_F(PlayersTest, TeamQueriesOfAMission) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    players.init_teams();
    struct Pair {
        int32_t a, b;
        bool enemies;
    };
    // Slot 0 is nobody's enemy, whichever side it is passed on, and a player is not his own enemy.
    for (const Pair p : {Pair{1, 2, true}, Pair{2, 5, false}, Pair{0, 3, false}, Pair{3, 0, false},
                         Pair{6, 7, true}, Pair{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << p.a << " " << p.b);
        EXPECT_EQ(players.are_enemies(p.a, p.b), p.enemies);
    }

    // Hostile to players 1, 6, 7 and 8; an ownerless chimp to all; player 6's to all but 6.
    paint_chimp(10, CHIMP_STATUS_ALIVE, CHIMP_SPEARMAN, 0, 1);
    // Player p is bit p - 1. 0xE1 has bits 0, 5, 6 and 7 set, which are players 1, 6, 7 and 8;
    // 0xDF lacks only bit 5, player 6.
    for (const auto& [owner, mask] : {std::pair{2, 0xE1u}, {0, 0xFFu}, {6, 0xDFu}}) {
        chimp_table[10].player = int16_t(owner);
        EXPECT_EQ(players.chimp_team_mask(10), mask) << owner;
    }

    // The ally is the first other computer player on the team: not player 2 himself, not the
    // human on player 3.
    occupy(2, false, true);
    occupy(3, true, false);
    occupy(4, false, true);
    EXPECT_EQ(players.team_ally_of(2), 4);
    // The asking player may be human: 3 still gets 2, the first computer player on his team.
    // Player 1 has no teammate and gets 0.
    EXPECT_EQ(players.team_ally_of(3), 2);
    EXPECT_EQ(players.team_ally_of(1), 0);
}

// Players 1 and 3 on team 1 against player 2; an empty slot on its own team never counts.
TEST_F(PlayersTest, SingleTeamLeftCountsHeldPlayersWithLivingLords) {
    struct Case {
        bool lord2_dead;
        bool slot2_held;
        bool left;
    };
    // With slot 2 held, the result turns on whether its lord lives. The last case has a living
    // lord but nobody in the slot, so team 2 does not count.
    for (const Case c :
         {Case{true, true, true}, Case{false, true, false}, Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.lord2_dead << c.slot2_held);
        // Empties every slot by hand, since this loop does not call SetUp() between its cases.
        for (int32_t p = 1; p < kPlayerRows; ++p)
            occupy(p, false, false);
        // Indexed by player, with entry 0 belonging to none. Player 3 shares team 1 with player 1,
        // and the others each have a team of their own.
        players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
        occupy(1, true, false);
        occupy(2, false, c.slot2_held);
        occupy(3, false, true);
        // Written in both directions because the killed lord of the first case would otherwise
        // carry over into the next.
        players[2].lord_killed = c.lord2_dead ? 1 : 0;
        EXPECT_EQ(players.single_team_left(), c.left);
    }
}
