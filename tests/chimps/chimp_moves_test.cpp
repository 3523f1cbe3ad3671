// Move orders and route following on small painted maps: walking, blocked steps and re-planning,
// ladders, cutting, interrupting and resuming, and the tile effects of a step.
#include <gtest/gtest.h>

#include "ai/siege_ai.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

using ChimpMoveTest = ChimpTest;

// True when the chimp stands exactly on the centre of tile (x, y). Tile 200 has its centre at
// pixel 200 * 8 + 4 = 1604, so a chimp still between two tiles fails even when its tile numbers
// already match. The tile index is compared too, because it is a separate field that has to agree
// with x and y.
bool at(int32_t row, int32_t x, int32_t y) {
    const Chimp& c = chimp_table[row];
    return c.tile_x == x && c.tile_y == y && c.pixel_x == x * 8 + 4 && c.pixel_y == y * 8 + 4 &&
           c.tile_index == map_rows.tile_index(x, y);
}

// Gives one order per direction and lets the chimp finish it. A diagonal step covers both axes at
// once, so a route is as long as the larger of the two distances: (4, 2) takes 4 steps and (-3, 3)
// takes 3. Each case places a new chimp and removes it at the end, so the routes do not mix.
TEST_F(ChimpMoveTest, AChimpWalksItsRouteTileByTileAndStops) {
    struct Case {
        int32_t dx, dy;
    };
    const Case cases[] = {{5, 0}, {0, -4}, {-3, 3}, {4, 2}};
    for (const Case& k : cases) {
        const int32_t row = place(CHIMP_PEASANT, kX, kY);
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + k.dx, kY + k.dy, 0), 1);
        const Chimp& c = chimp_table[row];
        EXPECT_EQ(c.step_state, STEP_WALKING);
        EXPECT_EQ(c.route_length, std::max(std::abs(k.dx), std::abs(k.dy)));
        EXPECT_EQ(c.route_end_index, map_rows.tile_index(kX + k.dx, kY + k.dy));
        EXPECT_EQ(chimp_table[0].serial, c.serial);  // the path finder's copy
        // One sub-step per move, a move every other tick at delay 1: 16 ticks a tile.
        const int32_t ticks = walk_until_idle(row);
        EXPECT_TRUE(at(row, kX + k.dx, kY + k.dy)) << k.dx << "," << k.dy;
        // The five-tile route should take 80 ticks, and anything from 76 to 84 passes. The margin
        // covers the ticks spent on setting off and on coming to rest.
        EXPECT_NEAR(ticks, 16 * c.route_length, 4);
        EXPECT_EQ(c.destination_x, kX + k.dx);
        // The index has moved past the last step, so the chimp stopped because the route was used
        // up and not because it was held on the way.
        EXPECT_EQ(c.route_index, c.route_length);
        chimp_table.remove_chimp(row);
    }
}

// True when the chimp's route steps onto (x, y).
bool route_passes(int32_t row, int32_t x, int32_t y) {
    const Chimp& c = chimp_table[row];
    // The walk is replayed from the tile where the route began, not from where the chimp is now,
    // so the answer stays the same while he moves along it.
    int32_t rx = c.route_start_x, ry = c.route_start_y;
    for (int32_t i = 0; i < c.route_length; ++i) {
        rx += DIR_OFFSETS[c.route_step(i)].dx;
        ry += DIR_OFFSETS[c.route_step(i)].dy;
        // The comparison comes after the step is added, so the start tile does not count, and a
        // route of no steps gives false.
        if (rx == x && ry == y) return true;
    }
    return false;
}

TEST_F(ChimpMoveTest, OrdersThatCannotBeWalkedAreRefused) {
    // A tile that counts as a wall for the order, while its ground stays walkable.
    map().add_logic(kX + 3, kY, LOGIC_WALL);
    // Both stand on the same tile and get the same order, so the type alone decides the different
    // answers.
    const int32_t knight = place(CHIMP_KNIGHT, kX, kY), spear = place(CHIMP_SPEARMAN, kX, kY);
    EXPECT_EQ(chimp_table.chimp_move_to(knight, kX + 3, kY, 0), 0);  // no horse on a wall
    EXPECT_EQ(chimp_table[knight].step_state, STEP_IDLE);
    EXPECT_EQ(chimp_table.chimp_move_to(spear, kX + 3, kY, 0), 1);
    // A column 200 tiles east of the middle lies far outside a map 160 wide, so the order is
    // refused before any walking.
    EXPECT_EQ(chimp_table.chimp_move_to(knight, 400, kY, 0), 0);
    // The own tile: a route of no steps.
    EXPECT_EQ(chimp_table.chimp_move_to(knight, kX, kY, 0), 1);
    // An accepted order therefore does not mean that the chimp is moving: the return value is 1
    // here while the step state stays idle. Code that waits for a walk to end has to allow for
    // this.
    EXPECT_EQ(chimp_table[knight].route_length, 0);
    EXPECT_EQ(chimp_table[knight].step_state, STEP_IDLE);
}

