#pragma once
// A clean game on a small painted map for the lords' army tests: computer lords seated in their
// slots, their personality ints set one by one, and units and tribes placed by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

class LordWarTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    MapPainter& map() { return *map_; }
    // Player p becomes the computer lord with the lord number (a human with 0), with his lord
    // alive on the map at (x, y) and his campground there; the player's personality is cleared.
    static int32_t seat(int32_t p, int32_t lord, int32_t x, int32_t y);
    // Sets int n of the personality of player p's lord.
    static void set_int(int32_t p, int32_t n, int32_t value);
    // A live chimp of the type on tile (x, y).
    static int32_t place(int32_t type, int32_t x, int32_t y, int32_t player);
    // A tribe of the player holding the chimps, stored in the registry slot.
    static int32_t group_in_slot(int32_t p, int32_t slot, std::initializer_list<int32_t> chimps);

private:
    MapPainter* map_ = nullptr;
};

constexpr int32_t kMid = 200;  // the middle of the painted map
