#pragma once
// The troops on a painted map: their routines installed, players 1 and 2 on different teams and
// both human unless a test says otherwise, and helpers that place a unit standing still in a
// step, build a structure, and count the missiles and sounds the troops make.
#include <cstdint>

#include "tests/chimps/chimp_fixture.h"
#include "world/fly_record.h"

class SoldierTest : public ChimpTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A live unit on (x, y) in the step, its enemy distance held where the test puts it.
    static int32_t troop(int32_t type, int32_t x, int32_t y, int32_t player, int16_t step = 0);
    // A finished structure of the owner with its corner at (x, y).
    static int32_t structure(int32_t owner, int32_t type, int32_t x, int32_t y, int32_t size,
                             int32_t hit_points);
    // Missiles on the map, and the one in the highest row.
    static int32_t flies_in_flight();
    static const Fly* last_fly();
    // The sounds of an effect group requested since the start of the test, heard anywhere.
    static int32_t sounds_of(int32_t group);
    // The ladderman's ladder stands with its head on the wall tile (x, y), in the region of
    // the wall the ladder reaches.
    static void stand_ladder(int32_t ladderman, int32_t x, int32_t y);
    // Player 2 becomes a computer's slot, with no human at it.
    static void make_player_2_computer();
};