// The order is planned as a straight line of six steps, then three water tiles are laid across it.
// The chimp has to run into the water at kX + 3, plan again from where it stands, and pass two or
// more rows to the side.
TEST_F(ChimpMoveTest, ABlockedStepReplansAroundTheObstacle) {
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
    // Water floods the planned line after the route was set.
    map().fill(kX + 3, kY - 1, kX + 3, kY + 1, '~').update_passability();
    walk_until_idle(row, 600);
    EXPECT_TRUE(at(row, kX + 6, kY));
    // The counter shows that a step really was blocked. Arriving alone would not prove that the
    // chimp had met the water.
    EXPECT_GE(chimp_table.blocked_steps, 1);
    EXPECT_EQ(chimp_table[row].ai_status, 0);
}

// Two burning tiles, kX + 2 and kX + 3, lie on a straight route of five steps. Each case differs
// in whether the chimp already braves fire and whether it starts on a burning tile, and the loop
// records where and for how long it was turned back.
TEST_F(ChimpMoveTest, AWalkerShrinksBackFromFireOnceThenWalksThrough) {
    struct Case {
        const char* what;
        int16_t braves_fire;
        bool starts_in_fire, refused;
    };
    const Case cases[] = {
        {"the first step into fire", 0, false, true},
        {"a chimp that braves fire", 1, false, false},
        {"from fire into fire", 0, true, false},
    };
    for (const Case& k : cases) {
        MapPainter fresh(160);
        fresh.update_passability();
        // Fires from the case before would otherwise still burn beside the new ones.
        fly_table.clear_flies();
        for (int32_t x = kX + 2; x <= kX + 3; ++x) {
            const int32_t fire = fly_table.spawn_fly(0, 0, 0, x * 8 + 4, kY * 8 + 4, 8, x * 8 + 4,
                                                     kY * 8 + 4, 8, FLY_FIRE, 0);
            ASSERT_NE(fire, 0);
            // Burning from the start, as after its first flight step.
            fly_table.rows[size_t(fire)].state = FLY_STATE_ACTIVE;
            // The fire is linked to its tile by hand because tick() runs the chimp update and no
            // fly update of its own. Without the link the walker would have no fire to find on
            // that tile.
            fly_table.link_fly_to_tile(fire);
        }
        const int32_t row = place(CHIMP_PEASANT, k.starts_in_fire ? kX + 2 : kX, kY);
        Chimp& c = chimp_table[row];
        c.braves_fire = k.braves_fire;
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 5, kY, 0), 1);
        // -1 stands for no refusal yet. The first refusal stores the chimp's column, and later
        // ticks only add to the waiting time.
        int32_t refused_at = -1, waited = 0;
        for (int32_t t = 0; t < 200 && c.step_state != STEP_IDLE; ++t) {
            tick();
            if (chimp_table.turned_back_by_fire(row) && refused_at < 0) refused_at = c.tile_x;
            if (chimp_table.turned_back_by_fire(row)) ++waited;
        }
        EXPECT_EQ(refused_at >= 0, k.refused) << k.what;
        EXPECT_TRUE(at(row, kX + 5, kY)) << k.what << ": refused once, then through";
        EXPECT_EQ(c.fire_refusals, 0) << k.what << ": a passed step clears the count";
        // The refusal itself leaves braves_fire at 1, which is how the second attempt gets
        // through. The chimp that went from fire into fire was not refused, so its flag stays 0.
        EXPECT_EQ(c.braves_fire, k.refused || k.braves_fire ? 1 : 0) << k.what;
        if (k.refused) {
            EXPECT_EQ(refused_at, kX + 1) << "at the edge of the fire";
            EXPECT_GE(waited, 5) << "the refused step waits before it re-plans";
        }
        chimp_table.remove_chimp(row);
    }
    // A failed re-plan's wait is no refusal.
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    // A wait on its own must not be read as a refusal, since the same field also holds a chimp
    // after a plan that failed.
    chimp_table[row].route_wait = 40;
    EXPECT_FALSE(chimp_table.turned_back_by_fire(row));
}

