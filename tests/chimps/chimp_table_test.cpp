// The chimp table: type set-up, creation and removal, the per-tile lists and their repair, the
// stored rows' round trip and load check, and the view words the checksums leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "app/section_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "rules/rules_saved_state.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/world_map.h"

namespace {

using ChimpTableTest = ChimpTest;

int16_t head(int32_t x, int32_t y) {
    return world_map.chimp_head_layer[size_t(map_rows.tile_index(x, y))];
}

std::vector<int32_t> list_of(int32_t x, int32_t y) {
    std::vector<int32_t> rows;
    for (int32_t r = head(x, y); r != 0; r = chimp_table[r].next_chimp)
        rows.push_back(r);
    return rows;
}

TEST_F(ChimpTableTest, TypeSetUpCopiesThePerTypeValues) {
    struct Case {
        int32_t type, player;
        int32_t hps, percent, delay, large, ambient, looks, bit, nearest;
    };
    const Case cases[] = {
        {CHIMP_PEASANT, 1, 2500, 100, 1, 0, 0, 0, 1, 0},
        {CHIMP_PIKEMAN, 3, 50000, 100, 2, 0, 0, 1, 4, 0},
        {CHIMP_COW, 0, 2500, 100, 3, 1, 1, 0, 255, 0},     // no owner marks every player
        {CHIMP_UNUSED_78, 8, 0, 100, 1, 0, 0, 0, 128, 0},  // no hit points, no division by 0
        {CHIMP_ASSASSIN, 2, 15000, 100, 1, 0, 0, 1, 2, 32000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        Chimp& c = chimp_table[5];
        c = {};
        c.player = int16_t(k.player);
        chimp_table.set_chimp_type(5, k.type);
        EXPECT_EQ(c.type, k.type);
        EXPECT_EQ(c.hps, k.hps);
        EXPECT_EQ(c.max_hps, k.hps);
        EXPECT_EQ(c.hp_percent, k.percent);
        EXPECT_EQ(c.hp_tenths, k.percent / 10);
        EXPECT_EQ(c.base_move_delay, k.delay);
        EXPECT_EQ(c.large, k.large);
        EXPECT_EQ(c.ambient, k.ambient);
        EXPECT_EQ(c.looks_for_enemies, k.looks);
        EXPECT_EQ(c.player_bit, k.bit);
        EXPECT_EQ(uint8_t(c.player_bit ^ c.player_mask), 255);
        EXPECT_EQ(c.nearest_fighter, k.nearest);
        EXPECT_EQ(c.word_980, k.type == CHIMP_RELEASED_BEAST ? 0 : 500);
    }
}

// The layered types get the files of their extra layers (a rider's own set over the horse, an
// engine's parts from its own set), and a change to a one-sprite type leaves none behind.
// A named peasant who takes a new type keeps his name, except for the types that always take a
// new one (the women's trades, the priest, the entertainers).
TEST_F(ChimpTableTest, OnlyTheListedTypesTakeANewNameOnATypeChange) {
    for (int32_t type = 2; type < 78; ++type) {
        const int32_t row = place(CHIMP_PEASANT, kX, kY);
        Chimp& c = chimp_table[row];
        c.first_name = 3;
        c.second_name = 200;
        chimp_table.set_chimp_type(row, type);
        const bool renamed = type == CHIMP_BREWER || type == CHIMP_TANNER || type == CHIMP_PRIEST ||
                             type == CHIMP_LADY || type == CHIMP_MOTHER || type == CHIMP_JUGGLER ||
                             type == CHIMP_FIREEATER;
        EXPECT_EQ(c.second_name != 200, renamed) << "type " << type;
    }
}

TEST_F(ChimpTableTest, TypeSetUpGivesTheLayeredTypesTheirLayerFiles) {
    const struct {
        int32_t type;
        int16_t layer2, layer3;
    } cases[] = {
        {CHIMP_KNIGHT, 110, 44},   {CHIMP_HORSE_ARCHER, 194, 199}, {CHIMP_ASSASSIN, 198, 193},
        {CHIMP_TREBUCHET, 84, 84}, {CHIMP_SIEGE_TOWER, 124, 124},  {CHIMP_PEASANT, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        Chimp& c = chimp_table[5];
        c = {};
        chimp_table.set_chimp_type(5, CHIMP_KNIGHT);
        c.layer2_colour = 3;
        chimp_table.set_chimp_type(5, k.type);
        EXPECT_EQ(c.layer2_gm1, k.layer2);
        EXPECT_EQ(c.layer3_gm1, k.layer3);
        EXPECT_EQ(c.layer2_colour, 0);
    }
}

TEST_F(ChimpTableTest, LinkPermissionsFollowTheRowsOfTheTable) {
    struct Case {
        int32_t type, k;
        bool may;
    };
    const Case cases[] = {{CHIMP_SPEARMAN, 1, true},    {CHIMP_PEASANT, 1, false},
                          {CHIMP_PEASANT, 0, true},     {CHIMP_QUARRY_OX, 0, false},
                          {CHIMP_ARAB_ARCHER, 2, true}, {CHIMP_DEER, 6, false},
                          {CHIMP_DEER, 5, true},        {CHIMP_NULL, 3, false},
                          {CHIMP_PEASANT, 7, false},    {CHIMP_PEASANT, -1, false}};
    for (const Case& k : cases) {
        EXPECT_EQ(chimp_table.may_use_link(k.type, k.k), k.may) << k.type << " class " << k.k;
    }
}

TEST_F(ChimpTableTest, CreationTakesTheFirstFreeRowAndTheNextSerial) {
    players_saved_state.serial_counter = 500;
    const int32_t a = place(CHIMP_PEASANT, kX, kY);
    const int32_t b = place(CHIMP_SIEGE_TOWER, kX + 1, kY, 3);
    const int32_t beast = place(CHIMP_RELEASED_BEAST, kX + 2, kY, 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(chimp_table[a].serial, 500);
    EXPECT_EQ(chimp_table[b].serial, 501);
    EXPECT_EQ(players_saved_state.serial_counter, 503);
    EXPECT_EQ(chimp_table[a].status, CHIMP_STATUS_CREATED);
    EXPECT_EQ(chimp_table[a].colour, 1);
    EXPECT_EQ(chimp_table[b].colour, 0);  // siege towers carry no colour
    EXPECT_EQ(chimp_table[b].birth_colour, 0);
    EXPECT_EQ(chimp_table[beast].colour, 0);
    EXPECT_EQ(chimp_table[beast].birth_colour, 2);
    EXPECT_EQ(chimp_table[a].pixel_x, kX * 8 + 4);
    EXPECT_EQ(chimp_table[a].tile_index, map_rows.tile_index(kX, kY));
    EXPECT_EQ(chimp_table[a].sub_step, kAtTileCentre);
    EXPECT_EQ(head(kX, kY), a);

    chimp_table.remove_chimp(a);  // a freed row is handed out again first
    EXPECT_EQ(head(kX, kY), 0);
    EXPECT_EQ(place(CHIMP_PEASANT, kX, kY + 1), a);
}

// The search for a free row starts above the rows known to be in use; a load can free rows
// below them, and the next chimp must still take the lowest free row, as in the game that was
// saved.
TEST_F(ChimpTableTest, ARowFreedByALoadIsTheNextOneHandedOut) {
    place(CHIMP_PEASANT, kX, kY);
    const int32_t freed = place(CHIMP_PEASANT, kX + 1, kY);
    place(CHIMP_PEASANT, kX + 2, kY);
    chimp_table.remove_chimp(freed);
    ASSERT_TRUE(MapPainter::save(path("gap.map")));
    EXPECT_EQ(place(CHIMP_PEASANT, kX + 1, kY), freed);
    EXPECT_EQ(place(CHIMP_PEASANT, kX + 3, kY), 4);

    ASSERT_EQ(MapPainter::load(path("gap.map")), SectionError::none);
    ASSERT_EQ(chimp_table[freed].status, CHIMP_STATUS_FREE);
    EXPECT_EQ(place(CHIMP_PEASANT, kX + 1, kY), freed);
    EXPECT_EQ(place(CHIMP_PEASANT, kX + 3, kY), 4);
}

TEST_F(ChimpTableTest, RowNineThousandNineHundredAndNinetyNineIsNeverHandedOut) {
    for (int32_t r = 1; r < kChimpRows; ++r)
        chimp_table[r].status = CHIMP_STATUS_ALIVE;
    chimp_table[9999].status = CHIMP_STATUS_FREE;
    chimp_table.row_limit = 5;
    EXPECT_EQ(place(CHIMP_PEASANT, kX, kY), 0);
    chimp_table.set_status(9998, CHIMP_STATUS_FREE);
    EXPECT_EQ(place(CHIMP_PEASANT, kX, kY), 9998);
    EXPECT_EQ(chimp_table.row_limit, 9999);
}

TEST_F(ChimpTableTest, ActivationColoursTroopsAndPlayerOnesCiviliansApart) {
    struct Case {
        int32_t player, new_type, mode, colour;
    };
    const Case cases[] = {
        {1, CHIMP_PEASANT, NET_MODE_SINGLE, 0},  {1, CHIMP_ARCHER, NET_MODE_SINGLE, 1},
        {2, CHIMP_PEASANT, NET_MODE_SINGLE, 2},  {1, CHIMP_SLAVE, NET_MODE_SINGLE, 1},
        {1, CHIMP_PEASANT, NET_MODE_NETWORK, 1},
    };
    for (const Case& k : cases) {
        net_session.net_mode = k.mode;
        const int32_t row = place(CHIMP_PEASANT, kX, kY, k.player);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_WAITING;
        c.new_type = int16_t(k.new_type);
        c.new_status = 7;
        chimp_table.activate_chimp(row);
        EXPECT_EQ(c.colour, k.colour) << k.new_type;
        EXPECT_EQ(c.type, k.new_type);
        EXPECT_EQ(c.old_type, CHIMP_PEASANT);
        EXPECT_EQ(c.ai_status, 7);
        EXPECT_EQ(c.status, CHIMP_STATUS_ALIVE);
        EXPECT_EQ(c.idle_anim, -1);
        chimp_table.remove_chimp(row);
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

TEST_F(ChimpTableTest, RemovalBySerialTakesTheChimpOutOfItsOwnTribe) {
    struct Case {
        const char* name;
        int32_t serial_off, tribe_serial_off;
        int32_t status;
        bool in_tribe;
    };
    const Case cases[] = {
        {"its serial", 0, 0, CHIMP_STATUS_REMOVE, false},
        {"a stale serial", 1, 0, CHIMP_STATUS_ALIVE, true},
        {"a tribe row taken again since", 0, 1, CHIMP_STATUS_REMOVE, true},
    };
    for (const Case& k : cases) {
        const int32_t row = place(CHIMP_SPEARMAN, kX, kY);
        const int32_t tribe = tribe_table.alloc_tribe(1);
        tribe_table.add_chimp_to_tribe(row, tribe);
        ASSERT_EQ(tribe_table.tribe_member_at(tribe, 0), row);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.tribe_serial += k.tribe_serial_off;
        chimp_table.remove_chimp_by_serial(row, c.serial + k.serial_off);
        EXPECT_EQ(c.status, k.status) << k.name;
        EXPECT_EQ(tribe_table.tribe_member_at(tribe, 0) == row, k.in_tribe) << k.name;
        chimp_table.remove_chimp(row);
        tribe_table.clear();
    }
}

TEST_F(ChimpTableTest, ListsStaySortedAndNumberTheirPlaces) {
    const int32_t rows[] = {place(CHIMP_PEASANT, kX + 5, kY), place(CHIMP_PEASANT, kX, kY),
                            place(CHIMP_PEASANT, kX, kY), place(CHIMP_PEASANT, kX, kY)};
    chimp_table.put_chimp_on_tile(rows[3], kX + 5, kY, 8);
    chimp_table.put_chimp_on_tile(rows[0], kX, kY, 8);  // the lowest row becomes the head
    EXPECT_EQ(list_of(kX, kY), (std::vector<int32_t>{rows[0], rows[1], rows[2]}));
    EXPECT_EQ(list_of(kX + 5, kY), (std::vector<int32_t>{rows[3]}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(chimp_table[rows[i]].elbowed, i);
    chimp_table.put_chimp_on_tile(rows[3], 400, kY, 8);  // off the map: left where it is
    EXPECT_EQ(chimp_table[rows[3]].tile_x, kX + 5);
    chimp_table.chimp_enter_building(rows[1]);
    EXPECT_EQ(list_of(kX, kY), (std::vector<int32_t>{rows[0], rows[2]}));
    EXPECT_TRUE(chimp_table.chimp_in_tile_list(rows[1]));  // inside: in no list, as it should be
    chimp_table.chimp_leave_building(rows[1]);
    EXPECT_EQ(list_of(kX, kY), (std::vector<int32_t>{rows[0], rows[1], rows[2]}));
    EXPECT_TRUE(chimp_table.tile_lists_consistent());
}

TEST_F(ChimpTableTest, OnlyTheFirstFastestWalkerOnATileKeepsItsPace) {
    const int32_t a = place(CHIMP_PEASANT, kX, kY), b = place(CHIMP_PEASANT, kX, kY),
                  slow = place(CHIMP_BREWER, kX, kY);
    for (int32_t r : {a, b, slow}) {
        chimp_table.unlink_chimp_tile(r);
        chimp_table[r].step_state = STEP_WALKING;
    }
    for (int32_t r : {a, b, slow})
        chimp_table.relink_chimp_tile(r);
    EXPECT_EQ(chimp_table[a].sloth, 0);
    EXPECT_EQ(chimp_table[b].sloth, 1 / 2 + 1);
    EXPECT_EQ(chimp_table[slow].sloth, 2 / 2 + 1);
}

// A removal leaves the entries behind it a place too high; the next entry on the tile, wherever
// it lands, numbers the whole list again, the ones ahead of it too.
TEST_F(ChimpTableTest, TheNextEntryClosesTheGapARemovalLeft) {
    struct Case {
        const char* what;
        int32_t taken;  // index of the entry taken out, then the one put back
        bool make_new;  // or a fresh chimp made there instead, which sorts last
    };
    const Case cases[] = {
        {"the head taken, a new last entry", 0, true},
        {"one in the middle taken and put back", 1, false},
        {"the head taken and put back", 0, false},
    };
    int32_t x = kX;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        x += 2;  // a tile of its own for each case
        const int32_t tile = map_rows.tile_index(x, kY);
        int32_t rows[] = {place(CHIMP_PEASANT, x, kY), place(CHIMP_PEASANT, x, kY),
                          place(CHIMP_PEASANT, x, kY), place(CHIMP_PEASANT, x, kY)};
        chimp_table.remove_chimp_from_tile_list(rows[k.taken], tile);
        ASSERT_NE(chimp_table[rows[3]].elbowed, 2) << "the gap this test is about";
        if (k.make_new) {
            const int32_t made = place(CHIMP_PEASANT, x, kY);
            ASSERT_GT(made, rows[3]);
            std::rotate(rows + k.taken, rows + k.taken + 1, rows + 4);
            rows[3] = made;
        } else {
            chimp_table.insert_chimp_in_tile_list(rows[k.taken], tile);
        }
        EXPECT_EQ(list_of(x, kY), std::vector<int32_t>(std::begin(rows), std::end(rows)));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(chimp_table[rows[i]].elbowed, i) << i;
    }
}

// The link hints only say which rows to fetch early: whatever they hold, every list and every
// word the list code writes comes out the same. The same random run of insertions, removals,
// crowds made at one tile and words written past the list code (skipped links, places, walking
// flags, sloth, pace) is made with the hints as the list code keeps them and again with the hints
// scrambled before every step.
TEST_F(ChimpTableTest, ScrambledLinkHintsChangeNoList) {
    constexpr int32_t kTiles = 3, kSteps = 600;
    auto x_of = [](int32_t t) { return kX + 2 * t; };
    auto run = [&](bool scramble) {
        chimp_table.clear();
        std::mt19937 rng(5), noise(9);
        std::vector<int32_t> made;
        std::vector<std::vector<int16_t>> after;
        auto pick = [&] { return made[size_t(rng() % made.size())]; };
        for (int32_t step = 0; step < kSteps; ++step) {
            // The rows in use and a few above them, pointing anywhere in the table.
            const int32_t top = made.empty() ? 0 : *std::max_element(made.begin(), made.end());
            for (int32_t r = 0; scramble && r <= top + 4; ++r)
                chimp_table.link_hints[size_t(r)] = int16_t(noise() % kChimpRows);
            const uint32_t op = made.size() < 8 ? 0 : rng() % 6;
            const int32_t tile = int32_t(rng() % kTiles);
            if (op == 0) {
                made.push_back(place(CHIMP_PEASANT, x_of(tile), kY));
            } else if (op == 1) {
                chimp_table.put_chimp_on_tile(pick(), x_of(tile), kY, 8);
            } else if (op == 2) {
                const int32_t r = pick();
                if (chimp_table[r].inside_building)
                    chimp_table.chimp_leave_building(r);
                else
                    chimp_table.chimp_enter_building(r);
            } else if (op == 3) {
                Chimp& c = chimp_table[pick()];
                c.elbowed = int16_t(rng() % 8);
                c.step_state = rng() % 2 ? STEP_WALKING : 0;
                c.sloth = int16_t(rng() % 3);
                c.base_move_delay = int16_t(1 + rng() % 4);
            } else if (op == 4) {
                // A link written past the list code that still runs up the rows.
                Chimp& c = chimp_table[pick()];
                if (c.next_chimp != 0) c.next_chimp = chimp_table[c.next_chimp].next_chimp;
            } else {
                chimp_table.remove_chimp_from_tile_list(pick(),
                                                        map_rows.tile_index(x_of(tile), kY));
            }
            std::vector<int16_t> words;
            for (int32_t t = 0; t < kTiles; ++t)
                words.push_back(head(x_of(t), kY));
            for (int32_t r : made) {
                const Chimp& c = chimp_table[r];
                words.insert(words.end(), {c.next_chimp, c.elbowed, c.sloth, c.list_word_90});
            }
            after.push_back(std::move(words));
        }
        return after;
    };
    const auto kept = run(false), scrambled = run(true);
    ASSERT_EQ(kept.size(), scrambled.size());
    for (size_t step = 0; step < kept.size(); ++step)
        ASSERT_EQ(kept[step], scrambled[step]) << "step " << step;
}

TEST_F(ChimpTableTest, ListsLongerThanTwoThousandKeepEveryChimp) {
    constexpr int32_t kCrowd = 2100;
    for (int32_t i = 0; i < kCrowd; ++i)
        ASSERT_NE(place(CHIMP_RABBIT, kX, kY), 0);
    EXPECT_EQ(list_of(kX, kY).size(), size_t(kCrowd));
    EXPECT_EQ(chimp_table[kCrowd].elbowed, kCrowd - 1);
    EXPECT_TRUE(chimp_table.tile_lists_consistent());
}

// A chimp linked again into the list it is in would point at itself, and the next walk of that
// tile would never end.
TEST_F(ChimpTableTest, InsertingAListedChimpLeavesTheListAsItWas) {
    const int32_t rows[] = {place(CHIMP_PEASANT, kX, kY), place(CHIMP_PEASANT, kX, kY),
                            place(CHIMP_PEASANT, kX, kY)};
    const std::vector<int32_t> listed(std::begin(rows), std::end(rows));
    const int32_t tile = map_rows.tile_index(kX, kY);
    for (int32_t i = 0; i < 3; ++i) {  // the head, one in the middle, the last
        chimp_table.insert_chimp_in_tile_list(rows[i], tile);
        EXPECT_EQ(list_of(kX, kY), listed) << i;
        EXPECT_EQ(chimp_table[rows[i]].elbowed, i);
    }
    EXPECT_TRUE(chimp_table.tile_lists_consistent());
    chimp_table.remove_chimp_from_tile_list(rows[2], tile);
    EXPECT_EQ(list_of(kX, kY), (std::vector<int32_t>{rows[0], rows[1]}));
}

// A stored list that loops or that two tiles share would hang or corrupt the first insertion or
// removal on it; a crowd the game itself gathers loads back.
TEST_F(ChimpTableTest, TheLoadCheckRefusesListsThatLoopOrShareARow) {
    const int32_t a = place(CHIMP_PEASANT, kX, kY), b = place(CHIMP_PEASANT, kX, kY),
                  c = place(CHIMP_PEASANT, kX, kY), lone = place(CHIMP_PEASANT, kX + 2, kY);
    const int32_t tile = map_rows.tile_index(kX, kY);
    const int32_t lone_tile = map_rows.tile_index(kX + 2, kY);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        int32_t tile;  // the list the refusal names
    };
    const Case cases[] = {
        {"a row that points at itself", [&] { chimp_table[c].next_chimp = int16_t(c); }, tile},
        {"two rows that point at each other", [&] { chimp_table[c].next_chimp = int16_t(b); },
         tile},
        {"the head of a list that points at itself",
         [&] { chimp_table[lone].next_chimp = int16_t(lone); }, lone_tile},
        {"a row listed on two tiles",
         [&] { world_map.chimp_head_layer[size_t(lone_tile)] = int16_t(b); }, lone_tile},
    };
    const std::vector<Chimp> good(chimp_table.rows.begin(), chimp_table.rows.begin() + lone + 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.spoil();
        ASSERT_TRUE(MapPainter::save(path("looped.map")));
        std::copy(good.begin(), good.end(), chimp_table.rows.begin());
        world_map.chimp_head_layer[size_t(lone_tile)] = int16_t(lone);
        EXPECT_EQ(MapPainter::load(path("looped.map")), SectionError::bad_values);
        EXPECT_EQ(section_file.refusal.section, 1010);
        EXPECT_EQ(section_file.refusal.row, k.tile);
        EXPECT_STREQ(section_file.refusal.field, "chimp_list");
        EXPECT_EQ(list_of(kX, kY), (std::vector<int32_t>{a, b, c})) << "nothing was taken";
    }

    for (int32_t i = 0; i < 2100; ++i)
        ASSERT_NE(place(CHIMP_RABBIT, kX + 2, kY), 0);
    ASSERT_TRUE(MapPainter::save(path("crowd.map")));
    ASSERT_EQ(MapPainter::load(path("crowd.map")), SectionError::none)
        << section_file.refusal.detail();
    EXPECT_EQ(list_of(kX + 2, kY).size(), size_t(2101));
}

TEST_F(ChimpTableTest, RepairRelinksDamagedListsWithoutLosingIdleChimps) {
    const int32_t a = place(CHIMP_PEASANT, kX, kY), b = place(CHIMP_PEASANT, kX, kY),
                  c = place(CHIMP_PEASANT, kX, kY), d = place(CHIMP_PEASANT, kX + 3, kY);
    tick();
    // b wanders off without leaving its list, and d's tile loses its head.
    chimp_table[b].tile_index = map_rows.tile_index(kX + 1, kY);
    chimp_table[b].tile_x = kX + 1;
    world_map.chimp_head_layer[size_t(map_rows.tile_index(kX + 3, kY))] = 0;
    ASSERT_FALSE(chimp_table.tile_lists_consistent());
    chimp_table.check_tile_chimp_list(map_rows.tile_index(kX, kY));
    EXPECT_EQ(tile_list_repair_countdown, 1);
    tile_list_repair_countdown = 100;  // the repair chore arrived
    chimp_table.repair_tile_chimp_lists();
    EXPECT_EQ(tile_list_repair_countdown, 0);
    EXPECT_TRUE(chimp_table.tile_lists_consistent());
    EXPECT_EQ(list_of(kX, kY), (std::vector<int32_t>{a, c}));
    EXPECT_EQ(list_of(kX + 1, kY), (std::vector<int32_t>{b}));
    EXPECT_EQ(list_of(kX + 3, kY), (std::vector<int32_t>{d}));
    tick(2);
    for (int32_t r : {a, b, c, d})
        EXPECT_EQ(chimp_table[r].status, CHIMP_STATUS_ALIVE) << r;
    EXPECT_EQ(chimp_table.lost_chimps, 0);
}

TEST_F(ChimpTableTest, ARepairWhoseChoreNeverComesGivesUp) {
    tile_list_repair_countdown = 1;
    for (int32_t i = 0; i < 48; ++i)
        chimp_table.repair_tile_chimp_lists();
    EXPECT_EQ(tile_list_repair_countdown, 49);
    chimp_table.repair_tile_chimp_lists();
    EXPECT_EQ(tile_list_repair_countdown, 0);
}

TEST_F(ChimpTableTest, AnIdleChimpMissingFromItsListIsLost) {
    const int32_t a = place(CHIMP_PEASANT, kX, kY), b = place(CHIMP_PEASANT, kX, kY);
    tick();
    chimp_table.unlink_chimp_tile(a);
    chimp_table.unlink_chimp_tile(b);
    chimp_table[b].ai_status = 3;  // busy: kept until its next relink
    chimp_table.relink_chimp_tile(b);
    chimp_table.update_chimps();
    EXPECT_EQ(chimp_table.lost_chimps, 1);
    EXPECT_EQ(chimp_table[a].status, CHIMP_STATUS_FREE);
    EXPECT_EQ(chimp_table[b].status, CHIMP_STATUS_ALIVE);
}

TEST_F(ChimpTableTest, TheStoredRowsRoundTripThroughAMapFile) {
    const int32_t row = place(CHIMP_KNIGHT, kX, kY, 4);
    Chimp& c = chimp_table[row];
    c.route[17] = 0x53;
    c.hps = 12345;
    c.tribe = 77;
    c.reserved_1142[25] = 9;  // the last byte of the row
    c.behaviour_1100 = -3;
    std::vector<uint8_t> before(sizeof(Chimp));
    std::memcpy(before.data(), &c, sizeof c);
    ASSERT_TRUE(MapPainter::save(path("chimps.map")));
    chimp_table.clear();
    ASSERT_EQ(MapPainter::load(path("chimps.map")), SectionError::none);
    EXPECT_EQ(std::memcmp(before.data(), &chimp_table[row], sizeof(Chimp)), 0);
    EXPECT_EQ(head(kX, kY), row);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&chimp_table[row]);
    EXPECT_EQ(bytes[254 + 17], 0x53);
    EXPECT_EQ(bytes[142], CHIMP_KNIGHT);
    EXPECT_EQ(bytes[150], 4);
    EXPECT_EQ(bytes[728], 77);
    EXPECT_EQ(bytes[1167], 9);

    // A row that names something that does not exist refuses the whole file.
    chimp_table[row].next_chimp = -4;
    ASSERT_TRUE(MapPainter::save(path("bad.map")));
    chimp_table[row].next_chimp = 0;
    chimp_table[row].hps = 1;
    EXPECT_EQ(MapPainter::load(path("bad.map")), SectionError::bad_values);
    EXPECT_EQ(chimp_table[row].hps, 1);
}

// A file written before the drawing words existed, or before a type's tables changed, carries
// stale ones; a load gives every live chimp its type's again. A child keeps the set it was
// given, and a row that is not live is left as stored.
TEST_F(ChimpTableTest, ALoadGivesLiveChimpsTheirTypesDrawingWords) {
    const int32_t knight = place(CHIMP_KNIGHT, kX, kY, 4);
    const int32_t child = place(CHIMP_CHILD, kX + 1, kY, 1);
    const int32_t waiting = place(CHIMP_TREBUCHET, kX + 2, kY, 2);
    chimp_table[knight].status = chimp_table[child].status = CHIMP_STATUS_ALIVE;
    chimp_table[child].sprite_set = 129;
    chimp_table[waiting].status = 1;  // created, not yet live
    for (int32_t row : {knight, child, waiting}) {
        Chimp& c = chimp_table[row];
        c.layer2_gm1 = c.layer3_gm1 = 0;
        c.drawing_kind = 0;
        c.box_x = c.box_y = 0;
    }
    chimp_table[knight].sprite_set = 7;
    ASSERT_TRUE(MapPainter::save(path("old.map")));
    chimp_table.clear();
    ASSERT_EQ(MapPainter::load(path("old.map")), SectionError::none);

    const Chimp& k = chimp_table[knight];
    EXPECT_EQ(k.sprite_set, chimp_type(CHIMP_KNIGHT).sprite_set);
    EXPECT_EQ(k.layer2_gm1, 110);  // the rider over the horse
    EXPECT_EQ(k.layer3_gm1, chimp_type(CHIMP_KNIGHT).sprite_set);
    EXPECT_EQ(k.drawing_kind, chimp_type(CHIMP_KNIGHT).drawing_kind);
    EXPECT_EQ(k.box_x, k.sprite_width - k.box_width / 2);
    EXPECT_EQ(k.box_y, k.sprite_height - k.box_height + 3);
    EXPECT_EQ(chimp_table[child].sprite_set, 129);
    EXPECT_EQ(chimp_table[waiting].layer2_gm1, 0);
    EXPECT_EQ(chimp_table[waiting].drawing_kind, 0);
}

TEST_F(ChimpTableTest, TheLoadCheckRefusesEveryKindOfBadReference) {
    const int32_t row = place(CHIMP_ARCHER, kX, kY);
    LoadRefusal refusal;
    const auto passes = [&refusal] {
        refusal = {};
        const auto* bytes = reinterpret_cast<const uint8_t*>(chimp_table.rows.data());
        return check_chimp_rows({bytes, sizeof chimp_table.rows}, refusal);
    };
    ASSERT_TRUE(passes()) << refusal.detail();
    struct Case {
        const char* field;  // the field the refusal names
        void (*spoil)(Chimp&);
    };
    const Case cases[] = {
        {"next_chimp", [](Chimp& c) { c.next_chimp = 10000; }},
        {"fight_target", [](Chimp& c) { c.fight_target = -1; }},
        {"shot_target", [](Chimp& c) { c.shot_target = -3; }},
        {"tribe", [](Chimp& c) { c.tribe = 1250; }},
        {"work_structure", [](Chimp& c) { c.work_structure = 2000; }},
        {"work_slot", [](Chimp& c) { c.work_slot = 4; }},
        {"work_slot", [](Chimp& c) { c.work_slot = -1; }},
        {"target_object", [](Chimp& c) { c.target_object = 4000; }},
        {"target_object", [](Chimp& c) { c.target_object = -1; }},
        {"veg_row", [](Chimp& c) { c.veg_row = 2000; }},
        {"killer_player", [](Chimp& c) { c.killer_player = 9; }},
        {"killer_player", [](Chimp& c) { c.killer_player = -1; }},
        {"tile_index", [](Chimp& c) { c.tile_index = kTileCount; }},
        {"route_end_index", [](Chimp& c) { c.route_end_index = -1; }},
        {"route_index", [](Chimp& c) { c.route_length = 3, c.route_index = 4; }},
        {"route_length", [](Chimp& c) { c.route_length = 801; }},
        {"route_link", [](Chimp& c) { c.route_link = 201; }},
        {"crew_rows", [](Chimp& c) { c.crew_rows[3] = 10001; }},
        {"type", [](Chimp& c) { c.type = 80; }},
        {"player", [](Chimp& c) { c.player = 9; }},
        {"facing", [](Chimp& c) { c.facing = 8; }},
        {"status", [](Chimp& c) { c.status = 6; }},
        {"work_slot", [](Chimp& c) { c.type = CHIMP_COW, c.work_slot = 0; }},
        {"work_slot", [](Chimp& c) { c.type = CHIMP_COW, c.work_slot = 4; }},
        {"trader_row", [](Chimp& c) { c.type = CHIMP_TRADER_HORSE, c.behaviour_876 = -3; }},
        {"crew", [](Chimp& c) { c.type = CHIMP_PORTABLE_SHIELD, c.crew = 2; }},
    };
    const Chimp good = chimp_table[row];
    for (const Case& k : cases) {
        k.spoil(chimp_table[row]);
        EXPECT_FALSE(passes()) << k.field;
        EXPECT_EQ(refusal.section, 1015) << k.field;
        EXPECT_EQ(refusal.row, row) << k.field;
        EXPECT_STREQ(refusal.field, k.field);
        chimp_table[row] = good;
    }
    // A cow in the last of its three places.
    chimp_table[row].type = CHIMP_COW;
    chimp_table[row].work_slot = 3;
    EXPECT_TRUE(passes()) << refusal.detail();
    chimp_table[row] = good;
    // A manned shield holds its one man; on a digger the same word is his dig tile.
    chimp_table[row].type = CHIMP_PORTABLE_SHIELD;
    chimp_table[row].crew = 1;
    EXPECT_TRUE(passes()) << refusal.detail();
    chimp_table[row] = good;
    chimp_table[row].crew = 300;
    EXPECT_TRUE(passes()) << refusal.detail();
    chimp_table[row] = good;
    // The ground an archer is ordered to set alight is no chimp: its shot target is -1; a chimp
    // behind a tower is shot at as a point, -2.
    for (const int16_t ground : {-1, -2}) {
        chimp_table[row].shot_target = ground;
        EXPECT_TRUE(passes()) << refusal.detail();
    }
    // A ditch row lies past the last building row; the last worker place and player pass too.
    chimp_table[row].target_object = 3999;
    chimp_table[row].work_slot = 3;
    chimp_table[row].killer_player = 8;
    chimp_table[row].veg_row = 1999;
    EXPECT_TRUE(passes()) << refusal.detail();
    chimp_table[row] = good;
    // A free row carries nothing, whatever its stale words say, except a list link.
    chimp_table[9000].tribe = 30000;
    EXPECT_TRUE(passes()) << refusal.detail();
    chimp_table[9000].next_chimp = 5;
    EXPECT_FALSE(passes());
    EXPECT_EQ(refusal.row, 9000);
}

TEST_F(ChimpTableTest, ViewWordsStayOutOfTheChecksums) {
    install_checksum_sources();
    const int32_t row = place(CHIMP_ARCHER, kX, kY);
    const auto sum = [&] { return splinter_categories[SPLINTER_CHI].object_checksum(row); };
    const uint32_t base = sum();
    Chimp& c = chimp_table[row];
    c.draw_facing = 5;
    c.gfx_no = 77;
    c.gfx_layer2 = 3;
    c.offset_x = 9;
    c.screen_y = 300;
    c.view_1052 = 4;
    c.view_1090 = 1;
    c.vanish = 15;
    c.selected = 1;  // one machine's selection
    EXPECT_EQ(sum(), base);
    c.facing = 5;
    EXPECT_NE(sum(), base);
}

}  // namespace