// Three chimps lose the way to their goal in the same manner. The peasant does not fight and dies;
// the spearman is spared as a fighter, and the lord is spared by his type although his fighter
// field is 0.
TEST_F(ChimpMoveTest, AChimpCutOffFromItsRouteEndDiesUnlessItFights) {
    struct Case {
        int32_t type, fighter, ai_status;
    };
    const Case cases[] = {
        {CHIMP_PEASANT, 0, AI_STATUS_DEAD}, {CHIMP_SPEARMAN, 1, 0}, {CHIMP_LORD, 0, 0}};
    for (const Case& k : cases) {
        MapPainter fresh(160);
        fresh.update_passability();
        const int32_t row = place(k.type, kX, kY);
        chimp_table[row].fighter = int16_t(k.fighter);
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
        // The route end becomes an island.
        fresh.paint(kX + 4, kY - 3, {"~~~~~", "~...~", "~...~", "~...~", "~~~~~"})
            .update_passability();
        // Three tiles take about 48 ticks, which leaves time to meet the water at kX + 4 and to
        // try a new plan. The last dry tile on the line is kX + 3, hence the bound below.
        tick(120);
        EXPECT_EQ(chimp_table[row].ai_status, k.ai_status) << k.type;
        EXPECT_LE(chimp_table[row].tile_x, kX + 3);
    }
}

TEST_F(ChimpMoveTest, AChimpInAMoatSetsOutFromTheBankThatLeadsOn) {
    // A moat tile joins the open ground to the west with a walled-in island to the east; a
    // second island lies out of every reach.
    map()
        .paint(kX - 1, kY - 2,
               {
                   ".~~~~~.~~~",
                   ".~...~.~.~",
                   ".m...~.~.~",
                   ".~...~.~.~",
                   ".~~~~~.~~~",
               })
        .update_passability();
    // Checks the drawing first: if both banks were one region, the chimp could leave the moat on
    // either side and the choice of bank would not be tested.
    ASSERT_NE(map().region(kX + 2, kY), map().region(kX - 1, kY));
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    // The count is taken before the order that must fail, so an unchanged value shows that the
    // regions alone were enough to refuse it.
    const int32_t searches = map_search.searched_routes;
    EXPECT_EQ(chimp_table.chimp_move_to(row, kX + 7, kY, 0), 0);
    EXPECT_EQ(map_search.searched_routes, searches) << "no bank leads there: no flood";
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 3, kY, 0), 1);
    EXPECT_EQ(chimp_table[row].route_from_moat, 1);
    // The search mode used for leaving the moat is shared by later searches, so it must be off
    // again once the order has been planned.
    EXPECT_EQ(map_search.moat_mode, 0);
    walk_until_idle(row);
    EXPECT_TRUE(at(row, kX + 3, kY));
}

// First the same burning tile is put in the way of three chimps, then water with a wall mark at
// each end is put in the way of two fighters. Each time the route is read straight after the
// order, without a tick.
TEST_F(ChimpMoveTest, TheTypeAndRoleOfTheWalkerChooseHowThePathFinderSearches) {
    // Non-fighters and large chimps search thoroughly from the start, walking through a tile
    // that a fighter's first search leaves alone while fire burns on the map.
    struct Careful {
        int32_t type, fighter;
        bool through;
    };
    const Careful careful[] = {
        {CHIMP_PEASANT, 0, true}, {CHIMP_SPEARMAN, 1, false}, {CHIMP_CATAPULT, 1, true}};
    for (const Careful& k : careful) {
        const int32_t row = place(k.type, kX, kY);
        chimp_table[row].fighter = int16_t(k.fighter);
        world_map.fire_layer[size_t(map_rows.tile_index(kX + 2, kY))] = 1;
        fly_table.fire_count = 1;
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 4, kY, 0), 1) << k.type;
        EXPECT_EQ(route_passes(row, kX + 2, kY), k.through) << k.type;
        // The flag sits in the shared path finder. If it stayed set, the next chimp would search
        // thoroughly whatever its type.
        EXPECT_EQ(map_search.force_full_search, 0);
        // Only the count goes back to zero. The mark on the fire layer stays, and the next case
        // sets both again.
        fly_table.fire_count = 0;
        chimp_table.remove_chimp(row);
    }
    // A route over the walls stands for a type that may walk them; others look again on the
    // ground. The wall marks leave the move flags as they are.
    map().fill(kX + 3, kY - 1, kX + 3, kY + 1, '~').update_passability();
    map().add_logic(kX + 3, kY - 2, LOGIC_WALL).add_logic(kX + 3, kY + 2, LOGIC_WALL);
    struct Walls {
        int32_t type;
        bool over_walls;
    };
    for (const Walls& k : {Walls{CHIMP_SPEARMAN, true}, Walls{CHIMP_KNIGHT, false}}) {
        const int32_t row = place(k.type, kX, kY);
        chimp_table[row].fighter = 1;
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1) << k.type;
        // The two gaps are mirror images, so the search may choose either. A knight has to cross
        // that column at least three rows from the middle.
        EXPECT_EQ(route_passes(row, kX + 3, kY - 2) || route_passes(row, kX + 3, kY + 2),
                  k.over_walls)
            << k.type;
        chimp_table.remove_chimp(row);
    }
}

// Runs the same wander twice, first through the path finder and then through the chimp table, and
// compares the two. No tick comes between them, so both draw the same random word. The case 3, 0,
// 1 has three different values, so arguments passed in the wrong order would show.
TEST_F(ChimpMoveTest, AWanderTakesItsRangeReturnAndStrictnessInThatOrder) {
    struct Case {
        int32_t range, come_back, strict;
    };
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    for (const Case& k : {Case{0, 1, 0}, Case{3, 0, 1}, Case{1, 1, 1}}) {
        // The path finder's own wander from the same tile with the same random word.
        std::array<uint8_t, kRouteBytes> expected{};
        map_search.set_route_buffer(expected.data());
        map_search.route_from_x = kX;
        map_search.route_from_y = kY;
        const int32_t length = map_search.plan_route(k.range, k.come_back, k.strict);
        // The path finder must get its own buffer back before the next plan. The local array ends
        // with this pass of the loop, and a pointer left on it would be written through later.
        map_search.set_route_buffer(map_search.own_route.data());
        ASSERT_GT(length, 0);
        ASSERT_EQ(chimp_table.plan_chimp_path(row, k.range, k.come_back, k.strict), 1);
        const Chimp& c = chimp_table[row];
        EXPECT_EQ(c.route_length, length) << k.range << k.come_back << k.strict;
        // The whole buffer is compared, including the bytes after the last step.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c.route.begin()))
            << k.range << k.come_back << k.strict;
        EXPECT_EQ(c.step_state, STEP_WALKING);
    }
}

// The tree stands one row below the path, so the chimp passes beside it on three tiles, kX + 2 to
// kX + 4, without being blocked by it.
TEST_F(ChimpMoveTest, AWalkerScaresTheCrowsOutOfATreeBesideItsPath) {
    const int32_t tree = veg_table.plant_veg(kX + 3, kY + 1, VEG_CHESTNUT, 2);
    ASSERT_NE(tree, 0);
    map().update_passability();
    Veg& v = veg_table.rows[size_t(tree)];
    v.state = VEG_STATE_LIVE;  // past its first veg tick
    v.crow_flag = 1;
    ASSERT_EQ(v.crow_timer, 0);
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
    walk_until_idle(row);
    // The timer was 0 before the walk and tick() runs no veg update of its own, so the rise comes
    // from the walker.
    EXPECT_GE(v.crow_timer, 200);
    int32_t crows = 0;
    for (int32_t f = 1; f < kFlyRows; ++f)
        crows += fly_table.type(f) == FLY_CROW;
    // Three steps touch the tree, yet a single crow flies up: once disturbed, the tree must not
    // release another at the next step.
    EXPECT_EQ(crows, 1);
}

// Here the goal itself is no longer on the map, so no new plan can reach it. Every case must end
// with an empty route and an idle chimp; who dies follows the same rule as for a chimp that is cut
// off.
TEST_F(ChimpMoveTest, ARouteEndOffThePlayAreaIsGivenUpWhenTheWayIsBlocked) {
    struct Case {
        int32_t type, fighter, ai_status;
    };
    const Case cases[] = {
        {CHIMP_SPEARMAN, 1, 0}, {CHIMP_LORD, 0, 0}, {CHIMP_PEASANT, 0, AI_STATUS_DEAD}};
    for (const Case& k : cases) {
        MapPainter fresh(160);
        fresh.update_passability();
        const int32_t row = place(k.type, kX, kY);
        Chimp& c = chimp_table[row];
        c.fighter = int16_t(k.fighter);
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
        // The end lies where the map no longer reaches, and water cuts the way.
        c.route_end_x = c.route_end_y = 5;
        // The steps already planned are untouched, so the chimp still walks two tiles. Only when
        // the water blocks the third does the changed end matter.
        fresh.fill(kX + 3, kY - 1, kX + 3, kY + 1, '~').update_passability();
        tick(120);
        EXPECT_EQ(c.route_length, 0) << k.type;
        EXPECT_EQ(c.step_state, STEP_IDLE) << k.type;
        EXPECT_EQ(c.ai_status, k.ai_status) << k.type;
        EXPECT_LE(c.tile_x, kX + 2);
    }
}

// A cut removes steps from the far end and moves the route's end and the destination with it: 6 -
// 2 leaves 4 steps, ending at kX + 4.
TEST_F(ChimpMoveTest, CuttingShortensTheRouteFromItsEnd) {
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
    chimp_table.cut_chimp_path(row, 2);
    const Chimp& c = chimp_table[row];
    EXPECT_EQ(c.route_length, 4);
    EXPECT_EQ(c.route_end_x, kX + 4);
    EXPECT_EQ(c.destination_x, kX + 4);
    chimp_table.cut_chimp_path(row, 9);  // more than it has: back to the start
    EXPECT_EQ(c.route_length, 0);
    EXPECT_EQ(c.destination_x, kX);
    EXPECT_EQ(c.route_end_index, c.route_start_index);
    // While passing a link the cut waits until the link is left.
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
    // The field is set by hand to stand for a chimp on a link. The cut must then leave all six
    // steps alone and only be remembered.
    chimp_table[row].using_teleport = 1;
    chimp_table.cut_chimp_path(row, 3);
    EXPECT_EQ(c.route_length, 6);
    EXPECT_EQ(c.pending_cut, 3);
    chimp_table[row].using_teleport = 0;
    // The remembered cut is applied once, 6 - 3 = 3, and then cleared so that it cannot shorten a
    // later route.
    chimp_table.apply_pending_path_cut(row);
    EXPECT_EQ(c.route_length, 3);
    EXPECT_EQ(c.pending_cut, 0);
}

TEST_F(ChimpMoveTest, CuttingAtAMarkedTileEndsTheRouteThere) {
    map().add_logic(kX + 3, kY, LOGIC_STAIRS);
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 6, kY, 0), 1);
    chimp_table.cut_chimp_path_at_marked_tile(row);
    // The marked tile is kept as the last step: it is the third on the way, so three steps remain
    // and not two.
    EXPECT_EQ(chimp_table[row].route_length, 3);
    EXPECT_EQ(chimp_table[row].route_end_x, kX + 3);
}

TEST_F(ChimpMoveTest, AnInterruptedOrderHoldsTheChimpUntilItResumes) {
    const int32_t row = place(CHIMP_SPEARMAN, kX, kY);
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 5, kY, 0), 1);
    chimp_table[row].ai_status = AI_STATUS_WALK;
    tick(40);
    // The interruption comes before the new status is written, because it saves the status it
    // finds. In the other order the strike would be saved and the walk lost.
    chimp_table.interrupt_chimp_order(row);
    chimp_table[row].ai_status = AI_STATUS_STRIKE;
    // Forty ticks at 16 a tile are two and a half tiles, so the chimp is held between centres and
    // any further step would change this pixel.
    const int32_t x = chimp_table[row].pixel_x;
    tick(40);
    EXPECT_EQ(chimp_table[row].pixel_x, x);
    EXPECT_EQ(chimp_table[row].saved_status, AI_STATUS_WALK);
    // Interrupted between centres, it resumes from the tile it stands on.
    chimp_table[row].sub_step = kAtTileCentre;
    // Sub-step, pixels and tile list are brought to the same tile centre before resuming, so that
    // the rest of the way starts from one agreed place.
    chimp_table.sync_chimp_pixel_position(row);
    chimp_table.put_chimp_on_tile(row, chimp_table[row].tile_x, chimp_table[row].tile_y, 8);
    chimp_table.resume_chimp_order(row);
    EXPECT_EQ(chimp_table[row].ai_status, AI_STATUS_WALK);
    walk_until_idle(row);
    EXPECT_TRUE(at(row, kX + 5, kY));
}

// Five of the 16 ticks of a tile have passed when the strike is asked for. The chimp must finish
// the tile before it strikes, and its walking status is saved for later. Forty ticks are enough to
// reach the next centre.
TEST_F(ChimpMoveTest, APendingStrikeStartsAtTheNextTileCentre) {
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 5, kY, 0), 1);
    tick(5);
    chimp_table[row].strike_pending = 1;
    chimp_table[row].ai_status = AI_STATUS_WALK;
    for (int32_t i = 0; i < 40 && chimp_table[row].ai_status != AI_STATUS_STRIKE; ++i)
        tick();
    EXPECT_EQ(chimp_table[row].ai_status, AI_STATUS_STRIKE);
    EXPECT_EQ(chimp_table[row].step_state, STEP_INTERRUPTED);
    EXPECT_EQ(chimp_table[row].saved_status, AI_STATUS_WALK);
    EXPECT_EQ(chimp_table[row].sub_step, kAtTileCentre);
}

// A ladder link built by hand between the ground at (kX, kY) and a wall top one tile east, with
// one chimp holding it and one about to climb. The climber gets the link and its serial directly
// instead of through a move order, so each test starts one tick before he gets on.
class LadderTest : public ChimpTest {
protected:
    static constexpr int32_t kLink = 5;
    int32_t holder = 0, climber = 0;

    void SetUp() override {
        ChimpTest::SetUp();
        map().paint(kX + 1, kY, {"5"}).update_passability();  // a wall top at 48
        holder = place(CHIMP_LADDERMAN, kX, kY, 2);
        climber = place(CHIMP_SPEARMAN, kX, kY, 2);
        // The new chimps come alive in this tick. The statuses are written after it, so that it
        // cannot change them.
        tick();
        chimp_table[holder].ai_status = kLadderStanding;
        RegionLink& l = map_search.links[kLink];
        l = {};
        l.active = l.open = 1;
        l.kind = REGION_LINK_LADDER;
        l.serial = 77;
        l.chimp = holder;
        l.entry_x = kX, l.entry_y = kY, l.entry_tile = map_rows.tile_index(kX, kY);
        l.exit_x = kX + 1, l.exit_y = kY, l.exit_tile = map_rows.tile_index(kX + 1, kY);
        Chimp& c = chimp_table[climber];
        c.route_link = kLink;
        // This has to equal the serial of the link. The climber uses the link only while the two
        // agree.
        c.route_link_serial = 77;
        c.destination_x = kX + 1;
        c.destination_y = kY;
        // A value picked out so that the climb can be seen to give it back: the status changes on
        // the ladder and must be 9 again at the top.
        c.ai_status = 9;
    }
};

TEST_F(LadderTest, AClimberGoesUpStageByStageAndStepsOffAtTheTop) {
    tick();
    const Chimp& c = chimp_table[climber];
    EXPECT_EQ(c.using_teleport, REGION_LINK_LADDER);
    EXPECT_EQ(c.ai_status, AI_STATUS_ON_LADDER);
    // A stage lasts 96 ticks and lifts him 15 units. After the tick that put him on, this stops
    // two short of the third stage, so he has made two: 8, 23, 38.
    tick(96 * 3 - 2);
    EXPECT_EQ(c.using_teleport, REGION_LINK_LADDER);  // 8 + 15 + 15 is not yet above 48
    EXPECT_EQ(c.z, 38);
    // The third stage would bring him to 53, which is above the wall top at 48, so he leaves the
    // link and stands on the exit tile.
    tick(2);
    EXPECT_EQ(c.using_teleport, 0);
    EXPECT_TRUE(at(climber, kX + 1, kY));
    EXPECT_EQ(c.ai_status, 9);
}

TEST_F(LadderTest, AClimberWhoseLadderIsTakenAwayFalls) {
    // One tick to get on and 96 for the first stage leave him three ticks into the second, well
    // off the ground.
    tick(100);
    map_search.links[kLink].active = 0;
    tick();
    const Chimp& c = chimp_table[climber];
    EXPECT_EQ(c.using_teleport, 0);
    EXPECT_EQ(c.ai_status, AI_STATUS_PUSHED_OFF);
    EXPECT_EQ(c.dying, 1);
}

TEST_F(LadderTest, ALinkWhoseSerialChangedIsDropped) {
    // The link is still active and open, so the serial alone tells the climber that it is not the
    // one his route was planned over.
    map_search.links[kLink].serial = 78;
    tick();
    EXPECT_EQ(chimp_table[climber].using_teleport, 0);
    EXPECT_EQ(chimp_table[climber].route_link, 0);
}

// Each case is a single step from height z onto other ground. Climbs of 14 and 9 gain 4 units, a
// climb of 5 gains 3, and 1 or 2 are taken at once. Drops of 12, 9 and 4 lose 4, 3 and 2. A gap of
// 22 is crossed at once either way. Only climbing slows the chimp: 8 to 22 gives delay 6, while
// the drops keep delay 1.
TEST_F(ChimpMoveTest, ClimbingAndDescendingChangeHeightAndPace) {
    struct Case {
        int32_t z, ground, z_after, delay, climb_slow;
    };
    const Case cases[] = {
        {8, 22, 12, 6, 12}, {8, 30, 30, 1, 0}, {8, 17, 12, 5, 8}, {8, 13, 11, 4, 0},
        {8, 10, 10, 2, 0},  {8, 9, 9, 1, 0},   {30, 8, 8, 1, 0},  {20, 8, 16, 1, 0},
        {12, 8, 10, 1, 0},  {9, 8, 8, 1, 0},   {17, 8, 14, 1, 0},
    };
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    for (const Case& k : cases) {
        Chimp& c = chimp_table[row];
        map().set_height(kX, kY, k.ground);
        c.z = int16_t(k.z);
        // Cleared because the same chimp serves all cases, and slowness left from a steep climb
        // would carry over into the next.
        c.climb_slow = 0;
        c.step_count = int16_t(7 - row % 8);  // the step on which the effects apply
        chimp_table.apply_step_tile_effects(row);
        EXPECT_EQ(c.z, k.z_after) << k.z << " to " << k.ground;
        EXPECT_EQ(c.move_delay, k.delay) << k.z << " to " << k.ground;
        EXPECT_EQ(c.climb_slow, k.climb_slow) << k.z << " to " << k.ground;
    }
}

// Six steps on soft ground raise the delay from 4 to 7, where it stays, and leave 24 mud. One step
// on firm ground then takes off 8, and the mud that remains still slows him to delay 4.
TEST_F(ChimpMoveTest, SoftGroundGathersMudAndSlowsTheWalker) {
    map().add_logic(kX, kY, LOGIC_DARK_GROUND);
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    Chimp& c = chimp_table[row];
    const int32_t expected_delays[] = {4, 5, 7, 7, 7, 7};
    for (int32_t delay : expected_delays) {
        c.step_count = int16_t(7 - row % 8);
        chimp_table.apply_step_tile_effects(row);
        EXPECT_EQ(c.move_delay, delay);
    }
    EXPECT_EQ(c.mud, 24);
    world_map.logic_layer[size_t(c.tile_index)] &= ~LOGIC_DARK_GROUND;
    c.step_count = int16_t(7 - row % 8);
    chimp_table.apply_step_tile_effects(row);
    EXPECT_EQ(c.mud, 16);
    EXPECT_EQ(c.move_delay, 4);
}

// The step on which a chimp's tile effects apply.
void effects_step(int32_t row) {
    // Row 1 gets step count 6 and row 10 gets 5: row % 8 and the count add up to 7. Chimps in
    // neighbouring rows thus have their effects on different steps. On any other count the call
    // would not show them.
    chimp_table[row].step_count = int16_t(7 - row % 8);
    chimp_table.apply_step_tile_effects(row);
}

// On level ground a fighter in a band of two or more takes the band's pace, its slowest member's
// delay; alone, out of his band, or not fighting, he keeps his own.
TEST_F(ChimpMoveTest, ABandMarchesAtItsSlowestMembersPace) {
    const int32_t knight = place(CHIMP_KNIGHT, kX, kY);
    const int32_t pikeman = place(CHIMP_PIKEMAN, kX + 1, kY);
    const int32_t band = tribe_table.alloc_tribe(1);
    tribe_table.add_chimp_to_tribe(knight, band);
    Chimp& k = chimp_table[knight];
    k.fighter = 1;
    // The pace is written directly, so that it differs from the knight's own delay of 1 and the
    // two can be told apart.
    tribe_table.rows[size_t(band)].pace = 2;
    effects_step(knight);
    EXPECT_EQ(k.move_delay, 1) << "a band of one";
    EXPECT_EQ(k.tribe_pace, 0);
    tribe_table.add_chimp_to_tribe(pikeman, band);
    effects_step(knight);
    EXPECT_EQ(k.move_delay, 2);
    EXPECT_EQ(k.tribe_pace, 1);
    map().set_height(kX, kY, k.z + 1);
    effects_step(knight);
    EXPECT_EQ(k.move_delay, 1) << "climbing takes the climb's delay";
    // The climb has already raised his z by one, so this makes the ground level again and leaves
    // the serial as the only change.
    map().set_height(kX, kY, k.z);
    // He still names the band's row, but the serial no longer matches. A row may pass to another
    // band, so its number alone does not make him a member.
    k.tribe_serial = 0;
    effects_step(knight);
    EXPECT_EQ(k.move_delay, 1) << "a stale band";
    // Membership is made good again first, so that the fighter field alone explains the last
    // result.
    k.tribe_serial = tribe_table.rows[size_t(band)].serial;
    k.fighter = 0;
    effects_step(knight);
    EXPECT_EQ(k.move_delay, 1) << "not fighting";
    EXPECT_EQ(k.tribe_pace, 0);
}

// What a tile tells of the chimp that steps on it: the remains of a big veg object are trodden
// away, a pitch ditch is reported to the siege planner, and a computer player's chimp on another
// player's keep is counted.
TEST_F(ChimpMoveTest, AStepTreadsVegAndReportsPitchAndEnemyKeeps) {
    const int32_t veg = 7;
    veg_table.rows[size_t(veg)].state = VEG_STATE_LIVE;
    world_map.veg_layer[size_t(map().tile(kX, kY))] = veg;
    map().add_logic(kX + 1, kY, LOGIC_PITCH);
    const int32_t keep = 3;
    structure_table[keep].state = STRUCT_STATE_FINISHED;
    structure_table[keep].type = STRUCT_KEEP2;
    structure_table[keep].owner = 1;
    world_map.structure_layer[size_t(map().tile(kX + 2, kY))] = keep;
    // Player 1 has an id and player 2 has none, which makes the walker's side a computer player
    // and the keep's owner a human one.
    net_session.slot_player_ids[1] = 101;
    net_session.slot_player_ids[2] = kNoPlayerId;
    const int32_t walker = place(CHIMP_SPEARMAN, kX, kY, 2);
    Chimp& c = chimp_table[walker];
    c.status = CHIMP_STATUS_ALIVE;
    effects_step(walker);
    EXPECT_EQ(veg_table.rows[size_t(veg)].state, VEG_STATE_TO_REMOVE);
    // He is moved by hand from tile to tile, so each effect is seen alone and no route or tick
    // takes part.
    chimp_table.put_chimp_on_tile(walker, kX + 1, kY, c.z);
    effects_step(walker);
    EXPECT_EQ(siege_ai.plunder_tile, map().tile(kX + 1, kY));
    const int32_t before = siege_ai.enemy_keep_steps;
    chimp_table.put_chimp_on_tile(walker, kX + 2, kY, c.z);
    effects_step(walker);
    EXPECT_EQ(c.on_keep, 1);
    EXPECT_EQ(siege_ai.enemy_keep_steps, before + 1);
    c.player = 1;
    effects_step(walker);
    // Standing on a keep is noted for its owner as well; only the siege planner's count depends on
    // whose keep it is.
    EXPECT_EQ(c.on_keep, 1);
    EXPECT_EQ(siege_ai.enemy_keep_steps, before + 1) << "the keep's own man";
}

// On a structure a chimp stands at the structure's base height, on its platform, and is drawn
// at its top.
TEST_F(ChimpMoveTest, OnAStructureAChimpStandsAtItsBaseAndPlatform) {
    const int32_t keep = 3;
    structure_table[keep].state = STRUCT_STATE_FINISHED;
    structure_table[keep].type = STRUCT_KEEP2;
    structure_table[keep].base_height = 40;
    world_map.structure_layer[size_t(map().tile(kX, kY))] = keep;
    // The tile needs both the structure's number on the structure layer and this mark before the
    // height is worked out.
    map().add_logic(kX, kY, LOGIC_STRUCTURE);
    const int32_t row = place(CHIMP_ARCHER, kX, kY);
    chimp_table.update_chimp_height_on_tile(row);
    const Chimp& c = chimp_table[row];
    EXPECT_EQ(c.z, 40);
    EXPECT_EQ(c.jump, structure_table.get_structure_top_height(keep));
    EXPECT_EQ(c.platform_height, 74);
}

// Through a gatehouse a chimp is hidden for ten ticks unless his route ends on a wall or in a
// gatehouse or tower; a wall part at the route's end is walked like open ground.
TEST_F(ChimpMoveTest, AGatePassageRunsUnlessTheRouteEndsOnTheWall) {
    for (const uint32_t end_bits : {0u, LOGIC_WALL | LOGIC_WALL_PART, LOGIC_WALL}) {
        // Each case needs a fresh game, because the wall marks and the gate from the case before
        // would stay on the map. The map painter is replaced as well, so no reference to it may be
        // kept across this.
        TearDown();
        SetUp();
        const int32_t gate = 3;
        structure_table[gate].state = STRUCT_STATE_FINISHED;
        structure_table[gate].type = STRUCT_GATE_WOOD;
        world_map.structure_layer[size_t(map().tile(kX + 1, kY))] = gate;
        const int32_t row = place(CHIMP_SPEARMAN, kX, kY);
        ASSERT_EQ(chimp_table.chimp_move_to(row, kX + 3, kY, 0), 1);
        // The marks are added after the order, so the route is the same straight line in all three
        // cases and only the check at the gate sees them.
        map().add_logic(kX + 3, kY, end_bits);
        const Chimp& c = chimp_table[row];
        // The loop stops on the tick that brings him onto the gate tile, before the count of ten
        // has begun to run down.
        for (int32_t t = 0; t < 200 && c.tile_x != kX + 1; ++t)
            tick();
        ASSERT_EQ(c.tile_x, kX + 1);
        EXPECT_EQ(c.passage_count, end_bits == LOGIC_WALL ? 0 : 10) << end_bits;
    }
}

}  // namespace
